/*
 * Carries out the editor's commands on boards and on the world as a whole; run_world_command takes
 * a key and calls the function that handles it. The functions share the editor's Context and
 * EditorState, whose modified flag makes load_command ask before the world is dropped. Commands
 * that move to another board park the buffer first and then call after_board_change, which brings
 * cursor and view back within the new size. Testing writes the world to a temporary file, runs the
 * test and loads that file again, so that play does not alter the world being edited.
 */
#include "editor/world_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "editor/protection_form.h"
#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/play_support.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/board_view.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "services/music.h"
#include "ui/dialog.h"
#include "ui/file_chooser.h"
#include "ui/key_input.h"
#include "ui/message_box.h"
#include "ui/password_prompt.h"
#include "ui/selectors.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {

namespace {

constexpr uint16_t SAVE_WORLD_HELP = 76;
// Room for eight characters, a dot and a three-letter extension. The buffers add one byte for the
// closing zero.
constexpr int WORLD_NAME_MAX = 12;
// Samples play at the period of the middle C of the modules.
constexpr uint16_t SAMPLE_PERIOD = 428;

// Reports go to the program's reporter; an editor made without one shows
// them in the toolkit's own box.
class Reports {
public:
    // box_ must be declared before reporter_, because members are initialized in that order and
    // reporter_ may refer to box_.
    Reports(Context& ctx, Toolkit& tk) : box_(tk), reporter_(ctx.reporter ? *ctx.reporter : box_) {}
    uint8_t show(std::string_view message, uint8_t kind, uint8_t options, uint16_t code) {
        return error_box(reporter_, message, kind, options, code);
    }
    Reporter& reporter() { return reporter_; }

private:
    MessageBox box_;
    Reporter& reporter_;
};

// After the board changed (another board, a cleared or new one, a new
// world) the mode is 0 and a cursor or view that lies beyond the board's
// size goes back to 0; the block corners go back to the corner.
void after_board_change(EditorState& s, const BoardHeader& h) {
    s.mode = MODE_CURRENT;
    // The view must end within the board, except that a board narrower than the editing area
    // counts as being that wide. On such a board view_x 0 passes and a larger one goes back to 0.
    // Columns and rows are tested apart, so a board that is only too low keeps the horizontal
    // position.
    if (s.board_x() >= h.board_width ||
        s.view_x + EDIT_COLUMNS > std::max<int>(h.board_width, EDIT_COLUMNS)) {
        s.cursor_x = 0;
        s.view_x = 0;
    }
    if (s.board_y() >= h.board_height ||
        s.view_y + EDIT_ROWS > std::max<int>(h.board_height, EDIT_ROWS)) {
        s.cursor_y = 0;
        s.view_y = 0;
    }
    s.corner_x = s.corner_y = s.corner2_x = s.corner2_y = 0;
    // The info column moves to the side away from the cursor. Between 20 and 59 it stays where it
    // is, so small moves around the middle do not make it jump.
    if (s.cursor_x > 59) s.info_column = INFO_LEFT;
    if (s.cursor_x < 20) s.info_column = INFO_RIGHT;
    s.redraw_all();
}

// Nothing is carried out of a no-save world: the buffer becomes Space in
// colour 7 and the editor's own records are cleared.
void empty_buffer(WorldEditor& e) {
    // Called while the no-save world is still in memory, since its protection mode is what the
    // callers test. Slot 0 holds the editor's own records.
    Context& ctx = e.context();
    clear_robot(*ctx.world, *ctx.memory, 0);
    clear_scroll(*ctx.world, *ctx.memory, 0);
    clear_sensor(*ctx.world, 0);
    EditorState& s = e.state();
    s.buffer_id = SPACE;
    s.buffer_color = 7;
    s.buffer_param = 0;
}

// ---- boards ----

void add_board(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    World& w = *ctx.world;
    BoardStore& store = *ctx.store;
    int slot = -1;
    // Takes the lowest free slot, so the place of a deleted board is used again before higher
    // ones.
    for (int b = 0; b < BOARD_COUNT; ++b) {
        if (!store.exists(b)) {
            slot = b;
            break;
        }
    }
    if (slot < 0) {
        Reports(ctx, tk).show("No available boards", BOX_ERROR, OPT_OK | OPT_HELP, 0x0B01);
        return;
    }
    std::array<char, BOARD_NAME_FIELD> name{};
    int key;
    {
        PointerHidden hidden(tk);
        save_screen(tk);
        draw_window(tk, 16, 12, 64, 14, {0x4C, 0x40, 0x46}, true, true);
        tk.screen.draw_text("Name for new board:", 18, 13, 0x4E, tk.page(), false);
    }
    EntryField field;
    field.buffer = name;
    field.max_length = BOARD_NAME_FIELD - 1;
    field.x = 38;
    field.y = 13;
    field.color = 0x0F;
    field.mode = ENTRY_ENTER_ESC;
    key = text_entry(tk, field);
    // Restored before the key is looked at, so the prompt disappears after Esc too and that way
    // out needs no redraw. An empty name is accepted.
    restore_screen(tk);
    if (key == KEY_ESC) return;
    // Nothing in the world is touched before this point. The current board has to be stored before
    // new_board puts another in its place.
    e.park_buffer();
    store.store_current();
    store.new_board(slot, true);
    std::memcpy(w.board_names[slot], name.data(), BOARD_NAME_FIELD);
    // Keeps the stored name terminated whatever the buffer holds in its last byte.
    w.board_names[slot][BOARD_NAME_FIELD - 1] = 0;
    e.state().modified = true;
    after_board_change(e.state(), w.board.header);
}

void select_board(WorldEditor& e) {
    Context& ctx = e.context();
    World& w = *ctx.world;
    e.park_buffer();
    e.state().redraw_all();
    // Taken before the chooser opens, because the chooser can itself create a board. Comparing
    // afterwards is how the command finds out that the world has changed.
    std::array<bool, BOARD_COUNT> existed{};
    for (int b = 0; b < BOARD_COUNT; ++b) existed[b] = ctx.store->exists(b);
    const int chosen =
        choose_board(e.toolkit(), ctx, w.current_board, "Select current board:", false);
    if (chosen < 0 || chosen >= BOARD_COUNT) return;
    // The chooser's "(add board)" made a board.
    if (!existed[static_cast<size_t>(chosen)]) e.state().modified = true;
    // Choosing the board already in use skips the switch, but the mode and the block corners are
    // still reset below.
    if (chosen != w.current_board) ctx.store->switch_board(chosen);
    after_board_change(e.state(), w.board.header);
}

void delete_board(WorldEditor& e) {
    Context& ctx = e.context();
    World& w = *ctx.world;
    e.state().redraw_all();
    const int chosen = choose_board(e.toolkit(), ctx, w.current_board, "Delete board:", false);
    // Board 0 is never deleted.
    if (chosen < 1 || chosen >= BOARD_COUNT) return;
    if (confirm_box(e.toolkit(), "DELETE BOARD- Are you sure?") != 0) return;
    // The buffer and the cursor are only affected when the board being edited goes away; deleting
    // another one leaves both alone.
    if (chosen == w.current_board) {
        e.park_buffer();
        ctx.store->delete_board(chosen);
        after_board_change(e.state(), w.board.header);
    } else {
        ctx.store->delete_board(chosen);
    }
    // Board 0 is a valid fallback because this command refuses to delete it.
    if (w.header.first_board == chosen) w.header.first_board = 0;
    e.state().modified = true;
}

void clear_current_board(WorldEditor& e) {
    // Set before the question, so that the editor is drawn again even when the answer is no.
    e.state().redraw_all();
    if (confirm_box(e.toolkit(), "Clear board- Are you sure?") != 0) return;
    e.park_buffer();
    clear_board(e.context(), false);
    e.state().modified = true;
    after_board_change(e.state(), e.board().header);
}

// Where the game would put its view: the player's cell, the first one in
// row order (the editor leaves the board as it is).
ViewOrigin game_view(const World& w) {
    const Board& b = w.board;
    // Stops at the first player cell. A board without a player is shown as if the player stood at
    // 0, 0.
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            if (b.level_id[cell_index(b, x, y)] == PLAYER) return compute_view(b.header, x, y);
        }
    }
    return compute_view(b.header, 0, 0);
}

void view_board(WorldEditor& e) {
    // Arrow keys change the scroll offsets in the board's own header, and each round draws the
    // view again from that header. Home and End both take the offsets back to 0.
    World& w = *e.context().world;
    Toolkit& tk = e.toolkit();
    BoardHeader& h = w.board.header;
    TextScreen& screen = tk.screen;
    while (true) {
        {
            PointerHidden hidden(tk);
            const int page = screen.visible_page();
            screen.clear_page(' ', 0x07, page);
            draw_edge(w, screen, page, 4);
            draw_viewport(w, screen, game_view(w), page);
        }
        const int key = get_key(tk);
        if (key == KEY_ESC) break;
        switch (key) {
            case KEY_DOWN: ++h.scroll_offset_y; break;
            case KEY_UP: --h.scroll_offset_y; break;
            case KEY_RIGHT: ++h.scroll_offset_x; break;
            case KEY_LEFT: --h.scroll_offset_x; break;
            case KEY_HOME:
            case KEY_END: h.scroll_offset_x = h.scroll_offset_y = 0; break;
            default: break;
        }
    }
    // The offsets belong to the board and would be saved with it, so they are zeroed on leaving;
    // looking around does not leave the game's view shifted.
    h.scroll_offset_x = h.scroll_offset_y = 0;
    e.state().redraw_all();
}

// ---- the world ----

// The board to go to in a world just loaded: its first board, or board 0
// when that is not there.
void enter_loaded_world(WorldEditor& e) {
    Context& ctx = e.context();
    World& w = *ctx.world;
    int board = w.header.first_board;
    if (board >= BOARD_COUNT || !ctx.store->exists(board)) board = 0;
    // A failed make_current still counts as arrival if current_board is already the wanted one.
    // Only otherwise is board 0 tried.
    if (!ctx.store->make_current(board) && w.current_board != board)
        (void)ctx.store->make_current(0);
}

void load_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    World& w = *ctx.world;
    EditorState& s = e.state();
    s.redraw_all();
    // The question comes only when there is something to lose, and before the chooser. Up to the
    // choice of a file, each way out leaves the world untouched.
    if (s.modified && confirm_box(tk, "Load: World has not been saved, are you sure?") != 0) return;
    std::array<char, WORLD_NAME_MAX + 1> name{};
    if (choose_file(tk, ctx, "*.KWT", name, "Choose world to load", true) != 0) return;
    e.park_buffer();
    // Tested before load_world, which may replace the protection mode along with the rest of the
    // world.
    if (w.protection_mode == NO_SAVE_PROTECTION) empty_buffer(e);
    Files& files = *ctx.platform->files;
    const std::string path = files.find(name.data()).value_or(std::string(name.data()));
    const int previous = w.current_board;
    // The board being edited is stored before its place in memory is cleared; the failure branch
    // below depends on that to bring it back.
    ctx.store->store_current();
    clear_board(ctx, false);
    PasswordWindow prompt(tk);
    WorldFileHooks hooks;
    hooks.prompt = &prompt;
    if (load_world(ctx, hooks, path, PASSWORD_EDIT, false) != 0) {
        // The world in memory is what it was: its board comes back.
        if (previous < BOARD_COUNT && ctx.store->exists(previous)) {
            (void)ctx.store->make_current(previous);
        } else if (w.current_board >= BOARD_COUNT) {
            // The last resort, when the old board is gone and no valid board is current: the
            // editor must not go on without one.
            new_world(ctx, true);
        }
        after_board_change(s, w.board.header);
        return;
    }
    enter_loaded_world(e);
    w.file_name = path;
    s.modified = false;
    s.mode = MODE_CURRENT;
    // Set outright, since after_board_change resets only a position that lies outside the board,
    // and a place from the old world could happen to fit the new one.
    s.cursor_x = s.cursor_y = s.view_x = s.view_y = 0;
    s.info_column = INFO_RIGHT;
    after_board_change(s, w.board.header);
    s.restore_palette = true;
}

// The "Save World" form over a copy of the name; 0 OK, 1 Cancel, -1 Esc.
int save_world_dialog(Toolkit& tk, std::string& name) {
    // The extra byte stays zero, so the field is terminated even when 12 characters are copied. A
    // longer name is cut to 12.
    std::array<char, WORLD_NAME_MAX + 1> field{};
    std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), WORLD_NAME_MAX));
    std::array<DialogElement, 3> elements{{
        {DE_INPUT, 5, 2, "Save world as: ", WORLD_NAME_MAX, 193, std::span<char>(field)},
        {DE_BUTTON, 15, 4, "OK", 0, 0, {}},
        {DE_BUTTON, 37, 4, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{10, 8, 69, 14, "Save World", elements};
    push_help_context(tk, SAVE_WORLD_HELP);
    const int result = run_dialog(tk, dialog, true, 0);
    pop_help_context(tk);
    // The caller's name changes only on OK; Cancel and Esc leave it as it was.
    if (result == 0) name.assign(field.data(), strnlen(field.data(), field.size()));
    return result;
}

void save_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    World& w = *ctx.world;
    EditorState& s = e.state();
    s.redraw_all();
    Reports reports(ctx, tk);
    // Saving a no-save world needs its password. Any result but 0 from ask_password ends the
    // command before the form opens.
    if (w.protection_mode == NO_SAVE_PROTECTION) {
        PasswordWindow prompt(tk);
        if (ask_password(w, prompt, reports.reporter()) != 0) return;
    }
    std::string typed(file_name_of(w.file_name));
    if (save_world_dialog(tk, typed) != 0 || typed.empty()) return;
    // The form edits only the file name; the directory is taken from the world's present path, so
    // the file is saved beside it.
    const std::string path = std::string(directory_of(w.file_name)) + world_file_name(typed);
    Files& files = *ctx.platform->files;
    // This is also asked when the world is saved under its own name, as that file normally exists.
    if (files.exists(path) && confirm_box(tk, "File exists- Overwrite?") != 0) return;
    e.park_buffer();
    const int board = w.current_board;
    // The board in memory must reach the store before save_world runs. Afterwards the same board
    // is made current again whether or not the save worked, so that editing can go on.
    ctx.store->store_current();
    WorldFileHooks hooks;
    const int failed = save_world(ctx, hooks, path, false);
    (void)ctx.store->make_current(board);
    // A save that failed has said so; the world stays unsaved.
    if (failed != 0) return;
    w.file_name = files.find(path).value_or(path);
    s.modified = false;
}

void restart_command(WorldEditor& e) {
    Context& ctx = e.context();
    EditorState& s = e.state();
    s.redraw_all();
    if (confirm_box(e.toolkit(), "Clear ALL- Are you sure?") != 0) return;
    e.park_buffer();
    // As when loading, the protection mode has to be read before new_world replaces the world.
    if (ctx.world->protection_mode == NO_SAVE_PROTECTION) empty_buffer(e);
    new_world(ctx, true);
    // A fresh world counts as saved, so loading another straight after this asks nothing.
    s.modified = false;
    after_board_change(s, ctx.world->board.header);
    s.restore_palette = true;
}

void test_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    World& w = *ctx.world;
    EditorState& s = e.state();
    s.redraw_all();
    s.restore_palette = true;
    Reports reports(ctx, tk);
    // Any protection rules out a test, not just the no-save kind. The reload further down
    // accordingly passes PASSWORD_NONE and has no prompt in its hooks.
    if (w.protection_mode != NO_PROTECTION) {
        reports.show("Can't test password-protected world", BOX_WARNING, OPT_OK | OPT_HELP, 0x2001);
        return;
    }
    e.park_buffer();
    Files& files = *ctx.platform->files;
    // Both are noted before the test, because the world is thrown away and loaded from a file with
    // another name.
    const std::string file_name = w.file_name;
    const int board = w.current_board;
    // A file of its own, so that a test never overwrites anything.
    std::optional<std::string> test_path = files.create_temp(TEST_WORLD_PATTERN);
    if (!test_path) {
        reports.show("Error saving world", BOX_ERROR, OPT_OK | OPT_HELP, 0x2002);
        return;
    }
    ctx.store->store_current();
    WorldFileHooks hooks;
    const int failed = save_world(ctx, hooks, *test_path, false);
    (void)ctx.store->make_current(board);
    if (failed != 0) {
        (void)files.remove_temp(*test_path);
        return;
    }
    PlaySession* session = ctx.engine ? &ctx.engine->session : nullptr;
    // The session's debug window setting is borrowed: it takes the editor's choice for the test
    // and gets its own back afterwards, whether or not the test ran.
    bool window_was = false;
    if (session) {
        window_was = session->debug_window_on;
        session->debug_window_on = s.debug_window_on;
    }
    const bool played = e.hooks().test_world();
    if (session) session->debug_window_on = window_was;
    if (!played) tk.error_beep();
    // Nothing of the test survives: the world comes back from the file.
    if (ctx.music) ctx.music->stop_music();
    tk.screen.clear_page(' ', 0x07, tk.screen.visible_page());
    if (ctx.palette) ctx.palette->set_all_intensity(100);
    // Done even if the test could not start, so there is one way back for both cases. The world is
    // emptied first and then filled from the temporary file.
    new_world(ctx, false);
    if (load_world(ctx, hooks, *test_path, PASSWORD_NONE, false) != 0) {
        new_world(ctx, true);
        // The temporary file is now the only copy of the edited state. This branch therefore
        // returns before the removal below and tells the user the file's name.
        std::string message = "Test world kept as ";
        message += file_name_of(*test_path);
        reports.show(message, BOX_ERROR, OPT_OK | OPT_HELP, 0x2003);
        after_board_change(s, w.board.header);
        return;
    }
    // If the board comes back, cursor and view stay where they were before the test. Only when it
    // does not are they fitted to whatever board is current. The modified flag is left alone,
    // since a test saves nothing under the world's own name.
    if (board >= BOARD_COUNT || !ctx.store->make_current(board)) {
        if (w.current_board >= BOARD_COUNT) (void)ctx.store->make_current(0);
        after_board_change(s, w.board.header);
    }
    (void)files.remove_temp(*test_path);
    w.file_name = file_name;
}

void protection_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    e.state().redraw_all();
    Reports reports(ctx, tk);
    PasswordWindow prompt(tk);
    ProtectionDialog form(tk);
    // The flag is set only when set_protection reports success, so a refused password or an
    // abandoned form does not mark the world as changed.
    if (set_protection(*ctx.world, prompt, form, reports.reporter())) e.state().modified = true;
}

// ---- the look and the sound ----

void charset_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    e.state().redraw_all();
    uint8_t choice = 0;
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 3, 2, "Kwarthel default\nASCII set\nBlank set", 3, 16, &choice},
        {DE_BUTTON, 4, 6, "OK", 0, 0, {}},
        {DE_BUTTON, 13, 6, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{26, 7, 53, 15, "Character set", elements};
    if (run_dialog(tk, dialog, true, 0) != 0 || !ctx.charset) return;
    Charset& charset = *ctx.charset;
    switch (choice) {
        case 0: charset.set_default_charset(); break;
        case 1: charset.set_ascii_charset(); break;
        default: {
            // The default shapes are loaded first, so codes that are not emptied, such as the
            // letters, keep them. Otherwise the result would depend on the set in use before.
            charset.set_default_charset();
            const std::array<uint8_t, GLYPH_ROWS> empty{};
            // The counter is an int because a uint8_t can never reach 256 and the loop would not
            // end.
            for (int c = 0; c < 256; ++c) {
                if (blank_set_empties(static_cast<uint8_t>(c))) {
                    charset.set_glyph(static_cast<uint8_t>(c), empty);
                }
            }
            charset.upload_charset();
            break;
        }
    }
    e.state().modified = true;
}

void music_command(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    BoardHeader& h = ctx.world->board.header;
    EditorState& s = e.state();
    s.redraw_all();
    // The key works as a switch: a board that has music loses it without a question, and one that
    // has none gets the file chooser. A name of "*" counts as music here.
    if (h.mod_name[0] != 0) {
        if (ctx.music) ctx.music->stop_music();
        std::memset(h.mod_name, 0, sizeof h.mod_name);
        s.modified = true;
        return;
    }
    std::array<char, WORLD_NAME_MAX + 1> name{};
    if (choose_file(tk, ctx, std::nullopt, name, "Choose a module file", false) != 0) return;
    // name has 13 bytes, so the length copied, one less than the size of mod_name, must not exceed
    // that. The name is stored even when there is no music player to load it.
    std::memcpy(h.mod_name, name.data(), sizeof h.mod_name - 1);
    h.mod_name[sizeof h.mod_name - 1] = 0;
    if (ctx.music) ctx.music->load_mod(std::string_view(name.data()));
    s.modified = true;
}

void mod_star_command(WorldEditor& e) {
    Context& ctx = e.context();
    BoardHeader& h = ctx.world->board.header;
    if (ctx.music) ctx.music->stop_music();
    // The whole field is zeroed first, so that nothing of a longer name stays behind the star.
    std::memset(h.mod_name, 0, sizeof h.mod_name);
    h.mod_name[0] = '*';
    e.state().modified = true;
    // No dialog was opened over the board, so redrawing the status is enough.
    e.state().redraw_status = true;
}

void sample_command(WorldEditor& e) {
    Context& ctx = e.context();
    e.state().redraw_all();
    std::array<char, WORLD_NAME_MAX + 1> name{};
    if (choose_file(e.toolkit(), ctx, "*.SAM", name, "Choose a .SAM file", false) != 0) return;
    // The sample is only played and never stored in the world, so the modified flag stays as it
    // is.
    if (ctx.music) ctx.music->play_sample(SAMPLE_PERIOD, std::string_view(name.data()));
}

void reset_display(WorldEditor& e) {
    Context& ctx = e.context();
    Toolkit& tk = e.toolkit();
    if (ctx.platform && ctx.platform->display) ctx.platform->display->set_text_mode(350);
    tk.screen.set_blink(false);
    // The editor's cursor is the block the cursor cell is marked for.
    tk.screen.set_cursor_shape(CURSOR_BLOCK);
    // Sent after the mode is set, because setting a text mode can replace the font and the palette
    // of the display.
    if (ctx.charset) ctx.charset->upload_charset();
    if (ctx.palette) ctx.palette->send_palette(false);
    e.state().modified = true;
    e.state().redraw_all();
}

}  // namespace

std::string world_file_name(std::string_view typed) {
    std::string name(typed);
    // "DUNGEONKEEP" becomes "DUNGEONK.KWT", 12 characters, which is just what WORLD_NAME_MAX
    // allows. A name with a dot is kept as typed, whatever its extension. An empty name would give
    // ".KWT"; save_command stops that case beforehand.
    if (name.find('.') == std::string::npos) {
        if (name.size() > 8) name.resize(8);
        name += ".KWT";
    }
    return name;
}

bool blank_set_empties(uint8_t c) {
    // What stays is 0, 7, 16 to 18, 24 to 27, 29 to 126, 176 to 223, 249 to 251 and 254. The
    // printable ASCII characters, 32 to 126, are among them, so text remains readable.
    return (c >= 1 && c <= 6) || (c >= 8 && c <= 15) || (c >= 19 && c <= 23) || c == 28 ||
           (c >= 127 && c <= 175) || (c >= 224 && c <= 248) || c == 252 || c == 253 || c == 255;
}

bool run_world_command(WorldEditor& editor, int key) {
    // While the overlay is being edited, most commands do nothing but still return true: the
    // result says that the key belongs here, not that anything was done. Testing and resetting the
    // display skip this check and work in both modes.
    const bool level = !editor.state().overlay_editing();
    switch (key) {
        case 'A':
            if (level) add_board(editor);
            return true;
        case 'B':
            if (level) select_board(editor);
            return true;
        case 'D':
            if (level) delete_board(editor);
            return true;
        case KEY_ALT_Z:
            if (level) clear_current_board(editor);
            return true;
        case 'V':
            if (level) view_board(editor);
            return true;
        case 'L':
            if (level) load_command(editor);
            return true;
        case 'S':
            if (level) save_command(editor);
            return true;
        case KEY_ALT_R:
            if (level) restart_command(editor);
            return true;
        case KEY_ALT_T: test_command(editor); return true;
        case '*':
            if (level) protection_command(editor);
            return true;
        case KEY_ALT_A:
            if (level) charset_command(editor);
            return true;
        case KEY_ALT_N:
            if (level) music_command(editor);
            return true;
        case KEY_ALT_8:
            if (level) mod_star_command(editor);
            return true;
        case KEY_ALT_L:
            if (level) sample_command(editor);
            return true;
        case KEY_ALT_W: reset_display(editor); return true;
        default: return false;
    }
}

}  // namespace kw
