// The editor's ways of placing many cells at once, as WorldEditor members:
// Drawing mode, Text mode, the fill, the block commands with their dialogs,
// the placing of an imported picture, and overlay editing, in which all of
// them work on the overlay layer instead of the level.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "editor/blocks.h"
#include "editor/fill.h"
#include "editor/import_export.h"
#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "services/error_box.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/message_box.h"
#include "ui/password_prompt.h"
#include "ui/selectors.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

namespace {

constexpr uint16_t BLOCK_HELP = 73;
constexpr uint16_t OBJECT_TYPE_HELP = 74;

// The result may refer to fallback, so the caller's MessageBox has to live as long as the reporter
// is used; the callers here build it as a local before the call.
Reporter& reporter_of(Context& ctx, MessageBox& fallback) {
    return ctx.reporter ? *ctx.reporter : static_cast<Reporter&>(fallback);
}

// A radio list with OK and Cancel under its own help topic; the choice is
// remembered in choice. False on Cancel or Esc.
bool choose_radio(Toolkit& tk, std::string_view title, std::string_view items, int count, int width,
                  uint8_t& choice, int top, uint16_t help) {
    // The dialog works on a copy, so Cancel or Esc leaves the caller's remembered choice as it
    // was.
    uint8_t value = choice;
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 2, 2, items, static_cast<int16_t>(count), static_cast<int16_t>(width), &value},
        {DE_BUTTON, 5, static_cast<uint8_t>(count + 3), "OK", 0, 0, {}},
        {DE_BUTTON, 15, static_cast<uint8_t>(count + 3), "Cancel", -1, 0, {}},
    }};
    // The height follows the number of rows. The 8 block commands at top 4 give a window from row
    // 4 to 17 with the buttons on its row 11; the 3 object types at top 7 give 7 to 15 with the
    // buttons on row 6.
    DialogRecord d{
        26, static_cast<int16_t>(top), 53, static_cast<int16_t>(top + count + 5), title, elements,
        0};
    push_help_context(tk, help);
    int result = run_dialog(tk, d, true, 0);
    // Popped before the result is looked at, so that a cancelled dialog gives the help topic back
    // too.
    pop_help_context(tk);
    tk.screen.set_cursor_shape(CURSOR_BLOCK);
    if (result != 0) return false;
    choice = value;
    return true;
}

// The number of the chosen row is itself the command that choose_block_command switches on, so the
// order of these names has to agree with the BLOCK_ constants.
constexpr std::string_view BLOCK_COMMAND_NAMES =
    "Copy block\nMove block\nClear block\nFlip block\nMirror block\nPaint block\n"
    "Copy to/from overlay\nSave as ANSi";
// Row n of this list stands for entry n of OBJECT_TYPES, so the two change together.
constexpr std::string_view OBJECT_TYPE_NAMES = "Custom Block\nCustom Floor\nText";
constexpr std::array<uint8_t, 3> OBJECT_TYPES = {CUSTOM_BLOCK, CUSTOM_FLOOR, TEXT};

}  // namespace

// ---- Drawing and Text modes ----

void WorldEditor::toggle_drawing() {
    // Only the base mode is switched; the overlay bit is carried over, so Drawing mode on the
    // overlay is 128 | 1 = 129. From any base mode other than MODE_CURRENT, Text or a half-marked
    // block included, the key goes back to plain editing and does not start drawing.
    int overlay = state_.mode & MODE_OVERLAY;
    if (state_.base_mode() == MODE_CURRENT) {
        state_.mode = static_cast<int16_t>(overlay | MODE_DRAWING);
        place_at_cursor();
    } else {
        state_.mode = static_cast<int16_t>(overlay);
    }
    state_.redraw_all();
}

void WorldEditor::toggle_text() {
    int overlay = state_.mode & MODE_OVERLAY;
    // As in toggle_drawing, any other base mode is ended first. The start column goes into
    // corner_x, the field that also holds a block's corner, so starting to type overwrites the
    // last block's left edge.
    if (state_.base_mode() == MODE_CURRENT) {
        state_.mode = static_cast<int16_t>(overlay | MODE_TEXT);
        // Where Enter brings the cursor back to.
        state_.corner_x = static_cast<int16_t>(state_.board_x());
    } else {
        state_.mode = static_cast<int16_t>(overlay);
    }
    state_.redraw_all();
}

void WorldEditor::type_text(int key) {
    state_.modified = true;
    state_.redraw_all();
    if (cursor_on_board()) {
        Board& b = board();
        int bx = state_.board_x();
        int by = state_.board_y();
        size_t index = static_cast<size_t>(cell_index(b, bx, by));
        // An overlay cell is just a character and a color in two arrays, so it is overwritten
        // without any care for records.
        if (state_.overlay_editing()) {
            b.overlay_char[index] = static_cast<uint8_t>(key);
            // The player's cell is left alone; the cursor still moves on below.
            b.overlay_color[index] = static_cast<uint8_t>(state_.buffer_color);
        } else if (b.level_id[index] != PLAYER) {
            // The old thing may own a record. If the buffer names that record it has to be parked
            // first, because clear_record destroys what the buffer would still point to; only then
            // is the cell overwritten.
            uint8_t id = b.level_id[index];
            uint8_t slot = b.level_param[index];
            if (board_slot(table_of(id), slot)) {
                park_if_named(id, slot);
                clear_record(ctx_, id, slot);
            }
            // The typed character becomes the parameter of the Text thing: 'A' is stored as 65.
            place_thing(*ctx_.world, bx, by, TEXT, static_cast<uint8_t>(state_.buffer_color),
                        static_cast<uint8_t>(key));
        }
    }
    step_cursor(2);
}

void WorldEditor::text_backspace() {
    // Stepping comes before erasing, so the character before the cursor goes. In column 0 there is
    // no step and the cell under the cursor is erased.
    if (state_.board_x() > 0) step_cursor(3);
    erase_at_cursor();
}

void WorldEditor::text_return() {
    // Back to the column where typing began, with the view placed so that
    // it shows five cells left of it where the board allows.
    const int width = board().header.board_width;
    // The normal view starts at start - 5 and its 80 columns end at start + 75. On a board 100
    // wide, start 20 gives view 15 and cursor 5. Start 40 would reach 115, so the view stops at
    // 100 - 80 = 20 with the cursor at 20. On a board 60 wide, start 30 gives -20, which becomes
    // view 0 and cursor 30.
    const int start = state_.corner_x;
    int view_x = start - 5;
    int cursor_x = 5;
    if (start < 5) {
        view_x = 0;
        cursor_x = start;
    } else if (start + 75 > width) {
        view_x = width - 80;
        cursor_x = start - view_x;
        if (view_x < 0) {
            view_x = 0;
            cursor_x = start;
        }
        if (cursor_x < 0) cursor_x = 0;
    }
    state_.view_x = static_cast<int16_t>(view_x);
    state_.cursor_x = static_cast<int16_t>(cursor_x);
    state_.redraw_all();
    // The column is set first; this step then takes the cursor on to the next row.
    step_cursor(1);
}

// ---- the fill ----

void WorldEditor::fill_at_cursor() {
    state_.redraw_all();
    if (!cursor_on_board()) return;
    int bx = state_.board_x();
    int by = state_.board_y();
    state_.modified = true;
    if (state_.overlay_editing()) {
        // On the overlay the buffer's parameter is a character, not a record slot, so nothing
        // needs parking.
        fill_overlay(board(), bx, by, static_cast<uint8_t>(state_.buffer_param),
                     static_cast<uint8_t>(state_.buffer_color));
        return;
    }
    // Noted before park_buffer, which can change buffer_id: an object that is no longer one
    // afterwards is how a failed parking is recognized.
    const bool object = is_object(state_.buffer_id);
    // Every filled cell gets a copy of the buffer's record, which therefore
    // stands in slot 0 for the whole fill.
    park_buffer();
    if (object && !is_object(state_.buffer_id)) return;  // the parking failed
    Board& b = board();
    RecordTable table = table_of(state_.buffer_id);
    if (table == RecordTable::ROBOT) b.robots[0].used = 1;
    if (table == RecordTable::SCROLL) b.scrolls[0].used = 1;
    if (table == RecordTable::SENSOR) b.sensors[0].used = 1;
    MessageBox box(tk_);
    fill_level(ctx_, reporter_of(ctx_, box), bx, by, static_cast<uint8_t>(state_.buffer_id),
               static_cast<uint8_t>(state_.buffer_color), static_cast<uint8_t>(state_.buffer_param),
               park_hook());
    // Things without a record keep used at true. For the others the slot is looked up again after
    // the fill, and if its record is no longer in use the buffer is emptied, so that a later
    // placement doesn't copy a dead record. The slot limits keep the lookups inside the arrays.
    bool used = true;
    const size_t slot = static_cast<size_t>(state_.buffer_param);
    if (table == RecordTable::ROBOT && slot < ROBOT_SLOTS) used = b.robots[slot].used != 0;
    if (table == RecordTable::SCROLL && slot < SCROLL_SLOTS) used = b.scrolls[slot].used != 0;
    if (table == RecordTable::SENSOR && slot < SENSOR_SLOTS) used = b.sensors[slot].used != 0;
    if (!used) state_.buffer_id = 0;
}

// ---- overlay editing ----

void WorldEditor::start_overlay_editing(int mode) {
    // Must come first, while buffer_id and buffer_param still say what is being given up. From
    // here on buffer_param holds a character, hence the space.
    discard_buffer();
    state_.buffer_id = 0;
    state_.buffer_param = ' ';
    state_.buffer_color = 7;
    state_.mode = static_cast<int16_t>(MODE_OVERLAY | mode);
    tk_.help.context = OVERLAY_HELP;
    state_.redraw_all();
}

void WorldEditor::end_overlay_editing() {
    // The parameter has to be reset along with the id: an overlay character left in it, say 65,
    // would be read on the level as a parameter or a record slot.
    state_.buffer_id = 0;
    state_.buffer_param = 0;
    state_.buffer_color = 7;
    state_.mode = MODE_CURRENT;
    tk_.help.context = EDITOR_HELP;
    state_.redraw_all();
}

void WorldEditor::toggle_overlay() {
    // Leaving is possible whatever the board's overlay setting is; the setting is checked only on
    // the way in.
    if (state_.overlay_editing()) {
        end_overlay_editing();
        return;
    }
    if (board().header.overlay_mode == 0) {
        MessageBox box(tk_);
        error_box(reporter_of(ctx_, box), "Overlay mode is not on (see Board Info)", BOX_WARNING,
                  OPT_OK | OPT_HELP, 0x1101);
        state_.redraw_all();
        return;
    }
    start_overlay_editing(MODE_CURRENT);
}

void WorldEditor::choose_overlay_char() {
    int ch = choose_char(tk_, state_.buffer_param);
    tk_.screen.set_cursor_shape(CURSOR_BLOCK);
    // A negative result means nothing was chosen, and the buffer keeps its character.
    if (ch >= 0) state_.buffer_param = static_cast<int16_t>(ch);
    state_.redraw_all();
}

// Keys that work while the overlay is edited; the level's own commands do
// nothing then.
bool WorldEditor::overlay_key(int key) {
    // This is a list of what is let through: a new command stays dead on the overlay until its key
    // is added here.
    switch (key) {
        case KEY_UP:
        case KEY_DOWN:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_ALT_UP:
        case KEY_ALT_DOWN:
        case KEY_ALT_LEFT:
        case KEY_ALT_RIGHT:
        case KEY_HOME:
        case KEY_END:
        case KEY_SPACE:
        case KEY_ENTER:
        case KEY_INSERT:
        case KEY_DELETE:
        case KEY_BACKSPACE:
        case KEY_TAB:
        case KEY_F2:
        case 'F':
        case 'C':
        case 'R':
        case ']':
        case KEY_ALT_B:
        case KEY_ALT_O:
        case KEY_ALT_S:
        case KEY_ALT_T:
        // The one key of run_tool_command that doesn't ask for the level to be edited.
        case KEY_ALT_F:
        case KEY_ALT_Y:
        case KEY_ALT_W:
        case KEY_ESC: return true;
        default: return false;
    }
}

// ---- blocks ----

void WorldEditor::block_key() {
    // One key drives the whole sequence. The first press sets a corner, the second sets the
    // opposite one and opens the command list, and for commands that need a destination the third
    // places the block. An imported picture waiting in MODE_IMPORT is placed by the same key.
    const int overlay = state_.mode & MODE_OVERLAY;
    state_.redraw_all();
    switch (state_.base_mode()) {
        case MODE_BLOCK_CORNER: {
            state_.corner2_x = static_cast<int16_t>(state_.board_x());
            state_.corner2_y = static_cast<int16_t>(state_.board_y());
            BlockRect r = ordered_block(board(), state_.corner_x, state_.corner_y, state_.corner2_x,
                                        state_.corner2_y);
            // The ordered corners are written back because choose_block_command, place_block and
            // save_block_picture all read the block from the state.
            state_.corner_x = static_cast<int16_t>(r.x1);
            state_.corner_y = static_cast<int16_t>(r.y1);
            state_.corner2_x = static_cast<int16_t>(r.x2);
            state_.corner2_y = static_cast<int16_t>(r.y2);
            // The mode ends before the list opens, so Cancel there leaves plain editing; commands
            // that need a destination set a mode again.
            state_.mode = static_cast<int16_t>(overlay);
            choose_block_command();
            return;
        }
        case MODE_BLOCK_PLACE: place_block(); return;
        case MODE_IMPORT: place_picture(); return;
        default:
            state_.mode = static_cast<int16_t>(overlay | MODE_BLOCK_CORNER);
            state_.corner_x = static_cast<int16_t>(state_.board_x());
            state_.corner_y = static_cast<int16_t>(state_.board_y());
            return;
    }
}

void WorldEditor::choose_block_command() {
    if (!choose_radio(tk_, "Choose block command", BLOCK_COMMAND_NAMES, BLOCK_COMMANDS, 20,
                      block_choice_, 4, BLOCK_HELP)) {
        return;
    }
    const bool overlay = state_.overlay_editing();
    const BlockRect r{state_.corner_x, state_.corner_y, state_.corner2_x, state_.corner2_y};
    Board& b = board();
    // Kept in the state for place_block, which runs only at a later key press.
    state_.block_command = block_choice_;
    state_.redraw_all();
    switch (block_choice_) {
        case BLOCK_COPY:
        case BLOCK_MOVE:
            // Nothing has changed on the board yet, so this returns without setting modified;
            // place_block does that.
            state_.mode = static_cast<int16_t>((state_.mode & MODE_OVERLAY) | MODE_BLOCK_PLACE);
            return;
        // Clearing can take away a record the buffer names, hence the hook; flipping, mirroring
        // and painting are called without one.
        case BLOCK_CLEAR: clear_block(ctx_, r, overlay, park_hook()); break;
        case BLOCK_FLIP: flip_block(b, r, overlay); break;
        case BLOCK_MIRROR: mirror_block(b, r, overlay); break;
        case BLOCK_PAINT:
            paint_block(b, r, overlay, static_cast<uint8_t>(state_.buffer_color));
            break;
        case BLOCK_OVERLAY:
            if (b.header.overlay_mode == 0) {
                MessageBox box(tk_);
                error_box(reporter_of(ctx_, box), "Overlay mode is not on (see Board Info)",
                          BOX_WARNING, OPT_OK | OPT_HELP, 0x1102);
                return;
            }
            // The block was marked on one layer and will be placed on the other, so the editor
            // changes layers here and waits for the destination. The corners stay in the state,
            // and the new overlay bit tells place_block which way to copy.
            if (overlay) {
                // Back to the level, which the overlay's characters will become.
                state_.buffer_id = 0;
                state_.buffer_param = 0;
                state_.buffer_color = 7;
                state_.mode = MODE_BLOCK_PLACE;
                tk_.help.context = EDITOR_HELP;
            } else {
                start_overlay_editing(MODE_BLOCK_PLACE);
            }
            break;
        case BLOCK_ANSI: save_block_picture(); break;
        default: return;
    }
    state_.modified = true;
}

void WorldEditor::place_block() {
    const bool overlay = state_.overlay_editing();
    const BlockRect r{state_.corner_x, state_.corner_y, state_.corner2_x, state_.corner2_y};
    const int tx = state_.board_x();
    const int ty = state_.board_y();
    // Placing ends with this press, even if the object type dialog is cancelled; another copy
    // means marking the block again. Only the overlay bit stays.
    state_.mode = static_cast<int16_t>(state_.mode & MODE_OVERLAY);
    state_.redraw_all();
    MessageBox box(tk_);
    switch (state_.block_command) {
        case BLOCK_MOVE: move_block(ctx_, r, tx, ty, overlay, park_hook()); break;
        case BLOCK_COPY:
            copy_block(ctx_, reporter_of(ctx_, box), r, tx, ty, overlay, park_hook());
            break;
        case BLOCK_OVERLAY:
            // The layer edited now is the destination, since choose_block_command has already
            // switched: overlay on means the block comes from the level.
            if (overlay) {
                level_to_overlay(*ctx_.world, r, tx, ty);
            } else {
                if (!choose_radio(tk_, "Object type", OBJECT_TYPE_NAMES, 3, 12, object_type_choice_,
                                  7, OBJECT_TYPE_HELP)) {
                    return;
                }
                // The remainder keeps the index inside the table of three whatever the remembered
                // choice holds.
                overlay_to_level(ctx_, r, tx, ty, OBJECT_TYPES[object_type_choice_ % 3],
                                 park_hook());
            }
            break;
        default: return;
    }
    state_.modified = true;
}

void WorldEditor::save_block_picture() {
    MessageBox box(tk_);
    Reporter& reporter = reporter_of(ctx_, box);
    PasswordWindow window(tk_);
    // Both fallbacks are locals of this method, so the references stay valid up to the export at
    // its end.
    PasswordPrompt& prompt = ctx_.password ? *ctx_.password : window;
    if (ask_password(*ctx_.world, prompt, reporter) != 0) return;
    // Twelve characters, the limit of the input field, and the terminating zero that the string
    // below relies on.
    std::array<char, 13> name{};
    std::array<DialogElement, 3> elements{{
        {DE_INPUT, 5, 2, "Save block as: ", 12, FILTER_FILE_NAME, std::span<char>(name)},
        {DE_BUTTON, 15, 4, "OK", 0, 0, {}},
        {DE_BUTTON, 37, 4, "Cancel", 1, 0, {}},
    }};
    DialogRecord d{10, 8, 69, 14, "Block ANSi Save", elements, 0};
    int result = run_dialog(tk_, d, true, 0);
    tk_.screen.set_cursor_shape(CURSOR_BLOCK);
    std::string typed(name.data());
    if (result != 0 || typed.empty()) return;
    // The picture shows what is being edited: the level alone, or the overlay, with the level
    // beneath it when show_level is on.
    PictureLayers layers = PictureLayers::LEVEL;
    if (state_.overlay_editing()) {
        layers = state_.show_level ? PictureLayers::OVERLAY_OVER_LEVEL : PictureLayers::OVERLAY;
    }
    // The reporter is set in a copy, because it may point to the local box, which must not remain
    // in ctx_ after the return.
    Context ctx = ctx_;
    ctx.reporter = &reporter;
    (void)export_picture(ctx, export_file_name(typed, PieceKind::ANSI), state_.corner_x,
                         state_.corner_y, state_.corner2_x, state_.corner2_y, false, layers);
}

// ---- placing an imported picture ----

void WorldEditor::start_picture_placing(std::string file_name, PictureTarget target) {
    // The file waits in the tools' memory, so that the import menu and this
    // share one placing mode.
    hooks_.tool_memory().picture_file = std::move(file_name);
    // In MODE_IMPORT block_command holds a thing's id, or PICTURE_AS_OVERLAY, instead of a block
    // command; place_picture turns it back into a target. The mode tells the two meanings apart.
    switch (target) {
        case PictureTarget::CUSTOM_BLOCK: state_.block_command = CUSTOM_BLOCK; break;
        case PictureTarget::CUSTOM_FLOOR: state_.block_command = CUSTOM_FLOOR; break;
        case PictureTarget::TEXT: state_.block_command = TEXT; break;
        case PictureTarget::OVERLAY: state_.block_command = PICTURE_AS_OVERLAY; break;
    }
    state_.mode = static_cast<int16_t>((state_.mode & MODE_OVERLAY) | MODE_IMPORT);
    state_.redraw_all();
}

void WorldEditor::place_picture() {
    // PICTURE_AS_OVERLAY matches no case below and so keeps this value.
    PictureTarget target = PictureTarget::OVERLAY;
    switch (state_.block_command) {
        case CUSTOM_BLOCK: target = PictureTarget::CUSTOM_BLOCK; break;
        case CUSTOM_FLOOR: target = PictureTarget::CUSTOM_FLOOR; break;
        case TEXT: target = PictureTarget::TEXT; break;
        default: break;
    }
    state_.mode = static_cast<int16_t>(state_.mode & MODE_OVERLAY);
    state_.redraw_all();
    ImportHooks hooks;
    hooks.park_buffer = [this](uint8_t id, uint8_t param) {
        // A call with 0 and 0 names no single record and parks the buffer in any case; otherwise
        // it is parked only if it names the record given.
        if (id == 0 && param == 0) {
            park_buffer();
        } else {
            park_if_named(id, param);
        }
    };
    MessageBox box(tk_);
    Context ctx = ctx_;
    ctx.reporter = &reporter_of(ctx_, box);
    // Zero means success; a failed import doesn't mark the world as modified.
    if (import_picture(ctx, hooks_.tool_memory().picture_file, target, state_.board_x(),
                       state_.board_y(), hooks) == 0) {
        state_.modified = true;
    }
}

}  // namespace kw
