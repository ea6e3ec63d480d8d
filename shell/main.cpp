// The program's entry: finds where it was started from and hands the command
// line to the start-up sequence (shell/startup.h), which runs the program and
// gives the exit code.
//
// The services start-up reaches are listed in shell/startup_services.h; this
// build has none of them wired yet, so start-up reads the command line, sets
// up the world's storage, says on the error output which services are not
// present and ends.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/startup.h"

namespace {

std::filesystem::path executable_path(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self;
    return std::filesystem::absolute(argv0 ? argv0 : "kwarthel", error);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::error_code error;
    kw::ProgramLocation where;
    where.executable = executable_path(argc > 0 ? argv[0] : nullptr);
    where.current_dir = std::filesystem::current_path(error);
    where.source_data_dir = std::filesystem::path(KW_SOURCE_DIR) / "data";

    kw::StartupServices services;
    return kw::run_program(services, args, where, stdout, stderr);
}
