// The world's look: the character set (the shapes of all 256 chars) and the
// palette (the 16 text colours, each with an intensity in percent), kept in
// memory and sent to the display, and the classification of the display that
// decides how colours can be sent.
//
// Charset and Palette are the owners of these tables; the world's files, the
// robots' commands and the character and palette editors change them through
// the operations here. Intensities darken single colours and fade the whole
// screen; while the screen is faded out nothing is sent, and intensity changes
// are kept for the fade-in to come back to.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/display.h"
#include "world/world_look.h"

namespace kw {

class Files;

// One glyph of a built-in set as the program ships it (the character editor's
// way back to a shape).
void ascii_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out);
void default_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out);

class Charset {
public:
    // The buffer starts as the default set; nothing is sent until asked.
    explicit Charset(Display& display);

    // Fills the buffer with the default set and sends it. The buffer is part
    // of this owner, so there is always memory for it: the result is 0.
    [[nodiscard]] int init_charset();

    void upload_charset();
    void upload_charset_if_dirty();
    bool charset_dirty() const { return dirty_; }

    // Rows outside 0..13 are ignored (and read as 0).
    void set_char_row(uint8_t ch, int row, uint8_t bits);
    uint8_t get_char_row(uint8_t ch, int row) const;
    void set_glyph(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows);
    // The buffer and the display at once (the character editor's live view).
    void set_glyph_now(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows);
    void get_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out) const;

    // Replaces the whole buffer and sends it at once.
    void set_charset(std::span<const uint8_t, CHARSET_SIZE> glyphs);
    void set_default_charset();
    void set_ascii_charset();

    // What reading a character-set file does with the bytes it read: up to
    // 3584 of them replace the buffer from its start (a shorter file replaces
    // only the glyph bytes it holds) and the buffer is marked changed.
    void read_charset_bytes(std::span<const uint8_t> bytes);

    // Character-set files (".CHR", the 3584 bytes of the buffer): 0, or 255
    // when the file cannot be created or opened (then nothing changes) or a
    // write fails.
    [[nodiscard]] int save_charset_file(Files& files, std::string_view name) const;
    [[nodiscard]] int read_charset_file(Files& files, std::string_view name);
    // read_charset_file, then on success the set is sent at once.
    [[nodiscard]] int load_charset_file(Files& files, std::string_view name);

    std::span<const uint8_t, CHARSET_SIZE> bytes() const { return glyphs_; }

private:
    Display& display_;
    std::array<uint8_t, CHARSET_SIZE> glyphs_;
    bool dirty_ = false;
};

// The display classes the start-up tells apart; 3 and above are accepted.
enum DisplayClass : uint8_t {
    DISPLAY_NONE = 0,
    DISPLAY_MONOCHROME = 1,
    DISPLAY_CGA = 2,
    DISPLAY_EGA_MONO = 3,
    DISPLAY_EGA = 4,
    DISPLAY_VGA_MONO = 5,
    DISPLAY_VGA = 6,
    DISPLAY_MCGA_MONO = 7,
    DISPLAY_MCGA = 8,
};

// The name the start-up shows for an accepted class ("VGA+"), else empty.
std::string_view display_class_name(uint8_t display_class);

// The 16 standard text colours.
extern const std::array<Rgb6, TEXT_COLORS> DEFAULT_PALETTE;
// The colour register each text colour uses on a VGA.
extern const std::array<uint8_t, TEXT_COLORS> COLOR_REGISTER;

// The EGA colour (a 6-bit register value) that stands for a colour: each
// component quantised to four levels, red bits 0x04 and 0x20, green 0x02 and
// 0x10, blue 0x01 and 0x08 (the first of each pair for the upper half).
uint8_t ega_color(Rgb6 color);

class Palette {
public:
    // Classifies the display at once (so the owner always knows how to send
    // colours); the palette starts as init_palette leaves it, unsent.
    explicit Palette(Display& display);

    // Sets display_class and vga_colors from what the display answers; false
    // for the classes the program refuses (0 to 2).
    bool classify_display();
    // The start-up option "-ega": the 64 fixed EGA colours even on a VGA.
    void force_ega() { vga_colors_ = false; }
    uint8_t display_class() const { return display_class_; }
    bool vga_colors() const { return vga_colors_; }

    void init_palette();

    // Colours are 0..15 (others are ignored and read as black or 0); values are
    // the low byte of the argument read as a signed byte, then clamped.
    void set_rgb(int color, int red, int green, int blue);
    Rgb6 get_rgb(int color) const;
    void set_intensity(int color, int percent);
    void set_all_intensity(int percent);
    int get_intensity(int color) const;
    Rgb6 shown_color(int color) const;

    void send_palette(bool wait);
    void fade_out();
    void fade_in();
    void fade_out_now();
    void fade_in_now();
    void load_default_palette();
    bool palette_faded() const { return faded_; }

private:
    void recompute(int color);
    void store_intensity(int color, int percent);

    Display& display_;
    std::array<Rgb6, TEXT_COLORS> palette_;
    std::array<Rgb6, TEXT_COLORS> shown_;
    std::array<uint8_t, TEXT_COLORS> intensity_;
    std::array<uint8_t, TEXT_COLORS> fade_intensity_;
    bool faded_ = false;
    uint8_t display_class_ = DISPLAY_NONE;
    bool vga_colors_ = false;
};

// What a new world starts with: the default character set and the default
// palette, both sent to the display.
void load_default_charset_and_palette(Charset& charset, Palette& palette);

// The world's look over the display side's owners: what the world's files and
// operations read and replace goes straight to this Charset and Palette.
class ScreenLook final : public WorldLook {
public:
    ScreenLook(Charset& charset, Palette& palette) : charset_(charset), palette_(palette) {}

    std::span<const uint8_t, CHARSET_SIZE> charset_bytes() const override {
        return charset_.bytes();
    }
    void set_charset(std::span<const uint8_t, CHARSET_SIZE> glyphs) override {
        charset_.set_charset(glyphs);
    }
    Rgb6 get_rgb(int color) const override { return palette_.get_rgb(color); }
    void set_rgb(int color, int red, int green, int blue) override {
        palette_.set_rgb(color, red, green, blue);
    }
    int get_intensity(int color) const override { return palette_.get_intensity(color); }
    void set_intensity(int color, int percent) override { palette_.set_intensity(color, percent); }
    void set_all_intensity(int percent) override { palette_.set_all_intensity(percent); }
    void send_palette() override { palette_.send_palette(true); }
    void load_defaults() override { load_default_charset_and_palette(charset_, palette_); }

private:
    Charset& charset_;
    Palette& palette_;
};

}  // namespace kw
