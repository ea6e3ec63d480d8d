// The element kinds that hold one value: text inputs, colours, characters.
#include <algorithm>
#include <cstring>

#include "ui/dialog_elements.h"
#include "ui/selectors.h"

namespace kw {
namespace {

// Handles three one-row elements whose field follows the label: a text buffer, an int16_t colour
// and a single byte. Keys that a kind has no use for go to moves, which turns them into focus
// changes or a refusal. Colour and character open a chooser and store its result through the
// element's pointer. The text input shows its buffer and can play it as notes, but changes none of
// it here.
constexpr uint8_t FIELD_COLOR = 0x9F;

// Keys every one-value kind takes alike.
KeyResult moves(int key) {
    switch (key) {
        case KEY_UP: return {Outcome::PREVIOUS};
        case KEY_DOWN: return {Outcome::NEXT};
        case KEY_HOME:
        case KEY_END: return {Outcome::NOT_MINE};
        default: return {Outcome::REFUSED};
    }
}

// Inputs: the variable is the text.
void draw_input(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                int click_id) {
    draw_label(s, e, x, y, focused);
    const int start = x + label_length(e);
    const auto* text = std::get_if<std::span<char>>(&e.value);
    const int max = std::max<int>(e.p1, 0);
    int length = 0;
    // Bounded by the buffer as well as by p1, so text that fills the buffer with no zero is not
    // read past its end.
    if (text && !text->empty())
        length = static_cast<int>(
            strnlen(text->data(), std::min<size_t>(text->size(), static_cast<size_t>(max))));
    // One cell more than the longest text, so a blank is left after it: p1 20 draws 21 cells. The
    // click area below adds the same 1.
    for (int i = 0; i <= max; ++i)
        put_inside(s, i < length ? static_cast<uint8_t>((*text)[i]) : ' ', FIELD_COLOR, start + i,
                   y);
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, label_length(e) + max + 1, 1);
}

KeyResult key_input(ElementScope& s, DialogElement& e, int, int, int key, FocusState&) {
    if (key == KEY_ALT_T) {
        // The sound-effect editor's test of the notes typed.
        const auto* text = std::get_if<std::span<char>>(&e.value);
        // Both hooks are optional, and a sound still playing is stopped before the notes start.
        // The key counts as handled even when nothing is played, so it is not refused.
        if (s.home == 1 && text) {
            if (s.tk.stop_sfx) s.tk.stop_sfx();
            if (s.tk.play_notes)
                s.tk.play_notes(
                    std::string_view(text->data(), strnlen(text->data(), text->size())));
        }
        return {};
    }
    if (key == KEY_ENTER || key == KEY_SPACE) return {Outcome::NEXT};
    return moves(key);
}

// The focus has already moved here by the time of the call, and a click has nothing more to do.
KeyResult click_only_focus(ElementScope&, DialogElement&, int, int, int, int, bool, FocusState&) {
    return {};
}

// Colours: the variable is a colour or a wildcard colour.
int16_t* number_value(const DialogElement& e) {
    auto* const* v = std::get_if<int16_t*>(&e.value);
    return v ? *v : nullptr;
}

void draw_color(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                int click_id) {
    draw_label(s, e, x, y, focused);
    const int at = x + label_length(e);
    // The low byte is the colour and a value of 256 or more sets the flag: 270 is passed as colour
    // 14 with the flag on.
    if (const int16_t* v = number_value(e)) {
        // color_swatch gets no clip rectangle, so the swatch is left out whole unless all three
        // cells lie inside the dialog.
        if (at >= s.inside.left && at + 2 <= s.inside.right && y >= s.inside.top &&
            y <= s.inside.bottom)
            color_swatch(s.tk, static_cast<uint8_t>(*v & 255), *v >= 256, at, y);
    }
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, label_length(e) + 3, 1);
}

KeyResult pick_color(ElementScope& s, DialogElement& e) {
    int16_t* v = number_value(e);
    if (!v) return {Outcome::REFUSED};
    const int chosen = choose_color(s.tk, *v, (e.p1 & 255) != 0);
    // A negative result stores nothing, so the old colour stays.
    if (chosen >= 0) *v = static_cast<int16_t>(chosen);
    return {};
}

KeyResult key_color(ElementScope& s, DialogElement& e, int, int, int key, FocusState&) {
    if (key == KEY_ENTER || key == KEY_SPACE) return pick_color(s, e);
    return moves(key);
}

KeyResult click_color(ElementScope& s, DialogElement& e, int, int, int, int, bool, FocusState&) {
    return pick_color(s, e);
}

// Characters: the variable is one byte; 0 is never stored, nor 255 unless
// the element allows it.
uint8_t* char_value(const DialogElement& e) {
    // An element that holds an int16_t pointer instead gives nullptr here; it is then drawn blank
    // and its chooser is refused.
    auto* const* v = std::get_if<uint8_t*>(&e.value);
    return v ? *v : nullptr;
}

void draw_char(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
               int click_id) {
    draw_label(s, e, x, y, focused);
    const int at = x + label_length(e);
    put_inside(s, ' ', FIELD_COLOR, at, y);
    put_inside(s, char_value(e) ? *char_value(e) : ' ', FIELD_COLOR, at + 1, y);
    put_inside(s, ' ', FIELD_COLOR, at + 2, y);
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, label_length(e) + 3, 1);
}

KeyResult pick_char(ElementScope& s, DialogElement& e) {
    uint8_t* v = char_value(e);
    if (!v) return {Outcome::REFUSED};
    int chosen = choose_char(s.tk, *v);
    // 0 is replaced by 1, and so is 255 unless the low byte of p1 is set. A negative result passes
    // both tests and leaves the byte alone.
    if (chosen == 0) chosen = 1;
    if (chosen == 255 && (e.p1 & 255) == 0) chosen = 1;
    if (chosen >= 0) *v = static_cast<uint8_t>(chosen);
    return {};
}

KeyResult key_char(ElementScope& s, DialogElement& e, int, int, int key, FocusState&) {
    if (key == KEY_ENTER || key == KEY_SPACE) return pick_char(s, e);
    // Stores a typed character without the chooser. Space is left out because it opens the
    // chooser, and 255 because it needs the element's permission. Special keys reach moves only if
    // their codes lie outside this range.
    if (key > KEY_SPACE && key <= 254) {
        if (uint8_t* v = char_value(e)) *v = static_cast<uint8_t>(key);
        return {};
    }
    return moves(key);
}

KeyResult click_char(ElementScope& s, DialogElement& e, int, int, int, int, bool, FocusState&) {
    return pick_char(s, e);
}

}  // namespace

const ElementKindInfo VALUE_KINDS[3] = {
    {true, draw_input, key_input, click_only_focus},
    {true, draw_color, key_color, click_color},
    {true, draw_char, key_char, click_char},
};

}  // namespace kw
