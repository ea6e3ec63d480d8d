// The paths the program keeps for its whole run: its own directory (where the
// help file, the configuration file, the silent module and the default world
// are installed), the configuration and help files in it, and the directory it
// was started in.
//
// The program directory is the directory of the installed data files (the
// first of these that holds the default world), found from the executable:
// <bin>/../share/kwarthel for an installed program, then <bin>/data, then the
// source tree's data/ for a program run from its build folder, and last the
// executable's own directory.
#pragma once

#include <filesystem>
#include <string>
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

class Files;

// source_data_dir is the source tree's data folder (empty for none).
ProgramPaths find_program_paths(const std::filesystem::path& executable,
                                const std::filesystem::path& current_dir,
                                const std::filesystem::path& source_data_dir);

}  // namespace kw

namespace kw {

// The user's configuration directory for the program: $XDG_CONFIG_HOME/kwarthel,
// else $HOME/.config/kwarthel (each given as found, null or empty for none);
// empty when neither is known.
std::filesystem::path user_config_dir(const char* xdg_config_home, const char* home);

// Where the configuration file lives: in the program directory when a file
// can be made there, else in the user's configuration directory (made when it
// is not there yet); the program directory's when neither can be had.
std::filesystem::path config_location(Files& files, const std::filesystem::path& program_dir,
                                      const std::filesystem::path& user_dir);

// A world name as the title screen loads it: the name as given when it is
// found from the current directory (or is absolute), else the same name in
// the program directory when it is there, else the name as given.
std::string find_world_file(const Files& files, const std::string& name,
                            const std::filesystem::path& program_dir);

}  // namespace kw
