// The commands that drive the sound and the look of the text screen: the
// speaker's note strings and numbered effects, the music modules with their
// volume and fades, the sample files and module instruments, the glyphs of
// the character set and the colours of the palette. One entry for each of
// the two families; the interpreter's table lists the numbers.
#pragma once

#include <cstdint>
#include <span>

#include "platform/display.h"
#include "robot/command_turn.h"

namespace kw {

// robot/commands_sound.cpp: PLAY, WAIT PLAY, SFX, PLAY SFX, CHANGE SFX, MOD,
// the module fades and volume, END MOD, SAM, END SAM, MOD SAM, JUMP TO MOD
// ORDER.
Outcome sound_command(CommandTurn& line);

// robot/commands_charset_palette.cpp: CHAR EDIT, SCROLL CHAR, FLIP CHAR,
// COPY CHAR, LOAD CHAR SET, SET COLOR, the intensities, the colour fades,
// LOAD PALETTE.
Outcome look_command(CommandTurn& line);

// A glyph's rows turned in a real language direction (1 north .. 4 west):
// north and south rotate the rows, east and west rotate every row's bits.
void scroll_glyph(std::span<uint8_t, GLYPH_ROWS> rows, int dir);
// Upside down for north and south, mirrored for east and west.
void flip_glyph(std::span<uint8_t, GLYPH_ROWS> rows, int dir);

}  // namespace kw
