// Rotators: a clockwise or counter-clockwise rotator turns the ring of its
// eight neighbours one step, carrying every movable thing in it (anything
// that can be pushed, and transports, sensors, pushable robots and the
// player) round into the free cells of the ring. A thing is moved by at most
// one rotator in a board update, so two rotators sharing a neighbour do not
// both turn it.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// Turns the eight neighbours of (x, y) one step; a centre on the board's
// outermost rows or columns turns nothing.
void rotate(Context& ctx, int x, int y, bool clockwise);

// The board update's behaviours of CWRotate and CCWRotate, run with the
// rotator's cell and parameter; on slow updates (the engine's slow_toggle at
// 0) the animation frame steps and the ring turns.
void update_cw_rotate(Context& ctx, int x, int y, uint8_t param);
void update_ccw_rotate(Context& ctx, int x, int y, uint8_t param);

}  // namespace kw
