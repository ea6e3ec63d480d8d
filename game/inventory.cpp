// The engine's counter rules.
#include "game/inventory.h"

#include <algorithm>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/world.h"

namespace kw {
namespace {

// Changes the player's counters by name and keeps their limits and side effects in one place. The
// read, set, raise and lower functions split off SCORE, which lives in the game state, and take
// other names to the counter table. Table writes here end in store_counter, which applies the
// clamps or the colour and sound work before it stores. Lowering HEALTH goes through hurt_player
// first, so the label to the robots and the restart come before the new health is written.
void play(Context& ctx, int effect) {
    if (ctx.engine && ctx.engine->hooks.play_sfx) ctx.engine->hooks.play_sfx(ctx, effect);
}

void stop(Context& ctx) {
    if (ctx.engine && ctx.engine->hooks.stop_sfx) ctx.engine->hooks.stop_sfx(ctx);
}

bool is_score(std::string_view name) {
    return counter_name_equal(cut_counter_name(name), "SCORE");
}

}  // namespace

void store_counter(Context& ctx, std::string_view name, int16_t value, int entry) {
    World& world = *ctx.world;
    name = cut_counter_name(name);
    if (counter_name_equal(name, "HEALTH")) {
        value = static_cast<int16_t>(std::clamp<int32_t>(value, 0, world.header.maximum_health));
    } else if (counter_name_equal(name, "LIVES")) {
        value = static_cast<int16_t>(std::clamp<int32_t>(value, 0, world.header.maximum_lives));
    } else if (counter_name_equal(name, "INVINCO")) {
        // A negative invincibility is none.
        if (value < 0) value = 0;
        uint8_t& player_color = world.things.id_chars[PLAYER_COLOR_ENTRY];
        // The table still holds the old value here, because the write comes last. From 0 the
        // present colour is kept; from 50 to 113 neither branch runs, so the kept colour is not
        // overwritten; from 50 to 0 it is given back.
        if (counter_table_read(world, "INVINCO") == 0) {
            world.game.saved_player_color = player_color;
        } else if (value == 0) {
            stop(ctx);
            play(ctx, 18);
            player_color = world.game.saved_player_color;
        }
    }
    // -1 is a real answer (looked up, no entry), so only -2 starts a search.
    if (entry == NOT_LOOKED_UP) entry = find_counter_entry(world, name);
    counter_table_store(world, entry, name, value);
}

bool hurt_player(Context& ctx) {
    World& world = *ctx.world;
    if (counter_table_read(world, "INVINCO") > 0) return false;
    if (ctx.engine && ctx.engine->hooks.send_builtin_label) {
        ctx.engine->hooks.send_builtin_label(ctx, 0, EVENT_PLAYERHURT);
    }
    GameState& g = world.game;
    if (world.board.header.restart_if_hurt &&
        (g.player_x != g.restart_x || g.player_y != g.restart_y)) {
        put_player(ctx, g.restart_x, g.restart_y);
        if (ctx.engine) ctx.engine->cycle.player_was_moved = true;
    }
    return true;
}

int16_t engine_counter(Context& ctx, std::string_view name) {
    if (is_score(name)) return static_cast<int16_t>(ctx.world->game.score & 0xFFFF);
    return counter_table_read(*ctx.world, name);
}

void set_engine_counter(Context& ctx, std::string_view name, int16_t value) {
    if (is_score(name)) {
        ctx.world->game.score = static_cast<uint32_t>(static_cast<int32_t>(value));
        return;
    }
    store_counter(ctx, name, value);
}

void inc_engine_counter(Context& ctx, std::string_view name, int16_t amount) {
    if (is_score(name)) {
        ctx.world->game.score = add_to_score(ctx.world->game.score, amount);
        return;
    }
    // The sum is made in 32 bits, so 32767 + 1 reaches the clamp as 32768 instead of wrapping
    // first.
    store_counter(ctx, name, clamp_counter(int32_t{counter_table_read(*ctx.world, name)} + amount));
}

void dec_engine_counter(Context& ctx, std::string_view name, int16_t amount) {
    // A negative amount raises HEALTH and so skips the hurt; a refused hurt leaves the health as
    // it was.
    if (counter_name_equal(cut_counter_name(name), "HEALTH") && amount > 0 && !hurt_player(ctx)) {
        return;
    }
    if (is_score(name)) {
        ctx.world->game.score = add_to_score(ctx.world->game.score, -int32_t{amount});
        return;
    }
    store_counter(ctx, name, clamp_counter(int32_t{counter_table_read(*ctx.world, name)} - amount));
}

}  // namespace kw
