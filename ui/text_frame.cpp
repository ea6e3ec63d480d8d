// The shared text window frame.
#include "ui/text_frame.h"

#include <array>
#include <string_view>

#include "ui/windows.h"

namespace kw {
namespace {

// One line of key hints with its place on the screen. An empty text marks an unused slot, which
// draw_text_frame skips.
struct KeyLine {
    std::string_view text;
    int column;
    int row;
};

struct WindowKind {
    std::string_view title;
    std::array<KeyLine, 2> keys;
};

// "\x12" and "\x1d" are the up-down and left-right arrows of the character set.
constexpr std::string_view SCROLL_KEYS = "\x12: Scroll text   Esc/Enter: End reading";
// Indexed by the TextWindow values, so the order must follow that enum. The last entry, which has
// no title, also serves types out of range.
constexpr std::array<WindowKind, 5> KINDS{{
    {"  Scroll   ", {{{SCROLL_KEYS, 21, 20}, {}}}},
    {"   Sign    ", {{{SCROLL_KEYS, 21, 20}, {}}}},
    {"Edit Scroll",
     {{{"\x12\x1d: Move cursor   Alt+C: Character   Esc: Done editing", 13, 20}, {}}}},
    {"   Help    ",
     {{{"\x12:Scroll text  Esc:Exit help  Enter:Select  Alt+P:Print", 13, 20},
       {"F1:Help on Help  Alt+F1:Table of Contents", 20, 21}}}},
    {"", {{{"\x12:Scroll text  Esc:Exit  Enter:Select", 21, 20}, {}}}},
}};

// The titles are padded to 11 characters, so from here they fill columns 34 to 44, the middle of
// the frame.
constexpr int TITLE_COLUMN = 34;
constexpr uint8_t CORNER_CHAR = 217;
constexpr uint8_t POINTER_RIGHT = 16;
constexpr uint8_t POINTER_LEFT = 17;

}  // namespace

// Draws three frames that share rows 5 and 19, each later one replacing the edge it shares with
// the one before. The two right-hand corners are therefore put back afterwards, and titles,
// pointers and key lines come last because the frames blank their insides.
void draw_text_frame(Toolkit& tk, const TextFrameColors& c, int type) {
    const WindowKind& kind = KINDS[(type >= 0 && type < 5) ? static_cast<size_t>(type) : 4];
    PointerHidden hidden(tk);
    TextScreen& s = tk.screen;
    const int page = tk.page();
    const FrameColors frame{c.base, c.corner, 0};
    // Help has a second key line in row 21, so its bottom edge moves down to 22.
    const int bottom = type == TEXT_WINDOW_HELP ? 22 : 21;
    draw_frame(s, page, TEXT_FRAME_LEFT, 3, TEXT_FRAME_RIGHT, 5, frame, false, true);
    draw_frame(s, page, TEXT_FRAME_LEFT, 5, TEXT_FRAME_RIGHT, 19, frame, false, true);
    draw_frame(s, page, TEXT_FRAME_LEFT, 19, TEXT_FRAME_RIGHT, bottom, frame, false, true);
    // The bars join the body without a break on the right.
    s.put_cell(CORNER_CHAR, c.corner, TEXT_FRAME_RIGHT, 5, page);
    s.put_cell(CORNER_CHAR, c.corner, TEXT_FRAME_RIGHT, 19, page);
    // Row 12 is the middle of the body's inside, rows 6 to 18.
    s.put_cell(POINTER_RIGHT, c.pointer, TEXT_FRAME_LEFT + 1, TEXT_FRAME_CURRENT_ROW, page);
    s.put_cell(POINTER_LEFT, c.pointer, TEXT_FRAME_RIGHT - 1, TEXT_FRAME_CURRENT_ROW, page);
    draw_clipped(s, page, kind.title, TITLE_COLUMN, TEXT_FRAME_TITLE_ROW, c.title,
                 TEXT_FRAME_LEFT + 1, TEXT_FRAME_RIGHT - 1);
    for (const KeyLine& k : kind.keys) {
        if (k.text.empty()) continue;
        draw_clipped(s, page, k.text, k.column, k.row, c.corner, TEXT_FRAME_LEFT + 1,
                     TEXT_FRAME_RIGHT - 1);
    }
}

}  // namespace kw
