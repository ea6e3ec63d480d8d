// The text screen: two pages of 80 x 25 cells that all drawing goes through,
// the drawing primitives, the colour strings of messages and labels, and the
// cursor, blink and retrace services of the display.
//
// The primitives write cells and nothing else: they never allocate and never
// scroll. Each clips at the right edge in its own fixed way, which callers
// rely on (a colour string wraps under its own start, a one-row text stops at
// column 80, fills run on into the next row). None of them ever writes outside
// its page: a start column below 0 is taken as 0, fills stop at the page's
// last cell, and text drawn below the last row is drawn on it or not at all
// as each primitive says.
//
// A ColorString is plain text in which "~" and a hexadecimal digit set the
// foreground and "@" and a digit the background; "~" or "@" before any other
// char draws that char; a newline continues under the string's start. The
// string ends at its first NUL or at the end of the view.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/display.h"

namespace kw {

using ColorString = std::string_view;

// The byte that, in texts drawn with the skip flag, leaves five cells as they
// are (the help viewer's way of not drawing over a picture).
constexpr uint8_t SKIP_BYTE = 5;
constexpr int SKIP_WIDTH = 5;

using Page = std::array<ScreenCell, PAGE_CELLS>;

class TextScreen {
public:
    // Both pages blank (char 32, colour 7), page 0 on show and drawn on.
    explicit TextScreen(Display& display);
    // The display stops showing these pages.
    ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    Display& display() { return display_; }

    // Pages are 0 and 1; any other number names page number & 1.
    Page& page(int page) { return pages_[page & 1]; }
    const Page& page(int page) const { return pages_[page & 1]; }
    ScreenCell cell(int x, int y, int page) const;

    int visible_page() const { return visible_page_; }
    int draw_page() const { return draw_page_; }
    void set_draw_page(int page) { draw_page_ = page & 1; }

    void draw_color_string(ColorString text, int x, int y, uint8_t color, int page);
    void draw_text(std::string_view text, int x, int y, uint8_t color, int page, bool skip);
    void draw_text_line(std::string_view text, int x, int y, uint8_t color, int page, bool skip);
    void fill_colors(int count, int x, int y, uint8_t color, int page);
    void fill_cells(int count, int x, int y, uint8_t ch, uint8_t color, int page);
    void put_cell(uint8_t ch, uint8_t color, int x, int y, int page);
    void clear_page(uint8_t ch, uint8_t color, int page);

    void show_page(int page);
    void wait_retrace() { display_.wait_retrace(); }

    // 0 underline, 1 block, 2 hidden; any other value hides the cursor.
    void set_cursor_shape(int shape);
    int cursor_shape() const { return cursor_shape_; }
    void move_cursor(int x, int y);
    int cursor_x() const { return cursor_x_; }
    int cursor_y() const { return cursor_y_; }

    // On: bit 7 of the colour byte makes the foreground blink; off: it selects
    // the bright backgrounds 8-15.
    void set_blink(bool on);
    bool blink() const { return blink_; }

private:
    Display& display_;
    std::array<Page, 2> pages_;
    int visible_page_ = 0;
    int draw_page_ = 0;
    int cursor_shape_ = CURSOR_UNDERLINE;
    int cursor_x_ = 0;
    int cursor_y_ = 0;
    bool blink_ = true;
};

// The columns a colour string takes when drawn: 1 for each char drawn (a
// newline counts 1 too), 0 for a colour change, 5 for the skip byte.
int color_string_length(ColorString text);

}  // namespace kw
