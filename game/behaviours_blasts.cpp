// Lit bombs burning down and explosions growing, dying out and what they
// leave.
#include "game/behaviour_support.h"
#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

using namespace behaviour;

namespace {

// Burns lit bombs down into explosions and spreads those from cell to cell until their size runs
// out. An explosion keeps its whole state in its parameter, with the size in the high four bits
// and the stage in the low four. At stage 0 with size left it passes its four neighbours through
// the rules for what a blast reaches, which may write new stage 0 explosions there; these spread
// in turn when they are updated. The later stages only count up, and the last restores what lay
// beneath or leaves floor or fire.
constexpr uint8_t explosion_param(int size) {
    return static_cast<uint8_t>((size & 15) << 4);
}

void blast_into(Context& ctx, int j, int size) {
    remove_thing_at(*ctx.world, j);
    place_thing_at(*ctx.world, j, EXPLOSION, 0, explosion_param(size));
}

// What a blast of this size does to the cell j it reaches; false when it
// stops there.
void reach(Context& ctx, int j, int size) {
    World& world = *ctx.world;
    Board& b = world.board;
    const uint8_t id = b.level_id[j];
    const uint8_t param = b.level_param[j];
    if (is_blastable(id)) {
        // The size is at least 1 here, because only explosions with size left spread. A blast of
        // size 1 therefore leaves one of size 0, which burns out without spreading, and the
        // subtraction never wraps to 15.
        blast_into(ctx, j, size - 1);
    } else if (detonates(id)) {
        // What detonates starts afresh at size 4, however weak the blast that reached it.
        blast_into(ctx, j, 4);
    } else if (is_walkable(id)) {
        place_thing_at(world, j, EXPLOSION, 0, explosion_param(size - 1));
    } else if (has_blast_handler(id)) {
        switch (id) {
            case PLAYER: hurt_by(ctx, EXPLOSION); break;
            // A mine keeps its blast size in its own high four bits, so clearing the low four
            // gives stage 0: 0x35 becomes 0x30, size 3.
            case MINE: become(b, j, EXPLOSION, 0, static_cast<uint8_t>(param & 0xF0)); break;
            case SLIMEBLOB:
                if (!(param & 0x80)) blast_into(ctx, j, size - 1);
                break;
            case GHOST:
                if (!(param & 0x08)) blast_into(ctx, j, size - 1);
                break;
            case DRAGON:
                // Bits 5-7 hold the blasts a dragon can still take. From 0x60 three blasts count
                // it down to 0, and the fourth destroys it.
                if (param & 0xE0) {
                    b.level_param[j] = static_cast<uint8_t>(param - 0x20);
                } else {
                    blast_into(ctx, j, size - 1);
                }
                break;
            case ROBOT:
            case PUSHABLE_ROBOT:
                if (param >= 1 && param < GLOBAL_ROBOT && b.robots[param].used) {
                    tell(ctx, param, EVENT_BOMBED);
                }
                break;
            default: break;
        }
    }
}

}  // namespace

void update_lit_bomb(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    // The fuse is the low three bits: from 0 it takes six slow updates to reach 6, and the seventh
    // sets the bomb off. It never carries into bit 7, which picks size 4 over size 2.
    if ((param & 6) == 6) {
        become(b, i, EXPLOSION, 0, (param & 0x80) ? explosion_param(4) : explosion_param(2));
        play(ctx, 36);
    } else {
        b.level_param[i] = static_cast<uint8_t>(param + 1);
    }
}

void update_explosion(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const int stage = param & 15;
    const int size = param >> 4;

    // An explosion of size 0 skips this and just ages. One starting at 0x20 spreads and becomes
    // 0x21, then 0x22 and 0x23, and ends on its fourth update.
    if (stage == 0 && size > 0) {
        for (const int dir : {DIR_WEST, DIR_EAST, DIR_SOUTH, DIR_NORTH}) {
            const CellPos n = step(b, x, y, dir);
            if (!n.on_board()) continue;
            const int j = index_on_board(b, n.x, n.y);
            if (j >= 0) reach(ctx, j, size);
        }
        // The hurt of a player next to it may have sent him here.
        if (b.level_id[i] == EXPLOSION) b.level_param[i] = static_cast<uint8_t>((param & 0xF0) | 1);
        return;
    }
    if (stage < 3) {
        b.level_param[i] = static_cast<uint8_t>(param + 1);
        return;
    }

    // The end: what it may not cover shows again, else what the board says.
    const uint8_t under = b.under_id[i];
    if (under == GOOP || (under >= STILL_WATER && under <= LAVA) || is_entrance(under)) {
        remove_thing_at(world, i);
        return;
    }
    switch (b.header.explosions_leave) {
        case 1: become(b, i, FLOOR, 8, 0); break;
        case 2: become(b, i, FIRE, 0, 0); break;
        default: remove_thing_at(world, i); break;
    }
}

}  // namespace kw
