// The world editor: the board in the upper 19 rows of the screen, the status
// area with its six two-line menus below it, and the main loop that reads a
// key (or a click) at a time and runs its command. The editor edits the world
// of the context in place; what the next placement puts down is the buffer of
// EditorState.
//
// run() is the whole session from entry to leaving; tests may instead drive
// the parts (handle_key, draw) on an editor they made.
#pragma once

#include <cstdint>
#include <string>

#include "editor/cell_records.h"
#include "editor/editor_hooks.h"
#include "editor/editor_state.h"
#include "editor/import_export.h"
#include "screen/board_view.h"

namespace kw {

class Toolkit;
struct Context;
struct Board;

// Help topics of the editor.
constexpr uint16_t EDITOR_HELP = 80;
constexpr uint16_t OVERLAY_HELP = 81;

// The information box: the cursor's cell, the board number and the free
// memory figures, with its top-left corner where the painter is asked.
class EditorInfoBox : public InfoBoxPainter {
public:
    explicit EditorInfoBox(Context& ctx) : ctx_(ctx) {}
    void draw_info_box(TextScreen& screen, int left, int top, int page) override;

private:
    Context& ctx_;
};

class WorldEditor {
public:
    // ctx must hold the world, robot memory and the board store; hooks may be
    // null (test play, the scroll and robot editors are then refused).
    WorldEditor(Context& ctx, Toolkit& tk, EditorHooks* hooks = nullptr);

    // Entry, the main loop until an accepted Esc, and leaving.
    void run();

    // Entry alone: an empty world, the editor's slot 0 records cleared, the
    // state as on entry.
    void enter();
    // The passes of the main loop until an accepted Esc, then leaving.
    void main_loop();
    // One key (or KEY_CLICK with the toolkit's click cell) as the main loop
    // dispatches it.
    void handle_key(int key);
    // Draws what the redraw flags ask for and shows it.
    void draw();
    bool leaving() const { return leaving_; }

    // The cell operations on the cell under the cursor (its overlay cell
    // while the overlay is edited). place_at_cursor is false when the
    // placement failed for lack of slots or robot memory (after the report).
    bool place_at_cursor();
    void erase_at_cursor();
    void grab_at_cursor();
    // The flood fill from the cursor cell with the buffer.
    void fill_at_cursor();

    // Moves the cursor one step (dir 0 north, 1 south, 2 east, 3 west) with
    // the view following; in Drawing mode the buffer is then placed (false
    // when that failed).
    bool step_cursor(int dir);

    // The buffer's record rules: park copies the record the buffer names into
    // slot 0, discard clears a buffer record standing in slot 0.
    void park_buffer();
    void discard_buffer();
    // Parks the buffer when it names the record (id, slot); the hook the
    // fill, the block commands and the imports call before they clear one.
    void park_if_named(uint8_t id, uint8_t slot);
    ParkHook park_hook();

    // Import's "Ansi (choose pos.)": the picture is drawn where the cursor
    // stands when the user next presses Alt+B, Space or Enter.
    void start_picture_placing(std::string file_name, PictureTarget target);

    EditorState& state() { return state_; }
    const EditorState& state() const { return state_; }
    // What the command groups in files of their own work on.
    Context& context() { return ctx_; }
    Toolkit& toolkit() { return tk_; }
    EditorHooks& hooks() { return hooks_; }
    Board& board();

private:
    void command(int key);
    void click(int column, int row);
    void click_menu_line(int row, int column);
    void move_to_cell(int sx, int sy);
    void home();
    void end();
    void thing_menu(int menu);
    void modify_and_grab();
    void modify();
    void show_things(int which);
    void escape();
    bool cursor_on_board();
    bool overlay_key(int key);
    void toggle_drawing();
    void toggle_text();
    void type_text(int key);
    void text_backspace();
    void text_return();
    void start_overlay_editing(int mode);
    void end_overlay_editing();
    void toggle_overlay();
    void choose_overlay_char();
    void block_key();
    void choose_block_command();
    void place_block();
    void save_block_picture();
    void place_picture();
    void draw_overlay_status(int page);
    void draw_board(int page);
    void draw_status(int page);
    void draw_buffer(int page, int column);
    void mark_cursor();
    void unmark_cursor();
    void place_info_box();

    Context& ctx_;
    Toolkit& tk_;
    EditorHooks default_hooks_;
    EditorHooks& hooks_;
    EditorInfoBox info_box_;
    EditorState state_;
    bool leaving_ = false;
    // The choices the block dialogs remember between uses.
    uint8_t block_choice_ = 0;
    uint8_t object_type_choice_ = 0;
    // The picture that mode 5 places.
    // The cursor cell as it was before it was marked.
    bool marked_ = false;
    uint8_t marked_char_ = 0;
    uint8_t marked_color_ = 0;
};

// Runs the editor on the program's owners (the title screen's editor key):
// returns when the user leaves it.
void run_world_editor(Context& ctx, Toolkit& tk, EditorHooks* hooks = nullptr);

}  // namespace kw
