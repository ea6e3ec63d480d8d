/*
 * Carries out the editor's block commands cell by cell, straight on the layer arrays of the
 * current board. Clear, flip, mirror and paint walk the rectangle in place; move, copy and the two
 * transfers first cut the target with target_extent, and move and copy then go through walk_placed
 * for an order that suits overlap. Level cells travel as LevelCell values. Before a command
 * overwrites a level cell for good, clear_cell_records has to run, because the id and parameter
 * that name the record are lost with the write.
 */
#include "editor/blocks.h"

#include <algorithm>
#include <utility>

#include "game/cell_ops.h"
#include "screen/thing_appearance.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

namespace {

// The columns and rows of the board that lie inside its layers.
int usable_width(const BoardHeader& h) {
    return std::min<int>(h.board_width, h.array_width);
}
int usable_height(const BoardHeader& h) {
    // Only whole rows count, so the division rounds down. A stride of 0 gives no rows, which makes
    // on_board refuse every cell and avoids a division by zero.
    int rows = h.array_width == 0 ? 0 : LAYER_SIZE / h.array_width;
    return std::min<int>(h.board_height, rows);
}

bool on_board(const BoardHeader& h, int x, int y) {
    return x >= 0 && y >= 0 && x < usable_width(h) && y < usable_height(h);
}

size_t index_of(const Board& b, int x, int y) {
    return static_cast<size_t>(cell_index(b, x, y));
}

// The six bytes of a cell's level and under layers.
struct LevelCell {
    uint8_t id, color, param, under_id, under_color, under_param;
};

LevelCell read_cell(const Board& b, size_t i) {
    return {b.level_id[i], b.level_color[i], b.level_param[i],
            b.under_id[i], b.under_color[i], b.under_param[i]};
}

void write_cell(Board& b, size_t i, const LevelCell& c) {
    b.level_id[i] = c.id;
    b.level_color[i] = c.color;
    b.level_param[i] = c.param;
    b.under_id[i] = c.under_id;
    b.under_color[i] = c.under_color;
    b.under_param[i] = c.under_param;
    b.update_marks[i] |= MARK_CHANGED;
}

constexpr LevelCell EMPTY_CELL{SPACE, 7, 0, SPACE, 7, 0};

void swap_cells(Board& b, size_t a, size_t c, bool overlay) {
    if (overlay) {
        std::swap(b.overlay_char[a], b.overlay_char[c]);
        std::swap(b.overlay_color[a], b.overlay_color[c]);
        return;
    }
    // The first cell is held in a copy, since the next write destroys it. Slots travel with their
    // cells, so no record has to be cleared or copied.
    LevelCell first = read_cell(b, a);
    write_cell(b, a, read_cell(b, c));
    write_cell(b, c, first);
}

// The part of a block placed at (tx, ty) that stays on the board, as a
// width and height (0 when nothing does).
struct Extent {
    int columns = 0;
    int rows = 0;
};
// With 80 usable columns, a block over columns 10 to 19 placed at tx 75 gets the width min(10, 80
// - 75) = 5. The corner is tested first, so neither difference can be zero or negative.
Extent target_extent(const BoardHeader& h, const BlockRect& block, int tx, int ty) {
    if (!on_board(h, tx, ty)) return {};
    return {std::min(block.x2 - block.x1 + 1, usable_width(h) - tx),
            std::min(block.y2 - block.y1 + 1, usable_height(h) - ty)};
}

// Walks the cells of a placed block columns outermost: from the first
// column and row onward when the target lies before the block (further left,
// or in the same column and higher), otherwise from the last backward, so
// that an overlapping move or copy never reads a cell it has written. visit
// gets the source and target cells and answers false to skip the rest of
// its column.
template <typename Visit>
void walk_placed(const BlockRect& block, int tx, int ty, Extent e, Visit visit) {
    // Moving columns 1 to 3 one to the right must go backward: 3 to 4, 2 to 3, 1 to 2. Going
    // forward, 1 would land on 2 before 2 had been read. The row order matters only when tx equals
    // x1.
    bool forward = tx < block.x1 || (tx == block.x1 && ty < block.y1);
    for (int n = 0; n < e.columns; ++n) {
        int c = forward ? n : e.columns - 1 - n;
        for (int m = 0; m < e.rows; ++m) {
            int r = forward ? m : e.rows - 1 - m;
            if (!visit(block.x1 + c, block.y1 + r, tx + c, ty + r)) break;
        }
    }
}

}  // namespace

BlockRect ordered_block(const Board& board, int ax, int ay, int bx, int by) {
    const BoardHeader& h = board.header;
    // A board with no usable cells would give -1 here; 0 keeps the upper bound of std::clamp from
    // falling below the lower one, which is undefined. The result is then the single cell (0, 0),
    // which the commands' on_board tests skip.
    int last_x = std::max(usable_width(h) - 1, 0);
    int last_y = std::max(usable_height(h) - 1, 0);
    BlockRect r;
    // On an 80 by 25 board the corners (30, 5) and (10, 90) give x1 10, x2 30, y1 5 and y2 24.
    r.x1 = std::clamp(std::min(ax, bx), 0, last_x);
    r.x2 = std::clamp(std::max(ax, bx), 0, last_x);
    r.y1 = std::clamp(std::min(ay, by), 0, last_y);
    r.y2 = std::clamp(std::max(ay, by), 0, last_y);
    return r;
}

void clear_block(Context& ctx, const BlockRect& block, bool overlay, const ParkHook& park) {
    Board& b = ctx.world->board;
    for (int y = block.y1; y <= block.y2; ++y) {
        for (int x = block.x1; x <= block.x2; ++x) {
            if (!on_board(b.header, x, y)) continue;
            size_t i = index_of(b, x, y);
            if (overlay) {
                b.overlay_char[i] = ' ';
                b.overlay_color[i] = 7;
                continue;
            }
            if (b.level_id[i] == PLAYER) continue;
            clear_cell_records(ctx, static_cast<int>(i), park);
            write_cell(b, i, EMPTY_CELL);
        }
    }
}

void flip_block(Board& b, const BlockRect& block, bool overlay) {
    // The rows close in from both ends: rows 2 to 5 swap 2 with 5 and 3 with 4, and with an odd
    // count the middle row stays. If either cell of a pair is off the board, neither is touched.
    for (int top = block.y1, bottom = block.y2; top < bottom; ++top, --bottom) {
        for (int x = block.x1; x <= block.x2; ++x) {
            if (!on_board(b.header, x, top) || !on_board(b.header, x, bottom)) continue;
            swap_cells(b, index_of(b, x, top), index_of(b, x, bottom), overlay);
        }
    }
}

void mirror_block(Board& b, const BlockRect& block, bool overlay) {
    // Stopping where left and right meet keeps a pair from being swapped a second time, which
    // would undo the mirroring.
    for (int left = block.x1, right = block.x2; left < right; ++left, --right) {
        for (int y = block.y1; y <= block.y2; ++y) {
            if (!on_board(b.header, left, y) || !on_board(b.header, right, y)) continue;
            swap_cells(b, index_of(b, left, y), index_of(b, right, y), overlay);
        }
    }
}

void paint_block(Board& b, const BlockRect& block, bool overlay, uint8_t color) {
    for (int y = block.y1; y <= block.y2; ++y) {
        for (int x = block.x1; x <= block.x2; ++x) {
            if (!on_board(b.header, x, y)) continue;
            size_t i = index_of(b, x, y);
            if (overlay) {
                b.overlay_color[i] = color;
            } else {
                b.level_color[i] = color;
                b.update_marks[i] |= MARK_CHANGED;
            }
        }
    }
}

void move_block(Context& ctx, const BlockRect& block, int tx, int ty, bool overlay,
                const ParkHook& park) {
    Board& b = ctx.world->board;
    // Without this, each cell would be its own target and would be emptied right after being
    // written.
    if (tx == block.x1 && ty == block.y1) return;
    Extent e = target_extent(b.header, block, tx, ty);
    walk_placed(block, tx, ty, e, [&](int sx, int sy, int dx, int dy) {
        if (!on_board(b.header, sx, sy)) return true;
        size_t s = index_of(b, sx, sy);
        size_t d = index_of(b, dx, dy);
        if (overlay) {
            b.overlay_char[d] = b.overlay_char[s];
            b.overlay_color[d] = b.overlay_color[s];
            b.overlay_char[s] = ' ';
            b.overlay_color[s] = 7;
            return true;
        }
        if (b.level_id[d] == PLAYER) return true;
        clear_cell_records(ctx, static_cast<int>(d), park);
        // The objects go with their cells and keep their records.
        write_cell(b, d, read_cell(b, s));
        // Source and target name the same slot for a moment; emptying the source leaves the record
        // with one cell.
        write_cell(b, s, EMPTY_CELL);
        return true;
    });
}

int copy_block(Context& ctx, Reporter& reporter, const BlockRect& block, int tx, int ty,
               bool overlay, const ParkHook& park) {
    Board& b = ctx.world->board;
    int reports = 0;
    Extent e = target_extent(b.header, block, tx, ty);
    walk_placed(block, tx, ty, e, [&](int sx, int sy, int dx, int dy) {
        if (!on_board(b.header, sx, sy)) return true;
        size_t s = index_of(b, sx, sy);
        size_t d = index_of(b, dx, dy);
        if (overlay) {
            b.overlay_char[d] = b.overlay_char[s];
            b.overlay_color[d] = b.overlay_color[s];
            return true;
        }
        if (b.level_id[d] == PLAYER) return true;
        LevelCell cell = read_cell(b, s);
        // A board keeps one player.
        if (cell.id == PLAYER) cell = EMPTY_CELL;
        // The copies' records first, so that a copy that fails leaves the
        // target as it was.
        int level_copy = 0;
        // The slots are taken while the target still holds its own, so a copy onto a robot needs a
        // free slot even though the target's is about to be released. A parameter that is not a
        // board slot is copied unchanged.
        if (board_slot(table_of(cell.id), cell.param)) {
            level_copy = copy_object(ctx, reporter, cell.id, cell.param);
            if (level_copy == 0) {
                ++reports;
                // False ends this column only; the cells already copied in it stay.
                return false;
            }
            cell.param = static_cast<uint8_t>(level_copy);
        }
        if (board_slot(table_of(cell.under_id), cell.under_param)) {
            int under_copy = copy_object(ctx, reporter, cell.under_id, cell.under_param);
            if (under_copy == 0) {
                // The level object's copy already has a slot that no cell names yet, so it has to
                // be released before giving up.
                if (level_copy != 0) clear_record(ctx, cell.id, level_copy);
                ++reports;
                return false;
            }
            cell.under_param = static_cast<uint8_t>(under_copy);
        }
        clear_cell_records(ctx, static_cast<int>(d), park);
        write_cell(b, d, cell);
        return true;
    });
    return reports;
}

void level_to_overlay(World& world, const BlockRect& block, int tx, int ty) {
    Board& b = world.board;
    Extent e = target_extent(b.header, block, tx, ty);
    for (int c = 0; c < e.columns; ++c) {
        for (int r = 0; r < e.rows; ++r) {
            if (!on_board(b.header, block.x1 + c, block.y1 + r)) continue;
            int s = cell_index(b, block.x1 + c, block.y1 + r);
            size_t d = index_of(b, tx + c, ty + r);
            b.overlay_char[d] = cell_char(world, s);
            b.overlay_color[d] = cell_color(world, s);
        }
    }
}

void overlay_to_level(Context& ctx, const BlockRect& block, int tx, int ty, uint8_t thing,
                      const ParkHook& park) {
    Board& b = ctx.world->board;
    Extent e = target_extent(b.header, block, tx, ty);
    for (int c = 0; c < e.columns; ++c) {
        for (int r = 0; r < e.rows; ++r) {
            if (!on_board(b.header, block.x1 + c, block.y1 + r)) continue;
            size_t s = index_of(b, block.x1 + c, block.y1 + r);
            size_t d = index_of(b, tx + c, ty + r);
            if (b.level_id[d] == PLAYER) continue;
            clear_cell_records(ctx, static_cast<int>(d), park);
            // Starting from EMPTY_CELL makes a blank character clear the target instead of leaving
            // it. An 'A' in colour 14 gives the id thing, colour 14 and parameter 65; as the
            // parameter is a character and not a slot, thing must be an id without a record table.
            LevelCell cell = EMPTY_CELL;
            if (b.overlay_char[s] != ' ') {
                cell.id = thing;
                cell.color = b.overlay_color[s];
                cell.param = b.overlay_char[s];
            }
            write_cell(b, d, cell);
        }
    }
}

}  // namespace kw
