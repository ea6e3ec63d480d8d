// Turning the ring of a rotator's eight neighbours.
#include "game/rotators.h"

#include <array>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr int RING_CELLS = 8;

struct Offset {
    int dx, dy;
};

// Things move from each ring position to the one before it, so the order of
// the ring is the rotator's sense of turning read backwards.
constexpr std::array<Offset, RING_CELLS> CLOCKWISE_RING{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}}};
constexpr std::array<Offset, RING_CELLS> COUNTER_CLOCKWISE_RING{
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};

constexpr UnderPlayer EMPTY_UNDER{0, 7, 0};

bool is_free(uint8_t id) {
    return is_walkable(id) && id != GOOP;
}

bool is_movable(uint8_t id) {
    return (thing_flags(id) & (PUSHABLE_NS | PUSHABLE_EW | PUSH_SPECIAL)) != 0;
}

int next(int p) {
    return (p + 1) % RING_CELLS;
}

// A player who stood on a sensor takes it with him, as a push does: his old
// cell shows what lay under the sensor, and the sensor lies under him in his
// new cell over what that cell had under its level.
void carry_sensor(World& world, int from, int to) {
    Board& b = world.board;
    UnderPlayer& u = world.game.under_player;
    const uint8_t id = b.under_id[from], color = b.under_color[from], param = b.under_param[from];
    b.under_id[from] = u.id;
    b.under_color[from] = u.color;
    b.under_param[from] = u.param;
    u = {b.under_id[to], b.under_color[to], b.under_param[to]};
    b.under_id[to] = id;
    b.under_color[to] = color;
    b.under_param[to] = param;
}

// The whole ring turns: every thing goes to the previous position, the
// first one's to the last; the under layers stay.
void turn_whole_ring(World& world, const std::array<int, RING_CELLS>& cells,
                     const std::array<CellPos, RING_CELLS>& pos) {
    Board& b = world.board;
    for (int i : cells) {
        if (b.update_marks[i] & MARK_ROTATED) return;
    }
    const uint8_t id0 = b.level_id[cells[0]], color0 = b.level_color[cells[0]],
                  param0 = b.level_param[cells[0]];
    int player_from = -1;
    for (int p = 0; p < RING_CELLS; ++p) {
        const int to = cells[p];
        const int from = cells[next(p)];
        if (p == RING_CELLS - 1) {
            b.level_id[to] = id0;
            b.level_color[to] = color0;
            b.level_param[to] = param0;
        } else {
            b.level_id[to] = b.level_id[from];
            b.level_color[to] = b.level_color[from];
            b.level_param[to] = b.level_param[from];
        }
        b.update_marks[to] |= MARK_CHANGED | MARK_ROTATED;
        if (b.level_id[to] == PLAYER) {
            player_from = next(p);
            world.game.player_x = static_cast<uint16_t>(pos[p].x);
            world.game.player_y = static_cast<uint16_t>(pos[p].y);
        }
    }
    if (player_from >= 0) {
        const int from = cells[player_from];
        const int to = cells[(player_from + RING_CELLS - 1) % RING_CELLS];
        if (b.under_id[from] == SENSOR) {
            carry_sensor(world, from, to);
        } else {
            // What lay under the floor he left cannot stay under the thing
            // that now stands on it.
            world.game.under_player = EMPTY_UNDER;
        }
    }
}

// The thing at ring cell `from` moves into the free ring cell `to`.
void move_into(World& world, int from, int to, CellPos to_pos) {
    Board& b = world.board;
    const uint8_t id = b.level_id[from], color = b.level_color[from], param = b.level_param[from];
    if (id == PLAYER && b.under_id[from] == SENSOR) {
        const uint8_t sid = b.under_id[from], scolor = b.under_color[from],
                      sparam = b.under_param[from];
        UnderPlayer& u = world.game.under_player;
        b.level_id[from] = u.id;
        b.level_color[from] = u.color;
        b.level_param[from] = u.param;
        b.under_id[from] = 0;
        b.under_color[from] = 7;
        b.under_param[from] = 0;
        b.update_marks[from] |= MARK_CHANGED;
        u = EMPTY_UNDER;
        place_thing_at(world, to, PLAYER, color, param);
        u = {b.under_id[to], b.under_color[to], b.under_param[to]};
        b.under_id[to] = sid;
        b.under_color[to] = scolor;
        b.under_param[to] = sparam;
    } else {
        // Removed before it is placed, so that a player keeps his second
        // level as when he walks.
        remove_thing_at(world, from);
        place_thing_at(world, to, id, color, param);
    }
    if (id == PLAYER) {
        world.game.player_x = static_cast<uint16_t>(to_pos.x);
        world.game.player_y = static_cast<uint16_t>(to_pos.y);
    }
    b.update_marks[to] |= MARK_ROTATED;
}

void update_rotator(Context& ctx, int x, int y, uint8_t param, bool clockwise) {
    if (ctx.engine && ctx.engine->cycle.slow_toggle != 0) return;
    Board& b = ctx.world->board;
    if (x < 0 || y < 0 || x >= b.header.board_width || y >= b.header.board_height) return;
    const int i = cell_index(b, x, y);
    if (i < 0 || i >= LAYER_SIZE) return;
    b.level_param[i] = static_cast<uint8_t>(((param & 3) + 1) & 3);
    rotate(ctx, x, y, clockwise);
}

}  // namespace

void rotate(Context& ctx, int x, int y, bool clockwise) {
    World& world = *ctx.world;
    Board& b = world.board;
    if (x < 1 || y < 1 || x >= b.header.board_width - 1 || y >= b.header.board_height - 1) return;
    const auto& ring = clockwise ? CLOCKWISE_RING : COUNTER_CLOCKWISE_RING;
    std::array<int, RING_CELLS> cells{};
    std::array<CellPos, RING_CELLS> pos{};
    for (int p = 0; p < RING_CELLS; ++p) {
        pos[p] = {x + ring[p].dx, y + ring[p].dy};
        cells[p] = cell_index(b, pos[p].x, pos[p].y);
        if (cells[p] < 0 || cells[p] >= LAYER_SIZE) return;
    }

    int e = -1;
    for (int p = 0; p < RING_CELLS; ++p) {
        if (is_free(b.level_id[cells[p]])) {
            e = p;
            break;
        }
    }
    if (e < 0) {
        for (int c : cells) {
            if (!is_movable(b.level_id[c])) return;
        }
        turn_whole_ring(world, cells, pos);
        return;
    }

    // Each movable thing after the hole moves into it and leaves a hole of
    // its own, until the walk has gone round to the position before the
    // first hole.
    const int s = (e + RING_CELLS - 1) % RING_CELLS;
    while (e != s) {
        const int n = next(e);
        const int ni = cells[n];
        if (is_movable(b.level_id[ni]) && !(b.update_marks[ni] & MARK_ROTATED)) {
            move_into(world, ni, cells[e], pos[e]);
            e = n;
        } else {
            e = n;
            while (e != s && !is_free(b.level_id[cells[e]])) e = next(e);
        }
    }
}

void update_cw_rotate(Context& ctx, int x, int y, uint8_t param) {
    update_rotator(ctx, x, y, param, true);
}

void update_ccw_rotate(Context& ctx, int x, int y, uint8_t param) {
    update_rotator(ctx, x, y, param, false);
}

}  // namespace kw
