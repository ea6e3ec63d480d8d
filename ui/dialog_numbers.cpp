// Number elements: a field with up and down arrows, or, for a small range
// from 1, a row of digits; the five-times kind shows its value times 5.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/dialog_elements.h"
#include "ui/key_input.h"

namespace kw {
namespace {

// Edits an int16_t between p1 and p2, both included, as a row of digits to click or as a
// seven-cell field with six arrow cells after it. Steps from keys and arrow clicks go through
// step_number, which clamps them; Home and End store a bound directly. Drawing and click decoding
// each work out the cell positions from the label's length, so a change of layout must be made in
// both.
constexpr uint8_t FIELD_COLOR = 0x9F;
constexpr uint8_t ARROW_COLOR = 0xF9;

int16_t* value_of(const DialogElement& e) {
    auto* const* v = std::get_if<int16_t*>(&e.value);
    return v ? *v : nullptr;
}

// Each value has to fit in one cell: a range of 1 to 9 gives a row, while 1 to 10 or 0 to 9 gets
// the field.
bool digit_row(const DialogElement& e) {
    return e.kind == DE_NUMBER && e.p1 == 1 && e.p2 < 10;
}

void draw_number_element(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                         int click_id) {
    draw_label(s, e, x, y, focused);
    const int at = x + label_length(e);
    // Without a variable 0 is shown; in a digit row no digit is then marked, as they start at 1.
    const int value = value_of(e) ? *value_of(e) : 0;
    if (digit_row(e)) {
        for (int d = 1; d <= e.p2; ++d)
            put_inside(s, static_cast<uint8_t>('0' + d), d == value ? 0x1F : 0x19, at + d - 1, y);
        if (click_id)
            mark_clicks(s.tk, click_id - 1, x, y, label_length(e) + std::max<int>(e.p2, 0), 1);
        return;
    }
    for (int i = 0; i < 7; ++i) put_inside(s, ' ', FIELD_COLOR, at + i, y);
    // The factor is for display alone. A stored 4 shows as 20, one step up stores 5 and shows 25,
    // and p1 and p2 bound the stored number.
    const int shown = e.kind == DE_NUMBER5 ? value * 5 : value;
    // Right-aligned: its last digit in the field's sixth cell.
    std::string digits = std::to_string(shown);
    // 120 has three digits and takes cells 3 to 5 counted from 0, leaving the seventh blank before
    // the arrows.
    for (size_t i = 0; i < digits.size(); ++i)
        put_inside(s, static_cast<uint8_t>(digits[i]), FIELD_COLOR,
                   at + 6 - static_cast<int>(digits.size()) + static_cast<int>(i), y);
    // Three cells for up, then three for down, the same split that click_number decodes.
    constexpr uint8_t ARROWS[6] = {' ', 24, ' ', ' ', 25, ' '};
    for (int i = 0; i < 6; ++i) put_inside(s, ARROWS[i], ARROW_COLOR, at + 7 + i, y);
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, label_length(e) + 13, 1);
}

KeyResult key_number(ElementScope&, DialogElement& e, int, int, int key, FocusState&) {
    int16_t* v = value_of(e);
    switch (key) {
        case KEY_UP:
        case KEY_RIGHT: step_number(e, 1); return {};
        case KEY_DOWN:
        case KEY_LEFT: step_number(e, -1); return {};
        case KEY_CTRL_UP:
        case KEY_ALT_UP: step_number(e, 10); return {};
        case KEY_CTRL_DOWN:
        case KEY_ALT_DOWN: step_number(e, -10); return {};
        case KEY_PGUP: step_number(e, 100); return {};
        case KEY_PGDN: step_number(e, -100); return {};
        // Home goes to the upper bound and End to the lower, in line with Up raising the value and
        // Down lowering it.
        case KEY_HOME:
            if (v) *v = e.p2;
            return {};
        case KEY_END:
            if (v) *v = e.p1;
            return {};
        case KEY_ENTER:
        case KEY_SPACE: return {Outcome::NEXT};
        default: return {Outcome::REFUSED};
    }
}

KeyResult click_number(ElementScope&, DialogElement& e, int x, int, int column, int, bool,
                       FocusState& f) {
    const int at = x + label_length(e);
    if (digit_row(e)) {
        // A click on the third digit, column at + 2, gives 3. One on the label gives 0 or less and
        // changes nothing.
        const int d = column - at + 1;
        if (d >= 1 && d <= e.p2) {
            if (int16_t* v = value_of(e)) *v = static_cast<int16_t>(d);
        }
        return {};
    }
    const int k = column - (at + 7);
    if (k >= 0 && k <= 2) {
        step_number(e, 1);
        // Records which arrow was pressed, 1 for up and 2 for down, so that holding it can repeat
        // the step.
        f.repeat = 1;
    } else if (k >= 3 && k <= 5) {
        step_number(e, -1);
        f.repeat = 2;
    }
    return {};
}

}  // namespace

void step_number(DialogElement& e, int delta) {
    int16_t* v = value_of(e);
    if (!v) return;
    // Added in 32 bits and clamped before it is narrowed: 32760 + 100 would not fit in an int16_t.
    int32_t n = int32_t{*v} + delta;
    if (n < e.p1) n = e.p1;
    if (n > e.p2) n = e.p2;
    *v = static_cast<int16_t>(n);
}

const ElementKindInfo NUMBER_KIND = {true, draw_number_element, key_number, click_number};

}  // namespace kw
