// The board and world commands: adding, selecting, deleting, clearing and
// viewing boards; loading, saving, restarting and test-playing the world;
// protection; the character set, the board's music and samples; resetting
// the display.
#pragma once

namespace kw {

class WorldEditor;

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking.
bool run_world_command(WorldEditor& editor, int key);

}  // namespace kw
