// The command table: every command number's template and parameter kinds.
#include "robot/command_table.h"

#include "robot/command_table_data.h"

namespace kw {

using command_table_detail::INFO;

const CommandInfo& command_info(uint8_t command) {
    return INFO.info[command];
}

uint8_t command_param_kind(uint8_t command, int k) {
    const CommandInfo& info = INFO.info[command];
    if (k < 1 || k > info.param_count) return 0;
    return info.kinds[k - 1];
}

}  // namespace kw
