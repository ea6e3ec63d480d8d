// The two character sets built into the program, 256 glyphs of 14 rows each
// (bit 7 the leftmost pixel): the ASCII set, the PC's own code page 437 font,
// and the default set, the program's font, which redraws some of its glyphs
// for the game's things. The build makes both from the text forms in data/
// (data/charset_gen.cpp).
#pragma once

#include <cstdint>
#include <span>

namespace kw {

std::span<const uint8_t, 3584> ascii_charset();
std::span<const uint8_t, 3584> default_charset();

}  // namespace kw
