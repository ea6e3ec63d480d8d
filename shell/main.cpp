// The program's entry: makes the backend and the owners start-up brings into
// service, and hands the command line to the start-up sequence
// (shell/startup.h), which runs the program and gives the exit code.
//
// The window opens only when the command line lets the program start, so that
// "-?" and a mistaken option print their help without a window system. The
// SDL display is always of the VGA class, so start-up's check of the display
// comes out the same either way. When SDL cannot give a window, the program
// ends as on a machine without a usable display (exit code 1).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/program_paths.h"
#include "shell/program_services.h"
#include "shell/startup.h"
#ifdef KW_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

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
    where.user_config_dir =
        kw::user_config_dir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));

    kw::StartupServices services;
#ifdef KW_HAVE_SDL
    std::unique_ptr<kw::SdlPlatform> backend;
    std::unique_ptr<kw::ProgramServices> owners;
    if (kw::parse_command_line(args).outcome == kw::CommandLineOutcome::GO_ON) {
        try {
            backend = std::make_unique<kw::SdlPlatform>();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "kwarthel: %s\n", e.what());
            std::fwrite(kw::NO_EGA_MESSAGE.data(), 1, kw::NO_EGA_MESSAGE.size(), stdout);
            return kw::EXIT_NO_EGA;
        }
        owners = std::make_unique<kw::ProgramServices>(backend->services());
        services = owners->services();
    }
#endif
    return kw::run_program(services, args, where, stdout, stderr);
}
