// One board update's worth of projectiles, rotators and pushes on a full
// 100 x 100 board: every cell is visited in row order and each bullet,
// shooting fire, missile, lazer and rotator acts as the board update lets it,
// while pushers shove lines of boulders into transports. The board is put
// back between iterations (outside the timing), so every update has the same
// crowd to move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/projectiles.h"
#include "game/push.h"
#include "game/rotators.h"
#include "robot/engine_hooks.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

void BM_ProjectilesUpdate(benchmark::State& state) {
    auto w = std::make_unique<World>();
    Board& b = w->board;
    clear_layers(b);
    b.header.board_width = 100;
    b.header.board_height = 100;
    reset_thing_tables(w->things);
    constexpr const char* names[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};
    for (int i = 0; i < 9; ++i) std::strcpy(w->counters[i].name, names[i]);
    w->counters[6].value = 100;

    // Rows of each kind, with room to fly between them.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int i = x + y * 100;
            uint8_t id = SPACE, param = 0;
            switch (y % 8) {
                case 0:
                    id = x % 2 ? BULLET : FLOOR;
                    param = static_cast<uint8_t>(x & 15);
                    break;
                case 1:
                    id = x % 3 ? SHOOTING_FIRE : SPACE;
                    param = static_cast<uint8_t>((x & 3) << 1);
                    break;
                case 2:
                    id = x % 2 ? MISSILE : NORMAL;
                    param = static_cast<uint8_t>(x & 3);
                    break;
                case 3:
                    id = LAZER;
                    param = static_cast<uint8_t>(8 * (1 + x % 31));
                    break;
                case 4: id = x % 3 == 1 ? CW_ROTATE : BOULDER; break;
                case 5:
                    // A pusher, three boulders, a transport to open floor.
                    id = x % 10 == 0   ? PUSHER
                         : x % 10 < 4  ? BOULDER
                         : x % 10 == 4 ? TRANSPORT
                                       : SPACE;
                    param = DIR_EAST;
                    break;
                default:
                    id = x % 5 == 0 ? SEEKER : SPACE;
                    param = 127;
                    break;
            }
            b.level_id[i] = id;
            b.level_param[i] = param;
        }
    }
    b.level_id[50 + 97 * 100] = PLAYER;
    w->game.player_x = 50;
    w->game.player_y = 97;
    const Board start = b;

    Engine engine;
    install_engine_hooks(engine.hooks);
    Random random(1);
    Context ctx;
    ctx.world = w.get();
    ctx.engine = &engine;
    ctx.random = &random;

    for (auto _ : state) {
        engine.cycle.slow_toggle ^= 1;
        const bool slow = engine.cycle.slow_toggle == 0;
        b.update_marks.fill(0);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const int i = x + y * 100;
                if (b.update_marks[i] & MARK_CHANGED) continue;
                const uint8_t param = b.level_param[i];
                switch (b.level_id[i]) {
                    case BULLET: update_bullet(ctx, x, y, param); break;
                    case SHOOTING_FIRE: update_shooting_fire(ctx, x, y, param); break;
                    case MISSILE: update_missile(ctx, x, y, param); break;
                    case LAZER: update_lazer(ctx, x, y, param); break;
                    case SEEKER: update_seeker(ctx, x, y, param); break;
                    case CW_ROTATE: update_cw_rotate(ctx, x, y, param); break;
                    case PUSHER:
                        if (slow) move_thing(ctx, x, y, param, MF_PUSH);
                        break;
                    default: break;
                }
            }
        }
        benchmark::DoNotOptimize(b.level_id.data());
        state.PauseTiming();
        b = start;
        w->counters[6].value = 100;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectilesUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
