// The paths the program keeps for its whole run: its own directory (where the
// help file, the configuration file, the silent module and the default world
// are installed), the configuration and help files in it, and the directory it
// was started in.
//
// The program directory is the directory of the installed data files, found
// from the executable: <bin>/../share/kwarthel for an installed program, then
// <bin>/data, then the source tree's data/ for a program run from its build
// folder, and last the executable's own directory.
#pragma once

#include <filesystem>
#include <string_view>

namespace kw {

inline constexpr std::string_view CONFIG_FILE_NAME = "kwarthel.cfg";
inline constexpr std::string_view HELP_FILE_NAME = "kwt_help.fil";

struct ProgramPaths {
    std::filesystem::path program_dir;
    std::filesystem::path config_file;
    std::filesystem::path help_file;
    std::filesystem::path start_dir;
};

// source_data_dir is the source tree's data folder (empty for none).
ProgramPaths find_program_paths(const std::filesystem::path& executable,
                                const std::filesystem::path& current_dir,
                                const std::filesystem::path& source_data_dir);

}  // namespace kw
