#include "editor/world_commands.h"

#include "editor/world_editor.h"

namespace kw {

bool run_world_command(WorldEditor& /*editor*/, int /*key*/) {
    return false;
}

}  // namespace kw
