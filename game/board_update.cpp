// The visit order of the board update and its table of behaviours.
#include "game/board_update.h"

#include <array>
#include <bitset>

#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/find_player.h"
#include "game/projectiles.h"
#include "game/rotators.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// The slot a robot cell names, or 0 when it names no used board robot.
int robot_slot(const World& w, uint8_t param) {
    if (param < 1 || param >= GLOBAL_ROBOT) return 0;
    return w.board.robots[param].used ? param : 0;
}

// Robots take their turn of the first pass through the engine's hook, so
// that the engine does not depend on the interpreter.
void robot_turn(Context& ctx, int x, int y, uint8_t param) {
    const int slot = robot_slot(*ctx.world, param);
    if (slot == 0 || !ctx.engine || !ctx.engine->hooks.run_robot) return;
    ctx.engine->hooks.run_robot(ctx, slot, x, y);
}

struct BehaviourTable {
    std::array<ThingBehaviour, THING_COUNT> rows{};
};

constexpr BehaviourTable make_table() {
    BehaviourTable t;
    t.rows[ROBOT] = robot_turn;
    t.rows[PUSHABLE_ROBOT] = robot_turn;
    // Projectiles and rotators; the slow ones keep to every other update
    // themselves.
    t.rows[BULLET] = update_bullet;
    t.rows[SHOOTING_FIRE] = update_shooting_fire;
    t.rows[MISSILE] = update_missile;
    t.rows[LAZER] = update_lazer;
    t.rows[SEEKER] = update_seeker;
    t.rows[CW_ROTATE] = update_cw_rotate;
    t.rows[CCW_ROTATE] = update_ccw_rotate;
    // Animations and elements.
    t.rows[ICE] = update_ice;
    t.rows[LAVA] = update_lava;
    t.rows[ENERGIZER] = update_energizer;
    t.rows[LIFE] = update_life;
    for (int id = WHIRLPOOL; id <= WHIRLPOOL4; ++id) t.rows[id] = update_whirlpool;
    t.rows[TRANSPORT] = update_transport;
    t.rows[MINE] = update_mine;
    t.rows[OPEN_GATE] = update_open_gate;
    t.rows[FIRE] = update_fire;
    // Bombs and explosions.
    t.rows[LIT_BOMB] = update_lit_bomb;
    t.rows[EXPLOSION] = update_explosion;
    // Doors, pushers and moving walls.
    t.rows[OPEN_DOOR] = update_open_door;
    t.rows[PUSHER] = update_pusher;
    for (int id = N_MOVING_WALL; id <= W_MOVING_WALL; ++id) t.rows[id] = update_moving_wall;
    // Creatures.
    t.rows[SNAKE] = update_snake;
    t.rows[EYE] = update_eye;
    t.rows[THIEF] = update_thief;
    t.rows[SLIMEBLOB] = update_slimeblob;
    t.rows[RUNNER] = update_runner;
    t.rows[GHOST] = update_ghost;
    t.rows[DRAGON] = update_dragon;
    t.rows[FISH] = update_fish;
    t.rows[SHARK] = update_shark;
    t.rows[SPIDER] = update_spider;
    t.rows[GOBLIN] = update_goblin;
    t.rows[SPITTING_TIGER] = update_spitting_tiger;
    t.rows[BEAR] = update_bear;
    t.rows[BEAR_CUB] = update_bear_cub;
    // Guns.
    t.rows[BULLET_GUN] = update_bullet_gun;
    t.rows[SPINNING_GUN] = update_spinning_gun;
    t.rows[MISSILE_GUN] = update_missile_gun;
    t.rows[LAZER_GUN] = update_lazer_gun;
    return t;
}
constexpr BehaviourTable BEHAVIOURS = make_table();

bool board_replaced(const Board& b) {
    return (b.update_marks[0] & MARK_REPLACED) == MARK_REPLACED;
}

}  // namespace

ThingBehaviour thing_behaviour(uint8_t id) {
    return id < THING_COUNT ? BEHAVIOURS.rows[id] : nullptr;
}

void update_board(Context& ctx) {
    World& w = *ctx.world;
    Board& b = w.board;
    CycleState& cycle = ctx.engine->cycle;

    cycle.slow_toggle ^= 1;
    for (int slot = 0; slot < GLOBAL_ROBOT; ++slot) b.robots[static_cast<size_t>(slot)].status = 0;
    b.update_marks.fill(0);

    const int width = b.header.board_width;
    const int height = b.header.board_height;
    const int stride = b.header.array_width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = x + y * stride;
            if (i >= LAYER_SIZE) break;
            const uint8_t id = b.level_id[static_cast<size_t>(i)];
            if (id < 25 || (b.update_marks[static_cast<size_t>(i)] & MARK_CHANGED) ||
                !is_updated(id)) {
                continue;
            }
            const ThingBehaviour behaviour = thing_behaviour(id);
            if (!behaviour) continue;
            behaviour(ctx, x, y, b.level_param[static_cast<size_t>(i)]);
            // The interpreter replaced the board or the world: nothing of
            // this update may go on over it.
            if ((id == ROBOT || id == PUSHABLE_ROBOT) && board_replaced(b)) return;
        }
    }

    // The second pass, for robots woken during the update; each robot has at
    // most one second turn, even when it moves into cells still to come.
    EngineHooks& hooks = ctx.engine->hooks;
    if (hooks.run_robot) {
        std::bitset<GLOBAL_ROBOT> done;
        for (int y = height - 1; y >= 0; --y) {
            for (int x = width - 1; x >= 0; --x) {
                const int i = x + y * stride;
                if (i >= LAYER_SIZE) continue;
                const uint8_t id = b.level_id[static_cast<size_t>(i)];
                if (id != ROBOT && id != PUSHABLE_ROBOT) continue;
                const int slot = robot_slot(w, b.level_param[static_cast<size_t>(i)]);
                if (slot == 0 || done[static_cast<size_t>(slot)]) continue;
                done[static_cast<size_t>(slot)] = true;
                hooks.run_robot(ctx, -slot, x, y);
                if (board_replaced(b)) return;
            }
        }
    }
    if (ctx.memory) find_player(w, *ctx.memory);
}

}  // namespace kw
