// What the editor's tools keep from one use to the next for the whole run of
// the program: the character and palette editors' memories, the choice of the
// "Import ANSi as-" dialog, and the picture that the placing mode of
// "Ansi (choose pos.)" is about to import.
//
// The program keeps one (shell/editor_entry.h) and hands it to the editor
// through EditorHooks::tool_memory, so that it outlives each visit to the
// editor; a robot editor opening the character editor takes the same one.
#pragma once

#include <cstdint>
#include <string>

#include "editor/char_editor.h"
#include "editor/palette_editor.h"

namespace kw {

struct ToolMemory {
    CharEditorMemory chars;
    PaletteEditorMemory colors;
    // The row of "Import ANSi as-" chosen last: Custom Block, Custom Floor,
    // Text, Overlay.
    uint8_t picture_target = 0;
    // The ANSi picture chosen with "Ansi (choose pos.)", by its full path, so
    // that a change of directory before it is placed does not lose it.
    std::string picture_file;
};

}  // namespace kw
