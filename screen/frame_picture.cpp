/*
 * Turns a page of the text screen into the bytes of a PNG or PCX picture, the format being chosen
 * from the end of a file name. frame_picture first draws the game frame, overwriting that page of
 * the screen, and then encodes the same page.
 */
#include "screen/frame_picture.h"

#include "screen/screenshot.h"
#include "screen/text_screen.h"

namespace kw {

std::optional<PictureFormat> picture_format(std::string_view file_name) {
    // Guards the subtraction below, which would wrap round for a shorter name. A bare ".png" is
    // accepted.
    if (file_name.size() < 4) return std::nullopt;
    const std::string_view ext = file_name.substr(file_name.size() - 4);
    auto is = [ext](const char* want) {
        if (ext[0] != '.') return false;
        for (int i = 1; i < 4; ++i) {
            char c = ext[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            if (c != want[i - 1]) return false;
        }
        return true;
    };
    if (is("png")) return PictureFormat::PNG;
    if (is("pcx")) return PictureFormat::PCX;
    return std::nullopt;
}

std::vector<uint8_t> page_picture(const TextScreen& screen, int page, const Charset& charset,
                                  const Palette& palette, PictureFormat format) {
    if (format == PictureFormat::PCX) return pcx_picture(screen, page, charset, palette);
    return png_bytes(render_page(screen, page, charset, palette));
}

std::vector<uint8_t> frame_picture(World& world, TextScreen& screen, const Charset& charset,
                                   const Palette& palette, PictureFormat format,
                                   const FrameOptions& frame) {
    // Needs the world writable, since drawing with playing off changes its tables.
    draw_game_frame(world, screen, frame);
    return page_picture(screen, frame.page, charset, palette, format);
}

}  // namespace kw
