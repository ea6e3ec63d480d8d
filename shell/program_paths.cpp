#include "shell/program_paths.h"

#include <system_error>

namespace kw {

ProgramPaths find_program_paths(const std::filesystem::path& executable,
                                const std::filesystem::path& current_dir,
                                const std::filesystem::path& source_data_dir) {
    namespace fs = std::filesystem;
    const fs::path bin = executable.parent_path();
    const fs::path candidates[] = {bin / ".." / "share" / "kwarthel", bin / "data",
                                   source_data_dir};
    ProgramPaths paths;
    paths.program_dir = bin;
    for (const fs::path& dir : candidates) {
        std::error_code error;
        if (!dir.empty() && fs::is_directory(dir, error)) {
            paths.program_dir = dir.lexically_normal();
            break;
        }
    }
    paths.config_file = paths.program_dir / CONFIG_FILE_NAME;
    paths.help_file = paths.program_dir / HELP_FILE_NAME;
    paths.start_dir = current_dir;
    return paths;
}

}  // namespace kw
