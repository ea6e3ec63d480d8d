// scripts/check_layers on the tree itself and on a small tree with an include
// that runs up a layer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_context.h"

namespace kw {
namespace {

struct Outcome {
    // Stays -1 when the pipe cannot be opened or the command does not exit normally, so it matches
    // neither the 0 nor the 1 the tests expect.
    int status = -1;
    std::string output;
};

Outcome check_layers(const std::string& root) {
    // popen reads standard output only, so 2>&1 brings in error text as well; the single quotes
    // keep a root with blanks as one argument.
    const std::string command =
        "python3 '" KW_SOURCE_DIR "/scripts/check_layers' '" + root + "' 2>&1";
    Outcome o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return o;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) o.output += buf;
    const int status = ::pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the script runs. An existing file is replaced, which the second world/a.h relies on.
    std::ofstream(path) << text;
}

TEST(CheckLayers, TheTreeKeepsItsLayers) {
    const Outcome o = check_layers(KW_SOURCE_DIR);
    EXPECT_EQ(o.status, 0) << o.output;
}

TEST(CheckLayers, AnIncludeUpALayerIsNamed) {
    ScratchDirectory dir;
    const std::filesystem::path root = dir.path;
    std::filesystem::create_directories(root / "docs");
    std::filesystem::copy_file(KW_SOURCE_DIR "/docs/architecture.md", root / "docs/architecture.md",
                               std::filesystem::copy_options::none);
    write(root / "world/a.h",
          "#pragma once\n#include \"platform/files.h\"\n#include \"world/b.h\"\n");
    write(root / "screen/c.cpp", "#include \"world/a.h\"\n#include \"data/builtin.h\"\n");
    // The second run happens only when the check fails, to supply the message.
    EXPECT_EQ(check_layers(dir.path).status, 0) << check_layers(dir.path).output;

    // Up a layer, into the tools, and data/ where only platform and screen use it.
    write(root / "world/a.h",
          "#pragma once\n#include \"platform/files.h\"\n#include \"screen/c.h\"\n");
    write(root / "game/d.cpp", "#include <vector>\n\n#include \"tools/kwtool/x.h\"\n");
    write(root / "world/e.cpp", "#include \"data/builtin.h\"\n");
    const Outcome o = check_layers(dir.path);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("world/a.h:3: world/ may not include screen/c.h"), std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("game/d.cpp:3: game/ may not include tools/kwtool/x.h"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("world/e.cpp:1: world/ may not include data/builtin.h"),
              std::string::npos)
        << o.output;
    // screen/c.cpp is unchanged and includes data/builtin.h just as world/e.cpp does, so the same
    // include must be judged by the directory it stands in.
    EXPECT_EQ(o.output.find("screen/c.cpp"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace kw
