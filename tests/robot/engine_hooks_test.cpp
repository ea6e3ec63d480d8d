// The one place that installs the engine's hooks leaves none empty whose unit
// exists. When the unit of one of the hooks still empty arrives, its row here
// turns to true and install_engine_hooks must fill it.
#include "robot/engine_hooks.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/engine.h"

namespace kw {
namespace {

TEST(EngineHooks, EveryHookWhoseUnitExistsIsInstalled) {
    EngineHooks hooks;
    install_engine_hooks(hooks);
    struct Row {
        const char* hook;
        bool unit_exists;
        bool installed;
    } rows[] = {
        {"run_robot", true, static_cast<bool>(hooks.run_robot)},
        {"send_builtin_label", true, static_cast<bool>(hooks.send_builtin_label)},
        {"update_board", true, static_cast<bool>(hooks.update_board)},
        {"push_line", true, static_cast<bool>(hooks.push_line)},
        {"transport", true, static_cast<bool>(hooks.transport)},
        {"player_move", true, static_cast<bool>(hooks.player_move)},
        {"under_player_effects", true, static_cast<bool>(hooks.under_player_effects)},
        {"shoot_bullet", true, static_cast<bool>(hooks.shoot_bullet)},
        {"play_sfx", true, static_cast<bool>(hooks.play_sfx)},
        {"stop_sfx", true, static_cast<bool>(hooks.stop_sfx)},
        {"sensor_event", true, static_cast<bool>(hooks.sensor_event)},
        {"send_label", true, static_cast<bool>(hooks.send_label)},
        {"get_counter", true, static_cast<bool>(hooks.get_counter)},
        // A tools' aid: the program never installs it.
        {"robot_command", false, static_cast<bool>(hooks.robot_command)},
    };
    for (const Row& r : rows) EXPECT_EQ(r.installed, r.unit_exists) << r.hook;
}

}  // namespace
}  // namespace kw
