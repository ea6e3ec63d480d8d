// Loading and saving a world of 150 busy boards (each with robots, scrolls and
// varied layers), protected so that every byte is unscrambled on the way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "tests/bench/bench_check.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Builds a complete world in memory on a headless platform and times save_world and load_world on
// it. Owners holds the objects that the Context points to, and its constructor wires them up
// before new_world uses them; make_world then fills the boards one after another and stores them.
// Members are built in the order declared, and later ones take references to earlier ones, so
// platform, world and ctx must stay ahead of their users. The files go to a temporary directory
// that is removed with the Owners.
struct Owners {
    HeadlessPlatform platform;
    std::unique_ptr<World> world = std::make_unique<World>();
    RecordingReporter reporter;
    Charset charset{platform.display};
    Palette palette{platform.display};
    ScreenLook look{charset, palette};
    RobotMemory memory{*world, &platform.ems, platform.memory};
    Context ctx;
    BoardStore store{ctx};
    WorldFileHooks hooks;
    std::string dir;

    Owners() {
        // The process id keeps the directories of benchmark runs going on at the same time apart.
        dir = (std::filesystem::temp_directory_path() / ("kwbench" + std::to_string(::getpid())))
                  .string();
        // The directory must exist before it is made current; the bare name BENCH.KWT is then used
        // within it.
        std::filesystem::create_directories(dir);
        bench::must(platform.files.set_current_directory(dir), "the directory");
        ctx.world = world.get();
        ctx.memory = &memory;
        ctx.store = &store;
        ctx.reporter = &reporter;
        ctx.platform = &platform.services;
        ctx.charset = &charset;
        ctx.palette = &palette;
        ctx.look = &look;
        bench::must(memory.init_robot_memory() == 0, "robot memory");
        new_world(ctx, true);
    }
    ~Owners() {
        // With an error_code a failed removal is reported there instead of thrown, which would end
        // the program from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void fill_board(int n) {
        Board& b = world->board;
        constexpr uint8_t things[] = {SOLID, GEM, SPACE, LINE, FLOOR, SNAKE, TREE};
        for (int y = 0; y < b.header.board_height; ++y)
            for (int x = 0; x < b.header.board_width; ++x) {
                // Rows are array_width apart in the layers, which may be more than board_width.
                int at = x + y * b.header.array_width;
                // Runs of three equal cells, shifted by row and by board. For x = 0 to 2, y = 1, n
                // = 0, v is 7: thing 7 % 7 = 0, SOLID, in colour 8. v goes from 0 to 10, so
                // colours are 1 to 11.
                int v = (x / 3 + y * 7 + n) % 11;
                b.level_id[at] = things[v % std::size(things)];
                b.level_color[at] = static_cast<uint8_t>(v + 1);
            }
        for (int r = 1; r <= 10; ++r) {
            RobotRecord& robot = b.robots[r];
            robot.used = 1;
            std::snprintf(robot.name, sizeof robot.name, "r%d", r);
            bench::must(memory.resize_item(ItemKind::ROBOT, r, 200) == 0, "a program");
            // Fetched after the resize, so that it covers the 200 bytes just asked for.
            auto p = memory.program(r);
            std::fill(p.begin(), p.end(), uint8_t{7});
            p.front() = 0xFF;
            p.back() = 0;
            // The robots stand in row 40, columns 1 to 10, over the pattern, and the cell's param
            // names the record. The board must be more than 40 rows high.
            b.level_id[r + 40 * b.header.array_width] = ROBOT;
            b.level_param[r + 40 * b.header.array_width] = static_cast<uint8_t>(r);
        }
        // These scrolls have records and text space but no cell on the board.
        for (int s = 1; s <= 3; ++s) {
            b.scrolls[s].used = 1;
            bench::must(memory.resize_item(ItemKind::SCROLL, s, 100) == 0, "a scroll");
        }
    }

    void make_world() {
        world->protection_mode = 3;
        std::strcpy(world->password, "bench");
        for (int n = 0; n < BOARD_COUNT; ++n) {
            // Board 0 is the one new_world left in place, so only the later ones are created here.
            if (n > 0) store.new_board(n, false);
            fill_board(n);
            // fill_board works on world->board alone, so a board has to be stored before new_board
            // starts the next one.
            store.store_current();
        }
    }
};

void BM_LoadWorld150Boards(benchmark::State& state) {
    Owners o;
    o.make_world();
    // Saved once outside the timing; the loop reads this same file over and over, replacing the
    // world already loaded.
    if (save_world(o.ctx, o.hooks, "BENCH.KWT", false) != 0) state.SkipWithError("save failed");
    for (auto _ : state) {
        if (load_world(o.ctx, o.hooks, "BENCH.KWT", PASSWORD_NONE, false) != 0)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadWorld150Boards)->Unit(benchmark::kMillisecond);

void BM_SaveWorld150Boards(benchmark::State& state) {
    Owners o;
    o.make_world();
    for (auto _ : state) {
        if (save_world(o.ctx, o.hooks, "BENCH.KWT", false) != 0) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveWorld150Boards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kw
