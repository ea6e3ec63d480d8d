// The window stack and the window frame; see windows.h.
#include "ui/windows.h"

#include <algorithm>
#include <utility>

#include "screen/mouse.h"
#include "services/error_box.h"
#include "ui/message_box.h"

namespace kw {
namespace {

// Goes to the toolkit's reporter, or to a message box of its own when there is none. It can
// return, so both callers leave right after it.
void windowing_bug(Toolkit& tk, uint16_t code) {
    // Emptied first, so that the box itself has the whole stack to save on.
    tk.windows.depth = 0;
    if (tk.reporter) {
        error_box(*tk.reporter, "Windowing code bug", BOX_FATAL, OPT_EXIT | OPT_HELP, code);
    } else {
        MessageBox box(tk);
        error_box(box, "Windowing code bug", BOX_FATAL, OPT_EXIT | OPT_HELP, code);
    }
    // A reporter that lets the program go on (a test's) gets nothing saved
    // or restored.
}

}  // namespace

// The map starts out as zeros, which would name element 0 in each cell; filling it with NO_ELEMENT
// makes the cells empty. Saved pages are not wiped, since a depth of 0 already puts them out of
// reach.
bool init_window_buffers(Toolkit& tk) {
    tk.windows.depth = 0;
    tk.windows.click_map.fill(WindowStack::NO_ELEMENT);
    return true;
}

void free_window_buffers(Toolkit& tk) {
    tk.windows.depth = 0;
}

void save_screen(Toolkit& tk) {
    WindowStack& w = tk.windows;
    // depth is both the number of saved pages and the next free slot: the fourth save fills slot 3
    // and leaves 4, and the next one is refused before it could write past the array.
    if (w.depth >= WindowStack::MAX_DEPTH) {
        windowing_bug(tk, 0x1F01);
        return;
    }
    w.slots[w.depth++] = tk.screen.page(tk.page());
}

void restore_screen(Toolkit& tk) {
    WindowStack& w = tk.windows;
    if (w.depth == 0) {
        windowing_bug(tk, 0x1F02);
        return;
    }
    // Goes to the page on show now, so the visible page should be the same as at the matching
    // save.
    tk.screen.page(tk.page()) = w.slots[--w.depth];
}

bool draw_frame(TextScreen& s, int page, int x1, int y1, int x2, int y2, FrameColors c, bool shadow,
                bool fill) {
    auto on_screen = [](int x, int y) {
        return x >= 0 && x < SCREEN_COLUMNS && y >= 0 && y < SCREEN_ROWS;
    };
    // Checked before anything is drawn, so a refused frame leaves the page as it was. The corners
    // may come in either order; the swaps below sort them.
    if (!on_screen(x1, y1) || !on_screen(x2, y2)) return false;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (fill) {
        for (int y = y1 + 1; y < y2; ++y)
            for (int x = x1 + 1; x < x2; ++x) s.put_cell(32, c.light, x, y, page);
    }
    for (int x = x1 + 1; x < x2; ++x) {
        s.put_cell(196, c.light, x, y1, page);
        s.put_cell(196, c.dark, x, y2, page);
    }
    for (int y = y1 + 1; y < y2; ++y) {
        s.put_cell(179, c.light, x1, y, page);
        s.put_cell(179, c.dark, x2, y, page);
    }
    s.put_cell(218, c.light, x1, y1, page);
    s.put_cell(217, c.dark, x2, y2, page);
    // Corner colour 0 stands for "none given", so these two corners cannot be asked for in colour
    // 0 itself.
    s.put_cell(192, c.corner ? c.corner : c.light, x1, y2, page);
    s.put_cell(191, c.corner ? c.corner : c.dark, x2, y1, page);
    // The shadow starts one cell in from the top and from the left, which makes it look cast. With
    // x2 at 79 there is no column for the right part, and only the part below is drawn.
    if (shadow) {
        const int last_x = SCREEN_COLUMNS - 1;
        const int last_y = SCREEN_ROWS - 1;
        if (x2 < last_x)
            for (int y = y1 + 1; y <= y2; ++y) s.put_cell(32, 0, x2 + 1, y, page);
        if (y2 < last_y)
            for (int x = x1 + 1; x <= x2; ++x) s.put_cell(32, 0, x, y2 + 1, page);
        if (x2 < last_x && y2 < last_y) s.put_cell(32, 0, x2 + 1, y2 + 1, page);
    }
    return true;
}

bool draw_window(Toolkit& tk, int x1, int y1, int x2, int y2, FrameColors colors, bool shadow,
                 bool fill) {
    PointerHidden hidden(tk);
    return draw_frame(tk.screen, tk.page(), x1, y1, x2, y2, colors, shadow, fill);
}

// Columns left of the range still use up characters: a text at column 3 with left 6 shows from its
// fourth character on. Only columns are clipped here; the row is the caller's choice.
void draw_clipped(TextScreen& screen, int page, std::string_view text, int x, int y, uint8_t color,
                  int left, int right) {
    left = std::max(left, 0);
    right = std::min(right, SCREEN_COLUMNS - 1);
    for (char ch : text) {
        if (ch == '\0') return;
        if (x > right) return;
        if (x >= left) screen.put_cell(static_cast<uint8_t>(ch), color, x, y, page);
        ++x;
    }
}

namespace {

// -1 for anything else, which tells draw_color_clipped that no colour code follows.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void draw_color_clipped(TextScreen& screen, int page, std::string_view text, int x, int y,
                        uint8_t color, const ClipRect& clip, bool multi_line) {
    int cx = x;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') return;
        if (c == '\n') {
            if (!multi_line) return;
            cx = x;
            // Lines only go down, so nothing after this can be visible. Running past the right
            // edge does not end the drawing, as a later line may start inside again.
            if (++y > clip.bottom) return;
            continue;
        }
        // "~" replaces the low half of the colour and "@" the high half: from 0x1F, "~A" gives
        // 0x1A and a following "@4" gives 0x4A. The change lasts over line breaks. A sign at the
        // very end of the text draws nothing.
        if (c == '~' || c == '@') {
            if (i + 1 >= text.size() || text[i + 1] == '\0') return;
            const char next = text[++i];
            const int digit = hex_value(next);
            if (digit >= 0) {
                color = c == '~' ? static_cast<uint8_t>((color & 0xF0) | digit)
                                 : static_cast<uint8_t>((color & 0x0F) | (digit << 4));
                continue;
            }
            // Without a digit the sign is dropped and the character after it is drawn, so "~~"
            // shows one "~".
            c = next;
        }
        if (cx >= clip.left && cx <= clip.right && y >= clip.top && y <= clip.bottom)
            screen.put_cell(static_cast<uint8_t>(c), color, cx, y, page);
        ++cx;
    }
}

// The result looks into the same characters and lives no longer than they do.
std::string_view up_to_nul(std::string_view text) {
    size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// The destructor shows the pointer again, so each way out of the enclosing block does so too.
PointerHidden::PointerHidden(Toolkit& tk) : tk_(tk) {
    tk_.mouse.hide_pointer();
}
PointerHidden::~PointerHidden() {
    tk_.mouse.show_pointer();
}

}  // namespace kw
