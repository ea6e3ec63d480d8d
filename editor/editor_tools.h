// The editor's tools: the character, palette and sound-effect editors, and
// import and export.
//
//   Alt+X  Export: the kind, a file name, and the piece written
//   Alt+I  Import: the kind, the file chooser, and the piece read; an ANSi
//          picture is drawn at once from the board's top-left cell, or, with
//          "Ansi (choose pos.)", wherever the cursor is when the placing mode
//          (MODE_IMPORT, WorldEditor::start_picture_placing) is ended with
//          Enter, Space or Alt+B
//   Alt+C  the character editor
//   Alt+E  the palette editor
//   Alt+F  the sound-effect editor
//
// All but Alt+F do nothing while the overlay is edited.
#pragma once

#include <cstdint>

namespace kw {

class WorldEditor;

// Help topics of the export and import menus.
constexpr uint16_t EXPORT_HELP = 77;
constexpr uint16_t IMPORT_HELP = 78;

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking.
bool run_tool_command(WorldEditor& editor, int key);

}  // namespace kw
