// kwtool run's robot fields of the state.
#include "tools/kwtool/run_state.h"

#include <nlohmann/json.hpp>

#include "tools/kwtool/cp437_text.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/world.h"

namespace kw::tool {

void add_robot_state(Context& ctx, nlohmann::ordered_json& state) {
    World& w = *ctx.world;
    // An array of pairs, in table order: a loaded table may hold a name
    // twice, and the lowest entry is the one that counts.
    nlohmann::json counters = nlohmann::json::array();
    for (int i = 0; i < COUNTER_COUNT; ++i) {
        const CounterEntry& e = w.counters[static_cast<size_t>(i)];
        if (e.name[0] == '\0') continue;
        counters.push_back({cp437_text(e.name, NAME_FIELD), e.value});
    }
    nlohmann::json robots = nlohmann::json::array();
    for (int slot = 1; slot < ROBOT_SLOTS; ++slot) {
        const RobotRecord& r = w.board.robots[static_cast<size_t>(slot)];
        if (!r.used && slot != GLOBAL_ROBOT) continue;
        robots.push_back({
            {"slot", slot},
            {"name", cp437_text(r.name, NAME_FIELD)},
            {"x", r.xpos},
            {"y", r.ypos},
            {"status", r.status},
            {"position", r.program_position},
            {"cycle", r.cycle},
            {"locked", r.locked ? 1 : 0},
            {"local", r.local_counter},
            {"loop_count", r.loop_count},
        });
    }
    state["all_counters"] = counters;
    state["robots"] = robots;
    state["score"] = w.game.score;
}

}  // namespace kw::tool
