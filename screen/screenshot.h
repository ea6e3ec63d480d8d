// Pictures of the text screen.
//
// The "]" key writes the draw page as a 640 x 350, 16-colour PCX picture,
// "screen0.pcx" to "screen9.pcx", rendered with the world's own character set
// and its palette as set (intensities are not applied), so that a picture
// shows the game as it looks. Tools and tests also write what the display
// shows as PNG pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace kw {

class TextScreen;
class Charset;
class Palette;
class Files;

constexpr int PCX_HEADER_SIZE = 128;

// The whole PCX file of a page: header, then for every pixel line the four
// plane lines, each byte of 192 or more written as the run 193, byte.
std::vector<uint8_t> pcx_picture(const TextScreen& screen, int page, const Charset& charset,
                                 const Palette& palette);

// The digit of the next picture's name: the smallest 0..9 for which
// `exists("screenN.pcx")` is false, else 9 (written over).
int screenshot_digit(const std::function<bool(const std::string& name)>& exists);

// Writes the draw page as "screenN.pcx" into the current directory. A file
// that cannot be created, or whose writing fails, leaves nothing behind; nothing
// is reported.
void save_screenshot(Files& files, const TextScreen& screen, const Charset& charset,
                     const Palette& palette);

// A PNG file of a picture (8-bit RGB, deflated).
std::vector<uint8_t> png_bytes(const Picture& picture);
// Writes png_bytes as the file `name`; false when it cannot be written.
[[nodiscard]] bool write_png(Files& files, const Picture& picture, std::string_view name);

// Renders a page with the given glyphs and palette entries the way the display
// would show it with bright backgrounds (what the PCX picture holds, as pixels).
Picture render_page(const TextScreen& screen, int page, const Charset& charset,
                    const Palette& palette);

}  // namespace kw
