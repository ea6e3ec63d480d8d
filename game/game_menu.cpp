// The game menu (Enter during play) and the status window beside it.
#include <cstring>
#include <string>

#include "game/engine.h"
#include "game/inventory.h"
#include "game/play_loop.h"
#include "game/play_support.h"
#include "screen/charset_palette.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {

namespace {

constexpr FrameColors PLAY_FRAME{0x19, 0x10, 0x18};
constexpr uint8_t LABEL_COLOR = 27;
constexpr uint8_t VALUE_COLOR = 31;
constexpr uint8_t EMPTY_KEY = 127;

// Drawn from row 6 down, one line a row. The order and count must match CLICK_KEYS, thirteen
// entries in both, and the row range in clicked_key.
constexpr const char* MENU_LINES[] = {
    "F1    - Help",
    "Enter - Menu/status",
    "Esc   - Exit to title",
    "F2    - Settings",
    "F3    - Save game",
    "F4    - Restore game",
    "F5/Ins- Toggle bomb type",
    "F6    - Debug menu",
    "F9    - Quicksave",
    "F10   - Quickload",
    "Arrows- Move",
    "Space - Shoot (w/dir)",
    "Delete- Bomb",
};

// The key each line of the menu stands for when clicked (0: none), rows 6
// to 18.
constexpr int CLICK_KEYS[] = {KEY_F1, 0, KEY_ESC, -60, -61, -62, -63, -64, -67, -68, 0, 0, 0};

// The running potion timers on the window's bottom edge.
struct TimerMark {
    const char* text;
    int column;
    uint8_t color;
    uint8_t GameState::*timer;
};
constexpr TimerMark TIMER_MARKS[] = {
    {"-W-", 43, 28, &GameState::firewalker_timer}, {"-F-", 47, 27, &GameState::freeze_timer},
    {"-S-", 51, 30, &GameState::slow_timer},       {"-W-", 55, 31, &GameState::wind_timer},
    {"-B-", 59, 25, &GameState::blind_timer},
};

void text(Toolkit& tk, std::string_view s, int x, int y, uint8_t color) {
    tk.screen.draw_text(s, x, y, color, tk.screen.draw_page(), false);
}

// Gives the key of the menu line last clicked, or 0 outside the lines. Row 9 gives index 3, so -60
// for the Settings line. The range tests must come first, since the lookup itself has no bounds
// check.
int clicked_key(const Toolkit& tk) {
    if (tk.click_column < 11 || tk.click_column > 31) return 0;
    if (tk.click_row < 6 || tk.click_row > 18) return 0;
    return CLICK_KEYS[tk.click_row - 6];
}

}  // namespace

// The value comes from the get_counter hook when one is set, otherwise from engine_counter. It
// stands 16 columns right of the name, so names at 39 put values at 55, in line with the score.
void draw_status_line(Context& ctx, std::string_view name, int x, int y, bool only_if_nonzero) {
    Toolkit& tk = *ctx.toolkit;
    const auto& read = ctx.engine->hooks.get_counter;
    const int value = read ? read(ctx, name) : engine_counter(ctx, name);
    if (only_if_nonzero && value == 0) return;
    text(tk, name, x, y, LABEL_COLOR);
    text(tk, std::to_string(value), x + 16, y, VALUE_COLOR);
}

void draw_status(Context& ctx) {
    Toolkit& tk = *ctx.toolkit;
    const World& world = *ctx.world;
    const GameState& g = world.game;
    draw_frame(tk.screen, tk.screen.draw_page(), 37, 4, 67, 21, PLAY_FRAME, true, true);
    int row = 5;
    for (const char* name : {"Gems", "Ammo", "Health", "Lives", "Lobombs", "Hibombs", "Coins"})
        draw_status_line(ctx, name, 39, row++, false);
    // The row comes from i, so a skipped counter leaves a blank row and slot 2 stays on row 17.
    for (int i = 0; i < 6; ++i) {
        const char* name = world.status_counters[i];
        // The length is bounded because a name that fills its field has no terminating zero.
        const std::string_view counter(name, strnlen(name, NAME_FIELD));
        if (!counter.empty()) draw_status_line(ctx, counter, 39, 15 + i, true);
    }
    text(tk, "Score", 39, 12, LABEL_COLOR);
    text(tk, std::to_string(g.score), 55, 12, VALUE_COLOR);
    text(tk, "Keys", 39, 13, LABEL_COLOR);
    for (int i = 0; i < 16; ++i) {
        if (g.keys[i] == EMPTY_KEY) continue;
        tk.screen.put_cell(12, static_cast<uint8_t>(g.keys[i] + 16), 55 + i % 8, 13 + i / 8,
                           tk.screen.draw_page());
    }
    // Bomb type 0 marks row 9, Lobombs, and type 1 marks row 10, Hibombs, so this depends on the
    // name order above.
    text(tk, "(cur.)", 48, 9 + ctx.engine->cycle.bomb_type, 25);
    for (const TimerMark& m : TIMER_MARKS)
        if (g.*m.timer) text(tk, m.text, m.column, 21, m.color);
}

int game_menu(Context& ctx) {
    Toolkit& tk = *ctx.toolkit;
    save_screen(tk);
    // With the palette faded out the menu would be invisible, so the page is blanked and faded in
    // for the menu alone.
    const bool faded = ctx.palette && ctx.palette->palette_faded();
    if (faded) {
        tk.screen.clear_page(' ', 7, tk.screen.draw_page());
        ctx.palette->fade_in_now();
    }
    draw_window(tk, 8, 5, 35, 19, PLAY_FRAME, true, true);
    int row = 6;
    for (const char* line : MENU_LINES) text(tk, line, 10, row++, VALUE_COLOR);
    text(tk, " Game Menu ", 13, 5, 30);
    draw_status(ctx);
    tk.mouse.show_pointer();

    int key = 0;
    while (key == 0) key = get_key(tk);
    if (faded) ctx.palette->fade_out_now();
    // Tested before a click is translated: pressing Esc or Enter just closes the menu, while a
    // click on the Esc line still returns KEY_ESC to the caller.
    if (key == KEY_ESC || key == KEY_ENTER) key = 0;
    if (key == KEY_CLICK) key = clicked_key(tk);

    pointer_per_cursorstate(ctx);
    restore_screen(tk);
    if (faded) ctx.palette->fade_out_now();
    return key;
}

}  // namespace kw
