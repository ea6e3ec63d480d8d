// Pictures of the game screen for tools: the current board's game frame drawn
// as the play loop draws it, written as a PNG or a PCX file chosen by the
// output's name. Both formats hold the same pixels: the page rendered with the
// world's character set and its palette entries as set (no intensities, bright
// backgrounds instead of blinking), the way the "]" key's screenshot does.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "screen/board_view.h"

namespace kw {

struct World;
class TextScreen;
class Charset;
class Palette;

enum class PictureFormat : uint8_t { PNG, PCX };

// The format a file name asks for by its extension, ".png" or ".pcx" in any
// letter case; no value for any other name.
std::optional<PictureFormat> picture_format(std::string_view file_name);

// The file bytes of a page in a format.
std::vector<uint8_t> page_picture(const TextScreen& screen, int page, const Charset& charset,
                                  const Palette& palette, PictureFormat format);

// Draws one game frame of the world's current board on page `frame.page`
// (draw_game_frame with these options: the view following the player, the
// edge, frame, time and message as the world holds them) and returns the
// picture of that page.
std::vector<uint8_t> frame_picture(World& world, TextScreen& screen, const Charset& charset,
                                   const Palette& palette, PictureFormat format,
                                   const FrameOptions& frame = {});

}  // namespace kw
