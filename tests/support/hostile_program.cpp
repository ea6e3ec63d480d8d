/*
 * Builds one random robot program between a start byte and an end byte, using the caller's
 * generator. Each line draws a command, then asks the command table for one parameter kind after
 * another until it answers 0; the kind decides whether a text may stand there.
 */
#include "tests/support/hostile_program.h"

#include "robot/program_format.h"

namespace kw {

// The command table's kinds, declared here: its header and the engine's
// share names that cannot meet in one file.
uint8_t command_param_kind(uint8_t command, int k);

namespace {
constexpr uint8_t PARAM_NUMBER = 1, PARAM_STRING = 3, PARAM_CHAR = 4, PARAM_COLOR = 5;
}  // namespace

std::vector<uint8_t> hostile_program(std::mt19937& rng, const HostileLines& lines) {
    std::vector<uint8_t> program{PROGRAM_START};
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int l = 0; l < count; ++l) {
        const uint8_t c = lines.commands[rng() % lines.commands.size()];
        LineBuilder line(c);
        for (int n = 1; const uint8_t k = command_param_kind(c, n); ++n) {
            const uint32_t r = static_cast<uint32_t>(rng());
            const bool text_allowed =
                k == PARAM_NUMBER || k == PARAM_CHAR || (lines.colors_as_text && k == PARAM_COLOR);
            if (k == PARAM_STRING || ((r & 0x10000) && text_allowed)) {
                line.string(lines.texts[r % lines.texts.size()]);
            } else {
                // Bit 17 picks the range: with it clear, r = 1000 and a bound of 300 give 100;
                // with it set, r's low 16 bits go in.
                line.immediate(static_cast<uint16_t>((r & 0x20000) ? r : r % lines.small_bound));
            }
        }
        if (!line.finish()) continue;
        program.insert(program.end(), line.bytes().begin(), line.bytes().end());
    }
    program.push_back(PROGRAM_END);
    return program;
}

}  // namespace kw
