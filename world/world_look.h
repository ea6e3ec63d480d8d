// The world's look as the world side sees it: the character set's bytes, the
// 16 palette colours and their intensities. Worlds and saved games hold these
// bytes, so loading, saving and clearing a world read and replace them; but the
// live copy is the display side's, which shows every change at once. The
// display side (screen/charset_palette.h, ScreenLook) implements this over its
// Charset and Palette; the world side reaches the look only through here, so
// it never depends on the screen.
#pragma once

#include <cstdint>
#include <span>

#include "platform/display.h"

namespace kw {

class WorldLook {
public:
    virtual ~WorldLook() = default;

    virtual std::span<const uint8_t, CHARSET_SIZE> charset_bytes() const = 0;
    // Replaces the whole character set and shows it.
    virtual void set_charset(std::span<const uint8_t, CHARSET_SIZE> glyphs) = 0;

    // Colours 0..15; values as the palette takes them.
    virtual Rgb6 get_rgb(int color) const = 0;
    virtual void set_rgb(int color, int red, int green, int blue) = 0;
    virtual int get_intensity(int color) const = 0;
    virtual void set_intensity(int color, int percent) = 0;
    virtual void set_all_intensity(int percent) = 0;
    // Shows the palette, waiting for the display as a world's load does.
    virtual void send_palette() = 0;

    // The default character set and palette, both shown: what a new world
    // starts with.
    virtual void load_defaults() = 0;
};

}  // namespace kw
