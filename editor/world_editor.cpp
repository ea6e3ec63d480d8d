/*
 * Runs the interactive world editor: it composes the board view and the status lines, waits for a
 * key or click, and turns that into edits of the current board. The loop draws what the redraw
 * flags ask for, marks the cursor, reads a key, unmarks, and passes the key through handle_key to
 * command, which acts itself or offers it to the command groups kept elsewhere. Everything shares
 * state_: cursor, view, mode, menu and the buffer, which is the thing about to be placed. The
 * buffer may name a record on the board or a private copy in slot 0, so any step that clears a
 * board record must park the buffer first.
 */
#include "editor/world_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "editor/cell_records.h"
#include "editor/editor_tools.h"
#include "editor/settings_pages.h"
#include "editor/thing_params.h"
#include "editor/world_commands.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/play_session.h"
#include "platform/expanded_memory.h"
#include "platform/memory_budget.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/screenshot.h"
#include "screen/thing_appearance.h"
#include "screen/thing_catalogue.h"
#include "services/error_box.h"
#include "sound/speaker.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/message_box.h"
#include "ui/selectors.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

constexpr FrameColors STATUS_FRAME{0x19, 0x10, 0x18};
constexpr FrameColors INFO_FRAME{0x4C, 0x40, 0x46};
constexpr uint8_t MENU_TEXT = 0x1A;
constexpr uint8_t ACTIVE_TEXT = 0x1F;

// What a thing looks like on the board. Looks are rules over board cells
// (some read the neighbours or the thing's record), so the thing is put for
// the moment into cell 0, which is then put back.
struct Look {
    uint8_t ch;
    uint8_t color;
};
// The neighbours a look rule sees are those of cell 0, not those of the cursor. All three layers
// of the cell are saved and put back, so the board is unchanged on return.
Look thing_look(World& w, int id, int color, int param) {
    Board& b = w.board;
    uint8_t old_id = b.level_id[0], old_color = b.level_color[0], old_param = b.level_param[0];
    b.level_id[0] = static_cast<uint8_t>(id);
    b.level_color[0] = static_cast<uint8_t>(color);
    b.level_param[0] = static_cast<uint8_t>(param);
    Look look{cell_char(w, 0), cell_color(w, 0)};
    b.level_id[0] = old_id;
    b.level_color[0] = old_color;
    b.level_param[0] = old_param;
    return look;
}

// Arrows and gaps of the menu texts.
#define ARROWS "\x12\x1D"
// One GAP takes five columns on the screen though it is one character in the text; the click
// tables count it that way, as in the keyless 5 after "L:Load". It stays a literal of its own
// because escapes are read before neighbouring literals join: written as one string, the F of
// "F2:Text" would be read as part of the hex escape.
#define GAP "\x05"

// Both rows are drawn from column 1 and begin with a blank, so their first word stands in column
// 2, where the click fields start counting.
struct MenuLines {
    std::string_view row22;
    std::string_view row23;
};

// Indexed by state_.menu. Changing a text moves the columns after it, so the widths in
// click_fields and the highlight spans in draw_status must change with it. "S:Save", for example,
// starts at 2 + 6 + 5 = 13, the column draw_status lights when the world is modified.
constexpr std::array<MenuLines, STATUS_MENU_COUNT> MENU_LINES = {{
    {" L:Load" GAP "S:Save  G:Global Info    Alt+R:Restart  Alt+T:Test  *:Protection",
     " Alt+S:Status Info  Alt+C:Char Edit  Alt+E:Palette  Alt+F:Sound Effects"},
    {" Alt+Z:Clear   X:Exits" GAP "  Alt+P:Size/Pos  I:Info  A:Add  D:Delete  V:View",
     " Alt+I:Import  Alt+X:Export  B:Select Board  Alt+O:Edit Overlay"},
    {" F3:Terrain  F4:Item" GAP " F5:Creature  F6:Puzzle  F7:Transport  F8:Element",
     " F9:Misc" GAP "F10:Objects  P:Parameter  C:Color"},
    {" " ARROWS ":Move  Space:Place  Enter:Modify+Grab  Alt+M:Modify  Ins:Grab  Del:Delete",
     " F:Fill   Tab:Draw" GAP "F2:Text" GAP GAP "  Alt+B:Block   Alt+" ARROWS ":Move 10"},
    {" Shift+F1:Show InvisWalls  Shift+F2:Show Robots  Shift+F3:Show Fakes",
     " Shift+F4:Show Spaces"},
    {" F1:Help    R:Redraw Screen  Alt+A:Select Char Set  Alt+D:Default Colors",
     " ESC:Exit   Alt+L:Test SAM   Alt+Y:Debug Mode" GAP "  Alt+N:Music  Alt+8:Mod *"},
}};

// The names are 7, 7, 7, 8, 6 and 6 characters wide, 41 together. Drawn from column 1 they end at
// column 41, so the mode label starts at 42, a number that draw_status and click both use.
constexpr std::array<std::string_view, STATUS_MENU_COUNT> MENU_NAMES = {
    " WORLD ", " BOARD ", " THING ", " CURSOR ", " SHOW ", " MISC ",
};

// Indexed by the base mode, like MODE_PROMPTS. The two block modes share a label and differ in
// their prompt; the first two prompts are empty because draw_buffer fills that place.
constexpr std::array<std::string_view, 6> MODE_LABELS = {
    " Current:", " Drawing:", "    Text:", "   Block:", "   Block:", " Import:",
};
constexpr std::array<std::string_view, 6> MODE_PROMPTS = {
    "",
    "",
    "Type to place text",
    "Press ENTER on other corner",
    "Press ENTER to place block",
    "Press ENTER to place ANSi",
};

// The fields of the menu lines a click runs, from column 2: a width and the
// key bound to it (0: none).
struct ClickField {
    uint8_t width;
    int key;
};
using FieldLine = std::vector<ClickField>;

// The table is built on the first call and kept. Its order is menu, then row 22 or 23, then the
// fields from left to right, each blank stretch being a field with key 0.
const std::array<std::array<FieldLine, 2>, STATUS_MENU_COUNT>& click_fields() {
    // The function key codes run downward, so F4 is KEY_F3 - 1 and F9 is KEY_F3 - 6; command
    // undoes the same subtraction to find the menu.
    static const std::array<std::array<FieldLine, 2>, STATUS_MENU_COUNT> fields = {{
        {{{{6, 'L'},
           {5, 0},
           {6, 'S'},
           {2, 0},
           {13, 'G'},
           {4, 0},
           {13, KEY_ALT_R},
           {2, 0},
           {10, KEY_ALT_T},
           {2, 0},
           {12, '*'}},
          {{17, KEY_ALT_S},
           {2, 0},
           {15, KEY_ALT_C},
           {2, 0},
           {13, KEY_ALT_E},
           {2, 0},
           {19, KEY_ALT_F}}}},
        {{{{11, KEY_ALT_Z},
           {3, 0},
           {7, 'X'},
           {7, 0},
           {14, KEY_ALT_P},
           {2, 0},
           {6, 'I'},
           {2, 0},
           {5, 'A'},
           {2, 0},
           {8, 'D'},
           {2, 0},
           {6, 'V'}},
          {{12, KEY_ALT_I}, {2, 0}, {12, KEY_ALT_X}, {2, 0}, {14, 'B'}, {2, 0}, {18, KEY_ALT_O}}}},
        {{{{10, KEY_F3},
           {2, 0},
           {7, KEY_F3 - 1},
           {6, 0},
           {11, KEY_F3 - 2},
           {2, 0},
           {9, KEY_F3 - 3},
           {2, 0},
           {12, KEY_F3 - 4},
           {2, 0},
           {10, KEY_F3 - 5}},
          {{7, KEY_F3 - 6}, {5, 0}, {11, KEY_F10}, {2, 0}, {11, 'P'}, {2, 0}, {7, 'C'}}}},
        {{{{9, 0},
           {11, KEY_SPACE},
           {2, 0},
           {17, KEY_ENTER},
           {2, 0},
           {12, KEY_ALT_M},
           {2, 0},
           {8, KEY_INSERT},
           {2, 0},
           {10, KEY_DELETE}},
          {{6, 'F'}, {3, 0}, {8, KEY_TAB}, {5, 0}, {7, KEY_F2}, {12, 0}, {11, KEY_ALT_B}}}},
        {{{{24, KEY_SHIFT_F1}, {2, 0}, {20, KEY_SHIFT_F1 - 1}, {2, 0}, {19, KEY_SHIFT_F1 - 2}},
          {{20, KEY_SHIFT_F4}}}},
        {{{{7, KEY_F1}, {4, 0}, {15, 'R'}, {2, 0}, {21, KEY_ALT_A}, {2, 0}, {20, KEY_ALT_D}},
          {{8, KEY_ESC},
           {3, 0},
           {14, KEY_ALT_L},
           {3, 0},
           {16, KEY_ALT_Y},
           {7, 0},
           {11, KEY_ALT_N}}}},
    }};
    return fields;
}

// Takes the place of click_fields while the overlay is edited. There is one pair of lines whatever
// menu is selected, and the widths must follow OVERLAY_LINES.
const std::array<FieldLine, 2>& overlay_click_fields() {
    static const std::array<FieldLine, 2> fields = {{
        {{9, 0},
         {11, KEY_SPACE},
         {2, 0},
         {8, KEY_INSERT},
         {2, 0},
         {15, KEY_ENTER},
         {2, 0},
         {10, KEY_DELETE},
         {8, 0},
         {6, 'F'}},
        {{7, 'C'},
         {2, 0},
         {11, KEY_ALT_B},
         {2, 0},
         {8, KEY_TAB},
         {19, 0},
         {16, KEY_ALT_S},
         {2, 0},
         {7, KEY_F2}},
    }};
    return fields;
}

constexpr MenuLines OVERLAY_LINES = {
    " " ARROWS ":Move  Space:Place  Ins:Grab  Enter:Character  Del:Delete" GAP "   F:Fill",
    " C:Color  Alt+B:Block  Tab:Draw  Alt+" ARROWS ":Move 10   Alt+S:Show level  F2:Text",
};

void draw_right_aligned(TextScreen& screen, int page, unsigned long value, int last_column, int row,
                        uint8_t color) {
    // The last digit lands on last_column: 250 with last column 13 starts at 13 - 3 + 1 = 11.
    // Nothing is erased to the left, so the caller must have drawn a fresh background.
    std::string digits = std::to_string(value);
    screen.draw_text(digits, last_column - static_cast<int>(digits.size()) + 1, row, color, page,
                     false);
}

void draw_three_digits(TextScreen& screen, int page, int value, int column, int row) {
    char digits[8];
    // The remainder keeps the field to three digits for the coordinates used here: 7 shows as 007
    // and 1234 as 234. A fixed width lets each new value cover the last one.
    std::snprintf(digits, sizeof digits, "%03d", value % 1000);
    screen.draw_text(digits, column, row, 0x4F, page, false);
}

constexpr char hex_digit(int v) {
    return "0123456789abcdef"[v & 15];
}

}  // namespace

// Draws the frame, the labels and the slow-changing figures. The X/Y values are left blank here,
// because main_loop writes them on every pass, even when nothing else is redrawn.
void EditorInfoBox::draw_info_box(TextScreen& screen, int left, int top, int page) {
    draw_frame(screen, page, left, top, left + 14, top + 12, INFO_FRAME, false, true);
    // The blanks in the labels are where the numbers go, at fixed offsets from left. In the last
    // label the point falls on left + 3, between the whole part ending at left + 2 and the tenth
    // at left + 4.
    static constexpr std::array<std::string_view, 6> labels = {
        "X/Y:     /", "Board:", "Mem:        k", "EMS:        k", "Robot memory-", "  . /61k    %",
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        screen.draw_text(labels[i], left + 1, top + 1 + static_cast<int>(i), 0x4E, page, false);
    }
    if (ctx_.world) {
        draw_right_aligned(screen, page, ctx_.world->current_board, left + 13, top + 2, 0x4F);
    }
    // Both figures stay 0 when the platform or its memory service is absent, so the lines still
    // show a number.
    unsigned long memory = 0;
    unsigned long ems = 0;
    if (ctx_.platform && ctx_.platform->memory) memory = ctx_.platform->memory->free_bytes() / 1024;
    if (ctx_.platform && ctx_.platform->ems) {
        // An expanded memory page is 16 KB, so 5 free pages show as 80k.
        ems = static_cast<unsigned long>(ctx_.platform->ems->free_pages()) * 16;
    }
    draw_right_aligned(screen, page, memory, left + 12, top + 3, 0x4F);
    draw_right_aligned(screen, page, ems, left + 12, top + 4, 0x4F);
    if (ctx_.memory) {
        RobotMemory::FreeDisplay f = ctx_.memory->free_display();
        draw_right_aligned(screen, page, f.whole, left + 2, top + 6, 0x4F);
        screen.put_cell(static_cast<uint8_t>('0' + f.tenth % 10), 0x4F, left + 4, top + 6, page);
        draw_right_aligned(screen, page, f.percent, left + 12, top + 6, 0x4F);
    }
}

// A null hooks pointer selects the editor's own default hooks, so the rest of the code can use
// hooks_ without a test.
WorldEditor::WorldEditor(Context& ctx, Toolkit& tk, EditorHooks* hooks)
    : ctx_(ctx), tk_(tk), hooks_(hooks ? *hooks : default_hooks_), info_box_(ctx) {}

// Needs ctx_.world to be set; enter() calls new_world before the first use.
Board& WorldEditor::board() {
    return ctx_.world->board;
}

// Prepares a new editing session. The help context pushed here is popped at the end of main_loop,
// so the two must run as a pair.
void WorldEditor::enter() {
    push_help_context(tk_, EDITOR_HELP);
    // The music code warns only while the editor (or the debug window) is
    // on, and test play keeps the editor's mode.
    if (ctx_.engine) ctx_.engine->session.program_mode = MODE_EDITOR;
    new_world(ctx_, true);
    // The reference is taken after new_world, so that it names the world the call leaves in the
    // context.
    World& w = *ctx_.world;
    // Slot 0 of each record kind belongs to the buffer, not to a cell of the board. Clearing all
    // three means that the first thing placed from it starts from an empty record.
    clear_robot(w, *ctx_.memory, 0);
    clear_scroll(w, *ctx_.memory, 0);
    clear_sensor(w, 0);
    w.game.scroll_colors = {143, 135, 128, 143, 142};
    w.game.scroll_flash_color = 15;
    state_ = EditorState{};
    leaving_ = false;
    marked_ = false;
    // Both pages are cleared because draw() switches between 0 and 1 and copies the shown page
    // into the other.
    tk_.screen.clear_page(' ', 0x07, 0);
    tk_.screen.clear_page(' ', 0x07, 1);
    tk_.screen.set_cursor_shape(CURSOR_BLOCK);
}

void WorldEditor::run() {
    enter();
    main_loop();
}

// One pass handles one key. draw() returns at once when no redraw flag is set, so a plain cursor
// step costs little.
void WorldEditor::main_loop() {
    while (!leaving_) {
        draw();
        // Written straight to the shown page: a cursor step need not set a redraw flag, and the
        // coordinates would otherwise lag behind. Row 13 is the first line inside the box, whose
        // top is at row 12.
        if (state_.debug_window_on) {
            int page = tk_.screen.visible_page();
            draw_three_digits(tk_.screen, page, state_.board_x(), state_.info_column + 7, 13);
            draw_three_digits(tk_.screen, page, state_.board_y(), state_.info_column + 11, 13);
        }
        tk_.screen.move_cursor(state_.cursor_x, state_.cursor_y);
        mark_cursor();
        int key = get_key(tk_);
        // Must come before handle_key. The command may move the cursor, after which the saved cell
        // would be put back in the wrong place, and draw() copies the shown page, mark included.
        unmark_cursor();
        tk_.screen.move_cursor(state_.cursor_x, state_.cursor_y);
        handle_key(key);
    }
    // Undoes what enter() set up: the cursor is hidden, sounds are stopped, the program mode
    // returns to play and the help context is popped.
    tk_.screen.set_cursor_shape(CURSOR_HIDDEN);
    if (tk_.palette) tk_.palette->fade_out();
    if (ctx_.speaker) ctx_.speaker->stop_sfx();
    if (ctx_.engine) ctx_.engine->session.program_mode = MODE_PLAY;
    pop_help_context(tk_);
}

void run_world_editor(Context& ctx, Toolkit& tk, EditorHooks* hooks) {
    WorldEditor editor(ctx, tk, hooks);
    editor.run();
}

// ---- the screen ----

void WorldEditor::draw() {
    if (!state_.redraw_board && !state_.redraw_status && !state_.restore_palette) return;
    PointerHidden hidden(tk_);
    TextScreen& screen = tk_.screen;
    int page = screen.visible_page() ^ 1;
    // Compose the whole screen on the hidden page from what shows now, then
    // show it, so no half-drawn screen is ever seen.
    screen.page(page) = screen.page(screen.visible_page());
    draw_board(page);
    draw_status(page);
    if (state_.debug_window_on) info_box_.draw_info_box(screen, state_.info_column, 12, page);
    screen.show_page(page);
    // Comes after show_page, so that the fade reveals the finished page. A palette that is not
    // faded is left alone.
    if (state_.restore_palette && tk_.palette && tk_.palette->palette_faded()) {
        tk_.palette->fade_in();
    }
    state_.redraw_board = state_.redraw_status = state_.restore_palette = false;
}

void WorldEditor::draw_board(int page) {
    World& w = *ctx_.world;
    OverlayEditing shown;
    uint8_t& overlay_mode = w.board.header.overlay_mode;
    // Kept because the drawing below may change the mode in the board's own header, which is world
    // data.
    const uint8_t stored_mode = overlay_mode;
    if (state_.overlay_editing()) {
        // The overlay being edited is shown even where play would not show
        // it (a transparent overlay): over the level while "Show level" is
        // on, alone while it is off. The mode is lent for the drawing only.
        if (overlay_mode == 3) overlay_mode = 1;
        shown.editing = !state_.show_level;
    }
    for (int sy = 0; sy < EDIT_ROWS; ++sy) {
        for (int sx = 0; sx < EDIT_COLUMNS; ++sx) {
            int bx = sx + state_.view_x;
            int by = sy + state_.view_y;
            draw_cell(w, tk_.screen, sx, sy, bx, by, bx, by, page, shown);
        }
    }
    // Put back before the early return below, so that the lent mode lasts no longer than the
    // drawing loop.
    overlay_mode = stored_mode;
    if (state_.base_mode() != MODE_BLOCK_CORNER) return;
    // The block from its first corner to the cursor.
    int x1 = std::min<int>(state_.corner_x, state_.board_x()) - state_.view_x;
    int x2 = std::max<int>(state_.corner_x, state_.board_x()) - state_.view_x;
    int y1 = std::min<int>(state_.corner_y, state_.board_y()) - state_.view_y;
    int y2 = std::max<int>(state_.corner_y, state_.board_y()) - state_.view_y;
    // The corner may have scrolled out of view, so the block is cut to the visible rows and
    // columns before it is coloured.
    for (int sy = std::max(y1, 0); sy <= std::min(y2, EDIT_ROWS - 1); ++sy) {
        for (int sx = std::max(x1, 0); sx <= std::min(x2, EDIT_COLUMNS - 1); ++sx) {
            tk_.screen.fill_colors(1, sx, sy, 0x9F, page);
        }
    }
}

// Shows the buffer from column c: its look, then in brackets a colour swatch, the name and the
// parameter.
void WorldEditor::draw_buffer(int page, int c) {
    TextScreen& screen = tk_.screen;
    World& w = *ctx_.world;
    screen.put_cell(' ', 0x07, c, 20, page);
    const bool overlay = state_.overlay_editing();
    // While the overlay is edited, buffer_param is the character itself, so it is shown as it
    // stands. For the level it is a thing's parameter, and thing_look works out the character and
    // colour.
    Look look{static_cast<uint8_t>(state_.buffer_param), static_cast<uint8_t>(state_.buffer_color)};
    if (!overlay) look = thing_look(w, state_.buffer_id, state_.buffer_color, state_.buffer_param);
    screen.put_cell(look.ch, look.color, c + 1, 20, page);
    screen.put_cell(' ', 0x07, c + 2, 20, page);
    screen.put_cell('(', ACTIVE_TEXT, c + 4, 20, page);
    // The colour swatch, as the colour selector shows a colour.
    uint8_t bc = static_cast<uint8_t>(state_.buffer_color);
    screen.put_cell(' ', bc, c + 5, 20, page);
    screen.put_cell(254, bc, c + 6, 20, page);
    screen.put_cell(' ', bc, c + 7, 20, page);
    uint8_t buffer_id = static_cast<uint8_t>(state_.buffer_id);
    std::string_view name = editor_entry(buffer_id).editor_label;
    // The editor's label is preferred; a thing without one shows its general name.
    if (name.empty()) name = thing_name(buffer_id);
    if (overlay) name = "Character";
    screen.draw_text(name, c + 9, 20, ACTIVE_TEXT, page, false);
    int x = c + 9 + static_cast<int>(name.size());
    if (state_.buffer_id <= 121) {
        // The parameter shows as p and two hex digits, so 26 becomes p1a. It starts one column
        // after the name, and x grows by 4, one blank and three characters, so that the closing
        // bracket follows directly.
        char text[4] = {'p', hex_digit(state_.buffer_param >> 4), hex_digit(state_.buffer_param),
                        0};
        screen.draw_text(text, x + 1, 20, 0x17, page, false);
        x += 4;
    }
    screen.put_cell(')', ACTIVE_TEXT, x, 20, page);
}

void WorldEditor::draw_status(int page) {
    TextScreen& screen = tk_.screen;
    draw_frame(screen, page, 0, 19, 79, 24, STATUS_FRAME, false, true);
    // The second frame is drawn over the lower part of the first, and its top edge on row 21
    // divides the two. The next two cells replace the right end of that edge with a line and a
    // lower right corner.
    draw_frame(screen, page, 0, 21, 79, 24, STATUS_FRAME, false, true);
    screen.put_cell(196, 0x18, 78, 21, page);
    screen.put_cell(217, 0x10, 79, 21, page);
    const bool overlay = state_.overlay_editing();
    int x = 1;
    if (overlay) {
        screen.draw_text(" OVERLAY EDITING- (Alt+O to end)", 1, 20, 0x1B, page, false);
        // The column where the label falls when the six menu names are drawn (1 + 41), so label
        // and buffer stay put when overlay editing starts, and click can use one limit for both.
        x = 42;
    } else {
        for (int m = 0; m < STATUS_MENU_COUNT; ++m) {
            screen.draw_text(MENU_NAMES[m], x, 20, m == state_.menu ? 0x9F : 0x1B, page, false);
            x += static_cast<int>(MENU_NAMES[m].size());
        }
    }
    int mode = state_.base_mode();
    // Keeps the index inside the six entries of the label and prompt tables.
    if (mode > MODE_IMPORT) mode = MODE_CURRENT;
    std::string_view label = MODE_LABELS[mode];
    screen.draw_text(label, x, 20, 0x1E, page, false);
    int c = x + static_cast<int>(label.size());
    if (mode >= MODE_TEXT) {
        screen.draw_text(MODE_PROMPTS[mode], c, 20, ACTIVE_TEXT, page, false);
    } else {
        draw_buffer(page, c);
    }
    const MenuLines& lines = overlay ? OVERLAY_LINES : MENU_LINES[state_.menu];
    screen.draw_text(lines.row22, 1, 22, MENU_TEXT, page, true);
    screen.draw_text(lines.row23, 1, 23, MENU_TEXT, page, true);
    const bool block = mode == MODE_BLOCK_CORNER || mode == MODE_BLOCK_PLACE;
    if (overlay) {
        // The arguments are width, column, row. The columns come from the widths in the click
        // table: "Alt+S:Show level" starts at 2 + 7 + 2 + 11 + 2 + 8 + 19 = 51 and is 16 wide.
        if (state_.show_level) screen.fill_colors(16, 51, 23, ACTIVE_TEXT, page);
        if (mode == MODE_DRAWING) screen.fill_colors(8, 24, 23, ACTIVE_TEXT, page);
        if (mode == MODE_TEXT) screen.fill_colors(7, 69, 23, ACTIVE_TEXT, page);
        if (block) screen.fill_colors(11, 11, 23, ACTIVE_TEXT, page);
        // Leaves before the Pgup/Pgdn hint, since overlay editing shows a single pair of lines and
        // no menus to turn.
        return;
    }
    switch (state_.menu) {
        case MENU_WORLD:
            if (state_.modified) screen.fill_colors(6, 13, 22, ACTIVE_TEXT, page);
            break;
        case MENU_CURSOR:
            if (mode == MODE_DRAWING) screen.fill_colors(8, 11, 23, ACTIVE_TEXT, page);
            if (mode == MODE_TEXT) screen.fill_colors(7, 24, 23, ACTIVE_TEXT, page);
            if (block) screen.fill_colors(11, 43, 23, ACTIVE_TEXT, page);
            break;
        case MENU_MISC:
            if (state_.default_colors) screen.fill_colors(20, 53, 22, ACTIVE_TEXT, page);
            // A non-empty music name on the board lights "Alt+N:Music".
            if (ctx_.world->board.header.mod_name[0] != 0) {
                screen.fill_colors(11, 53, 23, ACTIVE_TEXT, page);
            }
            if (state_.debug_window_on) screen.fill_colors(16, 30, 23, ACTIVE_TEXT, page);
            break;
        default: break;
    }
    screen.draw_text("Pgup/Pgdn:Menu", 64, 24, 0x17, page, false);
}

// Saves the cell under the cursor and alters it on the shown page so that the cursor can be seen
// there. unmark_cursor puts the cell back, so the cursor and the shown page must not change in
// between.
void WorldEditor::mark_cursor() {
    TextScreen& screen = tk_.screen;
    int page = screen.visible_page();
    ScreenCell cell = screen.cell(state_.cursor_x, state_.cursor_y, page);
    marked_char_ = cell.ch;
    marked_color_ = cell.color;
    marked_ = true;
    uint8_t ch = cell.ch;
    uint8_t color = cell.color;
    // A text cursor takes the foreground colour, so it would vanish where foreground and
    // background are equal. Flipping the top bit changes only the background: 0x77 becomes 0xF7.
    if ((color & 0x0F) == (color >> 4 & 0x0F)) color ^= 0x80;
    // A full block is all foreground and would hide the cursor, so it turns into a blank; the
    // dense shade turns into the light one for the same reason.
    if (ch == 219) ch = 32;
    if (ch == 178) ch = 176;
    screen.put_cell(ch, color, state_.cursor_x, state_.cursor_y, page);
}

void WorldEditor::unmark_cursor() {
    // Without a mark there is no saved cell, and the fields would hold an old or unset character.
    if (!marked_) return;
    marked_ = false;
    TextScreen& screen = tk_.screen;
    screen.put_cell(marked_char_, marked_color_, state_.cursor_x, state_.cursor_y,
                    screen.visible_page());
}

// ---- the buffer and the cell operations ----

void WorldEditor::park_buffer() {
    RecordTable table = table_of(state_.buffer_id);
    if (!board_slot(table, state_.buffer_param)) return;
    int slot = state_.buffer_param;
    int failed = 0;
    switch (table) {
        // The destination comes first: slot 0 receives the board's record. Robot and scroll copies
        // report failure, the sensor copy does not.
        case RecordTable::ROBOT: failed = ctx_.memory->copy_robot(0, slot); break;
        case RecordTable::SCROLL: failed = ctx_.memory->copy_scroll(0, slot); break;
        case RecordTable::SENSOR: ctx_.memory->copy_sensor(0, slot); break;
        case RecordTable::NONE: break;
    }
    if (failed != 0) {
        // No room for the copy: the record is about to go, so the buffer
        // cannot keep naming it.
        state_.buffer_id = 0;
        state_.buffer_param = 0;
    } else {
        state_.buffer_param = 0;
    }
    state_.redraw_status = true;
}

// Empties the buffer. A record is cleared only when it is the private one in slot 0: a buffer
// naming robot slot 5 just forgets it, because that robot still belongs to a cell. Parameter and
// colour keep their old values.
void WorldEditor::discard_buffer() {
    RecordTable table = table_of(state_.buffer_id);
    if (table != RecordTable::NONE && state_.buffer_param == 0) {
        switch (table) {
            case RecordTable::ROBOT: clear_robot(*ctx_.world, *ctx_.memory, 0); break;
            case RecordTable::SCROLL: clear_scroll(*ctx_.world, *ctx_.memory, 0); break;
            case RecordTable::SENSOR: clear_sensor(*ctx_.world, 0); break;
            case RecordTable::NONE: break;
        }
    }
    state_.buffer_id = 0;
    state_.redraw_status = true;
}

namespace {

// The result may refer to fallback, so the caller must keep its message box alive as long as it
// uses the reporter.
Reporter& reporter_of(Context& ctx, MessageBox& fallback) {
    return ctx.reporter ? *ctx.reporter : static_cast<Reporter&>(fallback);
}

}  // namespace

// Puts the buffer on the cursor's cell. The result is false only when no record slot could be had
// for an object; off the board, or on the player's cell, it places nothing and still returns true,
// so a line being drawn carries on.
bool WorldEditor::place_at_cursor() {
    state_.modified = true;
    state_.redraw_all();
    Board& b = board();
    int bx = state_.board_x();
    int by = state_.board_y();
    if (!cursor_on_board()) return true;
    int index = cell_index(b, bx, by);
    if (state_.overlay_editing()) {
        b.overlay_char[static_cast<size_t>(index)] = static_cast<uint8_t>(state_.buffer_param);
        b.overlay_color[static_cast<size_t>(index)] = static_cast<uint8_t>(state_.buffer_color);
        return true;
    }
    // The player cannot be overwritten; he moves by being placed elsewhere, which removes him from
    // his old cell below.
    if (b.level_id[index] == PLAYER) return true;
    MessageBox box(tk_);
    Reporter& reporter = reporter_of(ctx_, box);
    int id = state_.buffer_id;
    if (is_object(id)) {
        int source = state_.buffer_param;
        // Each placed object needs a record of its own. With a robot parked in slot 0 and a copy
        // made in slot 3, slot 0 is cleared and the buffer names slot 3; the next placement then
        // copies slot 3 into another slot. The copy comes before anything on the board changes, so
        // a failure leaves the cell as it was.
        int slot = copy_object(ctx_, reporter, id, source);
        if (slot == 0) return false;
        if (source == 0) clear_record(ctx_, id, 0);
        state_.buffer_param = static_cast<int16_t>(slot);
    }
    if (id == PLAYER) {
        // A board has one player, so each earlier one is removed before the new one is placed.
        for (int y = 0; y < b.header.board_height; ++y) {
            for (int x = 0; x < b.header.board_width; ++x) {
                if (b.level_id[cell_index(b, x, y)] == PLAYER) remove_thing(*ctx_.world, x, y);
            }
        }
    }
    int cell_id = b.level_id[index];
    int cell_param = b.level_param[index];
    RecordTable owned = table_of(cell_id);
    // The record of the thing being covered must be cleared, or its slot would stay taken with no
    // cell naming it. A sensor under the player is the exception: its record is kept.
    if (owned != RecordTable::NONE && !(id == PLAYER && owned == RecordTable::SENSOR)) {
        // Parking has to come before clear_record, or the buffer would name a cleared record.
        park_if_named(static_cast<uint8_t>(cell_id), static_cast<uint8_t>(cell_param));
        if (board_slot(owned, cell_param)) clear_record(ctx_, cell_id, cell_param);
    }
    place_thing(*ctx_.world, bx, by, static_cast<uint8_t>(state_.buffer_id),
                static_cast<uint8_t>(state_.buffer_color),
                static_cast<uint8_t>(state_.buffer_param));
    return true;
}

void WorldEditor::erase_at_cursor() {
    state_.modified = true;
    state_.redraw_all();
    Board& b = board();
    int bx = state_.board_x();
    int by = state_.board_y();
    if (!cursor_on_board()) return;
    int index = cell_index(b, bx, by);
    if (state_.overlay_editing()) {
        b.overlay_char[static_cast<size_t>(index)] = ' ';
        // An erased overlay cell is a blank in colour 7.
        b.overlay_color[static_cast<size_t>(index)] = 7;
        return;
    }
    int id = b.level_id[index];
    if (id == PLAYER) return;
    RecordTable owned = table_of(id);
    if (owned != RecordTable::NONE) {
        int slot = b.level_param[index];
        // This order lets a thing be moved by grab, delete and place. With a robot grabbed from
        // slot 4, deleting its cell copies slot 4 to slot 0 and then clears slot 4; the buffer
        // still holds the robot and can place it elsewhere.
        park_if_named(static_cast<uint8_t>(id), static_cast<uint8_t>(slot));
        if (board_slot(owned, slot)) clear_record(ctx_, id, slot);
    }
    clear_cell(b, bx, by);
}

// Compares record tables rather than ids, since slot numbers count within a table: sensor 3 and
// robot 3 are different records, while two ids that share a table share its slots.
void WorldEditor::park_if_named(uint8_t id, uint8_t slot) {
    if (table_of(id) != RecordTable::NONE && table_of(id) == table_of(state_.buffer_id) &&
        slot == state_.buffer_param) {
        park_buffer();
    }
}

ParkHook WorldEditor::park_hook() {
    // The hook keeps a pointer to this editor, so it must not be called after the editor is gone.
    return [this](uint8_t id, uint8_t slot) { park_if_named(id, slot); };
}

// Besides the board's height and width, the cell must fit array_width and LAYER_SIZE, so that its
// index can be used on the layer arrays. The callers test this before they touch a cell.
bool WorldEditor::cursor_on_board() {
    const BoardHeader& h = board().header;
    int bx = state_.board_x();
    int by = state_.board_y();
    return bx >= 0 && by >= 0 && bx < h.board_width && by < h.board_height && bx < h.array_width &&
           cell_index(board(), bx, by) < LAYER_SIZE;
}

void WorldEditor::grab_at_cursor() {
    // Runs before the position test, so grabbing off the board leaves an empty buffer.
    discard_buffer();
    Board& b = board();
    int bx = state_.board_x();
    int by = state_.board_y();
    if (!cursor_on_board()) return;
    int index = cell_index(b, bx, by);
    if (state_.overlay_editing()) {
        state_.buffer_id = 0;
        state_.buffer_param = b.overlay_char[static_cast<size_t>(index)];
        state_.buffer_color = b.overlay_color[static_cast<size_t>(index)];
        state_.redraw_status = true;
        return;
    }
    state_.buffer_id = b.level_id[index];
    // No record is copied: the buffer now names the cell's own slot, shared with the board. That
    // sharing is why erasing, covering or modifying the cell parks the buffer first.
    state_.buffer_param = b.level_param[index];
    state_.buffer_color = b.level_color[index];
    state_.redraw_status = true;
}

// Edits the cell's parameter through the buffer, so cell and buffer end up with the same thing,
// unlike modify(), which leaves the buffer's content as it was.
void WorldEditor::modify_and_grab() {
    discard_buffer();
    grab_at_cursor();
    int r = edit_parameter(tk_, ctx_, hooks_, static_cast<uint8_t>(state_.buffer_id),
                           state_.buffer_param);
    // A negative result means the edit was given up. The buffer then still holds the grabbed
    // value, and the write below puts back what the cell had.
    if (r >= 0) {
        state_.buffer_param = static_cast<int16_t>(r);
        state_.modified = true;
    }
    Board& b = board();
    b.level_param[cell_index(b, state_.board_x(), state_.board_y())] =
        static_cast<uint8_t>(state_.buffer_param);
    state_.redraw_all();
}

void WorldEditor::modify() {
    Board& b = board();
    int index = cell_index(b, state_.board_x(), state_.board_y());
    // The buffer may be naming the very record about to be edited. Parking gives it a copy from
    // before the edit, so the changes reach the cell alone.
    if (b.level_id[index] == state_.buffer_id && b.level_param[index] == state_.buffer_param) {
        park_buffer();
    }
    int r = edit_parameter(tk_, ctx_, hooks_, b.level_id[index], b.level_param[index]);
    if (r >= 0) {
        b.level_param[index] = static_cast<uint8_t>(r);
        state_.modified = true;
    }
    state_.redraw_all();
}

// Offers the things of one menu, asks for the parameter of the chosen one, makes it the buffer and
// places it. The player's cell is refused before the list opens, since placing there would do
// nothing.
void WorldEditor::thing_menu(int menu) {
    Board& b = board();
    state_.redraw_all();
    if (b.level_id[cell_index(b, state_.board_x(), state_.board_y())] == PLAYER) {
        MessageBox box(tk_);
        error_box(reporter_of(ctx_, box), "Cannot overwrite player- move him first", BOX_WARNING,
                  OPT_OK | OPT_HELP, 0x3E01);
        return;
    }
    // The old buffer goes before the choice is made, so leaving the list or the parameter edit
    // leaves the buffer without a thing.
    discard_buffer();
    std::span<const ThingId> things = editor_menu_things(static_cast<EditorMenu>(menu));
    constexpr int WIDTH = 20;
    // Each item takes 20 bytes: 16 of label padded with blanks, then '~', a colour digit, the
    // thing's character and a closing zero. The vector starts out zeroed, which supplies that last
    // byte.
    std::vector<char> items(things.size() * WIDTH, 0);
    for (size_t i = 0; i < things.size(); ++i) {
        const EditorEntry& entry = editor_entry(things[i]);
        char* item = &items[i * WIDTH];
        std::string_view label = entry.editor_label.substr(0, 16);
        for (int k = 0; k < 16; ++k) {
            item[k] = k < static_cast<int>(label.size()) ? label[static_cast<size_t>(k)] : ' ';
        }
        // An entry colour of 0 means the thing has no colour of its own, so the buffer's is shown.
        // The item carries just its low four bits, the foreground.
        int color = entry.editor_color != 0 ? entry.editor_color : state_.buffer_color;
        uint8_t glyph = thing_look(*ctx_.world, things[i], color, entry.editor_param.value).ch;
        // A char that would end or recolour the item shows as a blank.
        if (glyph == 0 || glyph == '~' || glyph == '@') glyph = ' ';
        item[16] = '~';
        item[17] = "0123456789ABCDEF"[color & 15];
        item[18] = static_cast<char>(glyph);
    }
    int choice = choose_from_list(tk_, items, WIDTH, EDITOR_MENU_TITLES[static_cast<size_t>(menu)],
                                  0, static_cast<int>(things.size()), 31);
    if (choice < 0 || choice >= static_cast<int>(things.size())) return;
    uint8_t id = things[static_cast<size_t>(choice)];
    // The -1 stands where the other callers pass a present parameter: a thing picked from the menu
    // has none yet.
    int r = edit_parameter(tk_, ctx_, hooks_, id, -1);
    if (r < 0) return;
    state_.buffer_id = id;
    state_.buffer_param = static_cast<int16_t>(r);
    uint8_t editor_color = editor_entry(id).editor_color;
    if (state_.default_colors && editor_color != 0) state_.buffer_color = editor_color;
    place_at_cursor();
}

// ---- cursor movement ----

void WorldEditor::place_info_box() {
    uint8_t column = state_.info_column;
    if (state_.cursor_x > 59) column = INFO_LEFT;
    if (state_.cursor_x < 20) column = INFO_RIGHT;
    if (column != state_.info_column) {
        state_.info_column = column;
        if (state_.debug_window_on) state_.redraw_all();
    }
}

// Directions are 0 up, 1 down, 2 right, 3 left. Near an edge of the screen the view scrolls under
// a still cursor as long as there is more board that way; otherwise the cursor itself moves. With
// cursor_y 4 and view_y 3, a step up makes view_y 2 and leaves cursor_y at 4.
bool WorldEditor::step_cursor(int dir) {
    const BoardHeader& h = board().header;
    switch (dir) {
        case 0:
            if (state_.cursor_y < 5 && state_.view_y > 0) {
                --state_.view_y;
                state_.redraw_board = true;
            } else if (state_.board_y() > 0) {
                --state_.cursor_y;
            }
            break;
        case 1:
            if (state_.board_y() >= h.board_height - 1) break;
            if (state_.cursor_y > 13 && state_.view_y + EDIT_ROWS < h.board_height) {
                ++state_.view_y;
                state_.redraw_board = true;
            } else {
                ++state_.cursor_y;
            }
            break;
        case 2:
            if (state_.board_x() >= h.board_width - 1) break;
            if (state_.cursor_x > 73 && state_.view_x + EDIT_COLUMNS < h.board_width) {
                ++state_.view_x;
                state_.redraw_board = true;
            } else {
                ++state_.cursor_x;
            }
            break;
        case 3:
            if (state_.board_x() == 0) break;
            if (state_.cursor_x < 6 && state_.view_x > 0) {
                --state_.view_x;
                state_.redraw_board = true;
            } else {
                --state_.cursor_x;
            }
            break;
        default: return true;
    }
    place_info_box();
    // Reached at the board's edge too, where nothing moved. The result tells the Alt+arrow loop
    // whether to go on.
    if (state_.base_mode() == MODE_DRAWING) return place_at_cursor();
    return true;
}

void WorldEditor::home() {
    state_.cursor_x = state_.cursor_y = state_.view_x = state_.view_y = 0;
    state_.info_column = INFO_RIGHT;
    state_.redraw_all();
}

// Goes to the last cell of the board, scrolling as far as its size allows. On a board of 100 by 60
// the view becomes 20, 41 and the cursor 79, 18, which is board cell 99, 59. A board that fits the
// screen keeps its view at 0.
void WorldEditor::end() {
    const BoardHeader& h = board().header;
    if (h.board_width > 79) {
        state_.view_x = static_cast<int16_t>(h.board_width - 80);
        state_.cursor_x = 79;
    } else {
        state_.view_x = 0;
        state_.cursor_x = static_cast<int16_t>(h.board_width - 1);
    }
    if (h.board_height > 18) {
        state_.view_y = static_cast<int16_t>(h.board_height - 19);
        state_.cursor_y = 18;
    } else {
        state_.view_y = 0;
        state_.cursor_y = static_cast<int16_t>(h.board_height - 1);
    }
    state_.info_column = INFO_LEFT;
    state_.redraw_all();
}

// Takes screen coordinates, not board ones; click has already checked that they lie on the board.
void WorldEditor::move_to_cell(int sx, int sy) {
    state_.cursor_x = static_cast<int16_t>(sx);
    state_.cursor_y = static_cast<int16_t>(sy);
    place_info_box();
    if (state_.base_mode() == MODE_DRAWING) place_at_cursor();
}

// ---- the commands ----

void WorldEditor::show_things(int which) {
    ThingTables& t = ctx_.world->things;
    // The display works by changing the characters in the world's own table, so that draw_board
    // shows them without knowing about it. The copy is needed to undo this, and to show robots
    // alternately with their usual character.
    ThingTables saved = t;
    Timer* timer = tk_.timer ? tk_.timer : (ctx_.platform ? ctx_.platform->timer : nullptr);
    // The chars alternate every tenth of a second for about two minutes;
    // after that the screen stays as it is until the key comes.
    constexpr int SHOW_TICKS = 50;
    constexpr int SHOW_PASSES = 1200;
    bool alternate = true;
    for (int pass = 0; pass < SHOW_PASSES; ++pass) {
        switch (which) {
            case 0: t.id_chars[INVIS_WALL] = alternate ? 178 : 176; break;
            case 1:
                t.id_chars[ROBOT] = alternate ? '!' : saved.id_chars[ROBOT];
                t.id_chars[PUSHABLE_ROBOT] = alternate ? '!' : saved.id_chars[PUSHABLE_ROBOT];
                break;
            case 2:
                for (uint8_t id : {FAKE, CARPET, FLOOR, TILES, CUSTOM_FLOOR, WEB, THICK_WEB}) {
                    t.id_chars[id] = alternate ? '#' : 177;
                }
                break;
            default: t.id_chars[SPACE] = alternate ? 'O' : '*'; break;
        }
        alternate = !alternate;
        state_.redraw_board = true;
        draw();
        // Without a timer there is nothing to pace the blinking, so one picture is drawn and the
        // wait for the key follows.
        if (!timer || key_pending(tk_)) break;
        timer->wait_ticks(SHOW_TICKS);
        if (key_pending(tk_)) break;
    }
    // The key that ends it is used up.
    get_key(tk_);
    t.id_chars = saved.id_chars;
    state_.redraw_all();
}

// Each press takes back one level: first a special mode, then overlay editing, then the editor
// itself. Pressed while drawing on the overlay, it ends the drawing and leaves the overlay open.
void WorldEditor::escape() {
    if (state_.base_mode() != MODE_CURRENT) {
        // Masking drops the base mode and keeps the overlay bit.
        state_.mode = static_cast<int16_t>(state_.mode & MODE_OVERLAY);
    } else if (state_.overlay_editing()) {
        // An unmodified world leaves without a question; otherwise an answer of 0 confirms.
        end_overlay_editing();
    } else if (!state_.modified ||
               confirm_box(tk_, "Exit: World has not been saved, are you sure?") == 0) {
        leaving_ = true;
    }
    state_.redraw_all();
}

void WorldEditor::handle_key(int key) {
    if (key == KEY_NONE) return;
    if (key == KEY_CLICK) {
        click(tk_.click_column, tk_.click_row);
        return;
    }
    int mode = state_.base_mode();
    if (mode == MODE_TEXT) {
        // Text is taken before letters are turned into capitals, so lower case can be typed. Keys
        // not caught in this block go on as commands, which keeps the arrows working while typing.
        if (key >= 32 && key <= 255) {
            type_text(key);
            return;
        }
        if (key == KEY_BACKSPACE) {
            text_backspace();
            return;
        }
        if (key == KEY_ENTER) {
            text_return();
            return;
        }
    }
    // Commands are written with capitals: 'a' is 97, and less 32 it is 'A', 65.
    if (key >= 'a' && key <= 'z') key -= 32;
    // In the block and import modes Space and Enter finish the operation as Alt+B does, instead of
    // placing or modifying a thing.
    if (mode >= MODE_BLOCK_CORNER && (key == KEY_SPACE || key == KEY_ENTER)) key = KEY_ALT_B;
    command(key);
    // The block being marked is drawn highlighted as the cursor moves.
    if (state_.base_mode() == MODE_BLOCK_CORNER) state_.redraw_board = true;
}

void WorldEditor::command(int key) {
    const bool overlay = state_.overlay_editing();
    // overlay_key decides which keys go further while the overlay is edited; the rest end here.
    if (overlay && !overlay_key(key)) return;
    switch (key) {
        case KEY_UP: step_cursor(0); return;
        case KEY_DOWN: step_cursor(1); return;
        case KEY_RIGHT: step_cursor(2); return;
        case KEY_LEFT: step_cursor(3); return;
        case KEY_ALT_UP:
        case KEY_ALT_DOWN:
        case KEY_ALT_RIGHT:
        case KEY_ALT_LEFT: {
            int dir = key == KEY_ALT_UP      ? 0
                      : key == KEY_ALT_DOWN  ? 1
                      : key == KEY_ALT_RIGHT ? 2
                                             : 3;
            // A placement that fails in Drawing mode ends the movement.
            for (int i = 0; i < 10; ++i) {
                if (!step_cursor(dir)) break;
            }
            return;
        }
        case KEY_HOME: home(); return;
        case KEY_END: end(); return;
        case KEY_PGUP:
            // Adding the count less one steps back without going below zero: from menu 0 it gives
            // 5 % 6 = 5, the last menu.
            state_.menu =
                static_cast<uint8_t>((state_.menu + STATUS_MENU_COUNT - 1) % STATUS_MENU_COUNT);
            state_.redraw_status = true;
            return;
        case KEY_PGDN:
            state_.menu = static_cast<uint8_t>((state_.menu + 1) % STATUS_MENU_COUNT);
            state_.redraw_status = true;
            return;
        case KEY_SPACE: {
            if (!cursor_on_board()) return;
            Board& b = board();
            size_t index = static_cast<size_t>(cell_index(b, state_.board_x(), state_.board_y()));
            // Space toggles: a cell that already shows the buffer is erased, any other gets the
            // buffer. On the level the id and colour are compared and the parameter is not, so a
            // robot with another record but the same colour counts as the same.
            bool same = overlay ? b.overlay_char[index] == state_.buffer_param &&
                                      b.overlay_color[index] == state_.buffer_color
                                : b.level_id[index] == state_.buffer_id &&
                                      b.level_color[index] == state_.buffer_color;
            if (same) {
                erase_at_cursor();
            } else {
                place_at_cursor();
            }
            return;
        }
        case KEY_ENTER:
            if (overlay) {
                choose_overlay_char();
            } else {
                modify_and_grab();
            }
            return;
        case KEY_INSERT: grab_at_cursor(); return;
        case KEY_DELETE:
        case KEY_BACKSPACE: erase_at_cursor(); return;
        case KEY_TAB: toggle_drawing(); return;
        case KEY_F2: toggle_text(); return;
        case 'F': fill_at_cursor(); return;
        case KEY_ALT_B: block_key(); return;
        case KEY_ALT_O: toggle_overlay(); return;
        case KEY_ALT_M: modify(); return;
        case 'P': {
            // Edits the buffer's parameter and leaves the board alone, so the world is not marked
            // as modified here.
            int r = edit_parameter(tk_, ctx_, hooks_, static_cast<uint8_t>(state_.buffer_id),
                                   state_.buffer_param);
            if (r >= 0) state_.buffer_param = static_cast<int16_t>(r);
            state_.redraw_all();
            return;
        }
        case 'C': {
            int r = choose_color(tk_, state_.buffer_color, false);
            if (r >= 0) state_.buffer_color = static_cast<int16_t>(r);
            state_.redraw_all();
            return;
        }
        case KEY_ALT_D:
            state_.default_colors = !state_.default_colors;
            state_.redraw_status = true;
            return;
        case KEY_ALT_Y:
            state_.debug_window_on = !state_.debug_window_on;
            state_.redraw_all();
            return;
        case 'R':
            state_.redraw_all();
            state_.restore_palette = true;
            return;
        case ']':
            if (ctx_.platform && ctx_.platform->files && tk_.palette && ctx_.charset) {
                save_screenshot(*ctx_.platform->files, tk_.screen, *ctx_.charset, *tk_.palette);
            }
            return;
        case KEY_ESC: escape(); return;
        default: break;
    }
    // Must stand before the command groups: outside the overlay the same key belongs to "Status
    // Info".
    if (overlay && key == KEY_ALT_S) {
        state_.show_level = !state_.show_level;
        state_.redraw_all();
        return;
    }
    // The codes run downward, so the range test looks reversed and the difference is the menu
    // number: F3 gives 0 and F5 gives 2. The Shift keys below work the same way.
    if (key <= KEY_F3 && key >= KEY_F10) {
        thing_menu(KEY_F3 - key);
        return;
    }
    if (key <= KEY_SHIFT_F1 && key >= KEY_SHIFT_F4) {
        show_things(KEY_SHIFT_F1 - key);
        return;
    }
    // The command groups that live in files of their own.
    if (run_world_command(*this, key)) return;
    if (run_settings_command(*this, key)) return;
    if (run_tool_command(*this, key)) return;
    // Keys not in the table are ignored.
}

// ---- the mouse ----

void WorldEditor::click(int column, int row) {
    const BoardHeader& h = board().header;
    if (row >= 0 && row < EDIT_ROWS) {
        // The view may be larger than the board; a click outside the board does nothing.
        if (column + state_.view_x < h.board_width && row + state_.view_y < h.board_height) {
            move_to_cell(column, row);
        }
        return;
    }
    if (row == 20) {
        // Column 42 is where the mode label and buffer begin, after the 41 columns of menu names;
        // a click there opens the colour choice.
        if (column >= 42) {
            command('C');
            return;
        }
        if (state_.overlay_editing()) {
            end_overlay_editing();
            return;
        }
        int x = 1;
        int menu = STATUS_MENU_COUNT - 1;
        // Adds up the name widths until the end passes the click. For column 16 the ends are 8, 15
        // and 22, so the third menu, THING, is chosen.
        for (int m = 0; m < STATUS_MENU_COUNT; ++m) {
            x += static_cast<int>(MENU_NAMES[m].size());
            if (column < x) {
                menu = m;
                break;
            }
        }
        state_.menu = static_cast<uint8_t>(menu);
        state_.redraw_status = true;
        return;
    }
    if ((row == 22 || row == 23) && column >= 2 && column <= 78) {
        click_menu_line(row, column);
        return;
    }
    // The hint starts at column 64, so "Pgup" covers 64 to 67; a click from column 68 on pages
    // forward.
    if (row == 24 && !state_.overlay_editing()) command(column < 68 ? KEY_PGUP : KEY_PGDN);
}

// Walks the fields from column 2 until one contains the click. On the first World line, column 14
// lies past "L:Load" (2 to 7) and the gap (8 to 12) and falls in "S:Save" (13 to 18). A click
// beyond the last field runs nothing.
void WorldEditor::click_menu_line(int row, int column) {
    const auto& lines =
        state_.overlay_editing() ? overlay_click_fields() : click_fields()[state_.menu];
    const FieldLine& line = lines[static_cast<size_t>(row - 22)];
    int x = 2;
    for (const ClickField& field : line) {
        if (column < x + field.width) {
            // Help is opened from the keyboard only.
            if (field.key != 0 && field.key != KEY_F1) command(field.key);
            return;
        }
        x += field.width;
    }
}

}  // namespace kw
