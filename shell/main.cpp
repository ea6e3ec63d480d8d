// The program's entry: hands the command line to the start-up sequence.
#include <cstdio>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    kw::CommandLine line = kw::parse_command_line(args);
    if (line.outcome != kw::CommandLineOutcome::GO_ON) {
        std::string out = kw::help_output(line.outcome);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 2;
    }
    std::fputs("kwarthel: this build has no display, input or title screen yet\n", stderr);
    return 0;
}
