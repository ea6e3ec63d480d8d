// The game cycle, written as its fourteen steps.
#include "game/game_cycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "robot/counters.h"
#include "screen/thing_catalogue.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr int MESSAGE_LENGTH = 80;

struct Cycle {
    Context& ctx;
    World& world;
    Engine& engine;
    CycleState& state;
    EngineHooks& hooks;
};

void sfx(Cycle& c, int effect) {
    if (c.hooks.play_sfx) c.hooks.play_sfx(c.ctx, effect);
}

void stop_sfx(Cycle& c) {
    if (c.hooks.stop_sfx) c.hooks.stop_sfx(c.ctx);
}

int16_t counter(Cycle& c, std::string_view name) {
    return get_counter(c.ctx, name, 0);
}

int player_index(const World& world) {
    return cell_index(world.board, world.game.player_x, world.game.player_y);
}

uint8_t under_player_id(const World& world) {
    const int i = player_index(world);
    return (i >= 0 && i < LAYER_SIZE) ? world.board.under_id[i] : 0;
}

void set_facing(World& world, int dir) {
    uint8_t& dirs = world.board.header.player_dirs;
    dirs = static_cast<uint8_t>((dirs & 0x0F) | (dir << 4));
}

}  // namespace

void show_message(World& world, std::string_view text) {
    char* out = world.board.header.bottom_message;
    const size_t n = std::min<size_t>(text.size(), MESSAGE_LENGTH);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    world.board.header.message_timer = MESSAGE_CYCLES;
}

void show_message_number(World& world, std::string_view before, int number,
                         std::string_view after) {
    char digits[16];
    const int len = std::snprintf(digits, sizeof digits, "%d", number);
    char text[3 * MESSAGE_LENGTH];
    size_t n = 0;
    auto add = [&](std::string_view part) {
        const size_t k = std::min(part.size(), sizeof text - n);
        std::memcpy(text + n, part.data(), k);
        n += k;
    };
    add(before);
    add(std::string_view(digits, static_cast<size_t>(std::max(len, 0))));
    add(after);
    show_message(world, std::string_view(text, n));
}

}  // namespace kw
