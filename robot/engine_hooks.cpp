// The engine's hooks, installed from the units that provide them; see
// engine_hooks.h.
#include "robot/engine_hooks.h"

#include <cstring>
#include <string_view>

#include "game/board_update.h"
#include "game/engine.h"
#include "game/player.h"
#include "game/projectiles.h"
#include "game/push.h"
#include "robot/counters.h"
#include "robot/events.h"
#include "robot/interpreter.h"
#include "robot/sensors.h"
#include "sound/speaker.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks) {
    hooks.run_robot = [](Context& ctx, int slot, int x, int y) { run_robot(ctx, slot, x, y); };
    hooks.send_builtin_label = [](Context& ctx, int slot, BuiltinEvent event) {
        send_builtin_label(ctx, slot, event);
    };
    hooks.update_board = [](Context& ctx) { update_board(ctx); };
    // The numbered sound effects, with the world's own when it has them.
    hooks.play_sfx = [](Context& ctx, int effect) {
        if (ctx.speaker) ctx.speaker->play_sfx(effect, ctx.world);
    };
    hooks.stop_sfx = [](Context& ctx) {
        if (ctx.speaker) ctx.speaker->stop_sfx();
    };
    hooks.push_line = push_line;
    hooks.transport = transport;
    hooks.shoot_bullet = shoot_bullet;
    hooks.player_move = player_move;
    hooks.under_player_effects = under_player_effects;
    hooks.sensor_event = sensor_event;
    hooks.send_label = [](Context& ctx, std::string_view robots, std::string_view label) {
        send_to_robots(ctx, robots, label, false);
    };
    // Read as no robot reads it: the local counters are the editor slot's.
    hooks.get_counter = [](Context& ctx, std::string_view name) {
        return get_counter(ctx, name, 0);
    };
}

}  // namespace kw
