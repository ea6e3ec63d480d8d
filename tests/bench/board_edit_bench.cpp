// The robot commands that go over a whole 100 x 100 board in one command:
// CHANGE of every cell of a kind, and COPY BLOCK of the board shifted by one
// column onto itself. Each iteration is one robot turn that runs the command
// (and the END after it); items are cells visited.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "robot/interpreter.h"
#include "tests/bench/bench_check.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

struct FullBoard {
    test::RobotWorld rw{100, 100};

    FullBoard() {
        Board& b = rw.world->board;
        for (size_t i = 0; i < LAYER_SIZE; ++i) {
            b.level_id[i] = (i % 7) ? FLOOR : GEM;
            b.level_color[i] = static_cast<uint8_t>(i);
            b.level_param[i] = static_cast<uint8_t>(i / 7);
        }
        rw.place_player(50, 99);
    }
    // One turn of the robot in slot from its first line.
    void turn(int slot, int x, int y) {
        rw.robot(slot).program_position = 1;
        run_robot(rw.ctx, slot, x, y);
    }
};

// Every cell that is not a robot or the player changes, back and forth
// between two robots' programs, so every command writes 9997 cells.
void BM_ChangeWholeBoard(benchmark::State& state) {
    FullBoard f;
    Board& b = f.rw.world->board;
    for (size_t i = 0; i < LAYER_SIZE; ++i)
        if (b.level_id[i] != PLAYER) b.level_id[i] = FLOOR;
    const int there = f.rw.add_robot(0, 0, "change from c?? Floor p?? to c1? Gem p07\nend");
    const int back = f.rw.add_robot(1, 0, "change from c?? Gem p?? to c0? Floor p00\nend");
    bench::must(there != 0 && back != 0, "the robots' programs");
    auto count = [&](uint8_t id) { return std::count(b.level_id.begin(), b.level_id.end(), id); };
    f.turn(there, 0, 0);
    bench::must(count(GEM) == LAYER_SIZE - 3, "the change there");
    f.turn(back, 1, 0);
    bench::must(count(FLOOR) == LAYER_SIZE - 3, "the change back");
    bool odd = false;
    for (auto _ : state) {
        if (odd) {
            f.turn(back, 1, 0);
        } else {
            f.turn(there, 0, 0);
        }
        odd = !odd;
        benchmark::DoNotOptimize(b.level_id.data());
    }
    bench::must(b.level_id[5000] == FLOOR || b.level_id[5000] == GEM, "the change");
    state.SetItemsProcessed(state.iterations() * LAYER_SIZE);
}
BENCHMARK(BM_ChangeWholeBoard)->Unit(benchmark::kMicrosecond);

// The global robot (no cell of its own to lose) copies the board one column
// to the right: 99 x 100 cells, each read once and written once, the same
// work in every turn whatever the board has become.
void BM_CopyBlockWholeBoard(benchmark::State& state) {
    FullBoard f;
    bench::must(f.rw.set_global("copy block at 0 0 for 100 100 to 1 0\nend"), "the program");
    Board& b = f.rw.world->board;
    for (auto _ : state) {
        f.turn(GLOBAL_ROBOT, 0, 0);
        benchmark::DoNotOptimize(b.level_id.data());
    }
    bench::must(b.level_id[1] == b.level_id[0] && b.level_param[1] == b.level_param[0], "the copy");
    state.SetItemsProcessed(state.iterations() * 99 * 100);
}
BENCHMARK(BM_CopyBlockWholeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
