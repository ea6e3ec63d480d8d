// One whole game cycle at speed 1 on a full 100 x 100 board: timers, keys, the
// global robot's turn, the board update, death, the frame on the hidden page
// and its swap. The engine's hooks are empty here, so the update and the
// robots' turns cost nothing yet; the figure is what the cycle itself adds to
// them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "game/engine.h"
#include "game/game_cycle.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/random.h"
#include "screen/text_screen.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

void BM_RunCycle(benchmark::State& state) {
    auto w = std::make_unique<World>();
    Board& b = w->board;
    b.header.board_width = 100;
    b.header.board_height = 100;
    constexpr uint8_t things[] = {LINE, WEB, GEM, SNAKE, FIRE, SPACE, SCROLL, TRANSPORT, FLOOR};
    for (int i = 0; i < LAYER_SIZE; ++i) {
        b.level_id[i] = things[i % std::size(things)];
        b.level_color[i] = static_cast<uint8_t>(i);
        b.level_param[i] = static_cast<uint8_t>(i * 7);
        b.under_id[i] = FLOOR;
        b.under_color[i] = 0x60;
    }
    b.level_id[50 + 50 * 100] = PLAYER;
    w->game.player_x = 50;
    w->game.player_y = 50;
    reset_thing_tables(w->things);
    constexpr const char* names[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};
    for (int i = 0; i < 9; ++i) std::strcpy(w->counters[i].name, names[i]);
    w->counters[5].value = 3;
    w->counters[6].value = 100;
    w->counters[7].value = 30000;

    HeadlessDisplay display;
    HeadlessTimer timer;
    HeadlessInput input(timer);
    Keyboard keyboard(input);
    TextScreen screen(display);
    Charset charset(display);
    Palette palette(display);
    Random random(1);
    Engine engine;
    engine.cycle.game_speed = 1;
    Platform platform;
    platform.display = &display;
    platform.input = &input;
    platform.timer = &timer;
    Context ctx;
    ctx.world = w.get();
    ctx.engine = &engine;
    ctx.screen = &screen;
    ctx.charset = &charset;
    ctx.palette = &palette;
    ctx.keyboard = &keyboard;
    ctx.random = &random;
    ctx.platform = &platform;

    bool first_frame = false;
    for (auto _ : state) {
        run_cycle(ctx, true, first_frame);
        benchmark::DoNotOptimize(screen.page(screen.visible_page()));
    }
}
BENCHMARK(BM_RunCycle);

}  // namespace
}  // namespace kw
