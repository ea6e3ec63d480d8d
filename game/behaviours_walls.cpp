// Open doors swinging shut, pushers and moving walls.
#include <array>

#include "game/behaviour_support.h"
#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

using namespace behaviour;

namespace {

constexpr int NONE = -1;

// By the door's state (bits 0-4: door bits 0-2, phase bits 3-4): the timer
// value that ends the phase, and the way the door moves when it ends. Phase
// 0 completes the opening swing, 1 and 2 hold the door open, the ends of 2
// and 3 move it back the way it came.
constexpr std::array<int, 32> DOOR_DIRECTIONS = {
    3,    0,    2,    0,    3,    1,    2,    1,     // phase 0
    NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,  // phase 1
    2,    1,    3,    1,    2,    0,    3,    0,     // phase 2
    1,    2,    1,    3,    0,    2,    0,    3,     // phase 3
};

constexpr uint8_t door_timer_limit(int state) {
    const int phase = state >> 3;
    return (phase == 0 || phase == 3) ? 0x20 : 0xE0;
}

constexpr uint16_t DOOR_MOVE = MF_PUSH | MF_LAVA | MF_FIRE | MF_WATER;
constexpr uint16_t WALL_MOVE = MF_PUSH | MF_TRANSPORT | MF_LAVA | MF_FIRE | MF_WATER;

}  // namespace

void update_open_door(Context& ctx, int x, int y, uint8_t param) {
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const int state = param & 0x1F;
    const int timer = param & 0xE0;
    if (timer != door_timer_limit(state)) {
        b.level_param[i] = static_cast<uint8_t>(state | ((timer + 0x20) & 0xE0));
        return;
    }
    if ((state >> 3) == 3) {
        become(b, i, DOOR, b.level_color[i], static_cast<uint8_t>(state & 7));
    } else {
        become(b, i, OPEN_DOOR, b.level_color[i], static_cast<uint8_t>(state + 8));
    }
    const int dir = DOOR_DIRECTIONS[static_cast<size_t>(state)];
    if (dir == NONE) return;
    if (move_thing(ctx, x, y, dir, DOOR_MOVE) != MOVE_DONE) {
        // Something stands in the way: the door stays open and tries again.
        b.level_id[i] = OPEN_DOOR;
        b.level_param[i] = param;
    }
}

void update_pusher(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    // Any value above 3 moves it west, as every direction of the cell
    // operations does.
    move_thing(ctx, x, y, param, MF_PUSH);
}

void update_moving_wall(Context& ctx, int x, int y, uint8_t) {
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const uint8_t id = b.level_id[i];
    if (id < N_MOVING_WALL || id > W_MOVING_WALL) return;
    const int dir = id - N_MOVING_WALL;
    if (move_thing(ctx, x, y, dir, WALL_MOVE) == MOVE_DONE) return;
    // The wall of the opposite direction: north and south, east and west.
    const uint8_t back = static_cast<uint8_t>(N_MOVING_WALL + (dir ^ 1));
    if (b.level_id[i] == id) become(b, i, back, b.level_color[i], b.level_param[i]);
}

}  // namespace kw
