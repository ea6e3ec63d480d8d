// What a robot's turn does to the cells of the board: the blocked test around
// the robot, its step when walking, finding its cell again after something
// may have moved it, and the cells of DIE and DIE AS AN ITEM. Kept apart from
// the interpreter so that the command table's names and the cell operations'
// names never meet in one unit.
#pragma once

#include <array>
#include <cstdint>

namespace kw {

struct Context;
struct World;

// Per real direction (north, south, east, west): 1 when the step leaves the
// board or the neighbour is not walkable, else 0.
std::array<uint8_t, 4> blocked_around(const World& world, int x, int y);

// The robot movement rule: the robot's cell moves one step in dir (0..3);
// the result of move_thing (0 moved, 1 blocked, 2 ran into the player, 3 off
// the board).
int move_robot(Context& ctx, int x, int y, int dir, bool lavawalker);

// Where the robot in slot stands: (x, y) itself, the neighbour in dir (when
// dir is 0..3), or anywhere on the board. False when no cell holds it.
bool find_robot_cell(const World& world, int slot, int& x, int& y, int dir);

// Takes the thing out of the cell, uncovering what lay under it.
void remove_cell_thing(World& world, int x, int y);
// The player leaves his cell and appears at (x, y).
void move_player_to(World& world, int x, int y);

// Whether the player stands at his recorded position.
bool player_in_place(const World& world);

}  // namespace kw
