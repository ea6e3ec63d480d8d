// What kwtool run adds to its state about robots: every named counter of the
// table, every robot in use with its turn's numbers, and the 32-bit score.
#pragma once

#include <nlohmann/json.hpp>

namespace kw {
struct Context;
}

namespace kw::tool {

// Adds the fields "all_counters", "robots" and "score" to the state.
void add_robot_state(Context& ctx, nlohmann::ordered_json& state);

}  // namespace kw::tool
