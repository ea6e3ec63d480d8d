// The three-cell colour sample that shows a colour value, wildcards included,
// wherever a colour is chosen or shown: colour parameters in the robot
// editor's lines and the colour elements of dialogs.
#pragma once

#include <cstdint>

namespace kw {

class TextScreen;

// Draws `value` (0..255 a colour byte; 256 + f, 272 + b and 288 the
// wildcards) in the three cells from (x, y) of `page`:
//   a colour c      blank, char 254, blank, all in c;
//   256 + f         "?", char 254, "?" in colour f (0x80 when f is 0);
//   272 + b         "???" on background b in its contrasting foreground;
//   288             "?" in 0x08, "?" in 0x87, "?" in 0x7F.
// Values above 288 are drawn as 288.
void color_swatch(TextScreen& screen, uint16_t value, int x, int y, int page);

}  // namespace kw
