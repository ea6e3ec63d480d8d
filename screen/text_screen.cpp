// The text screen's pages and drawing primitives.
#include "screen/text_screen.h"

#include <algorithm>

namespace kw {
namespace {

constexpr int LAST_COLUMN = SCREEN_COLUMNS - 1;
constexpr int LAST_ROW = SCREEN_ROWS - 1;

// The value of a hexadecimal digit, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Cells are stored row by row, so (5, 1) is index 85.
int index_of(int x, int y) {
    return x + y * SCREEN_COLUMNS;
}

}  // namespace

TextScreen::TextScreen(Display& display) : display_(display) {
    // Both pages start as spaces in colour 7, light grey on black.
    for (auto& p : pages_) p.fill(ScreenCell{32, 7});
    display_.show_page(pages_[0]);
    display_.set_cursor_shape(CURSOR_UNDERLINE);
    display_.move_cursor(0, 0);
    display_.set_blink(true);
}

TextScreen::~TextScreen() {
    // The display was given pages that live inside this object, so they are released before they
    // are destroyed.
    for (const auto& p : pages_) display_.release_page(p);
}

ScreenCell TextScreen::cell(int x, int y, int page) const {
    // Coordinates off the page read as character 0 in colour 0, while any page number is reduced
    // to 0 or 1 by its low bit.
    if (x < 0 || x > LAST_COLUMN || y < 0 || y > LAST_ROW) return ScreenCell{0, 0};
    return pages_[page & 1][index_of(x, y)];
}

// Draws text in which "~" and a hexadecimal digit set the foreground and "@" and a digit the
// background. A change lasts until the next one, across line breaks too.
void TextScreen::draw_color_string(ColorString text, int x, int y, uint8_t color, int page) {
    // A string always starts on the page; below the last row it is drawn on the
    // last row, as the lines that run past it are.
    x = std::clamp(x, 0, LAST_COLUMN);
    y = std::clamp(y, 0, LAST_ROW);
    Page& p = pages_[page & 1];
    int cx = x;
    int cy = y;
    // Lines continue at the starting column, not at column 0. On the last row cy stays put, so
    // further text overwrites that row from x.
    auto next_line = [&] {
        cx = x;
        if (cy < LAST_ROW) ++cy;
    };
    auto draw = [&](char c) {
        p[index_of(cx, cy)] = ScreenCell{static_cast<uint8_t>(c), color};
        if (++cx > LAST_COLUMN) next_line();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') return;
        if (c == '\n') {
            next_line();
            continue;
        }
        if (c == '~' || c == '@') {
            // A marker with nothing after it ends the string and is not drawn.
            if (i + 1 >= text.size() || text[i + 1] == '\0') return;
            char next = text[++i];
            int digit = hex_value(next);
            if (digit < 0) {
                // A marker before anything but a hexadecimal digit draws that character as it is,
                // so "~~" shows one "~". A line feed here is drawn as a character and does not
                // break the line.
                draw(next);
            } else if (c == '~') {
                // Only the low half changes: with colour 0x1E, "~F" gives 0x1F, and a following
                // "@2" gives 0x2F.
                color = static_cast<uint8_t>((color & 0xF0) | digit);
            } else {
                color = static_cast<uint8_t>((color & 0x0F) | (digit << 4));
            }
            continue;
        }
        draw(c);
    }
}

// Draws plain text, where "~" and "@" have no special meaning. Unlike draw_color_string, it drops
// what runs below the last row and draws nothing when x starts beyond the right edge.
void TextScreen::draw_text(std::string_view text, int x, int y, uint8_t color, int page,
                           bool skip) {
    if (x > LAST_COLUMN) return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    Page& p = pages_[page & 1];
    int cx = x;
    int cy = y;
    for (char c : text) {
        if (cy > LAST_ROW || c == '\0') return;
        if (c == '\n') {
            cx = x;
            ++cy;
            continue;
        }
        if (skip && static_cast<uint8_t>(c) == SKIP_BYTE) {
            // A skip moves on without writing, so the cells passed over keep their content.
            cx += SKIP_WIDTH;
        } else {
            p[index_of(cx, cy)] = ScreenCell{static_cast<uint8_t>(c), color};
            ++cx;
        }
        // Wrapping returns to the starting column; columns a skip ran past the edge are not
        // carried into the next line.
        if (cx > LAST_COLUMN) {
            cx = x;
            ++cy;
        }
    }
}

// Draws a single row: it stops at the right edge, a line feed or a zero byte and does not wrap.
void TextScreen::draw_text_line(std::string_view text, int x, int y, uint8_t color, int page,
                                bool skip) {
    if (x > LAST_COLUMN || y > LAST_ROW) return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    Page& p = pages_[page & 1];
    int cx = x;
    for (char c : text) {
        if (c == '\0' || c == '\n') return;
        if (skip && static_cast<uint8_t>(c) == SKIP_BYTE) {
            cx += SKIP_WIDTH;
        } else {
            p[index_of(cx, y)] = ScreenCell{static_cast<uint8_t>(c), color};
            ++cx;
        }
        if (cx > LAST_COLUMN) return;
    }
}

void TextScreen::fill_colors(int count, int x, int y, uint8_t color, int page) {
    // Only negative coordinates are clamped. A fill runs on across row ends, and an x beyond 79
    // counts into the next row.
    int start = index_of(std::max(x, 0), std::max(y, 0));
    if (count <= 0 || start >= PAGE_CELLS) return;
    // The count is cut to the cells left on the page: 100 cells from index 1950 stop at 2000.
    // Taking the minimum before adding also keeps a huge count from overflowing.
    int end = start + std::min(count, PAGE_CELLS - start);
    Page& p = pages_[page & 1];
    for (int i = start; i < end; ++i) p[i].color = color;
}

void TextScreen::fill_cells(int count, int x, int y, uint8_t ch, uint8_t color, int page) {
    int start = index_of(std::max(x, 0), std::max(y, 0));
    if (count <= 0 || start >= PAGE_CELLS) return;
    int end = start + std::min(count, PAGE_CELLS - start);
    Page& p = pages_[page & 1];
    std::fill(p.begin() + start, p.begin() + end, ScreenCell{ch, color});
}

void TextScreen::put_cell(uint8_t ch, uint8_t color, int x, int y, int page) {
    if (x < 0 || x > LAST_COLUMN || y < 0 || y > LAST_ROW) return;
    pages_[page & 1][index_of(x, y)] = ScreenCell{ch, color};
}

void TextScreen::clear_page(uint8_t ch, uint8_t color, int page) {
    pages_[page & 1].fill(ScreenCell{ch, color});
}

void TextScreen::show_page(int page) {
    visible_page_ = page & 1;
    display_.show_page(pages_[visible_page_]);
}

void TextScreen::set_cursor_shape(int shape) {
    // Any value other than the underline and the block hides the cursor, which makes the cast
    // below valid.
    cursor_shape_ = (shape == CURSOR_UNDERLINE || shape == CURSOR_BLOCK) ? shape : CURSOR_HIDDEN;
    display_.set_cursor_shape(static_cast<CursorShape>(cursor_shape_));
}

void TextScreen::move_cursor(int x, int y) {
    cursor_x_ = x;
    cursor_y_ = y;
    display_.move_cursor(x, y);
}

void TextScreen::set_blink(bool on) {
    blink_ = on;
    display_.set_blink(on);
}

// Counts the cells a string takes, without the colour codes: "~Fab@@" gives 3, for "a", "b" and
// one "@". It follows the marker rules of draw_color_string, but a line feed outside a marker
// counts as one cell.
int color_string_length(ColorString text) {
    int length = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') break;
        if (c == '~' || c == '@') {
            if (i + 1 >= text.size() || text[i + 1] == '\0') break;
            if (hex_value(text[++i]) < 0) ++length;
            continue;
        }
        length += static_cast<uint8_t>(c) == SKIP_BYTE ? SKIP_WIDTH : 1;
    }
    return length;
}

}  // namespace kw
