// The counter table and the rules of the built-in counters the engine uses.
#include "robot/counters.h"

#include <algorithm>
#include <cstring>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr size_t NAME_CHARS = NAME_FIELD - 1;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view cut(std::string_view name) {
    return name.substr(0, std::min(name.size(), NAME_CHARS));
}

std::string_view entry_name(const CounterEntry& e) {
    return std::string_view(e.name, strnlen(e.name, NAME_FIELD));
}

int find_entry(const World& world, std::string_view name) {
    for (int i = 0; i < COUNTER_COUNT; ++i) {
        if (counter_name_equal(entry_name(world.counters[i]), name)) return i;
    }
    return -1;
}

RobotRecord* robot_of(World& world, int robot) {
    if (robot < 0 || robot >= ROBOT_SLOTS) return nullptr;
    return &world.board.robots[robot];
}

int16_t clamp16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

uint32_t add_score(uint32_t score, int32_t amount) {
    const int64_t v = static_cast<int64_t>(score) + amount;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
}

void table_write(World& world, std::string_view name, int16_t value) {
    int i = find_entry(world, name);
    if (i >= 0) {
        // The inventory never holds a negative value.
        if (i < INVENTORY_COUNTERS && value < 0) value = 0;
        world.counters[i].value = value;
        return;
    }
    for (i = INVENTORY_COUNTERS; i < COUNTER_COUNT; ++i) {
        CounterEntry& e = world.counters[i];
        if (e.value != 0) continue;
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.data(), name.size());
        e.value = value;
        return;
    }
    // Every entry holds a value: the write is lost, as a full table has no
    // room to say so.
}

void play(Context& ctx, int effect) {
    if (ctx.engine && ctx.engine->hooks.play_sfx) ctx.engine->hooks.play_sfx(ctx, effect);
}

void stop(Context& ctx) {
    if (ctx.engine && ctx.engine->hooks.stop_sfx) ctx.engine->hooks.stop_sfx(ctx);
}

}  // namespace

bool counter_name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

int16_t get_counter(Context& ctx, std::string_view name, int robot) {
    World& world = *ctx.world;
    name = cut(name);
    if (RobotRecord* r = robot_of(world, robot)) {
        if (counter_name_equal(name, "LOOPCOUNT")) return r->loop_count;
        if (counter_name_equal(name, "LOCAL")) return r->local_counter;
    }
    const int i = find_entry(world, name);
    if (i >= 0) return world.counters[i].value;
    if (counter_name_equal(name, "SCORE")) return static_cast<int16_t>(world.game.score & 0xFFFF);
    return 0;
}

void set_counter(Context& ctx, std::string_view name, int16_t value, int robot) {
    World& world = *ctx.world;
    name = cut(name);
    if (RobotRecord* r = robot_of(world, robot)) {
        if (counter_name_equal(name, "LOOPCOUNT")) {
            r->loop_count = value;
            return;
        }
        if (counter_name_equal(name, "LOCAL")) {
            r->local_counter = value;
            return;
        }
    }
    if (counter_name_equal(name, "SCORE")) {
        world.game.score = static_cast<uint32_t>(static_cast<int32_t>(value));
        return;
    }
    if (counter_name_equal(name, "HEALTH")) {
        // A signed compare: a health below 0 is 0, so the player dies.
        value = static_cast<int16_t>(std::clamp<int32_t>(value, 0, world.header.maximum_health));
    } else if (counter_name_equal(name, "LIVES")) {
        value = static_cast<int16_t>(std::clamp<int32_t>(value, 0, world.header.maximum_lives));
    } else if (counter_name_equal(name, "INVINCO")) {
        if (value < 0) value = 0;
        uint8_t& player_color = world.things.id_chars[PLAYER_COLOR_ENTRY];
        if (get_counter(ctx, "INVINCO", robot) == 0) {
            world.game.saved_player_color = player_color;
        } else if (value == 0) {
            stop(ctx);
            play(ctx, 18);
            player_color = world.game.saved_player_color;
        }
    }
    table_write(world, name, value);
}

void inc_counter(Context& ctx, std::string_view name, int16_t amount, int robot) {
    if (counter_name_equal(cut(name), "SCORE")) {
        ctx.world->game.score = add_score(ctx.world->game.score, amount);
        return;
    }
    set_counter(ctx, name, clamp16(int32_t{get_counter(ctx, name, robot)} + amount), robot);
}

void dec_counter(Context& ctx, std::string_view name, int16_t amount, int robot) {
    World& world = *ctx.world;
    if (counter_name_equal(cut(name), "HEALTH") && amount > 0) {
        if (get_counter(ctx, "INVINCO", robot) > 0) return;
        if (ctx.engine && ctx.engine->hooks.send_builtin_label) {
            ctx.engine->hooks.send_builtin_label(ctx, 0, EVENT_PLAYERHURT);
        }
        GameState& g = world.game;
        if (world.board.header.restart_if_hurt &&
            (g.player_x != g.restart_x || g.player_y != g.restart_y)) {
            put_player(ctx, g.restart_x, g.restart_y);
            if (ctx.engine) ctx.engine->cycle.player_was_moved = true;
        }
    }
    if (counter_name_equal(cut(name), "SCORE")) {
        world.game.score = add_score(world.game.score, -int32_t{amount});
        return;
    }
    set_counter(ctx, name, clamp16(int32_t{get_counter(ctx, name, robot)} - amount), robot);
}

}  // namespace kw
