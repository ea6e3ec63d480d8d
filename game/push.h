// Pushing and transports: the two ways a thing that cannot move by itself is
// moved by another. A push shoves the whole line of pushable things in front
// of a pusher one cell along; a transport carries a thing that enters it to
// the first cell beyond it that can take it, jumping over any that cannot.
//
// The two call each other (a pushed line may end in a transport, a transport
// may push a line out of its way). Every push or transport started from
// outside has a work budget and a nesting bound of its own; past either, the
// innermost call refuses, so that no board can make them run away. A push or
// transport that refuses changes nothing.
//
// move_thing (game/cell_ops.h) reaches both through the engine's hooks; the
// player's moves and robot commands call them directly.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// Pushes the line in front of (x, y) one cell in dir; (x, y) itself, the
// pusher, does not move (its caller steps into the freed cell). 0 the line
// moved (with check_only: could move), 1 it cannot.
int push_line(Context& ctx, int x, int y, int dir, bool check_only);

// The Transport at (x, y) carries a thing travelling in dir (its id, param,
// colour) to the first usable cell beyond it and places it there; id 0 only
// tests. may_push lets it push a line out of the way. 0 carried (or could be),
// 1 not. The traveller's old cell is its caller's to empty.
int transport(Context& ctx, int x, int y, int dir, uint8_t id, uint8_t param, uint8_t color,
              bool may_push);

}  // namespace kw
