/*
 * Works out where the program's data, configuration file and world files are by trying places in a
 * fixed order and taking the first that serves. The checks ask the file system itself, by looking
 * for the default world or by making a trial file. When no place serves, each search still falls
 * back to a definite answer, so callers get a path or name that may not exist.
 */
#include "shell/program_paths.h"

#include <cctype>
#include <system_error>

#include "platform/files.h"
#include "shell/command_line.h"

namespace kw {

ProgramPaths find_program_paths(const std::filesystem::path& executable,
                                const std::filesystem::path& current_dir,
                                const std::filesystem::path& source_data_dir) {
    namespace fs = std::filesystem;
    const fs::path bin = executable.parent_path();
    const fs::path candidates[] = {bin / ".." / "share" / "kwarthel", bin / "data",
                                   source_data_dir};
    ProgramPaths paths;
    // Stays the executable's directory when no candidate holds the default world.
    paths.program_dir = bin;
    // A build folder may have a data/ of its own without the data files:
    // the directory that holds the default world is the one.
    auto holds_data = [](const fs::path& dir) {
        std::error_code error;
        if (dir.empty() || !fs::is_directory(dir, error)) return false;
        for (const fs::directory_entry& e : fs::directory_iterator(dir, error)) {
            std::string name = e.path().filename().string();
            // The name is raised to upper case so that a file in any mix of cases matches;
            // DEFAULT_WORLD_FILE must itself be in upper case for this. The cast to unsigned char
            // is needed because toupper is undefined for negative values.
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name == DEFAULT_WORLD_FILE) return true;
        }
        return false;
    };
    for (const fs::path& dir : candidates) {
        if (holds_data(dir)) {
            // Takes out the ".." by text alone: /opt/bin/../share/kwarthel becomes
            // /opt/share/kwarthel.
            paths.program_dir = dir.lexically_normal();
            break;
        }
    }
    paths.config_file = paths.program_dir / CONFIG_FILE_NAME;
    paths.help_file = paths.program_dir / HELP_FILE_NAME;
    paths.start_dir = current_dir;
    return paths;
}

std::filesystem::path user_config_dir(const char* xdg_config_home, const char* home) {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as not set.
    if (xdg_config_home && *xdg_config_home) return fs::path(xdg_config_home) / "kwarthel";
    if (home && *home) return fs::path(home) / ".config" / "kwarthel";
    return {};
}

std::filesystem::path config_location(Files& files, const std::filesystem::path& program_dir,
                                      const std::filesystem::path& user_dir) {
    namespace fs = std::filesystem;
    const fs::path in_program = program_dir / CONFIG_FILE_NAME;
    // A file made there (and taken away again) shows that the directory can
    // be written, whatever the permission bits say.
    std::string probe;
    if (File f = files.create_beside(in_program.string(), probe); f.is_open()) {
        f.close();
        (void)files.remove(probe);
        return in_program;
    }
    if (user_dir.empty()) return in_program;
    std::error_code error;
    fs::create_directories(user_dir, error);
    // Tested separately because create_directories also returns false when the directory was
    // already there, so its result would not tell.
    if (!fs::is_directory(user_dir, error)) return in_program;
    return user_dir / CONFIG_FILE_NAME;
}

std::string find_world_file(const Files& files, const std::string& name,
                            const std::filesystem::path& program_dir) {
    if (name.empty() || files.exists(name)) return name;
    const std::filesystem::path path(name);
    // An absolute name would replace program_dir when joined to it, so there is no second place to
    // look.
    if (path.is_absolute() || program_dir.empty()) return name;
    const std::filesystem::path beside = program_dir / path;
    if (std::optional<std::string> found = files.find(beside.string())) return *found;
    return name;
}

}  // namespace kw
