// The editor's flood fills: every cell 4-connected to the start cell that
// looks like it (the same thing in the same colour on the level, the same
// character in the same colour on the overlay) gets the new thing or
// character. They work by runs along a row kept on a fixed stack of at most
// FILL_STACK_SIZE pending runs, so that no region, however large, makes the
// fill recurse; a region so ragged that more runs would be pending is left
// partly unfilled.
#pragma once

#include <cstdint>

#include "editor/cell_records.h"

namespace kw {

struct Board;
struct Context;
class Reporter;

constexpr int FILL_STACK_SIZE = 500;

// The thing a region that already holds the fill's thing and colour passes
// through first, so that it still gets the new parameter and fresh copies of
// its objects. No thing has this id.
constexpr uint8_t FILL_PASS_ID = 100;

// Fills the region of (x, y) with thing t in colour c. An object thing
// (robot, sign, scroll, sensor) gets in every cell a slot of its own with a
// copy of record p (the editor's parked buffer); otherwise p is the cells'
// parameter. Nothing happens for the Player or on his cell. Returns 0, or 1
// when the fill stopped at a cell for lack of slots or robot memory (after
// the report): the cells filled until then stay filled.
int fill_level(Context& ctx, Reporter& reporter, int x, int y, uint8_t t, uint8_t c, uint8_t p,
               const ParkHook& park = nullptr);

// Fills the overlay region of (x, y) with character ch in colour c; nothing
// happens when the start cell already holds both.
void fill_overlay(Board& board, int x, int y, uint8_t ch, uint8_t c);

}  // namespace kw
