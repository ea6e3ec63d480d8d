// The commands that talk to the player through the screen: the bottom
// message and its place, the INPUT box and the tests on its answer, the view
// (scroll offsets, the locked view, the viewport) and the colours of the
// scroll window. One entry for every number of the family; the interpreter's
// table lists the numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "robot/command_turn.h"

namespace kw {

struct BoardHeader;

Outcome message_command(CommandTurn& line);

// The answer's length and leading number as INPUT STRING and CLIP INPUT set
// them: the number is an optional sign and digits after leading blanks, 0
// when the text starts otherwise, kept in 16 bits.
void set_input_answer(BoardHeader& header, std::string_view text);

// IF STRING MATCHES: "?" any character or the end, "#" a digit, "_" a letter,
// "*" the rest; anything else itself, letters in either case. Only the
// pattern's length of the input is looked at.
bool input_matches(std::string_view input, std::string_view pattern);

}  // namespace kw
