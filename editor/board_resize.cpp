#include "editor/board_resize.h"

#include <algorithm>
#include <memory>

#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// The eight stored layers, in the order a cell's bytes are kept.
struct Layers {
    std::array<uint8_t, LAYER_SIZE> level_id;
    std::array<uint8_t, LAYER_SIZE> level_color;
    std::array<uint8_t, LAYER_SIZE> level_param;
    std::array<uint8_t, LAYER_SIZE> under_id;
    std::array<uint8_t, LAYER_SIZE> under_color;
    std::array<uint8_t, LAYER_SIZE> under_param;
    std::array<uint8_t, LAYER_SIZE> overlay_char;
    std::array<uint8_t, LAYER_SIZE> overlay_color;
};

void copy_cell(const Layers& from, int i, Board& to, int j) {
    auto at = [](const std::array<uint8_t, LAYER_SIZE>& a, int k) {
        return a[static_cast<size_t>(k)];
    };
    auto put = [](std::array<uint8_t, LAYER_SIZE>& a, int k, uint8_t v) {
        a[static_cast<size_t>(k)] = v;
    };
    put(to.level_id, j, at(from.level_id, i));
    put(to.level_color, j, at(from.level_color, i));
    put(to.level_param, j, at(from.level_param, i));
    put(to.under_id, j, at(from.under_id, i));
    put(to.under_color, j, at(from.under_color, i));
    put(to.under_param, j, at(from.under_param, i));
    put(to.overlay_char, j, at(from.overlay_char, i));
    put(to.overlay_color, j, at(from.overlay_color, i));
}

// Clears the record a dropped thing held. Only the board's own slots are
// cleared: a bad world's cell naming slot 0 or the global robot leaves
// those alone.
void drop_record(Context& ctx, uint8_t id, uint8_t slot, const DroppedRecord& on_drop) {
    World& w = *ctx.world;
    switch (id) {
        case ROBOT:
        case PUSHABLE_ROBOT:
            if (slot < 1 || slot >= GLOBAL_ROBOT || !w.board.robots[slot].used) return;
            if (on_drop) on_drop(id, slot);
            clear_robot(w, *ctx.memory, slot);
            return;
        case SIGN:
        case SCROLL:
            if (slot < 1 || slot >= SCROLL_SLOTS || !w.board.scrolls[slot].used) return;
            if (on_drop) on_drop(id, slot);
            clear_scroll(w, *ctx.memory, slot);
            return;
        case SENSOR:
            if (slot < 1 || slot >= SENSOR_SLOTS || !w.board.sensors[slot].used) return;
            if (on_drop) on_drop(id, slot);
            clear_sensor(w, slot);
            return;
        default: return;
    }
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
    auto saved = std::make_unique<Layers>(Layers{b.level_id, b.level_color, b.level_param,
                                                 b.under_id, b.under_color, b.under_param,
                                                 b.overlay_char, b.overlay_color});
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
