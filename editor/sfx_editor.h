// The sound-effect editor: a world plays either the fifty built-in sound
// effects or fifty note strings of its own. A small form chooses between the
// two; for the world's own effects a full-screen form of three pages follows,
// in which each effect's note string is a text field that Alt+T tries out.
#pragma once

#include <cstdint>

namespace kw {

class Toolkit;
struct World;

// The help topic F1 opens while the editor runs.
constexpr uint16_t SFX_EDITOR_HELP = 97;

// Effects on each page of note strings: 0-16, 17-33 and 34-49.
constexpr int SFX_PAGE_SIZE = 17;
constexpr int SFX_PAGES = 3;

// Runs the editor until it is left. The world's `custom_sfx_on` and
// `custom_sfx` are changed in place (there is no cancel for the strings);
// Alt+T plays a field through the toolkit's stop_sfx and play_notes.
void edit_sfx(Toolkit& tk, World& world);

}  // namespace kw
