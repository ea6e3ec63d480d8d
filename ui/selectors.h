// The pop-up selectors the dialogs' elements (and other screens) open: the
// scrolling list chooser, the character and colour selectors, the board
// chooser, and the colour swatch that shows a colour in three cells.
//
// Each saves the screen, draws its window over it, reads keys and clicks
// until a choice or Esc, and puts the screen back. Esc gives a negative
// number built from the starting value, so a caller can tell "cancelled" from
// every choice.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/toolkit.h"

namespace kw {

struct Context;

// Colours that leave a half open (robot colour parameters).
constexpr int WILDCARD_FOREGROUND = 256;  // + f: foreground f, any background
constexpr int WILDCARD_BACKGROUND = 272;  // + b: background b, any foreground
constexpr int WILDCARD_ANY = 288;

// The foreground that stands out on each background.
uint8_t contrasting_foreground(int background);

// A colour in three cells at (x, y); wildcard when the value is 256 or more,
// with its low byte as colour.
void color_swatch(Toolkit& tk, uint8_t color, bool wildcard, int x, int y);

// The items are fixed slots of `width` bytes, each a colour string. Returns
// the chosen index, or on Esc -current (-32767 when current is 0).
int choose_from_list(Toolkit& tk, std::span<const char> items, int width, std::string_view title,
                     int current, int count, int column);
// A character 0..255, or on Esc -current (-256 when current is 0).
int choose_char(Toolkit& tk, int current);
// A colour 0..255 or a wildcard colour; on Esc -current (-512 when current is 0).
int choose_color(Toolkit& tk, int current, bool wildcards);
// A board of the world (or a new one made in an empty slot or after the
// last), or -1 when cancelled.
int choose_board(Toolkit& tk, Context& ctx, int current, std::string_view title, bool allow_none);

}  // namespace kw
