// The creatures: how fast each acts, where it goes, and what it does to the
// player it runs into.
#include <array>
#include <cstdlib>

#include "game/behaviour_support.h"
#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "game/inventory.h"
#include "game/projectiles.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

using namespace behaviour;

namespace {

// The cell of a creature and its parameter as the behaviour changes it; the
// parameter is written back before the creature moves, so that it goes
// along.
struct Creature {
    Context& ctx;
    int x;
    int y;
    int i;
    uint8_t param;

    Board& board() { return ctx.world->board; }
    void store() { board().level_param[i] = param; }
    int move(int dir, uint16_t flags) {
        store();
        return move_thing(ctx, x, y, dir, flags);
    }
};

bool locate(Context& ctx, int x, int y, int& i) {
    i = index_on_board(ctx.world->board, x, y);
    return i >= 0;
}

bool blocked(int result) {
    return result == MOVE_BLOCKED || result == MOVE_OFF_BOARD;
}

// The cell the thing moved to, found from its old cell and the direction.
CellPos moved_to(const Board& b, int x, int y, int dir) {
    return step(b, x, y, dir);
}

// The shark's and the spitting tiger's shot, from (x, y) toward the player.
void fire_at_player(Context& ctx, int x, int y, uint8_t param) {
    // Bits 3-4 choose the shot and 3 means none; that case leaves before any random number is
    // drawn.
    const int kind = (param >> 3) & 3;
    if (kind == 3) return;
    // Bits 5-7 are the firing rate: a rate of 0 lets 1 of the 32 values through, a rate of 7 lets
    // 8 through.
    if ((random16(ctx) & 31) > (param >> 5)) return;
    const int dir = seek_direction(ctx, x, y);
    switch (kind) {
        case 0: shoot_bullet(ctx, x, y, dir, OWNER_ENEMY); break;
        case 1: shoot_seeker(ctx, x, y, dir); break;
        default:
            spit_fire(ctx, x, y, dir);
            play(ctx, 46);
            break;
    }
}

// A creature that moves by the intelligence test and then fires; removed
// when it runs into the player, else firing from where it now stands.
void move_and_fire(Context& ctx, int x, int y, uint8_t param, uint8_t id, uint16_t flags) {
    if (!slow_update(ctx)) return;
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    // The low three bits are the intelligence, so a value of 7 seeks the player for 7 of the 8
    // random values and 0 never does so by the test.
    const int dir = intelligent_direction(ctx, x, y, param & 7);
    const int r = c.move(dir, flags);
    if (r == MOVE_HIT_PLAYER) {
        hurt_and_die(ctx, i, id);
        return;
    }
    int fx = x, fy = y;
    if (r == MOVE_DONE) {
        const CellPos p = moved_to(c.board(), x, y, dir);
        fx = p.x;
        fy = p.y;
    }
    fire_at_player(ctx, fx, fy, param);
}

}  // namespace

void update_snake(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    // Bits 0-1 are the heading, bit 2 the slow bit, bit 3 its alternation and bits 4-6 the
    // intelligence. The parameter has to be stored on an idle update too, or the toggled
    // alternation bit would be lost and a slow snake would not get its turn.
    if (!alternation_allows(c.param, 0x04, 0x08)) return c.store();
    const int r = c.move(c.param & 3, MF_PLAYER);
    if (r == MOVE_HIT_PLAYER) return hurt_and_die(ctx, i, SNAKE);
    if (!blocked(r)) return;
    // The snake keeps its heading until it is blocked, and the new one is only stored here, to be
    // tried the next time it acts. Writing to cell i is right because a blocked snake has not left
    // it; after a completed move that cell is no longer the snake's.
    const int dir = intelligent_direction(ctx, x, y, (c.param >> 4) & 7);
    c.param = static_cast<uint8_t>((c.param & ~3) | dir);
    c.store();
}

void update_eye(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    if (!alternation_allows(c.param, 0x40, 0x80)) return c.store();
    const int dir = intelligent_direction(ctx, x, y, c.param & 7);
    const int r = c.move(dir, MF_PLAYER | MF_WATER | MF_FIRE | MF_LAVA | MF_GOOP);
    if (r != MOVE_HIT_PLAYER) return;
    Board& b = c.board();
    if (b.level_id[i] != EYE) return;
    // The eye does no harm by touch but turns into an explosion at stage 0, sized by bits 3-5:
    // 0x1A gives size 3, parameter 0x30. The player is hurt when that explosion spreads to him, so
    // an eye of size 0 bursts without hurting him.
    become(b, i, EXPLOSION, 0, static_cast<uint8_t>(((c.param >> 3) & 7) << 4));
    play(ctx, 36);
}

void update_thief(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    // Bits 3-4 are the speed and bits 5-6 the wait counter, which is stored even when the thief
    // does not act so that the waiting adds up.
    if (!speed_allows(c.param, (param >> 3) & 3, 5, 2)) return c.store();
    const int dir = intelligent_direction(ctx, x, y, c.param & 7);
    if (c.move(dir, MF_PLAYER) == MOVE_HIT_PLAYER) {
        // Bit 7 sets the theft to one or two gems. The thief neither hurts the player nor
        // disappears, so it can steal again on its next turn.
        dec_engine_counter(ctx, "GEMS", static_cast<int16_t>((c.param >> 7) + 1));
        play(ctx, 44);
    }
}

void update_slimeblob(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    World& world = *ctx.world;
    Board& b = world.board;
    int i;
    if (!locate(ctx, x, y, i)) return;
    constexpr std::array<int, 4> THRESHOLDS = {0, 3, 6, 7};
    // Bits 0-1 pick the wait and bits 2-5 count it. With a setting of 2 the blob counts through
    // six slow updates and spreads on the seventh; the counter stops at 7 at most, well within its
    // four bits.
    const int threshold = THRESHOLDS[param & 3];
    const int count = (param >> 2) & 15;
    if (count < threshold) {
        b.level_param[i] = static_cast<uint8_t>((param & ~0x3C) | ((count + 1) << 2));
        return;
    }
    const uint8_t color = b.level_color[i];
    // The children inherit everything except the counter: the speed, bit 6 for hurting the player
    // and bit 7, which makes a blob withstand blasts.
    const uint8_t child = static_cast<uint8_t>(param & ~0x3C);
    for (const int dir : {DIR_NORTH, DIR_SOUTH, DIR_EAST, DIR_WEST}) {
        const CellPos n = step(b, x, y, dir);
        if (!n.on_board()) continue;
        const int j = index_on_board(b, n.x, n.y);
        if (j < 0) continue;
        const uint8_t id = b.level_id[j];
        if (id == SPACE || (id >= FAKE && id <= THICK_WEB)) {
            place_thing_at(world, j, SLIMEBLOB, color, child);
        } else if (id == PLAYER && (param & 0x40)) {
            hurt_by(ctx, SLIMEBLOB);
        }
    }
    // A blob spreads only once and then hardens in its own colour. The id is tested again because
    // hurting the player in the loop may have put him in this cell.
    if (b.level_id[i] == SLIMEBLOB) become(b, i, BREAKAWAY, color, 0);
}

void update_runner(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    // Bits 0-1 are the heading, bits 2-3 the speed and bits 4-5 the wait counter.
    if (!speed_allows(c.param, (param >> 2) & 3, 4, 2)) return c.store();
    const int r = c.move(c.param & 3, MF_PLAYER | MF_PUSH | MF_TRANSPORT);
    if (r == MOVE_HIT_PLAYER) return hurt_and_die(ctx, i, RUNNER);
    if (!blocked(r) || c.board().level_id[i] != RUNNER) return;
    // Opposite directions differ only in bit 0 (north 0 and south 1, east 2 and west 3), so the
    // flip turns the runner round. It sets off the other way when it next acts.
    c.param ^= 1;
    c.store();
}

void update_ghost(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    if (!speed_allows(c.param, (param >> 4) & 3, 6, 2)) return c.store();
    const int dir = intelligent_direction(ctx, x, y, c.param & 7);
    if (c.move(dir, MF_PLAYER | MF_WATER | MF_FIRE | MF_LAVA | MF_GOOP) != MOVE_HIT_PLAYER) return;
    // Bit 3 makes the ghost lasting: it survives touching the player here, and the blast rules
    // spare it by the same bit. Without it the ghost is spent on the hurt.
    if (c.param & 0x08) {
        hurt_by(ctx, GHOST);
    } else {
        hurt_and_die(ctx, i, GHOST);
    }
}

void update_dragon(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    int fx = x, fy = y;
    // Bit 2 lets the dragon move, and bits 3-4 count so that it does so on every fourth update. On
    // the three waiting updates it still goes on to the fire test below.
    if (param & 0x04) {
        const int count = (param >> 3) & 3;
        if (count < 3) {
            c.param = static_cast<uint8_t>((param & ~0x18) | ((count + 1) << 3));
            c.store();
        } else {
            c.param = static_cast<uint8_t>(param & ~0x18);
            // Seven of the eight random values seek the player. The second number is drawn only
            // for the eighth, which keeps the sequence of draws repeatable.
            const int dir =
                (random16(ctx) & 7) != 0 ? seek_direction(ctx, x, y) : random16(ctx) & 3;
            const int r = c.move(dir, MF_PLAYER | MF_LAVA | MF_FIRE);
            if (r == MOVE_HIT_PLAYER) return hurt_by(ctx, DRAGON);
            // A blocked move ends the update before the fire test, as does running into the
            // player.
            if (blocked(r)) return;
            const CellPos p = moved_to(c.board(), x, y, dir);
            fx = p.x;
            fy = p.y;
        }
    }
    // Bits 0-1 give 0 to 3 chances in 16 to spit, so a dragon with 0 never does. The shot starts
    // from the cell reached after a move, and its direction is sought from there.
    if ((random16(ctx) & 15) < (param & 3)) {
        spit_fire(ctx, fx, fy, seek_direction(ctx, fx, fy));
        play(ctx, 46);
    }
}

void update_fish(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    if (!alternation_allows(c.param, 0x08, 0x10)) return c.store();
    const uint8_t under = c.board().under_id[i];
    int dir;
    // Bit 5 makes the fish drift with a current. The four flowing waters have consecutive ids in
    // direction order, so the offset from N_WATER is the direction, and no random number is drawn.
    if ((c.param & 0x20) && under >= N_WATER && under <= W_WATER) {
        dir = under - N_WATER;
    } else {
        dir = intelligent_direction(ctx, x, y, c.param & 7);
    }
    // Without bit 6 the fish is harmless: running into the player has no effect on either of them.
    if (c.move(dir, MF_PLAYER | MF_WATER | MF_WATER_ONLY) == MOVE_HIT_PLAYER && (c.param & 0x40)) {
        hurt_and_die(ctx, i, FISH);
    }
}

void update_shark(Context& ctx, int x, int y, uint8_t param) {
    move_and_fire(ctx, x, y, param, SHARK, MF_PLAYER | MF_LAVA | MF_LAVA_GOOP_ONLY);
}

void update_spitting_tiger(Context& ctx, int x, int y, uint8_t param) {
    move_and_fire(ctx, x, y, param, SPITTING_TIGER, MF_PLAYER | MF_WATER);
}

void update_spider(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    if (!alternation_allows(c.param, 0x20, 0x40)) return c.store();
    // Indexed by bits 3-4: thin webs, thick webs, both, or neither.
    constexpr std::array<uint16_t, 4> WEBS = {MF_THIN_WEB, MF_THICK_WEB, MF_THIN_WEB | MF_THICK_WEB,
                                              0};
    const int dir = intelligent_direction(ctx, x, y, c.param & 7);
    if (c.move(dir, MF_PLAYER | WEBS[(c.param >> 3) & 3]) == MOVE_HIT_PLAYER) {
        hurt_and_die(ctx, i, SPIDER);
    }
}

void update_goblin(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    const int count = (param >> 2) & 7;
    // Bit 5 marks a resting goblin, bits 2-4 count, and bits 0-1 set a rest of 1, 3, 5 or 7 slow
    // updates. With 0x22 the rest is 5: four updates count up, and the fifth clears the counter
    // and the rest bit together.
    if (param & 0x20) {
        const int rest = (param & 3) * 2 + 1;
        c.param = count + 1 >= rest ? static_cast<uint8_t>(param & ~0x3C)
                                    : static_cast<uint8_t>((param & ~0x1C) | ((count + 1) << 2));
        return c.store();
    }
    // Awake: every move counts, and the fifth starts a rest.
    c.param = count + 1 >= 5 ? static_cast<uint8_t>((param & ~0x1C) | 0x20)
                             : static_cast<uint8_t>((param & ~0x1C) | ((count + 1) << 2));
    // The intelligence has only two bits here, hence the mask of 3: a value of 3 seeks for three
    // of the four random values.
    const int dir = intelligent_direction(ctx, x, y, param >> 6, 3);
    if (c.move(dir, MF_PLAYER | MF_WATER) == MOVE_HIT_PLAYER) hurt_and_die(ctx, i, GOBLIN);
}

void update_bear(Context& ctx, int x, int y, uint8_t param) {
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    if (!speed_allows(c.param, (param >> 3) & 3, 5, 2)) return c.store();
    // The reset wait counter must be saved before the distance test, since a bear too far away
    // returns without the move that would have stored it.
    c.store();
    const GameState& g = ctx.world->game;
    const int distance = std::abs(g.player_x - x) + std::abs(g.player_y - y);
    // The sight in bits 0-2 is measured in steps along rows and columns, from 2 at a setting of 0
    // to 16 at 7. Within it the bear heads for the player with no intelligence test.
    if (distance > ((param & 7) + 1) * 2) return;
    if (c.move(seek_direction(ctx, x, y), MF_PLAYER | MF_WATER) == MOVE_HIT_PLAYER) {
        hurt_and_die(ctx, i, BEAR);
    }
}

void update_bear_cub(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    int i;
    if (!locate(ctx, x, y, i)) return;
    Creature c{ctx, x, y, i, param};
    const int count = (param >> 4) & 7;
    const int limit = ((param >> 2) & 3) * 2 + 1;
    // Bits 4-6 count slow updates, and at a limit of 1, 3, 5 or 7 (from bits 2-3) the counter
    // clears and bit 7 flips. With bits 2-3 at 1, the cub changes mood on every third update.
    if (count + 1 >= limit) {
        c.param = static_cast<uint8_t>((param & ~0x70) ^ 0x80);
    } else {
        c.param = static_cast<uint8_t>((param & ~0x70) | ((count + 1) << 4));
    }
    int dir = intelligent_direction(ctx, x, y, c.param & 3, 3);
    // With bit 7 set the direction is reversed, so a cub that would have sought the player runs
    // from him. The flip made above already counts for this move.
    if (c.param & 0x80) dir ^= 1;
    if (c.move(dir, MF_PLAYER | MF_WATER) == MOVE_HIT_PLAYER) hurt_and_die(ctx, i, BEAR_CUB);
}

}  // namespace kw
