// The palette editor: a pop-up in which the user changes the red, green and
// blue levels (0 to 63) of the world's 16 text colours. Every change goes
// straight into the palette and to the display, so the whole screen shows
// it at once; there is no undo and no cancel.
#pragma once

#include <cstdint>

#include "screen/charset_palette.h"
#include "ui/toolkit.h"

namespace kw {

// What the palette editor keeps for the whole run of the program: the one
// colour F2 stores and F3 brings back, empty until the first F2.
struct PaletteEditorMemory {
    static constexpr uint8_t EMPTY = 255;
    Rgb6 color_buffer{EMPTY, 0, 0};
    bool holds_color() const { return color_buffer.r != EMPTY; }
};

// The help topic F1 opens while the editor runs.
constexpr uint16_t PALETTE_EDITOR_HELP = 93;

// Holding the left button after a key that repeats: the wait before the
// repeat starts and the wait between repeats, in timer ticks.
constexpr uint16_t PALETTE_REPEAT_DELAY = 100;
constexpr uint16_t PALETTE_REPEAT_STEP = 5;

// Runs the editor until Q or Esc. Without a timer in the toolkit a held
// button does not repeat.
void palette_editor(Toolkit& tk, Palette& palette, PaletteEditorMemory& memory);

}  // namespace kw
