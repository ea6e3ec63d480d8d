// The settings pages: board exits, board information, size and position, the
// world's global information and the status counters. All but the two
// thing-table pages (editor/thing_table_pages.h) fill one shared form,
// "Edit settings", whose first two elements are its OK and Cancel buttons.
#pragma once

namespace kw {

class WorldEditor;
class EditorHooks;
class Toolkit;
struct Context;
struct EditorState;

// Runs the command of key when it is one of this group's; false otherwise,
// so that the editor goes on looking.
bool run_settings_command(WorldEditor& editor, int key);

// The pages, each editing the current board or the world in place when
// accepted; true when something was stored. The size page rebuilds the
// layers when the size or shape changed and then keeps the editor's cursor
// and view on the board.
bool edit_board_exits(Toolkit& tk, Context& ctx);
bool edit_board_info(Toolkit& tk, Context& ctx);
bool edit_board_size(WorldEditor& editor);
bool edit_global_info(Toolkit& tk, Context& ctx, EditorHooks& hooks);
bool edit_status_counters(Toolkit& tk, Context& ctx);

}  // namespace kw
