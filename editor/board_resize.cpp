#include "editor/board_resize.h"

#include <algorithm>
#include <memory>

#include "editor/cell_records.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

void copy_cell(const Board& from, int i, Board& to, int j) {
    const auto si = static_cast<size_t>(i);
    const auto sj = static_cast<size_t>(j);
    to.level_id[sj] = from.level_id[si];
    to.level_color[sj] = from.level_color[si];
    to.level_param[sj] = from.level_param[si];
    to.under_id[sj] = from.under_id[si];
    to.under_color[sj] = from.under_color[si];
    to.under_param[sj] = from.under_param[si];
    to.overlay_char[sj] = from.overlay_char[si];
    to.overlay_color[sj] = from.overlay_color[si];
}

bool record_used(const Board& b, RecordTable table, int slot) {
    const auto s = static_cast<size_t>(slot);
    switch (table) {
        case RecordTable::ROBOT: return b.robots[s].used != 0;
        case RecordTable::SCROLL: return b.scrolls[s].used != 0;
        case RecordTable::SENSOR: return b.sensors[s].used != 0;
        case RecordTable::NONE: return false;
    }
    return false;
}

// Clears the record a dropped thing held. Only the board's own slots in use
// are cleared: a bad world's cell naming slot 0 or the global robot leaves
// those alone.
void drop_record(Context& ctx, uint8_t id, uint8_t slot, const DroppedRecord& on_drop) {
    const RecordTable table = table_of(id);
    if (!board_slot(table, slot) || !record_used(ctx.world->board, table, slot)) return;
    if (on_drop) on_drop(id, slot);
    clear_record(ctx, id, slot);
}

void place_player_again(Context& ctx, uint8_t color, uint8_t param, const DroppedRecord& on_drop) {
    World& w = *ctx.world;
    Board& b = w.board;
    const int width = b.header.board_width;
    const int height = b.header.board_height;
    const int stride = b.header.array_width;
    int chosen = -1;
    for (int x = 0; x < width && chosen < 0; ++x) {
        for (int y = 0; y < height; ++y) {
            int i = x + y * stride;
            if (b.level_id[static_cast<size_t>(i)] == SPACE) {
                chosen = i;
                break;
            }
        }
    }
    if (chosen < 0) {
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                int i = x + y * stride;
                if (b.level_id[static_cast<size_t>(i)] < 120) chosen = i;
            }
        }
    }
    // Every cell holds an object: the player goes to the corner, whose
    // object's record is freed as any cell the player is put on.
    if (chosen < 0) {
        chosen = 0;
        drop_record(ctx, b.level_id[0], b.level_param[0], on_drop);
    }
    auto c = static_cast<size_t>(chosen);
    b.level_id[c] = PLAYER;
    b.level_color[c] = color;
    b.level_param[c] = param;
    w.game.player_x = static_cast<uint16_t>(chosen % stride);
    w.game.player_y = static_cast<uint16_t>(chosen / stride);
}

}  // namespace

void rebuild_layers(Context& ctx, const OldBoardSize& old, const DroppedRecord& on_drop) {
    World& w = *ctx.world;
    Board& b = w.board;
    // The cells as they were, read back from a copy as the arrays are rebuilt.
    auto saved = std::make_unique<Board>(b);
    // A header from a bad world never makes the walk leave the arrays.
    const int old_stride = std::max<int>(old.stride, 1);
    const int old_width = std::min<int>(old.width, old_stride);
    const int old_height = std::min<int>(old.height, LAYER_SIZE / old_stride);
    const int width = b.header.board_width;
    const int height = b.header.board_height;
    const int stride = b.header.array_width;

    clear_layers(b);
    b.update_marks.fill(0);
    bool player_dropped = false;
    uint8_t player_color = 27;
    uint8_t player_param = 0;
    for (int x = 0; x < old_width; ++x) {
        for (int y = 0; y < old_height; ++y) {
            const int i = x + y * old_stride;
            const auto si = static_cast<size_t>(i);
            if (x < width && y < height && x + y * stride < LAYER_SIZE) {
                copy_cell(*saved, i, b, x + y * stride);
                continue;
            }
            const uint8_t id = saved->level_id[si];
            if (id == PLAYER) {
                player_dropped = true;
                player_color = saved->level_color[si];
                player_param = saved->level_param[si];
            }
            drop_record(ctx, id, saved->level_param[si], on_drop);
            if (saved->under_id[si] == SENSOR) {
                drop_record(ctx, SENSOR, saved->under_param[si], on_drop);
            }
        }
    }
    if (player_dropped) place_player_again(ctx, player_color, player_param, on_drop);
}

}  // namespace kw
