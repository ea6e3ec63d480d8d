// The editor's block commands on a rectangle of the current board: clear,
// flip, mirror, paint, move, copy, and the transfers between the level and
// the overlay. Each works on the level (the level and under layers of each
// cell, with the records its objects own) or on the overlay (character and
// colour). A target is given by its top-left cell; the part of it beyond the
// board's right or bottom edge is cut off, so nothing is ever read or written
// outside the board.
//
// The records: a moved, flipped or mirrored object keeps its slot; a copied
// one gets a slot of its own with a copy of the record; an object that is
// overwritten or cleared loses its record (ParkHook is told first). The
// Player is never overwritten, never copied (his copy is Space) and never
// cleared.
#pragma once

#include <cstdint>

#include "editor/cell_records.h"

namespace kw {

struct Board;
struct Context;
struct World;
class Reporter;

// The commands of the "Choose block command" dialog, in its order.
enum BlockCommand : uint8_t {
    BLOCK_COPY = 0,
    BLOCK_MOVE = 1,
    BLOCK_CLEAR = 2,
    BLOCK_FLIP = 3,
    BLOCK_MIRROR = 4,
    BLOCK_PAINT = 5,
    BLOCK_OVERLAY = 6,  // copy to or from the overlay
    BLOCK_ANSI = 7,     // save as an ANSi picture
    BLOCK_COMMANDS = 8,
};

// Inclusive corners, x1 <= x2 and y1 <= y2.
struct BlockRect {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The rectangle of two corners in any order, cut to the board.
BlockRect ordered_block(const Board& board, int ax, int ay, int bx, int by);

// Every cell erased (level: records cleared, both layers emptied; overlay:
// character 32 in colour 7). The Player's cell stays.
void clear_block(Context& ctx, const BlockRect& block, bool overlay, const ParkHook& park);
// Rows exchanged top to bottom.
void flip_block(Board& board, const BlockRect& block, bool overlay);
// Columns exchanged left to right.
void mirror_block(Board& board, const BlockRect& block, bool overlay);
// Every cell's level (or overlay) colour becomes color.
void paint_block(Board& board, const BlockRect& block, bool overlay, uint8_t color);

// Moves the block so that its top-left cell lands on (tx, ty): the sources
// are emptied, overlapping moves lose and duplicate nothing, a target cell
// holding the Player is left alone with its source.
void move_block(Context& ctx, const BlockRect& block, int tx, int ty, bool overlay,
                const ParkHook& park);
// Copies the block to (tx, ty). An object whose copy finds no slot or no
// robot memory is reported, its target stays as it was, and the copy goes on
// with the next column. Returns the number of reports.
int copy_block(Context& ctx, Reporter& reporter, const BlockRect& block, int tx, int ty,
               bool overlay, const ParkHook& park);

// The overlay at (tx, ty) gets what each level cell of the block shows.
void level_to_overlay(World& world, const BlockRect& block, int tx, int ty);
// The level at (tx, ty) gets, for each overlay cell of the block, Space for a
// blank and otherwise thing (CustomBlock, CustomFloor or Text) with the
// character as its parameter in the overlay's colour; under layers emptied,
// the Player's cell skipped.
void overlay_to_level(Context& ctx, const BlockRect& block, int tx, int ty, uint8_t thing,
                      const ParkHook& park);

}  // namespace kw
