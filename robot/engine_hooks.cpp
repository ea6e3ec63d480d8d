// The engine's hooks, installed from the units that provide them.
#include "robot/engine_hooks.h"

#include "game/board_update.h"
#include "game/engine.h"
#include "robot/events.h"
#include "robot/interpreter.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks) {
    hooks.run_robot = [](Context& ctx, int slot, int x, int y) { run_robot(ctx, slot, x, y); };
    hooks.send_builtin_label = [](Context& ctx, int slot, BuiltinEvent event) {
        send_builtin_label(ctx, slot, event);
    };
    hooks.update_board = [](Context& ctx) { update_board(ctx); };
}

}  // namespace kw
