// kwtool: the command-line tool for people who make worlds. Each command lives
// in a file of its own (tools/kwtool/<command>.cpp) and is listed in
// commands.h; this file only dispatches.
#include <cstdio>
#include <cstring>

#include "tools/kwtool/commands.h"

namespace {

void list_commands(std::FILE* out) {
    std::fprintf(out, "usage: kwtool COMMAND [ARGS...]\ncommands:\n");
    for (const kw::tool::Command& c : kw::tool::commands())
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "kwtool COMMAND --help describes a command and all its options.\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kw::tool;
    if (argc >= 2) {
        // Asking for the list is a success; it goes to standard output.
        if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
            std::strcmp(argv[1], "-h") == 0) {
            list_commands(stdout);
            return 0;
        }
        for (const Command& c : commands()) {
            if (c.run && std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
        }
        std::fprintf(stderr, "kwtool: unknown command \"%s\"\n", argv[1]);
    }
    list_commands(stderr);
    return 2;
}
