// The editor's flood fill over a whole 100 x 100 board, every cell of it in
// the region: once with another thing (one pass), once with the thing the
// board already holds and a new parameter (the region passes through the
// passing thing first, so two passes). Each iteration fills all 10000 cells;
// items are cells filled.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "editor/fill.h"
#include "game/cell_ops.h"
#include "services/error_box.h"
#include "tests/bench/bench_check.h"
#include "tests/support/robot_world.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

struct FullBoard {
    test::RobotWorld rw{100, 100};
    RecordingReporter reporter;
    Board& b = rw.world->board;

    // No player: every cell is in the region.
    FullBoard() { clear_cell(b, 99, 99); }
    long count(uint8_t id) const { return std::count(b.level_id.begin(), b.level_id.end(), id); }
};

// Floor and Gem by turns, so that every fill finds the whole board the region.
void BM_FillWholeBoard(benchmark::State& state) {
    FullBoard f;
    bool gem = false;
    for (auto _ : state) {
        gem = !gem;
        int r = fill_level(f.rw.ctx, f.reporter, 50, 50, gem ? GEM : FLOOR, 7, 0);
        benchmark::DoNotOptimize(r);
    }
    bench::must(f.count(gem ? GEM : FLOOR) == LAYER_SIZE, "the whole board filled");
    state.SetItemsProcessed(state.iterations() * LAYER_SIZE);
}
BENCHMARK(BM_FillWholeBoard)->Unit(benchmark::kMicrosecond);

// The same thing again with a new parameter each time: two passes.
void BM_RefillWholeBoardNewParameter(benchmark::State& state) {
    FullBoard f;
    uint8_t param = 0;
    for (auto _ : state) {
        ++param;
        int r = fill_level(f.rw.ctx, f.reporter, 0, 99, CUSTOM_BLOCK, 7, param);
        benchmark::DoNotOptimize(r);
    }
    bench::must(f.count(CUSTOM_BLOCK) == LAYER_SIZE, "the whole board filled");
    bench::must(f.b.level_param[1234] == param, "the new parameter everywhere");
    state.SetItemsProcessed(state.iterations() * LAYER_SIZE);
}
BENCHMARK(BM_RefillWholeBoardNewParameter)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
