// The robot editor on a 2000-line program: the cursor walks down to the end
// marker and back up a line at a time, then pages through it. Every key is a
// whole pass of the editor: the line stored (unchanged, so nothing is
// assembled), the header and the eighteen lines around it drawn, the line
// disassembled into the field. Items are keys.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "editor/editor_hooks.h"
#include "editor/robot_editor.h"
#include "robot/program_text.h"
#include "services/error_box.h"
#include "tests/bench/bench_check.h"
#include "tests/support/robot_world.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

constexpr int LINES = 2000;

const char* const SAMPLE[] = {
    ": \"touch\"",
    "set \"gems_found\" to 5",
    "if c?? Gem p?? to EAST \"gem\"",
    "put c0e Gem p05 to RANDP EAST",
    "* \"You found the secret door!\"",
    "send \"all\" to \"open\"",
    "color c1f",
    "wait 5",
    "change from c?? Boulder p?? to c07 Crate p00",
    "",
};

struct EditorBench {
    test::RobotWorld rw;
    ToolkitDriver d;
    RecordingReporter reporter;
    EditorHooks hooks;
    RobotEditorMemory memory;

    EditorBench() {
        rw.ctx.reporter = &reporter;
        std::string text;
        for (int i = 0; i < LINES; ++i) {
            text += SAMPLE[i % (sizeof SAMPLE / sizeof SAMPLE[0])];
            text += "\r\n";
        }
        TextAssembly a = text_to_program(text);
        bench::must(a.rejected.empty(), "a sample line was rejected");
        bench::must(
            rw.memory.resize_item(ItemKind::ROBOT, 1, static_cast<uint32_t>(a.program.size())) == 0,
            "the program fits");
        std::span<uint8_t> p = rw.memory.program(1);
        std::memcpy(p.data(), a.program.data(), a.program.size());
    }

    void run(const std::string& script) {
        DriverRun r = d.run(script, [&](Toolkit& tk) {
            RobotEditor editor(tk, rw.ctx, hooks, memory, 1);
            editor.run();
        });
        bench::must(r.end == RunEnd::RETURNED, "the editor was left with Esc");
    }
};

void BM_RobotEditorMoveThrough2000Lines(benchmark::State& state) {
    EditorBench b;
    std::string script = "nomouse\n";
    int keys = 0;
    for (int i = 0; i < LINES; ++i, ++keys) script += "press DOWN\n";
    for (int i = 0; i < LINES; ++i, ++keys) script += "press UP\n";
    for (int i = 0; i < LINES / 9 + 1; ++i, ++keys) script += "press PGDN\n";
    script += "press ESC\n";
    ++keys;
    for (auto _ : state) b.run(script);
    bench::must(b.reporter.reports().empty(), "no line was refused");
    state.SetItemsProcessed(state.iterations() * keys);
    state.counters["per_key"] = benchmark::Counter(
        keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RobotEditorMoveThrough2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kw
