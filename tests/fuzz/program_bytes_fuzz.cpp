// Program bytes from a world file: the framing check and every line's text
// stay inside the bytes, and a line's text is stable after one round trip:
// when the text assembles, the assembler's bytes print as a text that
// assembles back to those very bytes and prints the same again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "robot/assembler.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "robot/program_text.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, first.c_str(), second.c_str());
    std::abort();
}

std::span<const uint8_t> assembled(const kw::AssembledLine& line) {
    return {line.bytes.data(), line.size};
}

void round_trip(std::span<const uint8_t> line, const kw::DisplayOptions& options) {
    std::string first = kw::disassemble_line(line, options);
    kw::AssembledLine once;
    if (!kw::try_assemble_line(first, once)) return;
    std::string second = kw::disassemble_line(assembled(once), options);
    // A number in an item's place is taken as it is, and items past the last
    // print as INVALID, which by design no text reads back.
    if (second.find("INVALID") != std::string::npos) return;
    kw::AssembledLine twice;
    if (!kw::try_assemble_line(second, twice))
        fail("the second text does not assemble", first, second);
    if (!std::ranges::equal(assembled(once), assembled(twice)))
        fail("the second text assembles to other bytes", first, second);
    if (kw::disassemble_line(assembled(twice), options) != second)
        fail("the text changed in the second round", first, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    kw::DisplayOptions options;
    if (size > 0) {
        // The first byte picks the display options, so both cases and both
        // bases are tried.
        options.lowercase_keywords = (data[0] & 1) != 0;
        options.number_base = (data[0] & 2) != 0 ? 16 : 10;
    }
    (void)kw::check_program(bytes);  // only its bounds are under test here
    (void)kw::program_to_text(bytes, options);
    kw::RobotProgram program(bytes);
    size_t pos = 1;
    for (int lines = 0; !program.is_end(pos) && lines < 100000; ++lines) {
        size_t n = std::min<size_t>(size - pos, size_t{program.line_length(pos)} + 2);
        round_trip(bytes.subspan(pos, n), options);
        size_t next = program.next_line(pos);
        if (next <= pos) break;
        pos = next;
    }
    // Bytes that are one line on their own, as the robot editor hands them.
    round_trip(bytes, options);
    return 0;
}
