// The play loop's frame on the worst board: one pass of the loop (the cycle
// with the interpreter, the behaviours and the frame drawn, then the look for
// a typed key) and the picture of the page rendered as the window shows it.
// The board is 100 x 100 cells of things that act every cycle (creatures,
// fire, webs, lines, transports, gems) with all 199 robot slots used, each
// robot running its 40 commands of counter arithmetic and label jumps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/engine.h"
#include "game/play_loop.h"
#include "platform/renderer.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "tests/bench/bench_check.h"
#include "tests/support/robot_world.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kw {
namespace {

constexpr const char* LOOP_PROGRAM =
    ": \"top\"\n"
    "inc \"total\" by 1\n"
    "dec \"down\" by 2\n"
    "set \"copy\" to \"total\"\n"
    "inc \"local\" by 3\n"
    "goto \"top\"\n";

struct Done {};

struct WorstBoard {
    test::RobotWorld rw{100, 100};
    TextScreen screen{rw.platform.display};
    Charset charset{rw.platform.display};
    Palette palette{rw.platform.display};
    Keyboard keyboard{rw.platform.input};
    Mouse mouse{rw.platform.input, screen};
    Toolkit toolkit{screen, rw.platform.input, keyboard, mouse};

    WorstBoard() {
        Context& ctx = rw.ctx;
        ctx.screen = &screen;
        ctx.charset = &charset;
        ctx.palette = &palette;
        ctx.keyboard = &keyboard;
        ctx.mouse = &mouse;
        ctx.toolkit = &toolkit;
        toolkit.palette = &palette;
        keyboard.install_keyboard(false);
        init_window_buffers(toolkit);
        bench::must(charset.init_charset() == 0, "the character set");

        Board& b = rw.world->board;
        constexpr uint8_t things[] = {LINE, WEB, GEM, SNAKE, FIRE, SPACE, TRANSPORT, FLOOR, SPIDER};
        for (int i = 0; i < LAYER_SIZE; ++i) {
            const auto c = static_cast<size_t>(i);
            b.level_id[c] = things[c % std::size(things)];
            b.level_color[c] = static_cast<uint8_t>(i);
            b.level_param[c] = static_cast<uint8_t>(i * 7);
        }
        rw.world->counters[COUNTER_TIME].value = 30000;
        rw.place_player(50, 51);
        int slots = 0;
        for (int k = 0; k < GLOBAL_ROBOT - 1; ++k) {
            const int x = (k * 37) % 100;
            const int y = (k / 100) * 50 + (k * 53) % 50;
            slots += rw.add_robot(x, y, LOOP_PROGRAM) != 0;
        }
        bench::must(slots == GLOBAL_ROBOT - 1, "199 robots on the board");
    }
};

void BM_PlayLoopFrameWorstBoard(benchmark::State& state) {
    WorstBoard board;
    std::vector<uint32_t> pixels(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
    // The first cycle is counted: every robot runs its 40 commands.
    int commands = 0;
    int passes = 0;
    board.rw.engine.hooks.robot_command = [&commands](Context&, int, int) { ++commands; };
    auto it = state.begin();
    const auto end = state.end();
    // Each pass of the loop begins here: the picture of the frame the last
    // pass showed, then the next pass.
    board.rw.engine.session.before_cycle = [&] {
        render_picture(board.rw.platform.display.state(), BlinkPhase{}, pixels.data(),
                       PICTURE_WIDTH);
        benchmark::DoNotOptimize(pixels.data());
        if (++passes == 2) board.rw.engine.hooks.robot_command = nullptr;
        if (!(it != end)) throw Done{};
        ++it;
    };
    bool first_frame = false;
    try {
        play_loop(board.rw.ctx, first_frame);
    } catch (const Done&) {
    }
    if (commands != 40 * (GLOBAL_ROBOT - 1))
        state.SkipWithError("the robots did not run their 40 commands a cycle");
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayLoopFrameWorstBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw
