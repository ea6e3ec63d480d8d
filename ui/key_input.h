// The key reader every menu, dialog and editor of the program reads through:
// typed keys and mouse events merged into one stream of signed key codes
// (ui/toolkit.h lists them), the help contexts that decide what F1 opens, and
// the small number-drawing helpers the forms share.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

namespace kw {

// Waits for a key or a mouse event. A mouse event that is not a left press is
// dropped and gives 0; a left press gives KEY_CLICK with its cell in
// tk.click_column and tk.click_row, and is dropped at once unless a text
// entry runs (which decides itself). F1 while help is enabled opens the help
// of the current context and gives 0.
int get_key(Toolkit& tk);
// True when a key waits or the oldest mouse event is a left press; never
// waits. A waiting mouse event of another kind is dropped.
bool key_pending(Toolkit& tk);
void discard_mouse_event(Toolkit& tk);

// Always in pairs.
void push_help_context(Toolkit& tk, uint16_t context);
void pop_help_context(Toolkit& tk);
// Shows the current context's help; without a help viewer, the refusal beep.
void context_help(Toolkit& tk);

// The byte as two lower-case hexadecimal digits at (x, y) and (x + 1, y).
void draw_hex_byte(Toolkit& tk, uint8_t value, uint8_t color, int x, int y);
// The value in a base of 2..36 (lower-case digits above 9), padded on the left
// with "0" to the minimum digit count, drawn from x, or so that its last
// character is in column x when right-aligned.
void draw_number(Toolkit& tk, int value, uint8_t color, int x, int y, int min_digits,
                 bool right_aligned, int base);

}  // namespace kw
