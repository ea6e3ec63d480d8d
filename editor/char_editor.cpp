// The character editor; see char_editor.h.
#include "editor/char_editor.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/selectors.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kw {
namespace {

// The pixel grid: two cells a pixel, its top-left pixel at (GRID_X, GRID_Y).
constexpr int GRID_X = 22;
// The 14 pixel rows fill screen rows 5 to 18 and the 8 double-width pixels columns 22 to 37,
// within the inner window that open() draws.
constexpr int GRID_Y = 5;
constexpr int GLYPH_COLUMNS = 8;
constexpr int HELP_X = 40;
constexpr int STRIP_X = 43;
// The strip shows 21 chars in columns 43 to 63, so the current one stands at 43 + 10. draw() and
// click() both rely on this.
constexpr int STRIP_CENTRE = 53;
constexpr int STRIP_Y = 5;

constexpr uint8_t WINDOW_TEXT = 0x8F;
constexpr uint8_t GRID_COLOR = 0x87;
constexpr uint8_t STRIP_OTHERS = 0x80;
constexpr uint8_t CURSOR_COLOR = 0x1B;

// The order is that of MODE_NAMES in draw(), and Tab steps through it modulo 4, so a new mode has
// to be added in all three places.
enum DrawMode : uint8_t { MODE_OFF, MODE_SET, MODE_CLEAR, MODE_TOGGLE };

// The help lines from row 4 down; byte 5 leaves five cells as they are, so
// the numbers and the strip drawn there are not wiped.
constexpr std::string_view HELP_LINES[] = {
    "Current char-\x05(#000)",
    "",
    "\x12\x1d\x05 Move cursor",
    "-+\x05 Change char",
    "Space   Toggle pixel",
    "Enter   Select char",
    "Del\x05"
    "Clear char",
    "N\x05  'Negative'",
    "Alt+\x12\x1d  Shift char",
    "M\x05  'Mirror'",
    "F\x05  'Flip'",
    "F2\x05 Copy to buffer",
    "F3\x05 Copy from buffer",
    "Tab\x05"
    "Draw",
    "F4\x05 Revert to Ascii",
    "F5\x05 Revert to KWT",
};
constexpr int HELP_Y = 4;

// The key each help line stands for when it is clicked (0: none).
constexpr int HELP_KEYS[] = {
    0,         0,  // rows 6 and 7: the arrows and -+ are not one key
    KEY_SPACE, KEY_ENTER, KEY_DELETE, 'N', 0, 'M', 'F', KEY_F2, KEY_F3, KEY_TAB, KEY_F4, KEY_F5,
};
constexpr int HELP_KEYS_Y = 6;

using Glyph = std::array<uint8_t, GLYPH_ROWS>;

// Edits one glyph at a time in glyph_, a working copy of the char memory_.edit_char. run()
// alternates between redrawing everything and passing one key or click on; clicks end up in the
// same handlers as keys. Each edit is written to the charset at once by apply(), so leaving the
// editor has nothing to save and takes nothing back.
class CharEditor {
public:
    CharEditor(Toolkit& tk, Charset& charset, CharEditorMemory& memory)
        : tk_(tk), charset_(charset), memory_(memory) {}

    int run() {
        open();
        load();
        for (;;) {
            draw();
            tk_.mouse.show_pointer();
            int key = get_key(tk_);
            tk_.mouse.hide_pointer();
            // Letters are folded to capitals here, so handle() needs only the capital cases.
            if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
            if (key == 'Q' || key == KEY_ESC) break;
            if (key == KEY_CLICK) {
                click(tk_.click_column, tk_.click_row);
            } else {
                handle(key);
            }
        }
        restore_screen(tk_);
        tk_.mouse.show_pointer();
        pop_help_context(tk_);
        return memory_.edit_char;
    }

private:
    void open() {
        push_help_context(tk_, CHAR_EDITOR_HELP);
        tk_.mouse.hide_pointer();
        save_screen(tk_);
        draw_window(tk_, 15, 3, 65, 20, {0x8F, 0x80, 0x87}, true, true);
        draw_window(tk_, 21, 4, 38, 19, {0x80, 0x8F, 0x87}, false, false);
        int y = HELP_Y;
        for (std::string_view line : HELP_LINES)
            tk_.screen.draw_text_line(line, HELP_X, y++, WINDOW_TEXT, tk_.page(), true);
        // The loop shows the pointer around each key and hides it again, so
        // that drawing never leaves it behind.
    }

    // Has to follow every change of edit_char; otherwise the next apply() would write the previous
    // char's pixels into the new one.
    void load() { charset_.get_glyph(memory_.edit_char, glyph_); }
    void apply() { charset_.set_glyph_now(memory_.edit_char, glyph_); }

    bool pixel(int x, int y) const { return (glyph_[y] >> (7 - x)) & 1; }
    void put_pixel(int x, int y, bool on) {
        // Column 0 is the leftmost pixel and bit 7, so x = 3 gives 0x10. pixel() uses the same
        // order.
        const uint8_t bit = static_cast<uint8_t>(0x80 >> x);
        glyph_[y] =
            on ? static_cast<uint8_t>(glyph_[y] | bit) : static_cast<uint8_t>(glyph_[y] & ~bit);
    }

    void draw() {
        TextScreen& s = tk_.screen;
        const int page = tk_.page();
        for (int y = 0; y < GLYPH_ROWS; ++y) {
            for (int x = 0; x < GLYPH_COLUMNS; ++x)
                s.fill_cells(2, GRID_X + 2 * x, GRID_Y + y, pixel(x, y) ? 219 : 250, GRID_COLOR,
                             page);
            draw_number(tk_, glyph_[y], GRID_COLOR, 17, GRID_Y + y, 3, false, 10);
        }
        // All names are padded to eight characters, so a shorter one wipes the longer one before
        // it.
        static constexpr std::string_view MODE_NAMES[] = {"(off)   ", "(set)   ", "(clear) ",
                                                          "(toggle)"};
        s.draw_text_line(MODE_NAMES[mode_], 53, 17, mode_ == MODE_OFF ? GRID_COLOR : WINDOW_TEXT,
                         page, false);
        // The cursor is coloured after the grid, whose drawing would otherwise cover it.
        s.fill_colors(2, GRID_X + 2 * cursor_x_, GRID_Y + cursor_y_, CURSOR_COLOR, page);
        draw_number(tk_, memory_.edit_char, WINDOW_TEXT, 60, 4, 3, false, 10);
        for (int i = 0; i <= 20; ++i) {
            // The cast wraps around the 256 chars: with char 3 current, the leftmost cell shows 3
            // - 10 = -7, that is 249.
            const uint8_t ch = static_cast<uint8_t>(memory_.edit_char + i - 10);
            s.put_cell(ch, i == 10 ? WINDOW_TEXT : STRIP_OTHERS, STRIP_X + i, STRIP_Y, page);
        }
    }

    // Draws on the pixel the cursor has just reached, not on the one it left. Toggle inverts that
    // pixel, so crossing it twice restores it.
    void mode_step() {
        if (mode_ == MODE_OFF) return;
        const bool on = mode_ == MODE_SET || (mode_ == MODE_TOGGLE && !pixel(cursor_x_, cursor_y_));
        put_pixel(cursor_x_, cursor_y_, on);
        apply();
    }

    void toggle_here() {
        put_pixel(cursor_x_, cursor_y_, !pixel(cursor_x_, cursor_y_));
        apply();
    }

    void change_char(uint8_t ch) {
        memory_.edit_char = ch;
        load();
    }

    void revert(void (*builtin)(uint8_t, std::span<uint8_t, GLYPH_ROWS>)) {
        builtin(memory_.edit_char, glyph_);
        apply();
    }

    void handle(int key) {
        switch (key) {
            case KEY_UP:
                // Adding 13 instead of subtracting 1 keeps the value from going negative: row 0
                // becomes 13 % 14 = 13, the bottom row.
                cursor_y_ = (cursor_y_ + GLYPH_ROWS - 1) % GLYPH_ROWS;
                mode_step();
                break;
            case KEY_DOWN:
                cursor_y_ = (cursor_y_ + 1) % GLYPH_ROWS;
                mode_step();
                break;
            case KEY_LEFT:
                cursor_x_ = (cursor_x_ + GLYPH_COLUMNS - 1) % GLYPH_COLUMNS;
                mode_step();
                break;
            case KEY_RIGHT:
                cursor_x_ = (cursor_x_ + 1) % GLYPH_COLUMNS;
                mode_step();
                break;
            case KEY_SPACE: toggle_here(); break;
            case KEY_TAB:
                // The new mode acts on the current pixel straight away; stepping from toggle back
                // to off draws nothing.
                mode_ = static_cast<DrawMode>((mode_ + 1) % 4);
                mode_step();
                break;
            case '+':
            case '=': change_char(static_cast<uint8_t>(memory_.edit_char + 1)); break;
            case '-':
            case '_': change_char(static_cast<uint8_t>(memory_.edit_char - 1)); break;
            case KEY_ENTER: {
                const int chosen = choose_char(tk_, memory_.edit_char);
                // A negative answer keeps the current char.
                if (chosen >= 0) memory_.edit_char = static_cast<uint8_t>(chosen);
                load();
                break;
            }
            case KEY_DELETE:
                glyph_.fill(0);
                apply();
                break;
            case 'N':
                // ~ works on an int, and the cast cuts it back to eight pixels: 0x81 becomes 0x7E.
                for (uint8_t& row : glyph_) row = static_cast<uint8_t>(~row);
                apply();
                break;
            case 'M':
                for (uint8_t& row : glyph_) {
                    uint8_t m = 0;
                    // Bit b moves to bit 7 - b, so 0xC0, the two leftmost pixels, becomes 0x03.
                    for (int b = 0; b < 8; ++b)
                        if (row & (1 << b)) m = static_cast<uint8_t>(m | (0x80 >> b));
                    row = m;
                }
                apply();
                break;
            case 'F':
                // Seven swaps, 0 with 13 down to 6 with 7; running over all 14 rows would swap
                // everything back.
                for (int k = 0; k < GLYPH_ROWS / 2; ++k)
                    std::swap(glyph_[k], glyph_[GLYPH_ROWS - 1 - k]);
                apply();
                break;
            case KEY_ALT_UP:
                // The top row comes back in at the bottom, so shifting loses no pixels.
                std::rotate(glyph_.begin(), glyph_.begin() + 1, glyph_.end());
                apply();
                break;
            case KEY_ALT_DOWN:
                // Reverse iterators turn the same rotation round: the bottom row goes to the top.
                std::rotate(glyph_.rbegin(), glyph_.rbegin() + 1, glyph_.rend());
                apply();
                break;
            case KEY_ALT_LEFT:
                // The pixel pushed out on the left returns on the right: 0x81 becomes 0x03.
                for (uint8_t& row : glyph_) row = static_cast<uint8_t>((row << 1) | (row >> 7));
                apply();
                break;
            case KEY_ALT_RIGHT:
                for (uint8_t& row : glyph_) row = static_cast<uint8_t>((row >> 1) | (row << 7));
                apply();
                break;
            // The buffer lives in the caller's memory_, so it survives a change of char and the
            // end of this editor.
            case KEY_F2: memory_.glyph_buffer = glyph_; break;
            case KEY_F3:
                glyph_ = memory_.glyph_buffer;
                apply();
                break;
            case KEY_F4: revert(ascii_glyph); break;
            case KEY_F5: revert(default_glyph); break;
            case KEY_NONE: break;  // F1's help, or a mouse event that was not a press
            default: tk_.error_beep(); break;
        }
    }

    void click(int column, int row) {
        if (column >= GRID_X && column < GRID_X + 2 * GLYPH_COLUMNS && row >= GRID_Y &&
            row < GRID_Y + GLYPH_ROWS) {
            // Two screen columns make one pixel: column 27 gives (27 - 22) / 2 = 2.
            cursor_x_ = (column - GRID_X) / 2;
            cursor_y_ = row - GRID_Y;
            toggle_here();
            return;
        }
        if (column >= 39 && column <= 63) {
            if (row >= HELP_KEYS_Y && row < HELP_KEYS_Y + static_cast<int>(std::size(HELP_KEYS))) {
                // Rows whose key is 0 are accepted silently, without the beep for a stray click.
                if (const int key = HELP_KEYS[row - HELP_KEYS_Y]) handle(key);
                return;
            }
            if (row == 4) {
                handle(KEY_ENTER);
                return;
            }
            if (row == STRIP_Y && column >= STRIP_X) {
                // Column 43 picks the char ten before the current one, wrapping like the strip's
                // drawing.
                change_char(static_cast<uint8_t>(memory_.edit_char + column - STRIP_CENTRE));
                return;
            }
        }
        tk_.error_beep();
    }

    Toolkit& tk_;
    Charset& charset_;
    CharEditorMemory& memory_;
    Glyph glyph_{};
    // The cursor stays within 0..7 and 0..13, which the indexing of glyph_ and the shifts depend
    // on.
    int cursor_x_ = 3;
    int cursor_y_ = 6;
    DrawMode mode_ = MODE_OFF;
};

}  // namespace

int char_editor(Toolkit& tk, Charset& charset, CharEditorMemory& memory) {
    // The object lasts for one call, so cursor and draw mode start afresh each time, while the
    // char and the copy buffer carry over in memory.
    return CharEditor(tk, charset, memory).run();
}

}  // namespace kw
