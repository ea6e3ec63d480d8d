// The display service: what the colour text-mode card did for the program.
//
// The card shows one page of 80 x 25 cells (a char and a colour byte each),
// drawing every char with the 8 x 14 glyph in its font memory and every colour
// through two levels of registers: the 16 palette registers map a text colour
// to one of 64 colour registers, and each colour register holds a colour of
// three 6-bit components. The card also switches bit 7 of the colour byte
// between blinking text and bright backgrounds, draws the text cursor, and
// signals its vertical retrace 70 times a second.
//
// Two backends provide it: the SDL window (platform/sdl/) and the headless
// display of tests and tools (platform/headless/). Both keep the card's state
// in a VideoDisplay (platform/renderer.h) and turn it into a 640 x 350 picture
// with the same renderer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kw {

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int PAGE_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;
constexpr int GLYPH_ROWS = 14;
constexpr int CHARSET_SIZE = 256 * GLYPH_ROWS;
constexpr int PICTURE_WIDTH = SCREEN_COLUMNS * 8;
constexpr int PICTURE_HEIGHT = SCREEN_ROWS * GLYPH_ROWS;
constexpr int TEXT_COLORS = 16;
constexpr int COLOR_REGISTERS = 64;
constexpr int FRAMES_PER_SECOND = 70;

// One cell of a page: the char and the colour byte (foreground in bits 0-3,
// background in bits 4-7).
struct ScreenCell {
    uint8_t ch = 32;
    uint8_t color = 7;
    bool operator==(const ScreenCell&) const = default;
};

// A colour as the card's colour registers hold it: each component 0..63.
struct Rgb6 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb6&) const = default;
};

enum CursorShape : uint8_t {
    CURSOR_UNDERLINE = 0,
    CURSOR_BLOCK = 1,
    CURSOR_HIDDEN = 2,
};

// A rendered screen: PICTURE_WIDTH x PICTURE_HEIGHT pixels, row by row, each
// 0x00RRGGBB with 8-bit components.
struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * PICTURE_WIDTH + x]; }
};

// What the card answers when the program asks what it is. Each question the
// card cannot answer is -1. `combination` is the active display code of the
// display-combination service (0..12 and above); `ega` the EGA information
// service's monitor (0 colour, 1 monochrome); `equipment` the initial video
// mode of the equipment list (0 none, 1 colour, 2 monochrome 80 x 25).
struct DisplayProbe {
    int combination = -1;
    int ega = -1;
    int equipment = -1;
};

class Display {
public:
    virtual ~Display() = default;

    // Shows a page. Like video memory, the cells are read again for every
    // frame the display draws, so later changes to them show at once; the
    // page must stay alive until another page is shown.
    virtual void show_page(std::span<const ScreenCell, PAGE_CELLS> cells) = 0;
    // The page's memory goes away: if it is the one on show, the display shows
    // black until another page is shown.
    virtual void release_page(std::span<const ScreenCell, PAGE_CELLS> cells) = 0;

    // Font memory: replaces the glyph of one char (14 rows, bit 7 leftmost).
    virtual void set_glyph(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows) = 0;
    // Font memory: replaces all 256 glyphs.
    virtual void set_font(std::span<const uint8_t, CHARSET_SIZE> glyphs) = 0;

    // Palette register 0..15 := value (its low six bits name a colour register).
    virtual void set_palette_register(int index, uint8_t value) = 0;
    // Colour register 0..63 := colour.
    virtual void set_color_register(int index, Rgb6 color) = 0;

    // Bit 7 of the colour byte: blinking foreground (on) or bright background (off).
    virtual void set_blink(bool on) = 0;
    virtual void set_cursor_shape(CursorShape shape) = 0;
    virtual void move_cursor(int x, int y) = 0;

    // Selects 350 or 400 scan lines and enters 80 x 25 colour text. Like the
    // card's mode set, this puts back its own font (the ASCII set), the
    // standard palette and colour registers, blinking and the underline cursor.
    virtual void set_text_mode(int scan_lines) = 0;

    // Returns once per displayed frame, at the start of the next retrace.
    virtual void wait_retrace() = 0;

    // Gives the display a chance to draw a frame that is due and to handle its
    // window; the input and timer services call it whenever the program polls
    // or waits, so that what is drawn between frames shows.
    virtual void pump() = 0;

    virtual DisplayProbe probe() const = 0;

    // The picture the display shows now (the shown page with the current glyphs
    // and colours, blinking and cursor in their present phase).
    virtual Picture picture() const = 0;
};

}  // namespace kw
