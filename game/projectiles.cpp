// Firing projectiles and their flight.
#include "game/projectiles.h"

#include <algorithm>

#include "game/behaviour_support.h"
#include "game/cell_ops.h"
#include "game/game_cycle.h"
#include "game/inventory.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// The rules every behaviour shares: the slow updates, the hooks, the hurt.
using behaviour::hurt_by;
using behaviour::index_on_board;
using behaviour::play;
using behaviour::seek_direction;
using behaviour::slow_update;
using behaviour::tell;

// Ricochets fire new bullets from inside the shot that hit them; four
// panels can send a bullet round for ever. Past this many a shot does
// nothing.
constexpr int MAX_RICOCHETS = 128;

constexpr uint16_t SHOOTING_FIRE_MOVE =
    MF_TOUCH_ROBOTS | MF_GOOP | MF_PLAYER | MF_WATER | MF_FIRE | MF_LAVA;
constexpr uint16_t SEEKER_MOVE = MF_GOOP | MF_PLAYER | MF_WATER | MF_FIRE | MF_LAVA | MF_PUSH;
constexpr uint16_t MISSILE_MOVE = MF_GOOP | MF_PLAYER | MF_WATER | MF_FIRE | MF_LAVA;
constexpr uint16_t KNOCK_BACK_MOVE = MF_PUSH | MF_TRANSPORT | MF_WATER;

constexpr int MAX_LAZER_LIFE = 31;

int normal_dir(int dir) {
    return (dir >= DIR_NORTH && dir <= DIR_WEST) ? dir : int{DIR_WEST};
}

// The cell in front of (x, y), or -1 off the board.
int front_index(const Board& b, int x, int y, int dir, CellPos& front) {
    front = step(b, x, y, dir);
    if (!front.on_board()) return -1;
    return index_on_board(b, front.x, front.y);
}

// The robot a cell names, when it names a used board robot.
RobotRecord* robot_named(World& world, uint8_t param) {
    if (param < 1 || param >= GLOBAL_ROBOT || world.board.robots[param].used != 1) return nullptr;
    return &world.board.robots[param];
}

bool is_robot(uint8_t id) {
    return id == ROBOT || id == PUSHABLE_ROBOT;
}

// The thing of cell i becomes another where it stands: its colour and what
// lies under it stay.
void become(Board& b, int i, uint8_t id, uint8_t param) {
    b.level_id[i] = id;
    b.level_param[i] = param;
    b.update_marks[i] |= MARK_CHANGED;
}

// Removes the thing at i when it is still what it was: a hurt that sent the
// player back to the restart position may have put him there.
void remove_if(World& world, int i, uint8_t id) {
    if (world.board.level_id[i] == id) remove_thing_at(world, i);
}

// Takes a hit point from a creature whose hit points are the bits of mask,
// or destroys it when it has none left.
void wound(Context& ctx, int i, uint8_t mask, uint8_t one) {
    Board& b = ctx.world->board;
    if (b.level_param[i] & mask) {
        b.level_param[i] = static_cast<uint8_t>(b.level_param[i] - one);
        play(ctx, 45);
    } else {
        remove_thing_at(*ctx.world, i);
        play(ctx, 29);
    }
}

void destroy(Context& ctx, int i) {
    remove_thing_at(*ctx.world, i);
    play(ctx, 29);
}

// What a bullet does to a thing with a reaction of its own.
void shot_handler(Context& ctx, int i, CellPos n, int dir, BulletOwner owner, int depth);

void shoot(Context& ctx, int x, int y, int dir, BulletOwner owner, int depth) {
    if (depth > MAX_RICOCHETS) return;
    World& world = *ctx.world;
    Board& b = world.board;
    if (owner == OWNER_ENEMY && world.header.enemy_hurt_enemy) owner = OWNER_NEUTRAL;
    CellPos n;
    const int i = front_index(b, x, y, dir, n);
    if (i < 0) return;
    const uint8_t t = b.level_id[i];

    // Hitting a creature is worth points to the player, whatever the hit does.
    if (owner == OWNER_PLAYER && t >= SNAKE && t <= BEAR_CUB && t != SLIMEBLOB && t != GHOST &&
        t != BULLET_GUN && t != SPINNING_GUN) {
        inc_engine_counter(ctx, "SCORE", 3);
    }

    if (is_walkable(t)) {
        place_thing_at(world, i, BULLET, world.things.bullet_colors[owner],
                       bullet_param(dir, owner));
    } else if (is_shootable(t)) {
        if (owner != OWNER_ENEMY || is_shootable_by_enemy(t)) destroy(ctx, i);
    } else if (has_shot_handler(t)) {
        shot_handler(ctx, i, n, dir, owner, depth);
    }
}

void shot_handler(Context& ctx, int i, CellPos n, int dir, BulletOwner owner, int depth) {
    World& world = *ctx.world;
    Board& b = world.board;
    const uint8_t t = b.level_id[i];
    const uint8_t p = b.level_param[i];
    const bool enemy = owner == OWNER_ENEMY;
    switch (t) {
        case RICOCHET_PANEL:
            // "/" turns north to east, "\" north to west, and so on.
            play(ctx, 31);
            shoot(ctx, n.x, n.y, dir ^ ((p & 1) ? 2 : 3), OWNER_NEUTRAL, depth + 1);
            break;
        case RICOCHET:
            play(ctx, 31);
            shoot(ctx, n.x, n.y, dir ^ 1, OWNER_NEUTRAL, depth + 1);
            break;
        case MINE:
            become(b, i, EXPLOSION, static_cast<uint8_t>(p & 0xF0));
            play(ctx, 36);
            break;
        case PLAYER:
            if (owner != OWNER_PLAYER) {
                hurt_by(ctx, BULLET);
                tell(ctx, 0, EVENT_PLAYERHIT);
            }
            break;
        case ROBOT:
        case PUSHABLE_ROBOT:
            if (RobotRecord* r = robot_named(world, p)) {
                tell(ctx, p, static_cast<BuiltinEvent>(int{EVENT_PLAYERSHOT} + int{owner}));
                // The direction the shot came from, in the language's numbering.
                r->last_shot_dir = static_cast<uint8_t>((dir ^ 1) + 1);
            }
            break;
        case EYE:
            if (!enemy) {
                become(b, i, EXPLOSION, static_cast<uint8_t>((p << 1) & 0x70));
                play(ctx, 36);
            }
            break;
        case SLIMEBLOB:
            if (!enemy && !(p & 0x80)) destroy(ctx, i);
            break;
        case RUNNER:
            if (!enemy) wound(ctx, i, 0xC0, 0x40);
            break;
        case GHOST:
            if (!enemy && !(p & 0x08)) destroy(ctx, i);
            break;
        case DRAGON:
            if (!enemy) wound(ctx, i, 0xE0, 0x20);
            break;
        case FISH:
        case SPIDER:
        case BEAR:
            // Bit 7 is one extra hit point; using it up clears it.
            if (!enemy) wound(ctx, i, 0x80, 0x80);
            break;
        default: break;
    }
}

int turn_clockwise(int dir) {
    switch (dir) {
        case DIR_NORTH: return DIR_EAST;
        case DIR_EAST: return DIR_SOUTH;
        case DIR_SOUTH: return DIR_WEST;
        default: return DIR_NORTH;
    }
}

int turn_counter_clockwise(int dir) {
    switch (dir) {
        case DIR_NORTH: return DIR_WEST;
        case DIR_SOUTH: return DIR_EAST;
        case DIR_EAST: return DIR_NORTH;
        default: return DIR_SOUTH;
    }
}

}  // namespace

void shoot_bullet(Context& ctx, int x, int y, int dir, BulletOwner owner) {
    // An owner beyond the enemy (a stray parameter's bits) counts as the enemy.
    if (owner > OWNER_ENEMY) owner = OWNER_ENEMY;
    shoot(ctx, x, y, normal_dir(dir), owner, 0);
}

namespace {

// A launcher's projectile in front of it: placed on walkable ground, a hurt
// when the player stands there. The front cell's index when it holds
// anything else, for the caller to deal with; -1 otherwise.
int launch(Context& ctx, int x, int y, int dir, uint8_t id, uint8_t color, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    CellPos n;
    const int i = front_index(b, x, y, dir, n);
    if (i < 0) return -1;
    const uint8_t t = b.level_id[i];
    if (is_walkable(t)) {
        place_thing_at(world, i, id, color, param);
        return -1;
    }
    if (t == PLAYER) {
        hurt_by(ctx, id);
        return -1;
    }
    return i;
}

}  // namespace

void spit_fire(Context& ctx, int x, int y, int dir) {
    dir = normal_dir(dir);
    const int i = launch(ctx, x, y, dir, SHOOTING_FIRE, 0, static_cast<uint8_t>(dir * 2));
    if (i < 0) return;
    World& world = *ctx.world;
    const Board& b = world.board;
    if (is_robot(b.level_id[i]) && robot_named(world, b.level_param[i])) {
        tell(ctx, b.level_param[i], EVENT_SPITFIRE);
    }
}

void shoot_seeker(Context& ctx, int x, int y, int dir) {
    (void)launch(ctx, x, y, normal_dir(dir), SEEKER, 0, 127);  // anything else stops it
}

void shoot_missile(Context& ctx, int x, int y, int dir) {
    dir = normal_dir(dir);
    (void)launch(ctx, x, y, dir, MISSILE, ctx.world->things.missile_color,
                 static_cast<uint8_t>(dir));  // anything else stops it
}

void fire_lazer(Context& ctx, int x, int y, int dir, int length, uint8_t color) {
    dir = normal_dir(dir);
    World& world = *ctx.world;
    Board& b = world.board;
    const int life = std::clamp(length, 1, MAX_LAZER_LIFE);
    const bool vertical = dir == DIR_NORTH || dir == DIR_SOUTH;
    const uint8_t param = static_cast<uint8_t>(life * 8 + (vertical ? 1 : 0));
    CellPos at{x, y};
    for (;;) {
        CellPos n;
        const int i = front_index(b, at.x, at.y, dir, n);
        if (i < 0) return;
        const uint8_t t = b.level_id[i];
        if (t == PLAYER) {
            hurt_by(ctx, LAZER);
            const int last = b.header.player_dirs & 0x0F;
            if (!b.header.restart_if_hurt && last >= 1 && last <= 4) {
                move_thing(ctx, n.x, n.y, (last - 1) ^ 1, KNOCK_BACK_MOVE);
            }
            return;
        }
        if (is_robot(t)) {
            if (robot_named(world, b.level_param[i])) tell(ctx, b.level_param[i], EVENT_LAZER);
            return;
        }
        if (!is_walkable(t)) return;
        place_thing_at(world, i, LAZER, color, param);
        at = n;
    }
}

void update_bullet(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    const int i = index_on_board(world.board, x, y);
    if (i < 0) return;
    remove_thing_at(world, i);
    shoot_bullet(ctx, x, y, param & 3, static_cast<BulletOwner>((param >> 2) & 3));
}

void update_shooting_fire(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    b.level_param[i] = static_cast<uint8_t>(param ^ 1);
    const int r = move_thing(ctx, x, y, (param >> 1) & 3, SHOOTING_FIRE_MOVE);
    if (r == MOVE_DONE) return;
    if (r == MOVE_HIT_PLAYER) {
        hurt_by(ctx, SHOOTING_FIRE);
        remove_if(world, i, SHOOTING_FIRE);
    } else if (is_entrance(b.under_id[i])) {
        remove_thing_at(world, i);
    } else {
        become(b, i, FIRE, 0);
    }
}

void update_seeker(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    if (param == 0) {
        remove_thing_at(world, i);
        return;
    }
    b.level_param[i] = static_cast<uint8_t>(param - 1);
    if (move_thing(ctx, x, y, seek_direction(ctx, x, y), SEEKER_MOVE) == MOVE_HIT_PLAYER) {
        hurt_by(ctx, SEEKER);
        remove_if(world, i, SEEKER);
    }
}

void update_missile(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    // Ahead, then turned clockwise, then counter-clockwise from where it
    // was heading; a missile that cannot go on explodes where it is.
    const int ahead = normal_dir(param);
    const int tries[] = {ahead, turn_clockwise(ahead), turn_counter_clockwise(ahead)};
    for (int n = 0; n < 3; ++n) {
        if (n > 0) b.level_param[i] = static_cast<uint8_t>(tries[n]);
        const int r = move_thing(ctx, x, y, tries[n], MISSILE_MOVE);
        if (r == MOVE_DONE) return;
        if (r == MOVE_HIT_PLAYER) break;
    }
    become(b, i, EXPLOSION, 0x30);
    play(ctx, 36);
}

void update_lazer(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    uint8_t p = param;
    if ((p >> 3) <= 1) {
        remove_thing_at(world, i);
        return;
    }
    p = static_cast<uint8_t>(p - 8);
    if (slow_update(ctx)) {
        const int frame = (((p >> 1) & 3) + 1) & 3;
        p = static_cast<uint8_t>((p & ~6) | (frame << 1));
    }
    b.level_param[i] = p;
}

}  // namespace kw
