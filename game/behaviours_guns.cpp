// The guns: bullet and spinning guns, missile guns and lazer guns.
#include "game/behaviour_support.h"
#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "game/projectiles.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

using namespace behaviour;

namespace {

// A gun that passes its intelligence test fires only while the player is
// in line, one that fails it only while he is not.
void fire_bullet_gun(Context& ctx, int x, int y, uint8_t param) {
    // Bits 0-2 set the rate: 0 lets 1 of the 16 values through, 7 lets 8 through.
    if ((random16(ctx) & 15) > (param & 7)) return;
    // The two intelligence bits are compared in place, without shifting: a setting of 0 passes for
    // one value in four, 0x60 for all of them.
    const bool clever = (random16(ctx) & 0x60) <= (param & 0x60);
    const int dir = (param >> 3) & 3;
    // When the player is on a diagonal the seek picks one of two directions at random, so a gun
    // facing either of them can still find him in line.
    const bool in_line = seek_direction(ctx, x, y) == dir;
    if (clever != in_line) return;
    if (param & 0x80) {
        spit_fire(ctx, x, y, dir);
    } else {
        shoot_bullet(ctx, x, y, dir, OWNER_ENEMY);
    }
}

}  // namespace

void update_bullet_gun(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    if (index_on_board(ctx.world->board, x, y) < 0) return;
    fire_bullet_gun(ctx, x, y, param);
}

void update_spinning_gun(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const int dir = (((param >> 3) & 3) + 1) & 3;
    const uint8_t turned = static_cast<uint8_t>((param & ~0x18) | (dir << 3));
    // The gun turns before it fires, in the order north, south, east, west, and the shot uses the
    // new direction.
    b.level_param[i] = turned;
    fire_bullet_gun(ctx, x, y, turned);
}

void update_missile_gun(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const int rate = param & 7;
    // A rate of 7 passes without drawing a number; 6 lets 7 of the 32 values through.
    if (rate != 7 && (random16(ctx) & 31) > rate) return;
    const int dir = (param >> 3) & 3;
    if (seek_direction(ctx, x, y) != dir) return;
    shoot_missile(ctx, x, y, dir);
    // Without bit 7 the gun is used up by its one shot. Its id is tested again so that nothing
    // else that has come to stand in the cell is removed.
    if (!(param & 0x80) && b.level_id[i] == MISSILE_GUN) remove_thing_at(*ctx.world, i);
}

void update_lazer_gun(Context& ctx, int x, int y, uint8_t param) {
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    // The gun goes by the board's shared phase and not the slow updates: it fires when the phase
    // equals its bits 2-4, so guns with the same setting fire together.
    if (b.header.lazer_phase != ((param >> 2) & 7)) return;
    // Bits 0-1 are the direction, and bits 5-7 plus one give a value from 1 to 8.
    fire_lazer(ctx, x, y, param & 3, (param >> 5) + 1, b.level_color[i]);
}

}  // namespace kw
