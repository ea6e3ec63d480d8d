// The settings pages: board exits, board information, size and position, the
// world's global information and the status counters.
#pragma once

namespace kw {

class WorldEditor;

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking.
bool run_settings_command(WorldEditor& editor, int key);

}  // namespace kw
