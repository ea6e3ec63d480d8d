// The board and world commands: adding, selecting, deleting, clearing and
// viewing boards; loading, saving, restarting and test-playing the world;
// protection; the character set, the board's music and samples; resetting
// the display.
//
// Every command that changes the world sets the editor's modified state;
// loading, saving and restarting clear it. The commands that leave the board
// (another board current, loading, saving, testing, clearing) park the
// buffer first, so that the record it names survives in slot 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

class WorldEditor;

// The test world is saved under a fresh name of this pattern (its X's
// replaced) and deleted once it has been loaded back.
inline constexpr std::string_view TEST_WORLD_PATTERN = "test_XXX.kwt";

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking. Keys of the group that work on the
// level only are taken and do nothing while the overlay is edited.
bool run_world_command(WorldEditor& editor, int key);

// The name "Save World" saves under: without an extension the name is cut to
// 8 characters and ".KWT" added.
std::string world_file_name(std::string_view typed);

// The characters the "Blank set" empties (every other keeps its default
// glyph).
bool blank_set_empties(uint8_t c);

}  // namespace kw
