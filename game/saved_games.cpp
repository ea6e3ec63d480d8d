// Saving and restoring games; see saved_games.h and play_loop.h.
#include "game/saved_games.h"

#include <array>
#include <cstring>
#include <optional>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/game_start.h"
#include "game/play_loop.h"
#include "game/play_support.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "ui/dialog.h"
#include "ui/file_chooser.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {

namespace {

constexpr uint16_t HELP_SAVE_GAME = 96;
// Room for eight characters, the dot and a three-letter extension, which is the longest name
// saved_game_name builds itself; the buffers add one more byte for the terminator.
constexpr int SAVE_NAME_MAX = 12;

// Stores the current board, writes the game, and makes the board current
// again; a failed save is reported by save_world and the game goes on.
void write_saved_game(Context& ctx, std::string_view path, bool faded) {
    World& world = *ctx.world;
    const int board = world.current_board;
    ctx.store->store_current();
    WorldFileHooks hooks;
    hooks.progress = ctx.engine->session.progress;
    (void)save_world(ctx, hooks, path, true, faded);
    ctx.store->make_current(board);
}

// What a failed load leaves: a dark screen, the pointer as the robots asked
// and the keyboard as menus read it.
void leave_after_failed_load(Context& ctx) {
    if (ctx.palette) ctx.palette->fade_out();
    pointer_per_cursorstate(ctx);
    if (ctx.keyboard) ctx.keyboard->set_key_mode(1);
}

}  // namespace

// Game over and a debug level above 1 refuse before the board is asked. Save mode 0 then allows
// saving anywhere, mode 2 only on a sensor, and any other value refuses.
bool may_save_game(const Context& ctx) {
    const Engine& engine = *ctx.engine;
    if (engine.cycle.game_over || engine.session.debug_level > 1) return false;
    const World& world = *ctx.world;
    const Board& board = world.board;
    switch (board.header.save_mode) {
        case 0: return true;
        case 2: {
            const int x = world.game.player_x;
            const int y = world.game.player_y;
            // The coordinates are unsigned in the game state, so only the upper bounds need a test
            // before the cell index is used.
            if (x >= board.header.board_width || y >= board.header.board_height) return false;
            // The player himself fills the level layer of his cell, so a sensor he stands on is
            // found in the under layer.
            return board.under_id[cell_index(board, x, y)] == SENSOR;
        }
        default: return false;
    }
}

// Only a name without a dot is cut and extended: "ADVENTURE1" becomes "ADVENTUR.SAV", while
// "GAME.X" comes back unchanged.
std::string saved_game_name(std::string_view typed) {
    std::string name(typed);
    if (name.find('.') == std::string::npos) {
        if (name.size() > 8) name.resize(8);
        name += ".SAV";
    }
    return name;
}

// Returns the dialog's result, 0 for OK; with any other result name keeps what the caller put in
// it.
int save_game_dialog(Context& ctx, std::string& name) {
    Toolkit& tk = *ctx.toolkit;
    std::array<char, SAVE_NAME_MAX + 1> field{};
    // At most 12 of the 13 zeroed bytes are filled, so the field stays terminated however long the
    // proposed name is.
    std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), SAVE_NAME_MAX));
    std::array<DialogElement, 3> elements{{
        {DE_INPUT, 5, 2, "Save game as: ", SAVE_NAME_MAX, 193, std::span<char>(field)},
        {DE_BUTTON, 15, 4, "OK", 0, 0, {}},
        {DE_BUTTON, 37, 4, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{10, 8, 69, 14, "Save Game", elements};
    int result = 0;
    {
        HelpContextPushed help(tk, HELP_SAVE_GAME);
        result = run_dialog(tk, dialog, true, 0, &ctx);
    }
    if (result == 0) name.assign(field.data(), strnlen(field.data(), field.size()));
    return result;
}

void save_game(Context& ctx) {
    if (!may_save_game(ctx)) return;
    DialogFrame frame(ctx);
    PlaySession& session = ctx.engine->session;
    std::string typed(file_name_of(session.quicksave_name));
    // An empty name gives up the save just as Cancel does.
    if (save_game_dialog(ctx, typed) != 0 || typed.empty()) return;
    std::string path(directory_of(session.quicksave_name));
    path += saved_game_name(typed);
    Files* files = ctx.platform ? ctx.platform->files : nullptr;
    if (files && files->exists(path) && confirm_box(*ctx.toolkit, "File exists- Overwrite?") != 0)
        return;
    // Set only once the overwrite question is settled; from here on quick_save and quick_load use
    // this file.
    session.quicksave_name = path;
    write_saved_game(ctx, path, frame.was_faded());
}

// Writes over the last used file without asking, under the same conditions as save_game, and does
// nothing while no name is set.
void quick_save(Context& ctx) {
    if (ctx.engine->session.quicksave_name.empty() || !may_save_game(ctx)) return;
    DialogFrame frame(ctx);
    write_saved_game(ctx, ctx.engine->session.quicksave_name, frame.was_faded());
}

// Joins the chosen name to the current directory, adding a slash only where it lacks one: "/GAMES"
// and "A.SAV" give "/GAMES/A.SAV". Without file access the bare name is returned.
std::optional<std::string> choose_saved_game(Context& ctx) {
    std::array<char, SAVE_NAME_MAX + 1> name{};
    if (choose_file(*ctx.toolkit, ctx, "*.SAV", name, "Choose game to restore", true) != 0)
        return std::nullopt;
    std::string path;
    if (ctx.platform && ctx.platform->files) {
        path = ctx.platform->files->current_directory();
        if (!path.empty() && path.back() != '/') path += '/';
    }
    path.append(name.data(), strnlen(name.data(), name.size()));
    return path;
}

RestoreResult restore_game(Context& ctx, std::string_view file, bool& first_frame) {
    World& world = *ctx.world;
    BoardStore& store = *ctx.store;
    const int board = world.current_board;
    // Must come before the load: the stored copy is what a refused file falls back on below.
    store.store_current();
    clear_board(ctx, false);
    WorldFileHooks hooks;
    hooks.progress = ctx.engine->session.progress;
    LoadDetails details;
    const std::string name(file);
    if (load_world(ctx, hooks, name, PASSWORD_PLAY, true, &details) != 0) {
        // A file refused before the store was emptied leaves the game as it
        // was: its board is still stored and becomes current again.
        if (board < BOARD_COUNT && store.exists(board) &&
            store.entry(board).kind != STORE_CURRENT) {
            store.make_current(board);
            return RestoreResult::KEPT;
        }
        // The old board is gone from the store, so there is nothing to return to and a new world
        // takes its place; callers end play on this result.
        new_world(ctx, true);
        return RestoreResult::EMPTIED;
    }
    resume_saved_game(ctx, details.current_board);
    // Reached only after a successful load, so a refused file never becomes the quick save's
    // target.
    ctx.engine->session.quicksave_name = name;
    ctx.engine->cycle.game_over = false;
    if (ctx.palette) ctx.palette->fade_out_now();
    // A game saved while the screen was faded gives false. The caller's value is left alone when
    // the load fails.
    first_frame = !details.faded;
    return RestoreResult::RESTORED;
}

// The result says whether play can go on: a cancelled choice and a refused file that kept the game
// both give true.
bool restore_game_dialog(Context& ctx, bool& first_frame) {
    DialogFrame frame(ctx);
    std::optional<std::string> name = choose_saved_game(ctx);
    if (!name) return true;
    if (restore_game(ctx, *name, first_frame) != RestoreResult::EMPTIED) return true;
    frame.dismiss();
    leave_after_failed_load(ctx);
    return false;
}

bool quick_load(Context& ctx, bool& first_frame) {
    PlaySession& session = ctx.engine->session;
    if (session.debug_level > 1 || session.quicksave_name.empty()) return true;
    if (ctx.mouse) ctx.mouse->show_pointer();
    if (ctx.keyboard) ctx.keyboard->set_key_mode(1);
    // A copy, because restore_game takes a view and assigns to quicksave_name itself.
    const std::string name = session.quicksave_name;
    if (restore_game(ctx, name, first_frame) == RestoreResult::EMPTIED) {
        leave_after_failed_load(ctx);
        return false;
    }
    // Reached for a restored and for a kept game alike, undoing the menu key mode and the pointer
    // shown above.
    if (ctx.keyboard) ctx.keyboard->set_key_mode(0);
    pointer_per_cursorstate(ctx);
    return true;
}

}  // namespace kw
