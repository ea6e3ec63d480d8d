#include "tools/kwtool/commands.h"

namespace kw::tool {

std::span<const Command> commands() {
    static const Command table[] = {
        {"help", "list the commands", nullptr},  // handled by main
    };
    return table;
}

}  // namespace kw::tool
