// The worst board for the robots: 100 x 100 cells, all 199 robot slots used,
// each robot running a loop of counter arithmetic and label jumps that fills
// its 40 commands every cycle, played at speed 1 with the frame drawn. Beside
// it the floor: the board update's sweep over the 10000 cells with nothing to
// run.
#include <benchmark/benchmark.h>

#include <string>

#include "game/board_update.h"
#include "game/engine.h"
#include "game/game_cycle.h"
#include "screen/charset_palette.h"
#include "screen/text_screen.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

constexpr const char* LOOP_PROGRAM =
    ": \"top\"\n"
    "inc \"total\" by 1\n"
    "dec \"down\" by 2\n"
    "set \"copy\" to \"total\"\n"
    "inc \"local\" by 3\n"
    "goto \"top\"\n";

struct Board100 {
    test::RobotWorld rw{100, 100};
    TextScreen screen{rw.platform.display};
    Charset charset{rw.platform.display};
    Palette palette{rw.platform.display};
    int slots = 0;

    Board100() {
        rw.ctx.screen = &screen;
        rw.ctx.charset = &charset;
        rw.ctx.palette = &palette;
        Board& b = rw.world->board;
        for (int i = 0; i < LAYER_SIZE; ++i) {
            b.level_id[static_cast<size_t>(i)] = (i % 3) ? FLOOR : GEM;
            b.level_color[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        }
        rw.world->counters[COUNTER_TIME].value = 30000;
        rw.place_player(50, 51);
    }
    void fill_robots(const char* program = LOOP_PROGRAM) {
        // 199 different cells spread over the board.
        for (int k = 0; k < GLOBAL_ROBOT - 1; ++k) {
            const int x = (k * 37) % 100;
            const int y = (k / 100) * 50 + (k * 53) % 50;
            // Built piece by piece: GCC 12 takes a literal + temporary string
            // for an overlapping copy (-Wrestrict) in optimised builds.
            std::string name = "R";
            name += std::to_string(k);
            slots += rw.add_robot(x, y, program, name) != 0;
        }
    }
};

void BM_WorstRobotBoardCycle(benchmark::State& state) {
    Board100 board;
    board.fill_robots();
    int commands = 0;
    board.rw.engine.hooks.robot_command = [&commands](Context&, int, int) { ++commands; };
    bool first_frame = false;
    run_cycle(board.rw.ctx, true, first_frame);
    board.rw.engine.hooks.robot_command = nullptr;
    if (board.slots != GLOBAL_ROBOT - 1 || commands != 40 * (GLOBAL_ROBOT - 1)) {
        state.SkipWithError("the board does not run 199 robots of 40 commands");
        return;
    }
    for (auto _ : state) {
        run_cycle(board.rw.ctx, true, first_frame);
        benchmark::DoNotOptimize(board.rw.world->counters[9].value);
    }
    state.counters["cycles_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorstRobotBoardCycle)->Unit(benchmark::kMicrosecond);

// The same board with every robot stopped: what the turns cost around their
// commands.
void BM_StoppedRobotBoardCycle(benchmark::State& state) {
    Board100 board;
    board.fill_robots("end");
    bool first_frame = false;
    for (auto _ : state) run_cycle(board.rw.ctx, true, first_frame);
}
BENCHMARK(BM_StoppedRobotBoardCycle)->Unit(benchmark::kMicrosecond);

void BM_BoardUpdateSweep(benchmark::State& state) {
    Board100 board;
    for (auto _ : state) {
        update_board(board.rw.ctx);
        benchmark::DoNotOptimize(board.rw.world->board.update_marks[0]);
    }
}
BENCHMARK(BM_BoardUpdateSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
