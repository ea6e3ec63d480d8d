// The character editor: a pop-up in which the user redraws the 8 x 14 glyph
// of any character of the world's character set pixel by pixel, with the
// keyboard and the mouse. Every change goes to the character set and the
// display at once, so the whole screen shows it while the glyph is drawn;
// there is no undo and no cancel.
//
// The world editor and the robot editor open it; the robot editor types the
// rows of the character it returns into the program line.
#pragma once

#include <array>
#include <cstdint>

#include "screen/charset_palette.h"
#include "ui/toolkit.h"

namespace kw {

// What the character editor keeps from one opening to the next for the whole
// run of the program: the character last edited and the glyph clipboard of
// F2 and F3.
struct CharEditorMemory {
    uint8_t edit_char = 1;
    std::array<uint8_t, GLYPH_ROWS> glyph_buffer{};
};

// The help topic F1 opens while the editor runs.
constexpr uint16_t CHAR_EDITOR_HELP = 79;

// Runs the editor until Q or Esc and returns the character being edited then.
int char_editor(Toolkit& tk, Charset& charset, CharEditorMemory& memory);

}  // namespace kw
