// kwtool: the command-line tool for people who make worlds. Each command lives
// in a file of its own (tools/kwtool/<command>.cpp) and is listed in
// commands.h; this file only dispatches.
#include <cstdio>
#include <cstring>

#include "tools/kwtool/commands.h"

int main(int argc, char** argv) {
    using namespace kw::tool;
    if (argc >= 2) {
        for (const Command& c : commands()) {
            if (c.run && std::strcmp(argv[1], c.name) == 0) return c.run(argc - 2, argv + 2);
        }
    }
    std::fprintf(stderr, "usage: kwtool COMMAND [ARGS...]\ncommands:\n");
    for (const Command& c : commands()) std::fprintf(stderr, "  %-8s %s\n", c.name, c.summary);
    return 2;
}
