// Cells as the board command families use them: the robot's own cell, the
// neighbour in a language direction, the player's cell, and the common
// placement of a thing over a cell (which frees the record of what stood
// there and never covers the player).
#pragma once

#include <cstdint>

#include "game/cell_ops.h"
#include "robot/board_rules.h"
#include "robot/command_turn.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

// The layer index of (x, y) when it lies on the board, else -1.
int board_index(const Board& b, int x, int y);

// The resolved language direction of parameter k (see resolve_dir).
int turn_dir(CommandTurn& t, int k);

// The neighbour of (x, y) in a real language direction; off the board it is
// not on_board().
CellPos neighbour(const Board& b, int x, int y, int dir);

// The player's cell, located first when he is not where he is recorded.
CellPos player_cell(CommandTurn& t);

// Frees the record (robot, scroll, sign, sensor) of the thing at layer index i.
void free_record_at(CommandTurn& t, int i);

// The common placement: nothing when the cell holds the player; otherwise
// the record there is freed and the thing placed with the colour merged over
// the cell's. Sets board_changed. Returns false when the robot's own cell no
// longer holds it afterwards (the robot must leave).
bool place_common(CommandTurn& t, int x, int y, uint8_t id, uint16_t color, uint8_t param);

// Whether the robot's own cell at the turn position still holds it.
bool own_cell_holds_robot(CommandTurn& t);

// Things no PUT may place.
constexpr bool put_refused(int id) {
    return id == SENSOR || id == PUSHABLE_ROBOT || id == ROBOT || id == SIGN || id == SCROLL ||
           id == PLAYER || id > PLAYER || id < 0;
}

}  // namespace kw
