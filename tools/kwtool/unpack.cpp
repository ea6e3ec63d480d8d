// kwtool unpack WORLD DIR [--password PW]: writes a world as a source tree
// (docs/world_source.md) that kwtool pack turns back into the same bytes.
// A protected world needs its password; the tree it gives is unprotected.
// Files of the tree already in DIR are replaced (each written whole or not
// at all); other files are left alone.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "robot/world_source.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {

namespace {

// Each file is written whole or not at all, as every file kwtool writes.
bool write_tree(Files& files, const std::filesystem::path& dir, const SourceTree& tree,
                std::string& failed) {
    for (const auto& [name, content] : tree) {
        std::filesystem::path path = dir / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()),
                                       content.size());
        if (!write_whole_file(files, path.string(), bytes)) {
            failed = path.string();
            return false;
        }
    }
    return true;
}

}  // namespace

int unpack_command(int argc, char** argv) {
    std::string world_path;
    std::string dir;
    SourceUnpackOptions options;
    CommandLine app("Writes a world as a source tree that kwtool pack turns back into it.",
                    "kwtool unpack");
    app.add_option("WORLD", world_path, "the world file")->required();
    app.add_option("DIR", dir, "the directory to write the tree into")->required();
    app.add_option("--password", options.password, "the password of a protected world")
        ->type_name("PW");
    if (std::optional<int> done =
            parse_command_line(app, argc, argv, "usage: kwtool unpack WORLD DIR [--password PW]\n"))
        return *done;
    Files files;
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, world_path);
    if (!bytes) {
        std::fprintf(stderr, "kwtool unpack: %s: cannot read the file\n", world_path.c_str());
        return 1;
    }
    SourceUnpackResult result = unpack_world_source(*bytes, options);
    if (!result.ok) {
        std::fprintf(stderr, "kwtool unpack: %s: %s\n", world_path.c_str(), result.error.c_str());
        return 1;
    }
    std::string failed;
    if (!write_tree(files, dir, result.files, failed)) {
        std::fprintf(stderr, "kwtool unpack: %s: cannot write the file\n", failed.c_str());
        return 1;
    }
    if (result.first_difference)
        std::fprintf(stderr,
                     "kwtool unpack: %s: note: the file is not laid out as this program writes "
                     "worlds (from byte %zu on); packing the tree writes the usual layout\n",
                     world_path.c_str(), *result.first_difference);
    return 0;
}

}  // namespace kw::tool
