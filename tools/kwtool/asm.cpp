// kwtool asm IN.txt -o OUT: assembles a robot program text file (one program
// line per text line, as the robot editor exports it) into program bytes: the
// start marker, the lines and the end marker, as a robot's program is stored.
// Every line that does not assemble is reported with its line number; when
// any was, nothing is written and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "robot/program_text.h"
#include "tools/kwtool/commands.h"

namespace kw::tool {

namespace {

int usage() {
    std::fprintf(stderr, "usage: kwtool asm IN.txt -o OUT\n");
    return 2;
}

// The program length lives in a 16-bit field of the robot's record.
constexpr size_t MAX_PROGRAM_SIZE = 65535;

}  // namespace

int asm_command(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (!in && argv[i][0] != '-') {
            in = argv[i];
        } else {
            return usage();
        }
    }
    if (!in || !out) return usage();

    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "kwtool asm: cannot read %s\n", in);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    TextAssembly result = text_to_program(text);
    for (const RejectedLine& r : result.rejected) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", in, r.number,
                     r.too_long ? "Line too long to import" : "Bad robot command", r.text.c_str());
    }
    if (!result.rejected.empty()) return 1;
    if (result.program.size() > MAX_PROGRAM_SIZE) {
        std::fprintf(stderr,
                     "kwtool asm: %s: the program takes %zu bytes, more than a robot holds\n", in,
                     result.program.size());
        return 1;
    }

    std::ofstream dest(out, std::ios::binary | std::ios::trunc);
    dest.write(reinterpret_cast<const char*>(result.program.data()),
               static_cast<std::streamsize>(result.program.size()));
    dest.close();
    if (!dest) {
        std::fprintf(stderr, "kwtool asm: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
