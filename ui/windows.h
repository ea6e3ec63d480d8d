// Windows: the stack of saved screens behind open pop-ups and the routine
// that draws a framed, filled, shadowed window.
//
// The stack is strictly last in, first out and four deep (a dialog, a list
// opened from it and a message box from that, with one to spare); a fifth
// save or a restore with none saved is a bug in the caller and ends the
// program through the fatal "Windowing code bug" report, so no screen is ever
// put back from a wrong slot.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/toolkit.h"

namespace kw {

// The usual frame colours.
struct FrameColors {
    uint8_t light;
    uint8_t dark;
    uint8_t corner;
};
constexpr FrameColors RAISED_FRAME{0x1F, 0x10, 0x19};   // dialogs and selectors
constexpr FrameColors SUNKEN_FRAME{0x10, 0x1F, 0x19};   // frames inside them
constexpr FrameColors MESSAGE_FRAME{0x4C, 0x40, 0x48};  // message boxes

// The buffers are part of the toolkit; these keep the calls start-up makes
// and always succeed.
bool init_window_buffers(Toolkit& tk);
void free_window_buffers(Toolkit& tk);

// Copies the visible page into the next slot.
void save_screen(Toolkit& tk);
// Copies the last saved slot back onto the visible page.
void restore_screen(Toolkit& tk);

// Draws a window frame on a page: the edges and corners in light, dark and
// corner (corner 0: the bottom-left corner in light, the top-right in dark),
// the inside blanked in light with fill, and a black shadow right of and
// below it with shadow where the screen has room. False, and nothing drawn,
// when a corner is off the screen. Touches only the page.
bool draw_frame(TextScreen& screen, int page, int x1, int y1, int x2, int y2, FrameColors colors,
                bool shadow, bool fill);
// The same on the visible page, with the mouse pointer hidden while it draws.
bool draw_window(Toolkit& tk, int x1, int y1, int x2, int y2, FrameColors colors, bool shadow,
                 bool fill);

// Draws text as it is, one cell a byte (control bytes show as their glyphs),
// up to its first NUL, only in columns left..right of row y.
void draw_clipped(TextScreen& screen, int page, std::string_view text, int x, int y, uint8_t color,
                  int left, int right);

// A rectangle of the screen, corners included.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = SCREEN_COLUMNS - 1;
    int bottom = SCREEN_ROWS - 1;
};

// Draws a colour string ("~" and "@" with a hexadecimal digit change the
// colour) from (x, y), only inside the rectangle: a line break continues
// under the start (with multi_line; otherwise it ends the text, as NUL does),
// and what lies outside is not drawn.
void draw_color_clipped(TextScreen& screen, int page, std::string_view text, int x, int y,
                        uint8_t color, const ClipRect& clip, bool multi_line);

// The text up to its first NUL or the end of the view.
std::string_view up_to_nul(std::string_view text);

// Hides the mouse pointer for its lifetime.
class PointerHidden {
public:
    explicit PointerHidden(Toolkit& tk);
    ~PointerHidden();
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    Toolkit& tk_;
};

}  // namespace kw
