// The selectors; see selectors.h.
#include "ui/selectors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "ui/windows.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Runs the modal pop-up choosers for list items, characters, colours and boards. Each chooser
// hides the pointer, saves the screen, then loops: it redraws from its current position, waits in
// read_input, and either moves that position or ends with a result, after which the screen is
// restored. A click on a new place only moves there; a click on the place already selected accepts
// it. choose_board builds on choose_from_list and can go on to ask for a name and create a board.
constexpr uint8_t FRAME_TEXT = 0x1F;
constexpr uint8_t ITEM_COLOR = 0x19;
// Indexed by background: black text for the light backgrounds 7, 10, 11, 14 and 15, bright white
// for the others.
constexpr std::array<uint8_t, 16> CONTRAST = {15, 15, 15, 15, 15, 15, 15, 0,
                                              15, 15, 0,  0,  15, 15, 0,  0};

// One item of a list: a colour string on its row, inside the list.
void draw_color_line(Toolkit& tk, std::string_view text, int x, int y, uint8_t color, int right) {
    draw_color_clipped(tk.screen, tk.page(), text, x, y, color, {x, y, right, y}, false);
}

// A title with a blank before and after it, cut to fit columns ..right.
void draw_title(Toolkit& tk, std::string_view title, int x, int y, int right) {
    title = up_to_nul(title);
    tk.screen.put_cell(32, FRAME_TEXT, x - 1, y, tk.page());
    draw_clipped(tk.screen, tk.page(), title, x, y, FRAME_TEXT, x, right - 1);
    // The closing blank follows the text directly, or sits in column right when the title was cut.
    const int end = std::min(x + static_cast<int>(title.size()), right);
    tk.screen.put_cell(32, FRAME_TEXT, end, y, tk.page());
}

void draw_three_digits(Toolkit& tk, int value, int x, int y) {
    draw_number(tk, value, FRAME_TEXT, x, y, 3, false, 10);
}

// Runs a selector's loop with the pointer shown while it waits for input.
int read_input(Toolkit& tk) {
    // The selectors keep the pointer hidden while they draw, so it is shown just for the wait and
    // hidden again before the next redraw.
    tk.mouse.show_pointer();
    const int key = get_key(tk);
    tk.mouse.hide_pointer();
    return key;
}

}  // namespace

uint8_t contrasting_foreground(int background) {
    return CONTRAST[background & 15];
}

void color_swatch(Toolkit& tk, uint8_t color, bool wildcard, int x, int y) {
    TextScreen& s = tk.screen;
    const int page = tk.page();
    if (!wildcard) {
        s.put_cell(32, color, x, y, page);
        s.put_cell(254, color, x + 1, y, page);
        // The low byte of a wildcard tells its kind: 256 + f leaves 0 to 15, 272 + b leaves 16 to
        // 31, and 288 leaves 32.
        s.put_cell(32, color, x + 2, y, page);
    } else if (color < 16) {
        // Black on black would not be seen, so foreground 0 is shown on a grey background instead.
        const uint8_t c = color == 0 ? 0x80 : color;
        s.put_cell('?', c, x, y, page);
        s.put_cell(254, c, x + 1, y, page);
        s.put_cell('?', c, x + 2, y, page);
    } else if (color < 32) {
        const int b = color - 16;
        const auto c = static_cast<uint8_t>(b << 4 | contrasting_foreground(b));
        for (int i = 0; i < 3; ++i) s.put_cell('?', c, x + i, y, page);
    } else {
        s.put_cell('?', 0x08, x, y, page);
        s.put_cell('?', 0x87, x + 1, y, page);
        s.put_cell('?', 0x7F, x + 2, y, page);
    }
}

int choose_from_list(Toolkit& tk, std::span<const char> items, int w, std::string_view title, int n,
                     int c, int e) {
    const int cancel_start = n;
    // Zero has no negative, so -32767 stands for it and a caller can test the sign alone.
    auto cancelled = [&] { return cancel_start == 0 ? -32767 : -cancel_start; };
    w = std::clamp(w, 1, 70);
    e = std::clamp(e, 0, SCREEN_COLUMNS - w - 6);
    // The count is cut to the whole slots that the span holds, which keeps item() inside it: 100
    // bytes at width 30 allow three items. An empty list is refused below, before anything is
    // saved or drawn.
    c = std::min<int>(c, static_cast<int>(items.size() / static_cast<size_t>(w)));
    if (c <= 0) {
        tk.error_beep();
        return cancelled();
    }
    n = std::clamp(n, 0, c - 1);
    title = up_to_nul(title);
    // The window grows with its title as far as the screen's edge.
    const int title_room = SCREEN_COLUMNS - 6 - e;
    const int title_length = std::min(static_cast<int>(title.size()), title_room);
    const int width = std::max(title_length, w) + 6;
    const int right = e + width - 1;
    const int bar = e + w + 4;
    auto item = [&](int i) {
        return std::string_view(items.data() + static_cast<size_t>(i) * w, static_cast<size_t>(w));
    };

    // Declared before the save, so its destructor runs after restore_screen and the pointer comes
    // back over the old screen.
    PointerHidden hidden(tk);
    save_screen(tk);
    draw_frame(tk.screen, tk.page(), e, 2, right, 22, RAISED_FRAME, true, true);
    draw_title(tk, title.substr(0, title_length), e + 3, 2, right);
    tk.screen.put_cell(16, 0x1B, e + 2, 12, tk.page());
    if (c > 1) {
        tk.screen.put_cell(30, 0x1E, bar, 3, tk.page());
        tk.screen.put_cell(31, 0x1E, bar, 21, tk.page());
    }
    int result = 0;
    while (true) {
        draw_frame(tk.screen, tk.page(), e + 3, 3, e + w + 3, 21, SUNKEN_FRAME, false, true);
        // The selected item stays on row 12 and the list moves past it, with up to eight
        // neighbours on each side in rows 4 to 20.
        draw_color_line(tk, item(n), e + 4, 12, FRAME_TEXT, e + w + 2);
        for (int k = 1; k <= 8; ++k) {
            if (n - k >= 0) draw_color_line(tk, item(n - k), e + 4, 12 - k, ITEM_COLOR, e + w + 2);
            if (n + k < c) draw_color_line(tk, item(n + k), e + 4, 12 + k, ITEM_COLOR, e + w + 2);
        }
        if (c > 1) {
            for (int y = 4; y <= 20; ++y) tk.screen.put_cell(177, ITEM_COLOR, bar, y, tk.page());
            // Maps the index to the 17 rows of the bar: with five items, index 2 gives 4 + 2 * 16
            // / 4 = 12. A single item has no bar, which also avoids dividing by zero.
            tk.screen.put_cell(254, 0x90, bar, 4 + n * 16 / (c - 1), tk.page());
        }
        const int key = read_input(tk);
        if (key == KEY_ENTER || key == KEY_SPACE) {
            result = n;
            break;
        }
        if (key == KEY_ESC) {
            result = n == 0 ? -32767 : -n;
            break;
        }
        // Inside this switch, continue goes on with the outer loop and redraws, while default
        // falls out to the click tests and, if none matches, to the beep.
        switch (key) {
            case KEY_UP:
            case '8': n = std::max(n - 1, 0); continue;
            case KEY_DOWN:
            case '2': n = std::min(n + 1, c - 1); continue;
            case KEY_PGUP: n = std::max(n - 8, 0); continue;
            case KEY_PGDN: n = std::min(n + 8, c - 1); continue;
            case KEY_HOME: n = 0; continue;
            case KEY_END: n = c - 1; continue;
            case KEY_NONE: continue;
            default: break;
        }
        if (key == KEY_CLICK) {
            const int col = tk.click_column;
            const int row = tk.click_row;
            if (c > 1 && col == bar && row >= 4 && row <= 20) {
                // The reverse of the marker formula, rounded down: with five items, row 12 gives 4
                // * 8 / 16 = 2.
                n = (c - 1) * (row - 4) / 16;
                continue;
            }
            if (row >= 4 && row <= 20 && col > e + 3 && col < e + w + 3) {
                if (row == 12) {
                    result = n;
                    break;
                }
                // The distance from row 12 is the distance in the list, so row 15 moves three
                // items on; a click on a blank row past an end stops at the first or last item.
                n = std::clamp(n + row - 12, 0, c - 1);
                // The pointer follows the item to row 12, so a second click without moving the
                // mouse accepts it.
                tk.mouse.move_pointer(col, 12);
                continue;
            }
            if (c > 1 && col == bar && row == 3) {
                n = std::max(n - 1, 0);
                continue;
            }
            if (c > 1 && col == bar && row == 21) {
                n = std::min(n + 1, c - 1);
                continue;
            }
        }
        tk.error_beep();
    }
    restore_screen(tk);
    return result;
}

int choose_char(Toolkit& tk, int current) {
    const int start = current & 255;
    int ch = start;
    PointerHidden hidden(tk);
    save_screen(tk);
    TextScreen& s = tk.screen;
    const int page = tk.page();
    draw_frame(s, page, 20, 5, 57, 16, RAISED_FRAME, true, true);
    draw_clipped(s, page, " Select a character ", 22, 5, FRAME_TEXT, 0, 79);
    int result;
    while (true) {
        // The whole table is redrawn each round, which removes the highlight from the character
        // selected before. Code 65 is in column 1 of row 2, at cell (24, 9).
        for (int c = 0; c < 256; ++c)
            s.put_cell(static_cast<uint8_t>(c), ITEM_COLOR, 23 + c % 32, 7 + c / 32, page);
        const int cx = 23 + ch % 32;
        const int cy = 7 + ch / 32;
        s.put_cell(static_cast<uint8_t>(ch), FRAME_TEXT, cx, cy, page);
        // Redrawing the frame wipes the four arrows of the last round, which sit on its border.
        draw_frame(s, page, 22, 6, 55, 15, SUNKEN_FRAME, false, false);
        s.put_cell(30, 0x1B, cx, 15, page);
        s.put_cell(31, 0x1B, cx, 6, page);
        s.put_cell(16, 0x1B, 22, cy, page);
        s.put_cell(17, 0x1B, 55, cy, page);
        draw_three_digits(tk, ch, 53, 16);

        const int key = read_input(tk);
        if (key == KEY_ENTER || key == KEY_SPACE) {
            result = ch;
            break;
        }
        if (key == KEY_ESC) {
            result = start == 0 ? -256 : -start;
            break;
        }
        const int col = ch % 32;
        const int row = ch / 32;
        if (key == KEY_UP || key == '8') {
            if (row > 0) ch -= 32;
        } else if (key == KEY_DOWN || key == '2') {
            if (row < 7) ch += 32;
        } else if (key == KEY_LEFT || key == '4') {
            if (col > 0) --ch;
        } else if (key == KEY_RIGHT || key == '6') {
            if (col < 31) ++ch;
        } else if (key == KEY_HOME) {
            ch = 0;
        } else if (key == KEY_END) {
            // Typing a character selects it. This test comes after the movement keys, so 8, 2, 4
            // and 6 move the selection instead, and a space has already accepted it.
            ch = 255;
        } else if (key >= 32 && key <= 255) {
            ch = key;
        } else if (key == KEY_CLICK && tk.click_column >= 23 && tk.click_column <= 54 &&
                   tk.click_row >= 7 && tk.click_row <= 14) {
            const int clicked = (tk.click_column - 23) + (tk.click_row - 7) * 32;
            if (clicked == ch) {
                result = ch;
                break;
            }
            // The first click only moves the selection; the loop then shows it with its code.
            ch = clicked;
        } else if (key != KEY_NONE) {
            tk.error_beep();
        }
    }
    restore_screen(tk);
    return result;
}

int choose_color(Toolkit& tk, int current, bool wildcards) {
    // Wildcards add one column and one row to the 16 by 16 grid; w widens the window for them and
    // last is the highest index either way.
    const int w = wildcards ? 1 : 0;
    const int last = wildcards ? 16 : 15;
    int value = current;
    // A wildcard value is brought down to a plain colour when wildcards are not on offer: 260
    // becomes 4.
    if (!wildcards && value >= 256) value -= 256;
    int col;
    int row;
    // The ranges are tested from the top down, because each lower bound also admits the values of
    // the ranges above it.
    if (value >= WILDCARD_ANY && wildcards) {
        col = row = 16;
    } else if (value >= WILDCARD_BACKGROUND && wildcards) {
        col = 16;
        row = (value - WILDCARD_BACKGROUND) & 15;
    } else if (value >= WILDCARD_FOREGROUND && wildcards) {
        col = (value - WILDCARD_FOREGROUND) & 15;
        row = 16;
    } else {
        value &= 255;
        // The column is the foreground and the row the background: 0x1F starts at column 15, row
        // 1.
        col = value % 16;
        row = value / 16;
    }
    auto value_at = [&] {
        // Column 16 is tested first, so the corner gives 272 + 16 = 288, which is WILDCARD_ANY,
        // without a case of its own.
        if (col == 16) return WILDCARD_BACKGROUND + row;
        if (row == 16) return WILDCARD_FOREGROUND + col;
        return row * 16 + col;
    };

    PointerHidden hidden(tk);
    save_screen(tk);
    TextScreen& s = tk.screen;
    const int page = tk.page();
    draw_frame(s, page, 12, 2, 33 + w, 21 + w, RAISED_FRAME, true, true);
    draw_clipped(s, page, " Select a color ", 14, 2, FRAME_TEXT, 0, 79);
    int result;
    while (true) {
        draw_frame(s, page, 14, 3, 31 + w, 20 + w, SUNKEN_FRAME, false, false);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                s.put_cell(254, static_cast<uint8_t>(j * 16 + i), 15 + i, 4 + j, page);
        if (wildcards) {
            for (int i = 0; i < 16; ++i)
                s.put_cell('?', i == 0 ? 0x80 : static_cast<uint8_t>(i), 15 + i, 20, page);
            for (int j = 0; j < 16; ++j)
                s.put_cell('?', static_cast<uint8_t>(j << 4 | contrasting_foreground(j)), 31, 4 + j,
                           page);
            s.put_cell('?', 0x87, 31, 20, page);
        }
        // The cursor is a frame of three by three cells around the chosen one: column 3, row 2 is
        // cell (18, 6), framed from (17, 5) to (19, 7). It covers the neighbouring cells, so the
        // grid is painted again before each frame.
        draw_frame(s, page, 14 + col, 3 + row, 16 + col, 5 + row,
                   {FRAME_TEXT, FRAME_TEXT, FRAME_TEXT}, false, false);
        draw_three_digits(tk, value_at(), 28 + w, 21 + w);

        const int key = read_input(tk);
        if (key == KEY_ENTER || key == KEY_SPACE) {
            result = value_at();
            break;
        }
        if (key == KEY_ESC) {
            // The value is negated as it was passed in, before any reduction: 260 gives -260 even
            // without wildcards.
            result = current == 0 ? -512 : -current;
            break;
        }
        if (key == KEY_UP || key == '8') {
            row = std::max(row - 1, 0);
        } else if (key == KEY_DOWN || key == '2') {
            row = std::min(row + 1, last);
        } else if (key == KEY_LEFT || key == '4') {
            col = std::max(col - 1, 0);
        } else if (key == KEY_RIGHT || key == '6') {
            col = std::min(col + 1, last);
        } else if (key == KEY_HOME) {
            row = col = 0;
        } else if (key == KEY_END) {
            row = col = last;
        } else if (key == KEY_CLICK && tk.click_column >= 15 && tk.click_column <= 15 + last &&
                   tk.click_row >= 4 && tk.click_row <= 4 + last) {
            const int i = tk.click_column - 15;
            const int j = tk.click_row - 4;
            if (i == col && j == row) {
                result = value_at();
                break;
            }
            col = i;
            row = j;
        } else if (key != KEY_NONE) {
            tk.error_beep();
        }
    }
    restore_screen(tk);
    return result;
}

int choose_board(Toolkit& tk, Context& ctx, int current, std::string_view title, bool allow_none) {
    World& world = *ctx.world;
    BoardStore& store = *ctx.store;
    // The list is a copy of the names, so that the temporary entries never
    // touch the world's own.
    std::array<char, BOARD_COUNT * BOARD_NAME_FIELD> names{};
    int highest = -1;
    for (int b = 0; b < BOARD_COUNT; ++b) {
        char* slot = names.data() + b * BOARD_NAME_FIELD;
        if (store.exists(b)) {
            highest = b;
            std::memcpy(slot, world.board_names[b], BOARD_NAME_FIELD - 1);
        } else {
            std::strcpy(slot, "(no board)");
        }
    }
    int count = highest + 1;
    // The list runs to the highest existing board, with gaps shown as "(no board)"; one more slot
    // is offered while the world has room. With boards 0 and 3, slots 1 and 2 are gaps and slot 4
    // is "(add board)".
    if (count < BOARD_COUNT) std::strcpy(names.data() + count++ * BOARD_NAME_FIELD, "(add board)");
    // This replaces only the text of slot 0, so choosing "(none)" gives index 0.
    if (allow_none) std::strcpy(names.data(), "(none)");
    // A current board outside the list, such as -1, starts at the top.
    const int start = (current < 0 || current > highest) ? 0 : current;
    const int chosen = choose_from_list(tk, names, BOARD_NAME_FIELD, title, start, count, 31);
    if (chosen < 0) return -1;
    if (store.exists(chosen)) return chosen;

    // A new board in the chosen slot, named first.
    PointerHidden hidden(tk);
    save_screen(tk);
    draw_frame(tk.screen, tk.page(), 16, 12, 64, 14, {0x4F, 0x40, 0x46}, true, true);
    draw_clipped(tk.screen, tk.page(), "Name for new board:", 18, 13, 0x4E, 0, 79);
    std::array<char, BOARD_NAME_FIELD> name{};
    EntryField field;
    field.buffer = name;
    field.max_length = BOARD_NAME_FIELD - 1;
    field.x = 38;
    field.y = 13;
    field.color = 0x0F;
    field.mode = ENTRY_ENTER_ESC;
    tk.mouse.show_pointer();
    const int key = text_entry(tk, field);
    tk.mouse.hide_pointer();
    restore_screen(tk);
    // Nothing in the world has changed yet, so Esc here leaves no half-made board behind.
    if (key == KEY_ESC) return -1;

    // Noted before new_board runs, so that the switch below can go back to the board that was
    // current.
    const int previous = world.current_board;
    store.store_current();
    store.new_board(chosen, true);
    // The whole field is copied, closing zero included; Enter on an empty field gives the board an
    // empty name.
    std::memcpy(world.board_names[chosen], name.data(), BOARD_NAME_FIELD);
    // There is no board to go back to when the old number is out of range or is the chosen slot
    // itself; the current board is then stored instead.
    if (previous < BOARD_COUNT && previous != chosen) {
        store.switch_board(previous);
    } else {
        store.store_current();
    }
    return chosen;
}

}  // namespace kw
