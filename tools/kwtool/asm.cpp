// kwtool asm IN.txt -o OUT: assembles a robot program text file (one program
// line per text line, as the robot editor exports it) into program bytes: the
// start marker, the lines and the end marker, as a robot's program is stored.
// Every line that does not assemble is reported with its line number; when
// any was, nothing is written and the exit status is 1.
#include <cstdio>
#include <optional>
#include <string>

#include "robot/program_text.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE = "usage: kwtool asm IN.txt -o OUT\n";

// The program length lives in a 16-bit field of the robot's record.
constexpr size_t MAX_PROGRAM_SIZE = 65535;

}  // namespace

int asm_command(int argc, char** argv) {
    std::string in;
    std::string out;
    CommandLine app(
        "Assembles a robot program text file (one program line per text line) into "
        "program bytes.",
        "kwtool asm");
    app.add_option("IN.txt", in, "the program text")->required();
    app.add_option("-o,--output", out, "where the program bytes go")->required()->type_name("OUT");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;

    Files files;
    const std::optional<std::string> text = read_text_file(files, in);
    if (!text) {
        std::fprintf(stderr, "kwtool asm: cannot read %s\n", in.c_str());
        return 1;
    }

    TextAssembly result = text_to_program(*text);
    for (const RejectedLine& r : result.rejected) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", in.c_str(), r.number,
                     r.too_long ? "Line too long to import" : "Bad robot command", r.text.c_str());
    }
    if (!result.rejected.empty()) return 1;
    if (result.program.size() > MAX_PROGRAM_SIZE) {
        std::fprintf(stderr,
                     "kwtool asm: %s: the program takes %zu bytes, more than a robot holds\n",
                     in.c_str(), result.program.size());
        return 1;
    }

    if (!write_whole_file(files, out, result.program)) {
        std::fprintf(stderr, "kwtool asm: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
