// The card's state and the one renderer both display backends share.
//
// VideoState is what a colour text-mode card holds: font memory, the 16
// palette registers, the 64 colour registers, the page on show, the blink
// switch and the cursor. VideoDisplay keeps a VideoState behind the Display
// interface; the backends add only what differs between them (how frames are
// paced and where the picture goes). render_picture turns the state into
// 640 x 350 pixels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display.h"

namespace kw {

struct VideoState {
    std::array<uint8_t, CHARSET_SIZE> font{};
    std::array<uint8_t, TEXT_COLORS> palette_registers{};
    std::array<Rgb6, COLOR_REGISTERS> color_registers{};
    const ScreenCell* page = nullptr;
    bool blink = true;
    CursorShape cursor_shape = CURSOR_UNDERLINE;
    int cursor_x = 0;
    int cursor_y = 0;
    int scan_lines = 350;
};

// The moment of the card's two blinkers: blinking text shows for 16 frames and
// hides for 16, the cursor shows for 8 and hides for 8.
struct BlinkPhase {
    bool text_on = true;
    bool cursor_on = true;
};
BlinkPhase blink_phase_at(uint64_t frame);

// The colour a colour register holds after a mode set: register v is the EGA
// colour v (red 0x04 and 0x20, green 0x02 and 0x10, blue 0x01 and 0x08, the
// first of each pair two thirds of the full level and the second one third).
Rgb6 ega_register_color(int v);

// 6-bit component to 8-bit: c x 255 / 63, rounded.
constexpr uint32_t expand_component(uint8_t c) {
    return (c * 255u + 31u) / 63u;
}
constexpr uint32_t pixel_of(Rgb6 c) {
    return (expand_component(c.r) << 16) | (expand_component(c.g) << 8) | expand_component(c.b);
}

// The 16 text colours as the card shows them now (palette register, then
// colour register), as pixels.
std::array<uint32_t, TEXT_COLORS> shown_pixels(const VideoState& state);

// Renders the shown page into `pixels`, PICTURE_HEIGHT lines of `pitch`
// pixels, the first PICTURE_WIDTH of each written. With no page on show the
// picture is black.
void render_picture(const VideoState& state, BlinkPhase phase, uint32_t* pixels, int pitch);

// The state part of a display. Backends derive from it and provide
// wait_retrace, pump and probe.
class VideoDisplay : public Display {
public:
    VideoDisplay();

    void show_page(std::span<const ScreenCell, PAGE_CELLS> cells) override;
    void release_page(std::span<const ScreenCell, PAGE_CELLS> cells) override;
    void set_glyph(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows) override;
    void set_font(std::span<const uint8_t, CHARSET_SIZE> glyphs) override;
    void set_palette_register(int index, uint8_t value) override;
    void set_color_register(int index, Rgb6 color) override;
    void set_blink(bool on) override;
    void set_cursor_shape(CursorShape shape) override;
    void move_cursor(int x, int y) override;
    void set_text_mode(int scan_lines) override;
    Picture picture() const override;

    const VideoState& state() const { return state_; }
    // Frames shown so far; the blinkers run by it.
    uint64_t frames() const { return frames_; }

protected:
    void count_frame() { ++frames_; }

private:
    VideoState state_;
    uint64_t frames_ = 0;
};

}  // namespace kw
