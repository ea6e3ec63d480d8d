// kwtool pack DIR -o WORLD [--protect MODE --password PW]: builds the world
// file a source tree describes (docs/world_source.md). The world is
// unprotected unless both --protect (1 no-save, 2 no-edit, 3 no-play) and
// --password are given. Any mistake in the tree is reported as
// FILE:LINE:COLUMN: message and no world is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "data/builtin_charsets.h"
#include "robot/world_source.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {

namespace {

// Reads a file of the tree; a name whose real place (links followed) is not
// inside the tree's directory reads as missing.
std::optional<std::string> read_tree_file(const std::filesystem::path& root,
                                          const std::string& name) {
    if (!is_safe_source_path(name)) return std::nullopt;
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(root / name, ec);
    if (ec) return std::nullopt;
    auto rel = path.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return content;
}

}  // namespace

int pack_command(int argc, char** argv) {
    std::string dir;
    std::string out_path;
    int mode = 0;
    std::string password;
    CommandLine app("Builds the world file a source tree describes.", "kwtool pack");
    app.add_option("DIR", dir, "the source tree's directory")->required();
    app.add_option("-o,--output", out_path, "the world file to write")
        ->required()
        ->type_name("WORLD");
    CLI::Option* protect =
        app.add_option("--protect", mode, "protect the world: 1 no-save, 2 no-edit, 3 no-play")
            ->type_name("MODE")
            ->check(decimal(1, 3));
    CLI::Option* pw = app.add_option("--password", password,
                                     "the password of the protected world (1 to 15 "
                                     "characters)")
                          ->type_name("PW");
    const char* usage = "usage: kwtool pack DIR -o WORLD [--protect MODE --password PW]\n";
    if (std::optional<int> done = parse_command_line(app, argc, argv, usage)) return *done;
    if (protect->empty() != pw->empty() ||
        (!pw->empty() && (password.empty() || password.size() > 15))) {
        std::fprintf(stderr,
                     "kwtool pack: --protect and --password (1 to 15 characters) go together\n%s",
                     usage);
        return 2;
    }
    std::error_code ec;
    std::filesystem::path root = std::filesystem::weakly_canonical(dir, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "kwtool pack: %s: not a directory\n", dir.c_str());
        return 1;
    }
    SourcePackOptions options;
    options.protection_mode = static_cast<uint8_t>(mode);
    options.password = password;
    auto charset = default_charset();
    options.default_charset.assign(charset.begin(), charset.end());
    SourcePackResult result = pack_world_source(
        [&](const std::string& name) { return read_tree_file(root, name); }, options);
    if (!result.ok) {
        std::string where = (root / result.error.file).string();
        SourceError e = result.error;
        e.file = where;
        std::fprintf(stderr, "kwtool pack: %s\n", e.text().c_str());
        return 1;
    }
    Files files;
    if (!write_whole_file(files, out_path, result.bytes)) {
        std::fprintf(stderr, "kwtool pack: %s: cannot write the file\n", out_path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kw::tool
