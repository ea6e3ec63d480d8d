// kwtool disasm --program FILE: prints a robot program, one line of text per
// program line, in the form the robot editor shows and exports. FILE holds the
// program's bytes as a robot stores them (the start marker, the lines, the
// end marker), such as kwtool asm writes. --uppercase prints keywords in upper
// case, --base16 prints numbers in hexadecimal.
//
// A program whose framing is broken is printed up to the break, which is then
// reported; the exit status is 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "tools/kwtool/commands.h"

namespace kw::tool {

namespace {

int usage() {
    std::fprintf(stderr, "usage: kwtool disasm --program FILE [--uppercase] [--base16]\n");
    return 2;
}

const char* fault_text(ProgramFault f) {
    switch (f) {
        case ProgramFault::NONE:
            return "no fault";
        case ProgramFault::TOO_SHORT:
            return "fewer than two bytes";
        case ProgramFault::NO_START_MARKER:
            return "no start marker";
        case ProgramFault::LINE_OVERRUN:
            return "a line runs past the end";
        case ProgramFault::LENGTH_MISMATCH:
            return "a line's two length bytes differ";
        case ProgramFault::NO_END_MARKER:
            return "no end marker";
        case ProgramFault::TRAILING_BYTES:
            return "bytes after the end marker";
    }
    return "broken";
}

}  // namespace

int disasm_command(int argc, char** argv) {
    const char* path = nullptr;
    DisplayOptions options;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            path = argv[++i];
        } else if (std::strcmp(argv[i], "--uppercase") == 0) {
            options.lowercase_keywords = false;
        } else if (std::strcmp(argv[i], "--base16") == 0) {
            options.number_base = 16;
        } else {
            return usage();
        }
    }
    if (!path) return usage();

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "kwtool disasm: cannot read %s\n", path);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());

    ProgramCheck check = check_program(bytes);
    if (check.fault == ProgramFault::TOO_SHORT || check.fault == ProgramFault::NO_START_MARKER) {
        std::fprintf(stderr, "kwtool disasm: %s: not a robot program (%s)\n", path,
                     fault_text(check.fault));
        return 1;
    }
    // Print the lines the check walked: they are whole.
    RobotProgram program(bytes);
    std::string text;
    size_t pos = FIRST_LINE;
    for (int n = 0; n < check.lines; ++n, pos = program.next_line(pos)) {
        disassemble_line(program.line(pos).bytes(), options, text);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (!check.ok()) {
        std::fprintf(stderr, "kwtool disasm: %s: %s at offset %zu\n", path, fault_text(check.fault),
                     check.offset);
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
