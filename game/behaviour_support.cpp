// The rules the behaviours share.
#include "game/behaviour_support.h"

#include "game/cell_ops.h"
#include "game/game_cycle.h"
#include "game/inventory.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw::behaviour {

// Helpers that draw random numbers, pace a thing's moves, pick directions, change cells and hurt
// the player. Without an engine, sounds and label events are skipped and every update counts as
// slow; without a random source each draw is 0. Pacing counters live in the caller's param byte,
// so the caller must keep that byte between updates.
bool slow_update(const Context& ctx) {
    return !ctx.engine || ctx.engine->cycle.slow_toggle == 0;
}

int random16(Context& ctx) {
    return ctx.random ? ctx.random->random() : 0;
}

int random_byte(Context& ctx) {
    return random16(ctx) & 0xFF;
}

void play(Context& ctx, int effect) {
    if (ctx.engine && ctx.engine->hooks.play_sfx) ctx.engine->hooks.play_sfx(ctx, effect);
}

void tell(Context& ctx, int slot, BuiltinEvent event) {
    if (ctx.engine && ctx.engine->hooks.send_builtin_label) {
        ctx.engine->hooks.send_builtin_label(ctx, slot, event);
    }
}

// Returns -1 off the board or past the layer arrays, so test the result before indexing.
int index_on_board(const Board& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.header.board_width || y >= b.header.board_height) return -1;
    const int i = cell_index(b, x, y);
    return (i >= 0 && i < LAYER_SIZE) ? i : -1;
}

void become(Board& b, int i, uint8_t id, uint8_t color, uint8_t param) {
    b.level_id[i] = id;
    b.level_color[i] = color;
    b.level_param[i] = param;
    b.update_marks[i] |= MARK_CHANGED;
}

void hurt_by(Context& ctx, uint8_t id) {
    World& world = *ctx.world;
    dec_engine_counter(ctx, "HEALTH",
                       static_cast<int16_t>(world.things.id_damage[thing_index(id)]));
    play(ctx, 21);
    show_message(world, "Ouch!");
}

void hurt_and_die(Context& ctx, int i, uint8_t id) {
    hurt_by(ctx, id);
    // Checked after the damage, so a cell that no longer holds id is left alone.
    if (ctx.world->board.level_id[i] == id) remove_thing_at(*ctx.world, i);
}

// On the player's own cell the result is DIR_EAST, since px < x is false.
int seek_direction(Context& ctx, int x, int y) {
    const GameState& g = ctx.world->game;
    const int px = g.player_x;
    const int py = g.player_y;
    const int horizontal = px < x ? DIR_WEST : DIR_EAST;
    const int vertical = py < y ? DIR_NORTH : DIR_SOUTH;
    if (y == py) return horizontal;
    if (x == px) return vertical;
    return (random16(ctx) & 1) == 0 ? horizontal : vertical;
}

int intelligent_direction(Context& ctx, int x, int y, int field, int mask) {
    // With mask 7 and field 3, draws 0 to 2 of 0 to 7 seek the player.
    if ((random16(ctx) & mask) < field) return seek_direction(ctx, x, y);
    return random16(ctx) & 3;
}

// With speed 2 the field goes 0, 1, 2, then clears, so every third call returns true. A speed
// above field_mask would carry into neighbouring bits.
bool speed_allows(uint8_t& param, int speed, int shift, int bits) {
    const int field_mask = (1 << bits) - 1;
    const int wait = (param >> shift) & field_mask;
    const uint8_t cleared = static_cast<uint8_t>(param & ~(field_mask << shift));
    if (wait < speed) {
        param = static_cast<uint8_t>(cleared | ((wait + 1) << shift));
        return false;
    }
    param = cleared;
    return true;
}

bool alternation_allows(uint8_t& param, uint8_t slow_bit, uint8_t alt_bit) {
    if (!(param & slow_bit)) return true;
    // From a clear alt_bit, the first call sets it and refuses, the second clears it and allows.
    param ^= alt_bit;
    return (param & alt_bit) == 0;
}

}  // namespace kw::behaviour
