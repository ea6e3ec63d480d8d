// One game frame drawn onto a page: a busy board with lines, webs, creatures
// and a normal overlay, every cell of the 74 x 21 viewport computed.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/headless/headless_display.h"
#include "screen/board_view.h"
#include "screen/text_screen.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

void BM_DrawGameFrame(benchmark::State& state) {
    auto w = std::make_unique<World>();
    Board& b = w->board;
    constexpr uint8_t things[] = {LINE, WEB, GEM, SNAKE, FIRE, SPACE, SCROLL, TRANSPORT, FLOOR};
    for (int i = 0; i < LAYER_SIZE; ++i) {
        b.level_id[i] = things[i % std::size(things)];
        b.level_color[i] = static_cast<uint8_t>(i);
        b.level_param[i] = static_cast<uint8_t>(i * 7);
        b.under_id[i] = FLOOR;
        b.under_color[i] = 0x60;
        b.overlay_char[i] = (i % 5) ? ' ' : 'o';
        b.overlay_color[i] = 0x0C;
    }
    b.header.overlay_mode = 1;
    reset_thing_tables(w->things);
    w->game.player_x = 50;
    w->game.player_y = 25;
    w->counters[TIME_COUNTER_ENTRY].value = 300;
    HeadlessDisplay display;
    TextScreen screen(display);
    FrameOptions frame;
    frame.page = 1;
    for (auto _ : state) {
        draw_game_frame(*w, screen, frame);
        screen.show_page(1);
        benchmark::DoNotOptimize(screen.page(1));
    }
}
BENCHMARK(BM_DrawGameFrame);

}  // namespace
}  // namespace kw
