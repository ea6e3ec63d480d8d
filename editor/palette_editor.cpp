// The palette editor; see palette_editor.h.
#include "editor/palette_editor.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/timer.h"
#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kw {
namespace {

constexpr uint8_t TEXT_COLOR = 0x8F;
constexpr int STRIP_X = 19;
constexpr int STRIP_Y = 5;
constexpr int STRIP_ROWS = 4;
constexpr int MARK_Y = 9;
constexpr int HELP_Y = 11;
constexpr int LEVEL_MAX = 63;
// A click on a component line moves through the levels 0, 21, 42 and 63.
constexpr int CLICK_STEP = 21;
constexpr uint8_t LEFT_BUTTON = 1;

// Byte 5 leaves five cells as they are.
constexpr std::string_view LEVEL_LINES[] = {"Color #00-", " Red 00/63", " Grn 00/63", " Blu 00/63"};
// The sixth string is split after \x05 because the F of F2 is a hexadecimal digit and would
// otherwise be read as part of the escape.
constexpr std::string_view HELP_LINES[] = {
    "\x1d- Select color   Alt+D- Default palette",
    "R- Increase Red   Alt+R- Decrease Red",
    "G- Increase Grn   Alt+G- Decrease Grn",
    "B- Increase Blu   Alt+B- Decrease Blu",
    "A- Increase All   Alt+A- Decrease All",
    "0- Blacken color\x05"
    "F2- Store color",
    "Q- Quit editing\x05 F3- Retrieve color",
};
// The keys the help lines stand for when clicked, left half and right half
// (0: the line has no key).
constexpr int LEFT_KEYS[] = {0, 'R', 'G', 'B', 'A', '0', 'Q'};
// Both key tables are indexed by the clicked row minus HELP_Y, so they need one entry for each
// help line, in the same order: seven in all.
constexpr int RIGHT_KEYS[] = {KEY_ALT_D, KEY_ALT_R, KEY_ALT_G, KEY_ALT_B,
                              KEY_ALT_A, KEY_F2,    KEY_F3};

// One run of the editor. The palette holds the real levels and level_ is only a working copy,
// loaded at the start of each pass of run(), changed by handle() or click() and written back by
// send(). A new way to change a level therefore has to end in send(), or the next pass discards
// it.
class PaletteEditor {
public:
    PaletteEditor(Toolkit& tk, Palette& palette, PaletteEditorMemory& memory)
        : tk_(tk), palette_(palette), memory_(memory) {}

    // Each pass loads the selected colour, draws it, waits for one key and acts on it. Reloading
    // every time is what lets a colour change or the default palette show up without any code of
    // its own.
    void run() {
        open();
        while (!quit_) {
            read_levels();
            tk_.mouse.hide_pointer();
            draw_levels();
            TextScreen& s = tk_.screen;
            s.fill_cells(2, STRIP_X + 2 * color_, MARK_Y, 30, TEXT_COLOR, tk_.page());
            tk_.mouse.show_pointer();
            int key = get_key(tk_);
            if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
            tk_.mouse.hide_pointer();
            // The mark is erased before the key is acted on, while color_ still names the column
            // pair it was drawn under; click() and handle() may both move the selection.
            s.fill_cells(2, STRIP_X + 2 * color_, MARK_Y, ' ', TEXT_COLOR, tk_.page());
            tk_.mouse.show_pointer();
            if (key == KEY_CLICK) key = click(tk_.click_column, tk_.click_row);
            if (handle(key)) repeat_while_held(key);
        }
        tk_.mouse.hide_pointer();
        restore_screen(tk_);
        tk_.mouse.show_pointer();
        pop_help_context(tk_);
    }

private:
    // Draws what stays fixed while the editor runs. The help context pushed and the screen saved
    // here are popped and restored at the end of run(), so the two must stay paired.
    void open() {
        push_help_context(tk_, PALETTE_EDITOR_HELP);
        tk_.mouse.hide_pointer();
        save_screen(tk_);
        draw_window(tk_, 17, 3, 63, 19, {0x80, 0x8F, 0x87}, true, true);
        TextScreen& s = tk_.screen;
        const int page = tk_.page();
        for (int c = 0; c < TEXT_COLORS; ++c) {
            const int x = STRIP_X + 2 * c;
            // The background colour sits in the high four bits of the attribute: colour 12 gives
            // 0xC0.
            const uint8_t back = static_cast<uint8_t>(c << 4);
            for (int y = STRIP_Y; y < STRIP_Y + STRIP_ROWS; ++y)
                s.fill_cells(2, x, y, ' ', back, page);
            if (c < 10) {
                s.put_cell(static_cast<uint8_t>('0' + c), back | 0x0F, x + 1, 7, page);
            } else {
                // Two-digit numbers are written downwards in the right half of the bar: colour 12
                // has 1 on row 6 and 2 on row 7. The attribute's low bits stay 0 here, while
                // colours below 10 use 15 for the digit.
                s.put_cell('1', back, x + 1, 6, page);
                s.put_cell(static_cast<uint8_t>('0' + c - 10), back, x + 1, 7, page);
            }
        }
        int y = STRIP_Y;
        for (std::string_view line : LEVEL_LINES)
            s.draw_text_line(line, 52, y++, TEXT_COLOR, page, true);
        y = HELP_Y;
        for (std::string_view line : HELP_LINES)
            s.draw_text_line(line, 19, y++, TEXT_COLOR, page, true);
        tk_.mouse.show_pointer();
    }

    void read_levels() {
        const Rgb6 c = palette_.get_rgb(color_);
        level_ = {c.r, c.g, c.b};
    }

    // Drawn with the pointer hidden.
    void draw_levels() {
        // The positions fall on the 00 placeholders of LEVEL_LINES, which start at column 52: the
        // colour number at 59, the levels at 57.
        draw_number(tk_, color_, TEXT_COLOR, 59, 5, 2, false, 10);
        for (int i = 0; i < 3; ++i)
            draw_number(tk_, level_[i], TEXT_COLOR, 57, 6 + i, 2, false, 10);
    }

    void send() {
        palette_.set_rgb(color_, level_[0], level_[1], level_[2]);
        palette_.send_palette(true);
    }

    // At the limit nothing changes, so nothing is sent to the display.
    void raise(int component) {
        if (level_[component] < LEVEL_MAX) {
            ++level_[component];
            send();
        }
    }
    void lower(int component) {
        if (level_[component] > 0) {
            --level_[component];
            send();
        }
    }

    // Handles a key; true when holding the left button repeats it.
    bool handle(int key) {
        switch (key) {
            case KEY_RIGHT:
            case '+':
            // The selection stops at both ends of the strip and does not wrap.
            case '=': color_ = std::min(color_ + 1, TEXT_COLORS - 1); return true;
            case KEY_LEFT:
            case '-':
            case '_': color_ = std::max(color_ - 1, 0); return true;
            case 'R': raise(0); return true;
            case 'G': raise(1); return true;
            case 'B': raise(2); return true;
            case KEY_ALT_R: lower(0); return true;
            case KEY_ALT_G: lower(1); return true;
            case KEY_ALT_B: lower(2); return true;
            case 'A':
                // Each component is clamped by itself, so the differences between them can be
                // lost: (63, 10, 0) becomes (63, 11, 1), and Alt+A then gives (62, 10, 0).
                for (int& v : level_) v = std::min(v + 1, LEVEL_MAX);
                send();
                return true;
            case KEY_ALT_A:
                for (int& v : level_) v = std::max(v - 1, 0);
                send();
                return true;
            case '0':
                level_ = {0, 0, 0};
                send();
                return false;
            case KEY_ALT_D: palette_.load_default_palette(); return false;
            case KEY_F2:
                memory_.color_buffer = {static_cast<uint8_t>(level_[0]),
                                        static_cast<uint8_t>(level_[1]),
                                        static_cast<uint8_t>(level_[2])};
                return false;
            case KEY_F3:
                // Before the first F2 the red value is 255, which no level from 0 to 63 can equal,
                // and the key does nothing.
                if (memory_.holds_color()) {
                    level_ = {memory_.color_buffer.r, memory_.color_buffer.g,
                              memory_.color_buffer.b};
                    send();
                }
                return false;
            case 'Q':
            case KEY_ESC: quit_ = true; return false;
            case KEY_NONE: return false;  // F1's help, or a click handled where it fell
            default: tk_.error_beep(); return false;
        }
    }

    // A click stands for the key of the help line under it, or acts at once
    // (then KEY_NONE is left to handle).
    int click(int column, int row) {
        if (column >= 19 && column <= 61 && row >= HELP_Y && row < HELP_Y + 7)
            return column <= 35 ? LEFT_KEYS[row - HELP_Y] : RIGHT_KEYS[row - HELP_Y];
        if (column >= STRIP_X && column <= 50 && row >= STRIP_Y && row < STRIP_Y + STRIP_ROWS) {
            // Each colour is two columns wide: column 42 gives 23 / 2, colour 11.
            color_ = (column - STRIP_X) / 2;
            return KEY_NONE;
        }
        if (column >= 53 && column <= 61 && row >= 6 && row <= 8) {
            int& v = level_[row - 6];
            // Columns 53 to 58 lower the level and 59 to 61 raise it. The steps count from the
            // present level, so 10 goes up to 31, 52 and then 63.
            v = column <= 58 ? std::max(v - CLICK_STEP, 0) : std::min(v + CLICK_STEP, LEVEL_MAX);
            send();
            return KEY_NONE;
        }
        tk_.error_beep();
        return KEY_NONE;
    }

    bool left_down() { return (tk_.mouse.mouse_state().buttons & LEFT_BUTTON) != 0; }

    // Called after the key has acted once. It returns at once when the button is up, as after an
    // ordinary key press. While the button stays down the same key is repeated, wherever the
    // pointer has moved since.
    void repeat_while_held(int key) {
        if (!tk_.timer || !tk_.mouse.present()) return;
        bool repeating = false;
        while (left_down()) {
            {
                PointerHidden hidden(tk_);
                draw_levels();
            }
            tk_.timer->wait_ticks(repeating ? PALETTE_REPEAT_STEP : PALETTE_REPEAT_DELAY);
            // The button is read again after the wait, so a click shorter than the first delay
            // makes one step only.
            if (!left_down()) return;
            repeating = true;
            handle(key);
            if (quit_) return;
        }
    }

    Toolkit& tk_;
    Palette& palette_;
    PaletteEditorMemory& memory_;
    int color_ = 0;
    std::array<int, 3> level_{};
    bool quit_ = false;
};

}  // namespace

void palette_editor(Toolkit& tk, Palette& palette, PaletteEditorMemory& memory) {
    PaletteEditor(tk, palette, memory).run();
}

}  // namespace kw
