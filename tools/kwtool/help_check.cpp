// kwtool help-check [FILE]: the faults of a help file, or of a folder of help
// sources, one "DOCUMENT:LINE: what is wrong" line each on standard output.
// Without FILE it checks the help file the program would open. Exit status 0
// when clean, 1 when there is a fault or the file cannot be read, 2 on a
// wrong command line.
#include "help/help_check.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/program_paths.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {

namespace {

constexpr const char* USAGE = "usage: kwtool help-check [FILE]\n";

std::string installed_help_file() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return find_program_paths(exe, std::filesystem::current_path(error), {}).help_file.string();
}

}  // namespace

int help_check_command(int argc, char** argv) {
    std::string path;
    CommandLine app(
        "Checks a help file, or a folder of help sources, for broken links and anchors, "
        "documents over 24576 bytes, lines wider than the help window and topics the "
        "program can open that no document serves.",
        "kwtool help-check");
    app.add_option("FILE", path,
                   "the help file or source folder (default: the installed help file)");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return *done;
    if (path.empty()) path = installed_help_file();

    HelpSet set;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        set = compile_help_folder(path);
    } else {
        Files files;
        std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, path);
        if (!bytes) {
            std::fprintf(stderr, "kwtool help-check: cannot read %s\n", path.c_str());
            return 1;
        }
        set = read_help_set(*bytes, std::filesystem::path(path).filename().string());
    }
    const std::vector<std::string> faults = check_help_set(set);
    for (const std::string& f : faults) std::printf("%s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

}  // namespace kw::tool
