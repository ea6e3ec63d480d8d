// The table of kwtool's commands. To add one: write tools/kwtool/<name>.cpp
// with an int <name>_command(int argc, char** argv), declare it here and add
// its row to commands() in commands.cpp.
#pragma once

#include <span>

namespace kw::tool {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
};

std::span<const Command> commands();

int asm_command(int argc, char** argv);
int disasm_command(int argc, char** argv);
int export_command(int argc, char** argv);
int import_command(int argc, char** argv);
int help_check_command(int argc, char** argv);
int info_command(int argc, char** argv);
int new_command(int argc, char** argv);
int pack_command(int argc, char** argv);
int render_command(int argc, char** argv);
int run_command(int argc, char** argv);
int screen_command(int argc, char** argv);
int unpack_command(int argc, char** argv);
int session_command(int argc, char** argv);

}  // namespace kw::tool
