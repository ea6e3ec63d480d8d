// The command families that edit the board wholesale and set its properties.
// Like the other board families (robot/commands.h), each handler is named by
// command number in the interpreter's table and reached through CommandTurn.
#pragma once

#include "robot/command_turn.h"

namespace kw {

// robot/commands_board_edit.cpp: COPY of one cell, COPY BLOCK and COPY
// OVERLAY BLOCK, CHANGE, MOVE ALL, AVALANCHE, and the overlay drawing
// commands.
Outcome cmd_copy_cell(CommandTurn& t);
Outcome cmd_copy_block(CommandTurn& t);
Outcome cmd_change(CommandTurn& t);
Outcome cmd_move_all(CommandTurn& t);
Outcome cmd_avalanche(CommandTurn& t);
Outcome cmd_overlay_draw(CommandTurn& t);

// robot/commands_board_settings.cpp: the edge colour, the exits, the save
// mode and the overlay mode.
Outcome cmd_board_setting(CommandTurn& t);

}  // namespace kw
