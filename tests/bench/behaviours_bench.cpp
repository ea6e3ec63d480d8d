// The board update (update_board, as the cycle calls it) on a full 100 x 100
// board crowded with creatures, fire over grass, explosions growing among
// bombs and boulders, and bullets, guns firing across it. The board is put
// back every 40 updates (outside the timing), before the crowd has burnt
// out, so that each timed update has about the same work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "game/board_update.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "robot/engine_hooks.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

void BM_BehavioursUpdate(benchmark::State& state) {
    auto w = std::make_unique<World>();
    Board& b = w->board;
    clear_layers(b);
    b.header.board_width = 100;
    b.header.board_height = 100;
    reset_thing_tables(w->things);
    constexpr const char* names[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};
    for (int i = 0; i < 9; ++i) std::strcpy(w->counters[i].name, names[i]);
    w->counters[6].value = 30000;

    constexpr uint8_t creatures[] = {SNAKE,  EYE,    THIEF, RUNNER,   GHOST,          DRAGON,
                                     SPIDER, GOBLIN, BEAR,  BEAR_CUB, SPITTING_TIGER, SLIMEBLOB};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int i = x + y * 100;
            uint8_t id = SPACE, color = 7, param = 0;
            switch ((y / 2) % 5) {
                case 0:  // creatures, every other cell
                    if (x % 2 == 0) {
                        id = creatures[(x / 2 + y) % std::size(creatures)];
                        param = static_cast<uint8_t>((x * 37 + y * 11) & 0xC7);
                    }
                    break;
                case 1:  // grass with fires in it
                    id = x % 9 == 0 ? FIRE : CARPET;
                    color = 2;
                    break;
                case 2:  // explosions among bombs and boulders
                    id = x % 6 == 0 ? EXPLOSION : x % 6 == 3 ? BOMB : x % 2 ? BOULDER : FLOOR;
                    param = id == EXPLOSION ? 0x30 : 0;
                    break;
                case 3:  // bullets
                    id = x % 2 ? BULLET : SPACE;
                    param = static_cast<uint8_t>((x & 3) | 8);
                    break;
                default:  // guns
                    id = x % 10 == 0 ? BULLET_GUN : x % 10 == 5 ? SPINNING_GUN : SPACE;
                    param = static_cast<uint8_t>(0x07 | ((x & 3) << 3));
                    break;
            }
            b.level_id[i] = id;
            b.level_color[i] = color;
            b.level_param[i] = param;
        }
    }
    b.level_id[50 + 99 * 100] = PLAYER;
    w->game.player_x = 50;
    w->game.player_y = 99;
    const Board start = b;

    Engine engine;
    install_engine_hooks(engine.hooks);
    Random random(1);
    Context ctx;
    ctx.world = w.get();
    ctx.engine = &engine;
    ctx.random = &random;

    int n = 0;
    for (auto _ : state) {
        update_board(ctx);
        benchmark::DoNotOptimize(b.level_id.data());
        if (++n % 40 == 0) {
            state.PauseTiming();
            b = start;
            w->counters[6].value = 30000;
            state.ResumeTiming();
        }
    }
    state.counters["cycles_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BehavioursUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
