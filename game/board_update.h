// The board update: once per cycle (unless time is stopped) it visits every
// cell in row order and lets each thing that has a behaviour act, robots
// taking their turns; then a second pass, backwards, gives robots woken by a
// label during the update their second turn.
//
// What each thing does is one row of a table by thing id
// (game/board_update.cpp); the behaviours other than robots, rotators and
// projectiles are game/behaviours.h. A thing without a row does nothing.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// A thing's behaviour, run with its cell and parameter.
using ThingBehaviour = void (*)(Context& ctx, int x, int y, uint8_t param);

// The row of a thing id; nullptr when the thing does nothing when updated.
ThingBehaviour thing_behaviour(uint8_t id);

void update_board(Context& ctx);

}  // namespace kw
