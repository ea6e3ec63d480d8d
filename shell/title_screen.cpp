/*
 * Runs the title screen, which keeps board 0 of the loaded world going behind the menu and turns
 * keys into commands. run() stores the context the other methods work on, enter() brings up the
 * first world, and each pass then runs one board cycle and hands a waiting key to act(). Worlds
 * are loaded through load_world_file() under the name kept in world.file_name. show_title_board()
 * leaves the palette dark with first_frame_ set, so the next cycle can fade the board in. Dialogs
 * open between unfade_for_popup() and refade_after_popup(), because the palette may be dark when a
 * key arrives.
 */
#include "shell/title_screen.h"

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>

#include "game/board_entry.h"
#include "game/engine.h"
#include "game/game_cycle.h"
#include "game/game_start.h"
#include "game/inventory.h"
#include "game/play_loop.h"
#include "game/play_session.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/mouse.h"
#include "screen/screenshot.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "services/music.h"
#include "sound/speaker.h"
#include "ui/dialog.h"
#include "ui/file_chooser.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// The main menu's window and its lines.
constexpr int MENU_LEFT = 30;
constexpr int MENU_TOP = 7;
constexpr int MENU_RIGHT = 52;
constexpr int MENU_BOTTOM = 18;
constexpr uint8_t MENU_TITLE_COLOR = 30;
constexpr uint8_t MENU_LINE_COLOR = 31;

struct MenuLine {
    std::string_view text;
    int key;  // what a click on the line chooses
};

// A line's index is also its row in the window: the ten lines fill rows 8 to 17, between the frame
// rows 7 and 18. Adding a line means moving MENU_BOTTOM too. KEY_NONE marks a line whose click
// just closes the menu.
constexpr MenuLine MENU_LINES[] = {
    {"F1/H - Help", KEY_NONE},     {"Enter- Menu", KEY_NONE},     {"Esc  - Exit to DOS", KEY_ESC},
    {"F2/S - Settings", KEY_F2},   {"F3/L - Load world", KEY_F3}, {"F4/R - Restore game", KEY_F4},
    {"F5/P - Play world", KEY_F5}, {"F6   - Debug menu", KEY_F6}, {"F8/E - World editor", KEY_F8},
    {"F10  - Quickload", KEY_F10},
};

constexpr FrameColors MENU_COLORS{31, 16, 25};

}  // namespace

void TitleMenu::run(const TitleSetup& setup) {
    // The title draws, loads and plays: without a display side, storage or
    // files there is nothing it can show.
    const Context* owners = setup.ctx;
    if (!owners || !owners->world || !owners->store || !owners->screen || !owners->palette ||
        !owners->charset || !owners->toolkit || !owners->engine || !owners->platform ||
        !owners->platform->files)
        return;
    // Set only after the check above, because the other methods use ctx_ and these owners without
    // testing them. Music, speaker, reporter, display and editor are not part of that check, so
    // each is tested where it is used.
    ctx_ = setup.ctx;
    paths_ = setup.paths;
    editor_ = setup.editor;
    PlaySession& session = ctx_->engine->session;
    if (setup.options) session.debug_level = setup.options->debug_level;
    // The session works on copies of these four settings. Only the two volumes are copied back
    // after the loop.
    if (const SoundConfig* c = setup.settings) {
        session.sound.sound_device = c->device;
        session.sound.music_on = c->music_on;
        session.sound.music_volume = c->music_volume;
        session.sound.sample_volume = c->sample_volume;
    }
    session.progress = progress_;
    leave_ = false;
    enter();
    // leave_ is looked at only between passes, so a command that sets it still runs to its end.
    // When run_cycle returns true the pass starts over without looking at the keyboard.
    while (!leave_) {
        // Once in a pass: a cycle of the title board, then a key if one waits.
        if (run_cycle(*ctx_, false, first_frame_)) continue;
        if (!key_pending(tk_)) continue;
        act(get_key(tk_));
    }
    if (SoundConfig* c = setup.settings) {
        // The game settings' volumes go back into the configuration.
        c->music_volume = session.sound.music_volume;
        c->sample_volume = session.sound.sample_volume;
    }
    ctx_->palette->fade_out();
    new_world(*ctx_, true);
    silence();
}

// Starts from an empty world, so there is a valid board even if no file loads. If the file named
// on entry is missing, the chooser opens instead, and cancelling it leaves that empty world on the
// title screen.
void TitleMenu::enter() {
    Context& ctx = *ctx_;
    ctx.engine->session.debug_window_on = false;
    set_mode();
    new_world(ctx, false);
    start_game(ctx);
    hide_pointer(true);
    ctx.screen->show_page(0);
    blank_with_default_palette();
    // The name is read after new_world(ctx, false), so that call has to leave file_name as it was.
    if (!ctx.world->file_name.empty() && ctx.platform->files->exists(ctx.world->file_name)) {
        if (!load_world_file(PASSWORD_PLAY)) new_world(ctx, true);
        show_title_board();
        return;
    }
    load_world_command();
}

// True when the load gave 0. A false result leaves the clean-up to the caller, and the callers
// here answer it with new_world(ctx, true).
bool TitleMenu::load_world_file(uint8_t password_mode) {
    WorldFileHooks hooks;
    hooks.prompt = &prompt_;
    hooks.progress = progress_;
    return load_world(*ctx_, hooks, ctx_->world->file_name, password_mode, false) == 0;
}

// Board 0 of the world in memory, dark, to be faded in by the next cycle.
void TitleMenu::show_title_board() {
    Context& ctx = *ctx_;
    (void)make_board_current(ctx, 0);
    start_game(ctx);
    // Has to follow make_board_current, since the limit is read from the header of the board now
    // in memory.
    set_engine_counter(ctx, "TIME", static_cast<int16_t>(ctx.world->board.header.time_limit));
    ctx.palette->fade_out_now();
    first_frame_ = true;
    show_message(*ctx.world, TITLE_MESSAGE);
}

void TitleMenu::blank_with_default_palette() {
    Context& ctx = *ctx_;
    ctx.screen->clear_page(32, 7, ctx.screen->visible_page());
    ctx.palette->load_default_palette();
    ctx.palette->fade_in();
}

void TitleMenu::silence() {
    if (ctx_->speaker) ctx_->speaker->stop_sfx();
}

// Returns whether the palette was dark, which the caller must hand to refade_after_popup. The page
// is cleared while still dark, so that the board does not flash up when the colours return.
bool TitleMenu::unfade_for_popup() {
    Palette& palette = *ctx_->palette;
    if (!palette.palette_faded()) return false;
    ctx_->screen->clear_page(32, 7, ctx_->screen->visible_page());
    palette.fade_in_now();
    return true;
}

void TitleMenu::refade_after_popup(bool was_faded) {
    if (was_faded) ctx_->palette->fade_out_now();
}

// Shows the pointer only if it is hidden, as hide_pointer hides it only if it is shown. Calls
// therefore never pile up in the mouse's hide count, and an extra one does no harm.
void TitleMenu::show_pointer() {
    Mouse& mouse = tk_.mouse;
    if (mouse.present() && mouse.hide_count() > 0) mouse.show_pointer();
}

void TitleMenu::hide_pointer(bool whatever_the_counter) {
    Mouse& mouse = tk_.mouse;
    if (!mouse.present() || mouse.hide_count() > 0) return;
    // A nonzero CURSORSTATE counter keeps the pointer on the screen, unless the caller insists on
    // hiding it.
    if (!whatever_the_counter && engine_counter(*ctx_, "CURSORSTATE") != 0) return;
    mouse.hide_pointer();
}

void TitleMenu::set_mode() {
    PlaySession& session = ctx_->engine->session;
    session.program_mode = session.debug_window_on ? MODE_DEBUG_WINDOW : MODE_PLAY;
}

void TitleMenu::act(int key) {
    // Folds letters, so 's' (115) becomes 'S' (83). Key codes outside 1 to 255 are left alone,
    // because toupper is not defined for them.
    if (key > 0 && key < 256) key = std::toupper(key);
    switch (key) {
        case KEY_ENTER: {
            const int chosen = main_menu();
            // Goes one level deep at most, since main_menu never returns KEY_ENTER.
            if (chosen != KEY_NONE) act(chosen);
            return;
        }
        case KEY_ESC: {
            const bool faded = unfade_for_popup();
            show_pointer();
            const int answer = ask_yes_no(tk_, "Quit to DOS- Are you sure?");
            hide_pointer(false);
            refade_after_popup(faded);
            if (answer == 0) leave_ = true;
            return;
        }
        case KEY_F2:
        case 'S': settings_command(); return;
        case KEY_F3:
        case 'L': load_world_command(); return;
        case KEY_F4:
        case 'R': restore_command(false); return;
        case KEY_F5:
        case 'P': play_command(); return;
        case KEY_F6:
            ctx_->engine->session.debug_window_on = !ctx_->engine->session.debug_window_on;
            set_mode();
            return;
        case KEY_F8:
        case 'E': editor_command(); return;
        case KEY_F10: restore_command(true); return;
        case KEY_ALT_W: reset_display(); return;
        case ']':
            save_screenshot(*ctx_->platform->files, *ctx_->screen, *ctx_->charset, *ctx_->palette);
            return;
        default: return;
    }
}

// The main menu; the key it hands on (KEY_NONE for none).
int TitleMenu::main_menu() {
    const bool faded = unfade_for_popup();
    // The screen is saved after the unfading, which may have cleared the page, and restored before
    // the palette goes dark again.
    save_screen(tk_);
    draw_window(tk_, MENU_LEFT, MENU_TOP, MENU_RIGHT, MENU_BOTTOM, MENU_COLORS, true, true);
    TextScreen& screen = tk_.screen;
    screen.draw_text_line(" Main Menu ", 35, MENU_TOP, MENU_TITLE_COLOR, tk_.page(), false);
    for (size_t i = 0; i < std::size(MENU_LINES); ++i)
        screen.draw_text_line(MENU_LINES[i].text, 32, MENU_TOP + 1 + static_cast<int>(i),
                              MENU_LINE_COLOR, tk_.page(), false);
    show_pointer();
    int key;
    do key = get_key(tk_);
    while (key == KEY_NONE);
    if (key == KEY_ENTER || key == KEY_ESC) {
        key = KEY_NONE;  // closes the menu; only the Esc line asks to quit
    } else if (key == KEY_CLICK) {
        // Turns the clicked row into an index: row 13 gives 13 - 8 = 5, the restore line. Clicks
        // on the frame (columns 30 and 52, rows 7 and 18) or outside it count as no choice.
        const int row = tk_.click_row - (MENU_TOP + 1);
        const bool inside = tk_.click_column >= 31 && tk_.click_column <= 51 && row >= 0 &&
                            row < static_cast<int>(std::size(MENU_LINES));
        key = inside ? MENU_LINES[row].key : KEY_NONE;
    }
    restore_screen(tk_);
    hide_pointer(false);
    refade_after_popup(faded);
    return key;
}

void TitleMenu::load_world_command() {
    Context& ctx = *ctx_;
    World& world = *ctx.world;
    const bool faded = unfade_for_popup();
    show_pointer();
    // Twelve characters and the terminator, enough for an 8.3 name. The array starts zeroed and
    // strncpy fills at most 12, so the text always ends in a zero; a longer name is cut.
    std::array<char, 13> name{};
    const std::string shown = std::filesystem::path(world.file_name).filename().string();
    std::strncpy(name.data(), shown.c_str(), name.size() - 1);
    const int chosen = choose_file(tk_, ctx, "*.KWT", name, "Load World", true);
    hide_pointer(false);
    refade_after_popup(faded);
    // Nothing of the current world has been touched up to here, so cancelling lets the title board
    // go on.
    if (chosen != 0) return;
    ctx.palette->fade_out();
    if (ctx.music) ctx.music->stop_music();
    silence();
    blank_with_default_palette();
    // Kept with its directory, so that moving about in a chooser later never
    // loses it.
    world.file_name = ctx.platform->files->find(name.data()).value_or(std::string(name.data()));
    if (!load_world_file(PASSWORD_PLAY)) new_world(ctx, true);
    (void)make_board_current(ctx, 0);
    // Sent once board 0 is current and before start_game, which is the difference from
    // show_title_board. After a failed load it goes to the empty world's board.
    if (ctx.engine->hooks.send_builtin_label)
        ctx.engine->hooks.send_builtin_label(ctx, 0, EVENT_JUSTLOADED);
    start_game(ctx);
    set_engine_counter(ctx, "TIME", static_cast<int16_t>(world.board.header.time_limit));
    ctx.palette->fade_out_now();
    first_frame_ = true;
    show_message(world, TITLE_MESSAGE);
}

void TitleMenu::play_command() {
    Context& ctx = *ctx_;
    if (ctx.world->header.only_from_swap) {
        const bool faded = unfade_for_popup();
        show_pointer();
        if (ctx.reporter)
            (void)error_box(*ctx.reporter,
                            "You can only play this game via a swap from another game", BOX_WARNING,
                            OPT_OK | OPT_HELP, 0x3101);
        hide_pointer(false);
        refade_after_popup(faded);
        return;
    }
    ctx.palette->fade_out();
    blank_with_default_palette();
    // Loads the world afresh, so that what the title board's cycles changed does not carry over
    // into the game.
    if (!load_world_file(PASSWORD_NONE)) {
        new_world(ctx, true);
        (void)make_board_current(ctx, 0);
        start_game(ctx);
        return;
    }
    start_game_on_board(ctx, ctx.world->header.first_board);
    ctx.palette->fade_out_now();
    run_game(true);
}

// Quick takes the session's quicksave name and does nothing when there is none; otherwise the
// player chooses a file.
void TitleMenu::restore_command(bool quick) {
    Context& ctx = *ctx_;
    PlaySession& session = ctx.engine->session;
    std::string file = session.quicksave_name;
    if (quick) {
        if (file.empty()) return;
    } else {
        const bool faded = unfade_for_popup();
        show_pointer();
        std::optional<std::string> chosen = choose_saved_game(ctx);
        hide_pointer(false);
        refade_after_popup(faded);
        if (!chosen) return;
        file = *chosen;
    }
    bool first_frame = false;
    switch (restore_game(ctx, file, first_frame)) {
        case RestoreResult::RESTORED: run_game(first_frame); return;
        case RestoreResult::KEPT: return;  // the title board goes on as it was
        case RestoreResult::EMPTIED:
            ctx.palette->fade_out();
            new_world(ctx, true);
            // The world is gone in both cases. A quickload stays on the title screen and has the
            // next cycle treated as a first frame, while a chosen restore ends the title screen.
            if (quick) {
                first_frame_ = true;
            } else {
                leave_ = true;
            }
            return;
    }
}

void TitleMenu::run_game(bool first_frame) {
    Context& ctx = *ctx_;
    silence();
    World& world = *ctx.world;
    // The restart position is wherever the player stands as play begins, for a new game and a
    // restored one alike.
    world.game.restart_x = world.game.player_x;
    world.game.restart_y = world.game.player_y;
    (void)play_loop(ctx, first_frame);
    reload_after_game();
}

void TitleMenu::reload_after_game() {
    Context& ctx = *ctx_;
    if (ctx.music) ctx.music->stop_music();
    ctx.screen->clear_page(32, 7, ctx.screen->visible_page());
    ctx.palette->load_default_palette();
    ctx.palette->set_all_intensity(100);
    ctx.palette->fade_in();
    // Play has changed the world in memory, so the title board comes from the file again, under
    // whatever name file_name holds by now.
    if (!load_world_file(PASSWORD_NONE)) new_world(ctx, true);
    show_title_board();
}

void TitleMenu::editor_command() {
    Context& ctx = *ctx_;
    if (!editor_) {
        tk_.error_beep();
        return;
    }
    ctx.palette->fade_out();
    silence();
    ctx.palette->set_all_intensity(100);
    editor_->run_editor(ctx);
    set_mode();
    hide_pointer(true);
    // Drops what the editor left in memory. With a file name the world is read back from disk;
    // without one the title board is that of the empty world.
    new_world(ctx, false);
    if (!ctx.world->file_name.empty()) {
        blank_with_default_palette();
        if (!load_world_file(PASSWORD_NONE)) new_world(ctx, true);
    }
    show_title_board();
}

void TitleMenu::settings_command() {
    const bool faded = unfade_for_popup();
    (void)game_settings(*ctx_);
    hide_pointer(true);
    refade_after_popup(faded);
}

// Sets the display up again without touching the world or the session. The mode comes first,
// because the cursor shape, blinking, character set and palette have to be put back on top of it;
// 350 lines is the mode that stays.
void TitleMenu::reset_display() {
    Context& ctx = *ctx_;
    Display* display = ctx.platform->display;
    if (!display) return;
    display->set_text_mode(400);
    display->set_text_mode(350);
    ctx.screen->set_cursor_shape(CURSOR_HIDDEN);
    ctx.screen->set_blink(false);
    ctx.charset->upload_charset();
    ctx.palette->send_palette(false);
}

}  // namespace kw
