// The element kinds that choose: check lists, radio lists and buttons.
#include <algorithm>
#include <string_view>

#include "ui/dialog_elements.h"

namespace kw {
namespace {

// Draws check lists, radio lists and buttons and carries out their keys and clicks, editing the
// element's variable in place. Both lists share draw_rows, which also marks their cells in the
// click map, and differ in what they store: a byte per box, or the index of the choice. The key
// and click functions don't redraw; they return a KeyResult and leave drawing and focus moves to
// the dialog loop. The table at the end gathers the functions by kind.
constexpr uint8_t ITEM_COLOR = 0x19;
constexpr uint8_t FOCUS_COLOR = 0x1F;

// Reads each cell back and writes the same character in the new colour, so it has to run after the
// row is drawn. Cells outside the dialog's inner area are skipped.
void recolor(ElementScope& s, uint8_t color, int x, int y, int width) {
    for (int i = 0; i < width; ++i) {
        const int cx = x + i;
        const ClipRect& c = s.inside;
        if (cx >= c.left && cx <= c.right && y >= c.top && y <= c.bottom) {
            ScreenCell cell = s.tk.screen.cell(cx, y, s.tk.page());
            s.tk.screen.put_cell(cell.ch, color, cx, y, s.tk.page());
        }
    }
}

// Line i of a label of lines.
std::string_view item_name(std::string_view label, int i) {
    // For "Red\nGreen\nBlue" and i = 1, the loop drops "Red\n" and the return cuts at the next
    // newline, giving "Green". A line past the end gives an empty name.
    label = up_to_nul(label);
    for (; i > 0; --i) {
        size_t nl = label.find('\n');
        if (nl == std::string_view::npos) return {};
        label = label.substr(nl + 1);
    }
    return label.substr(0, label.find('\n'));
}

int items(const DialogElement& e) {
    // A negative p1 counts as no rows.
    return std::max<int>(e.p1, 0);
}

// Draws the rows of a check or radio list; `marked` says which rows show
// their mark, `highlight` the row recoloured with the focus (-1 none).
template <class Marked>
void draw_rows(ElementScope& s, const DialogElement& e, int x, int y, char open, char close,
               uint8_t mark, Marked marked, int highlight, int click_id) {
    // A row is the bracket, mark and bracket at x to x + 2, a gap, then the name from x + 4. Hence
    // the width + 4 below: names 12 wide make rows of 16 cells.
    const int width = std::max<int>(e.p2, 0);
    for (int i = 0; i < items(e); ++i) {
        put_inside(s, static_cast<uint8_t>(open), ITEM_COLOR, x, y + i);
        put_inside(s, marked(i) ? mark : ' ', ITEM_COLOR, x + 1, y + i);
        put_inside(s, static_cast<uint8_t>(close), ITEM_COLOR, x + 2, y + i);
        // The name, cut to the names' width; the cells around it keep the
        // dialog's fill.
        std::string_view name = item_name(e.label, i);
        for (int c = 0; c < width && c < static_cast<int>(name.size()); ++c)
            put_inside(s, static_cast<uint8_t>(name[c]), ITEM_COLOR, x + 4 + c, y + i);
    }
    if (highlight >= 0 && highlight < items(e))
        recolor(s, FOCUS_COLOR, x, y + highlight, width + 4);
    // click_id is one above the element's index, and 0 leaves the map as it is. The whole row
    // answers clicks, not just the box.
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, width + 4, items(e));
}

// Check lists: the variable is one byte a box.
std::span<uint8_t> boxes(const DialogElement& e) {
    const auto* v = std::get_if<std::span<uint8_t>>(&e.value);
    if (!v) return {};
    // Bytes beyond the last row are never touched. When the variable is shorter than the list, the
    // rows without a byte draw unmarked and toggle ignores them.
    return v->first(std::min<size_t>(v->size(), static_cast<size_t>(items(e))));
}

void draw_checks(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int item,
                 int click_id) {
    std::span<uint8_t> b = boxes(e);
    draw_rows(
        s, e, x, y, '[', ']', 251,
        [&](int i) { return i < static_cast<int>(b.size()) && b[i] != 0; }, focused ? item : -1,
        click_id);
}

void toggle(const DialogElement& e, int i) {
    std::span<uint8_t> b = boxes(e);
    if (i >= 0 && i < static_cast<int>(b.size())) b[i] = b[i] ? 0 : 1;
}

KeyResult key_checks(ElementScope&, DialogElement& e, int, int, int key, FocusState& f) {
    // An empty list gives 0 rather than -1, so f.item never goes negative here.
    const int last = std::max(items(e) - 1, 0);
    switch (key) {
        case KEY_ENTER:
        case KEY_SPACE: toggle(e, f.item); return {};
        case KEY_UP: f.item = std::max(f.item - 1, 0); return {};
        case KEY_DOWN: f.item = std::min(f.item + 1, last); return {};
        case KEY_PGUP: f.item = 0; return {};
        case KEY_PGDN: f.item = last; return {};
        case KEY_HOME:
        case KEY_END: return {Outcome::NOT_MINE};
        default: return {Outcome::REFUSED};
    }
}

KeyResult click_checks(ElementScope&, DialogElement& e, int, int y, int, int row, bool,
                       FocusState& f) {
    // The marked area starts at y with one line per item: a click on row 12 of a list at row 10 is
    // item 2.
    f.item = row - y;
    toggle(e, f.item);
    return {};
}

// Radio lists: the variable is the chosen item.
uint8_t* chosen(const DialogElement& e) {
    auto* const* v = std::get_if<uint8_t*>(&e.value);
    return v ? *v : nullptr;
}

void draw_radio(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                int click_id) {
    // Without a variable, -1 matches no row, so nothing is marked or highlighted. A stored value
    // past the last row has the same effect.
    const int c = chosen(e) ? *chosen(e) : -1;
    draw_rows(
        s, e, x, y, '(', ')', 7, [&](int i) { return i == c; }, focused ? c : -1, click_id);
}

KeyResult key_radio(ElementScope&, DialogElement& e, int, int, int key, FocusState&) {
    uint8_t* v = chosen(e);
    const int last = std::max(items(e) - 1, 0);
    auto set = [&](int i) {
        // The clamp stops the choice at both ends and also repairs a stored value out of range:
        // 200 in a list of 3 becomes 2 on Up or Down.
        if (v) *v = static_cast<uint8_t>(std::clamp(i, 0, last));
        return KeyResult{};
    };
    const int now = v ? *v : 0;
    switch (key) {
        case KEY_ENTER:
        // The arrows have already stored the choice, so Enter and Space just move on.
        case KEY_SPACE: return {Outcome::NEXT};
        case KEY_UP: return set(now - 1);
        case KEY_DOWN: return set(now + 1);
        case KEY_PGUP: return set(0);
        case KEY_PGDN: return set(last);
        case KEY_HOME:
        case KEY_END: return {Outcome::NOT_MINE};
        default: return {Outcome::REFUSED};
    }
}

KeyResult click_radio(ElementScope&, DialogElement& e, int, int y, int, int row, bool,
                      FocusState&) {
    if (uint8_t* v = chosen(e))
        *v = static_cast<uint8_t>(std::clamp(row - y, 0, std::max(items(e) - 1, 0)));
    return {};
}

// Buttons.
void draw_button(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                 int click_id) {
    const uint8_t color = focused ? 0xFC : 0xB0;
    std::string_view caption = up_to_nul(e.label);
    // A blank on each side frames the caption, so "OK" takes four cells, the same width that is
    // marked for clicks.
    put_inside(s, ' ', color, x, y);
    for (size_t i = 0; i < caption.size(); ++i)
        put_inside(s, static_cast<uint8_t>(caption[i]), color, x + 1 + static_cast<int>(i), y);
    put_inside(s, ' ', color, x + 1 + static_cast<int>(caption.size()), y);
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, static_cast<int>(caption.size()) + 2, 1);
}

KeyResult key_button(ElementScope&, DialogElement& e, int, int, int key, FocusState&) {
    switch (key) {
        case KEY_ENTER:
        // p1 travels through apply and becomes the return value of run_dialog.
        case KEY_SPACE: return {Outcome::END, e.p1};
        case KEY_UP: return {Outcome::PREVIOUS};
        case KEY_DOWN: return {Outcome::NEXT};
        case KEY_HOME:
        case KEY_END: return {Outcome::NOT_MINE};
        default: return {Outcome::REFUSED};
    }
}

// A click on a button without the focus only gives it the focus.
KeyResult click_button(ElementScope&, DialogElement& e, int, int, int, int, bool moved,
                       FocusState&) {
    if (moved) return {};
    return {Outcome::END, e.p1};
}

}  // namespace

// The rows stand in the order of the kind numbers 4, 5 and 8. These have a gap, so a row's index
// plus 4 is not always its kind.
const ElementKindInfo CHOICE_KINDS[3] = {
    {true, draw_checks, key_checks, click_checks},
    {true, draw_radio, key_radio, click_radio},
    {true, draw_button, key_button, click_button},
};

}  // namespace kw
