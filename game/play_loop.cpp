// The play loop; see play_loop.h. The game menu and the status window are in
// game_menu.cpp, the settings in game_settings.cpp, saving and restoring in
// saved_games.cpp.
#include "game/play_loop.h"

#include <memory>
#include <string>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/game_cycle.h"
#include "game/inventory.h"
#include "game/play_support.h"
#include "game/player_prompts.h"
#include "game/saved_games.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/screenshot.h"
#include "screen/text_screen.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {

namespace {

// Runs game cycles until the player quits or a restore fails, and acts on one typed key between
// cycles. play_loop hands each key to Loop::act, which opens a pop-up, changes the session, the
// world or the cycle state, or sends a KEY label to the robots. Two members of Loop carry the
// outcome back: key, where a remaining Esc ends the loop, and load_failed, which ends it at once.
// Pop-ups run inside a DialogFrame, whose destructor gives the keyboard and the pointer back to
// the game.
constexpr uint16_t HELP_PLAY = 91;

// The keys the loop acts on.
enum PlayKey : int {
    PK_ENTER = 13,
    PK_ESC = 27,
    PK_ZERO = 48,
    PK_EQUALS = 61,
    PK_SCREENSHOT = 93,
    // The negative codes are the PC scan codes of keys without a character, negated: 82 for Insert
    // and 60 to 68 for F2 to F10.
    PK_INSERT = -82,
    PK_F2 = -60,
    PK_F3 = -61,
    PK_F4 = -62,
    PK_F5 = -63,
    PK_F6 = -64,
    PK_F7 = -65,
    PK_F8 = -66,
    PK_F9 = -67,
    PK_F10 = -68,
};

// The player's prompts on the toolkit while the loop runs, unless the
// program has already given the engine its own.
class PromptsInstalled {
public:
    // prompts_ stays empty when the engine already has prompts or there is no toolkit. The
    // destructor goes by that, so it takes back only what was installed here and the engine is not
    // left pointing at a destroyed object.
    explicit PromptsInstalled(Context& ctx) : engine_(*ctx.engine) {
        if (engine_.prompts || !ctx.toolkit) return;
        prompts_ = std::make_unique<ToolkitPrompts>(*ctx.toolkit);
        engine_.prompts = prompts_.get();
    }
    ~PromptsInstalled() {
        if (prompts_) engine_.prompts = nullptr;
    }
    PromptsInstalled(const PromptsInstalled&) = delete;
    PromptsInstalled& operator=(const PromptsInstalled&) = delete;

private:
    Engine& engine_;
    std::unique_ptr<ToolkitPrompts> prompts_;
};

// The state of one play_loop call. It holds references only, so the context, world and engine must
// outlive it; the handlers share key and load_failed to tell the loop how to go on.
struct Loop {
    Context& ctx;
    Toolkit& tk;
    World& world;
    Engine& engine;
    bool& first_frame;
    int key = 0;  // the current key, kept from one pass to the next
    bool load_failed = false;

    PlaySession& session() { return engine.session; }
    CycleState& cycle() { return engine.cycle; }
    void act(int code);
    void toggle_bomb_type();
    void display_reset();
    void screenshot();
    void toggle_debug_window();
    void fill_inventory();
    void clear_neighbours();
    void restore(bool quick);
};

// The strength flips (1 - 0 is 1, 1 - 1 is 0) even where the player may not bomb; the lock and
// can_bomb only hold back the sound and the message.
void Loop::toggle_bomb_type() {
    if (cycle().game_over) return;
    cycle().bomb_type = static_cast<uint8_t>(1 - cycle().bomb_type);
    const BoardHeader& h = world.board.header;
    if (h.player_lock_attack || !h.can_bomb) return;
    if (engine.hooks.play_sfx) engine.hooks.play_sfx(ctx, 35);
    show_message(world, cycle().bomb_type ? "You switch to high strength bombs."
                                          : "You switch to low strength bombs.");
}

// The display's mode set again, first with 400 and then with 350 lines, no
// cursor, bright backgrounds, and the world's characters and colours sent
// again: what mends a display another program has disturbed.
void Loop::display_reset() {
    if (ctx.platform && ctx.platform->display) {
        ctx.platform->display->set_text_mode(400);
        ctx.platform->display->set_text_mode(350);
    }
    TextScreen& screen = tk.screen;
    screen.set_cursor_shape(CURSOR_HIDDEN);
    screen.set_blink(false);
    if (ctx.charset) ctx.charset->upload_charset();
    if (ctx.palette) ctx.palette->send_palette(false);
}

void Loop::screenshot() {
    if (!ctx.platform || !ctx.platform->files || !ctx.charset || !ctx.palette) return;
    save_screenshot(*ctx.platform->files, tk.screen, *ctx.charset, *ctx.palette);
}

void Loop::toggle_debug_window() {
    PlaySession& s = session();
    s.debug_window_on = !s.debug_window_on;
    // In the editor's mode only the flag flips; the program mode stays MODE_EDITOR.
    if (s.program_mode != MODE_EDITOR)
        s.program_mode = s.debug_window_on ? MODE_DEBUG_WINDOW : MODE_PLAY;
}

// F7: everything a tester needs, through the counters' own limits.
void Loop::fill_inventory() {
    if (session().debug_level == 0) return;
    // store_counter cuts HEALTH and LIVES down to the world's maximums; the other names here keep
    // the full 32767.
    for (const char* name : {"GEMS", "AMMO", "HEALTH", "COINS", "LIVES", "LOBOMBS", "HIBOMBS"})
        set_engine_counter(ctx, name, 32767);
    set_engine_counter(ctx, "TIME", static_cast<int16_t>(world.board.header.time_limit));
    GameState& g = world.game;
    g.score = 0;
    // Each of the 16 slots gets its own number as its colour, so there is one key of every colour
    // from 0 to 15 and no free slot is left.
    for (int i = 0; i < 16; ++i) g.keys[i] = static_cast<uint8_t>(i);
    cycle().game_over = false;
    BoardHeader& h = world.board.header;
    h.player_lock_attack = 0;
    h.player_lock_ew = 0;
    h.player_lock_ns = 0;
}

// F8: the player's eight neighbours cleared, those on the board only.
void Loop::clear_neighbours() {
    if (session().debug_level == 0 || cycle().game_over) return;
    static constexpr int OFFSETS[8][2] = {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0},
                                          {1, -1}, {1, 1},   {0, -1}, {0, 1}};
    const BoardHeader& h = world.board.header;
    const int px = world.game.player_x;
    const int py = world.game.player_y;
    for (const auto& o : OFFSETS) {
        const int x = px + o[0];
        const int y = py + o[1];
        // Tested before the cell is touched: at column 0 the three western neighbours have x = -1
        // and are skipped.
        if (x < 0 || y < 0 || x >= h.board_width || y >= h.board_height) continue;
        clear_cell(world.board, x, y);
    }
}

// Does nothing above debug level 1. A false result from either way of loading sets load_failed,
// and play_loop returns as soon as act comes back.
void Loop::restore(bool quick) {
    if (session().debug_level > 1) return;
    const bool ok = quick ? quick_load(ctx, first_frame) : restore_game_dialog(ctx, first_frame);
    if (ok) return;
    load_failed = true;
}

void Loop::act(int code) {
    key = code;
    switch (code) {
        case PK_ENTER: {
            // The menu gives back a key code, which is run as if it had been typed, so Esc chosen
            // there still asks for confirmation. The nested call sets key itself; only an empty
            // choice clears it here.
            const int chosen = game_menu(ctx);
            if (chosen != 0) act(chosen);
            else key = 0;
            return;
        }
        case PK_ESC: {
            DialogFrame frame(ctx);
            // An answer of 0 leaves PK_ESC in key, which is what ends the loop; any other answer
            // clears it and play goes on.
            if (confirm_box(tk, "Quit playing- Are you sure?") != 0) key = 0;
            return;
        }
        case PK_ZERO:
        case PK_INSERT:
        case PK_F5: toggle_bomb_type(); return;
        case PK_EQUALS: display_reset(); return;
        case PK_SCREENSHOT: screenshot(); return;
        case PK_F2: {
            DialogFrame frame(ctx);
            game_settings(ctx);
            return;
        }
        case PK_F3: save_game(ctx); return;
        case PK_F4: restore(false); return;
        case PK_F6: toggle_debug_window(); return;
        case PK_F7: fill_inventory(); return;
        case PK_F8: clear_neighbours(); return;
        case PK_F9: quick_save(ctx); return;
        case PK_F10: restore(true); return;
        default: break;
    }
    // 0 is missing because it has already switched the bombs above. Code 65 gives the label
    // "KEYA"; last_key is set before the label goes out.
    const bool digit = code >= '1' && code <= '9';
    const bool letter = code >= 'A' && code <= 'Z';
    if (!digit && !letter) return;
    world.board.header.last_key = static_cast<uint8_t>(code);
    std::string label = "KEY";
    label += static_cast<char>(code);
    if (engine.hooks.send_label) engine.hooks.send_label(ctx, "ALL", label);
}

}  // namespace

PlayEnd play_loop(Context& ctx, bool& first_frame) {
    Toolkit& tk = *ctx.toolkit;
    // The braces fill the members in the order they are declared, so a member added between them
    // shifts the rest.
    Loop loop{ctx, tk, *ctx.world, *ctx.engine, first_frame};
    PromptsInstalled prompts(ctx);

    HelpContextPushed help(tk, HELP_PLAY);
    tk.keyboard.set_key_mode(0);
    loop.cycle().game_over = false;
    tk.screen.show_page(0);
    tk.screen.set_draw_page(0);
    tk.mouse.set_pointer_page(0);

    for (;;) {
        if (loop.session().before_cycle) loop.session().before_cycle();
        // After a cycle that returns true no key is read in this pass.
        const bool changed = run_cycle(ctx, true, first_frame);
        if (!changed && key_pending(tk)) {
            int code = get_key(tk);
            // act knows capital letters only: 'a' (97) becomes 97 - 32 = 65, 'A'.
            if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
            loop.act(code);
            // This way out skips the fade, the key mode and the sound stop below; the help context
            // and the prompts are still given back by their destructors.
            if (loop.load_failed) return PlayEnd::LOAD_FAILED;
        }
        // Tested on every pass, with or without a new key, so a refused quit has to have cleared
        // key.
        if (loop.key == PK_ESC) break;
    }
    if (ctx.palette) ctx.palette->fade_out();
    tk.keyboard.set_key_mode(1);
    if (loop.engine.hooks.stop_sfx) loop.engine.hooks.stop_sfx(ctx);
    return PlayEnd::QUIT;
}

// The frame of the loop's pop-ups.

void pointer_per_cursorstate(Context& ctx) {
    if (!ctx.mouse) return;
    if (engine_counter(ctx, "CURSORSTATE") == 0) ctx.mouse->hide_pointer();
}

DialogFrame::DialogFrame(Context& ctx) : ctx_(ctx) {
    if (ctx.mouse) ctx.mouse->show_pointer();
    if (ctx.keyboard) ctx.keyboard->set_key_mode(1);
    // faded_ is true only when there is a palette, which lets the destructor use it without
    // another test.
    faded_ = ctx.palette && ctx.palette->palette_faded();
    if (faded_) {
        // Cleared while still dark, so that the fade-in does not light up the old contents of the
        // page.
        if (ctx.screen) ctx.screen->clear_page(' ', 7, ctx.screen->draw_page());
        ctx.palette->fade_in_now();
    }
}

// Darkens the screen again only if the frame lit it. After dismiss() the palette, key mode and
// pointer stay as they are.
DialogFrame::~DialogFrame() {
    if (dismissed_) return;
    if (faded_) ctx_.palette->fade_out_now();
    if (ctx_.keyboard) ctx_.keyboard->set_key_mode(0);
    pointer_per_cursorstate(ctx_);
}

// "games/a.sav" gives "games/", and "a.sav" gives an empty view. The result points into the
// caller's characters and is valid only as long as they are.
std::string_view directory_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string_view file_name_of(std::string_view path) {
    return path.substr(directory_of(path).size());
}

}  // namespace kw
