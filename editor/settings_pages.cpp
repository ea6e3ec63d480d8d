#include "editor/settings_pages.h"

#include "editor/world_editor.h"

namespace kw {

bool run_settings_command(WorldEditor& /*editor*/, int /*key*/) {
    return false;
}

}  // namespace kw
