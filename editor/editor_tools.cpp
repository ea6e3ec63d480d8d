#include "editor/editor_tools.h"

#include "editor/world_editor.h"

namespace kw {

bool run_tool_command(WorldEditor& /*editor*/, int /*key*/) {
    return false;
}

}  // namespace kw
