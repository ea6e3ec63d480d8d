// The editor's tools: the character, palette and sound-effect editors, and
// import and export.
#pragma once

namespace kw {

class WorldEditor;

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking.
bool run_tool_command(WorldEditor& editor, int key);

}  // namespace kw
