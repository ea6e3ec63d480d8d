// Assembling and disassembling a 10000-line robot program, the robot
// editor's import and export of a large program. Items are program lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "robot/assembler.h"
#include "robot/disassembler.h"
#include "robot/program_text.h"

namespace {

// Builds one long program text from the sample lines and times its two conversions:
// text_to_program turns the whole text into program bytes, and program_to_text turns such bytes
// back into text. A third benchmark feeds single lines to try_assemble_line, which leaves out the
// cost of walking a large text. Input is prepared before the timed loops, so only the conversion
// and its result's memory are measured.
constexpr int LINES = 10000;

// A mix of the lines robot programs are made of.
const char* const SAMPLE[] = {
    ": \"touch\"",
    "set \"gems_found\" to 5",
    "inc \"loops\" by 1",
    "if \"loops\" >= 10 \"done\"",
    "if walking NORTH \"moved\"",
    "if c?? Gem p?? to EAST \"gem\"",
    "go SOUTH 3",
    "put c0e Gem p05 to RANDP EAST",
    "* \"You found the secret door!\"",
    "[ \"The old robot looks at you.\"",
    "? \"yes\" \"Take the key\"",
    "send \"all\" to \"open\"",
    "give 10 GEMS",
    "take 1 COINS else \"poor\"",
    "char 'R'",
    "color c1f",
    "wait 5",
    "cycle 1",
    "goto \"touch\"",
    "change from c?? Boulder p?? to c07 Crate p00",
    "copy block at 1 2 for 10 5 to 40 12",
    "end",
    "",
    ". \"a comment about the code above\"",
};

// Line i is SAMPLE[i % 24]. 10000 is 416 * 24 + 16, so the first 16 samples occur 417 times and
// the last 8 occur 416 times; adding a sample shifts the mix and the timings.
std::string program_text() {
    std::string text;
    for (int i = 0; i < LINES; ++i) {
        text += SAMPLE[i % (sizeof SAMPLE / sizeof SAMPLE[0])];
        text += "\r\n";
    }
    return text;
}

void BM_AssembleProgram(benchmark::State& state) {
    std::string text = program_text();
    for (auto _ : state) {
        // Declared inside the loop, so building and freeing the result count in the time.
        kw::TextAssembly a = kw::text_to_program(text);
        benchmark::DoNotOptimize(a.program.data());
        if (!a.rejected.empty()) state.SkipWithError("a sample line was rejected");
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_AssembleProgram)->Unit(benchmark::kMillisecond);

void BM_AssembleLine(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const char* s : SAMPLE) lines.emplace_back(s);
    // One output object serves all calls, so its construction is not timed.
    kw::AssembledLine out;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kw::try_assemble_line(lines[i], out));
        // Steps through the samples in turn, starting over after the last, so the time per item is
        // an average over the mix.
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssembleLine);

void BM_DisassembleProgram(benchmark::State& state) {
    // Assembled once, ahead of the loop: only the way back to text is timed.
    kw::TextAssembly a = kw::text_to_program(program_text());
    kw::DisplayOptions options;
    for (auto _ : state) {
        std::string text = kw::program_to_text(a.program, options);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_DisassembleProgram)->Unit(benchmark::kMillisecond);

}  // namespace
