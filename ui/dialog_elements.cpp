// The table of element kinds, what the kinds share, and the decoration kinds
// (text, frame, line), which never take the focus.
#include "ui/dialog_elements.h"

#include <algorithm>

namespace kw {
namespace {

// Turns an element's kind into a row of function pointers, through which an element is drawn and
// given its keys and clicks. The drawing helpers shared by the kinds' files are here too: they
// clip to the dialog's interior, while click areas are clipped to the screen. Text, frame and line
// supply drawing alone; their key handler refuses every key and their click handler changes
// nothing.
constexpr uint8_t TEXT_COLOR = 0x1B;
constexpr uint8_t LINE_COLOR = 0x10;

KeyResult no_key(ElementScope&, DialogElement&, int, int, int, FocusState&) {
    return {Outcome::REFUSED};
}
KeyResult no_click(ElementScope&, DialogElement&, int, int, int, int, bool, FocusState&) {
    return {Outcome::STAY};
}

void draw_text(ElementScope& s, const DialogElement& e, int x, int y, bool, int, int) {
    draw_color_clipped(s.tk.screen, s.tk.page(), e.label, x, y, TEXT_COLOR, s.inside, true);
}

void draw_box(ElementScope& s, const DialogElement& e, int x, int y, bool, int, int) {
    // Both corners are inclusive, hence the 1 taken off: x 10 with p1 5 ends at column 14.
    const int x2 = x + e.p1 - 1;
    const int y2 = y + e.p2 - 1;
    // A frame is drawn only when it lies inside the dialog.
    if (x < s.inside.left || y < s.inside.top || x2 > s.inside.right || y2 > s.inside.bottom)
        return;
    draw_frame(s.tk.screen, s.tk.page(), x, y, x2, y2, SUNKEN_FRAME, false, false);
}

void draw_line(ElementScope& s, const DialogElement& e, int x, int y, bool, int, int) {
    // p1 is the length and p2 the direction: 0 runs to the right, anything else runs down. Cells
    // are clipped one by one, so a line that leaves the dialog is cut short where a frame would be
    // left out whole.
    for (int i = 0; i < e.p1; ++i) {
        const int cx = e.p2 == 0 ? x + i : x;
        const int cy = e.p2 == 0 ? y : y + i;
        put_inside(s, e.p2 == 0 ? 196 : 179, LINE_COLOR, cx, cy);
    }
}

}  // namespace

const ElementKindInfo DECORATION_KINDS[3] = {
    {false, draw_text, no_key, no_click},
    {false, draw_box, no_key, no_click},
    {false, draw_line, no_key, no_click},
};

// Rows are picked by position, so the order of each table must agree with the indexes here.
const ElementKindInfo& element_kind(uint8_t kind) {
    switch (kind) {
        case DE_TEXT: return DECORATION_KINDS[0];
        case DE_BOX: return DECORATION_KINDS[1];
        case DE_LINE: return DECORATION_KINDS[2];
        case DE_INPUT: return VALUE_KINDS[0];
        case DE_CHECKS: return CHOICE_KINDS[0];
        case DE_RADIO: return CHOICE_KINDS[1];
        case DE_COLOR: return VALUE_KINDS[1];
        case DE_CHAR: return VALUE_KINDS[2];
        case DE_BUTTON: return CHOICE_KINDS[2];
        case DE_NUMBER:
        case DE_NUMBER5: return NUMBER_KIND;
        case DE_LIST: return LIST_KINDS[0];
        case DE_BOARD: return LIST_KINDS[1];
        // An unknown kind is drawn as nothing and never has the focus.
        default: return DECORATION_KINDS[1];
    }
}

uint8_t label_color(bool focused) {
    return focused ? 0x1F : 0x19;
}

// A kind's value starts at x plus this length. Drawing, click area and click decoding all count
// from it and must stay in step.
int label_length(const DialogElement& e) {
    return static_cast<int>(up_to_nul(e.label).size());
}

void mark_clicks(Toolkit& tk, int id, int x, int y, int width, int height) {
    // The ends are exclusive: x -2 with width 5 marks columns 0 to 2. Where areas overlap, the
    // later call wins.
    for (int row = std::max(y, 0); row < std::min(y + height, SCREEN_ROWS); ++row)
        for (int col = std::max(x, 0); col < std::min(x + width, SCREEN_COLUMNS); ++col)
            tk.windows.click_map[row * SCREEN_COLUMNS + col] = static_cast<uint8_t>(id);
}

void put_inside(ElementScope& s, uint8_t ch, uint8_t color, int x, int y) {
    const ClipRect& c = s.inside;
    if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)
        s.tk.screen.put_cell(ch, color, x, y, s.tk.page());
}

void draw_label(ElementScope& s, const DialogElement& e, int x, int y, bool focused) {
    // draw_clipped is given a left and a right limit but no rows, so the row is tested first.
    if (y < s.inside.top || y > s.inside.bottom) return;
    draw_clipped(s.tk.screen, s.tk.page(), e.label, x, y, label_color(focused), s.inside.left,
                 s.inside.right);
}

}  // namespace kw
