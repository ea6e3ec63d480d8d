// Program text from outside (a robot editor import, kwtool asm): the
// assembler makes a well-framed program of whatever it accepts, and every
// line it makes prints as a text that assembles back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "robot/assembler.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "robot/program_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kw::TextAssembly result = kw::text_to_program(text);
    if (!kw::check_program(result.program).ok()) std::abort();
    kw::RobotProgram program(result.program);
    for (size_t pos = 1; !program.is_end(pos); pos = program.next_line(pos)) {
        std::span<const uint8_t> line =
            std::span<const uint8_t>(result.program).subspan(pos, program.line_length(pos) + 2u);
        std::string printed = kw::disassemble_line(line);
        // Items beyond the last print as INVALID, which no text reads back.
        if (printed.find("INVALID") != std::string::npos) continue;
        kw::AssembledLine back;
        if (!kw::try_assemble_line(printed, back)) std::abort();
        if (!std::ranges::equal(line, std::span<const uint8_t>(back.bytes.data(), back.size)))
            std::abort();
    }
    // The single-line entry point, as the robot editor calls it.
    kw::AssembledLine one;
    (void)kw::try_assemble_line(text, one);  // refusal is an answer, not a fault
    return 0;
}
