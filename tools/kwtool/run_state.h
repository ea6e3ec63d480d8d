// What kwtool run adds to its state about robots: every named counter of the
// table, every robot in use with its turn's numbers, and the 32-bit score.
#pragma once

#include <string>

namespace kw {
struct Context;
}

namespace kw::tool {

// The fields "all_counters", "robots" and "score" as JSON members (without
// the braces around them), indented for the state's top level.
std::string robot_state_fields(Context& ctx);

}  // namespace kw::tool
