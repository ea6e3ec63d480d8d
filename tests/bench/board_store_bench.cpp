// Storing and restoring a busy board: packing it, unpacking it, and a whole
// change of board through expanded memory (pack, copy into the pages, copy
// back, unpack, find the player).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "services/error_box.h"
#include "tests/bench/bench_check.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/stored_board.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

struct Owners {
    HeadlessPlatform platform;
    std::unique_ptr<World> world = std::make_unique<World>();
    RecordingReporter reporter;
    RobotMemory memory{*world, &platform.ems, platform.memory};
    Context ctx;
    BoardStore store{ctx};

    Owners() {
        ctx.world = world.get();
        ctx.memory = &memory;
        ctx.store = &store;
        ctx.reporter = &reporter;
        ctx.platform = &platform.services;
        bench::must(memory.init_robot_memory() == 0, "robot memory");
        new_world(ctx, true);
    }

    // Short runs of many kinds of cells, an overlay, 40 robots with programs
    // of 600 bytes and 20 scrolls.
    void make_busy_board() {
        Board& b = world->board;
        for (int i = 0; i < LAYER_SIZE; ++i) {
            b.level_id[i] = static_cast<uint8_t>((i / 3) % 90);
            b.level_color[i] = static_cast<uint8_t>((i / 5) * 7);
            b.level_param[i] = static_cast<uint8_t>(i % 4 ? 0 : i);
            b.under_id[i] = (i / 40) % 2 ? 15 : 0;
            b.overlay_char[i] = (i % 9) ? ' ' : 'o';
        }
        b.level_id[0] = 127;
        b.header.board_height = 100;
        b.header.overlay_mode = 1;
        for (int r = 1; r <= 40; ++r) {
            b.robots[r].used = 1;
            bench::must(memory.resize_item(ItemKind::ROBOT, r, 600) == 0, "a program");
        }
        for (int s = 1; s <= 20; ++s) {
            b.scrolls[s].used = 1;
            bench::must(memory.resize_item(ItemKind::SCROLL, s, 300) == 0, "a scroll");
        }
    }
};

void BM_PackBoard(benchmark::State& state) {
    Owners o;
    o.make_busy_board();
    std::vector<uint8_t> bytes(packed_board_size(o.world->board));
    for (auto _ : state) {
        MemorySink sink(bytes);
        benchmark::DoNotOptimize(pack_board(*o.world, o.memory, sink));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PackBoard);

void BM_UnpackBoard(benchmark::State& state) {
    Owners o;
    o.make_busy_board();
    std::vector<uint8_t> bytes(packed_board_size(o.world->board));
    MemorySink sink(bytes);
    bench::must(pack_board(*o.world, o.memory, sink), "packing");
    for (auto _ : state) {
        MemorySource source(bytes);
        benchmark::DoNotOptimize(
            unpack_board(*o.world, o.memory, source, static_cast<uint32_t>(bytes.size())));
    }
}
BENCHMARK(BM_UnpackBoard);

void BM_SwitchBoardThroughExpandedMemory(benchmark::State& state) {
    Owners o;
    o.make_busy_board();
    o.store.store_current();
    o.store.new_board(1, false);
    o.make_busy_board();
    int next = 0;
    for (auto _ : state) {
        o.store.switch_board(next);
        next ^= 1;
    }
}
BENCHMARK(BM_SwitchBoardThroughExpandedMemory);

// What loading a world of 150 boards asks of the store: reserve expanded
// memory for each stored board and copy its bytes in from the file. Run with
// plain boards (walls, floors, a few robots) and with the busy board above.
void BM_Store150BoardsFromFile(benchmark::State& state) {
    Owners o;
    if (state.range(0) == 1) {
        o.make_busy_board();
    } else {
        Board& b = o.world->board;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                b.level_id[x + y * 100] =
                    (x % 20 == 0 || y % 10 == 0) ? 2 : ((x * y) % 7 ? 15 : 28);
        for (int r = 1; r <= 8; ++r) {
            b.robots[r].used = 1;
            bench::must(o.memory.resize_item(ItemKind::ROBOT, r, 400) == 0, "a program");
        }
    }
    std::vector<uint8_t> bytes(packed_board_size(o.world->board));
    MemorySink sink(bytes);
    bench::must(pack_board(*o.world, o.memory, sink), "packing");
    char dir[] = "/tmp/kwbenchXXXXXX";
    if (!::mkdtemp(dir)) return;
    bench::must(o.platform.files.set_current_directory(dir), "the directory");
    {
        File f = o.platform.files.create("world.bin");
        for (int b = 0; b < BOARD_COUNT; ++b) bench::must(f.write(bytes), "the world file");
    }
    File f = o.platform.files.open("world.bin", OpenMode::READ);
    for (auto _ : state) {
        o.store.reset_store();
        bench::must(f.seek(0), "seeking");
        for (int b = 1; b < BOARD_COUNT; ++b) {
            bench::must(o.store.reserve_storage(static_cast<uint32_t>(bytes.size()), b, false) == 0,
                        "storage");
            bench::must(o.store.copy_stored_board(b, f, CopyDirection::FROM_FILE, 0x21) == 0,
                        "copying a board");
        }
    }
    f.close();
    (void)o.platform.files.remove("world.bin");  // the directory goes next in any case
    ::rmdir(dir);
    state.counters["board_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Store150BoardsFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kw
