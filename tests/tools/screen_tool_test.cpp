// kwtool screen: a toolkit screen run from a key script, its dump on stdout
// and what it gave on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"

namespace kw {
namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun kwtool(const std::string& dir, const std::string& args) {
    const std::string command = "cd '" + dir + "' && '" KW_KWTOOL_BIN "' " + args + " >'" + dir +
                                "/stdout.txt' 2>'" + dir + "/stderr.txt'";
    const int status = std::system(command.c_str());
    auto read = [&](const char* name) {
        std::ifstream in(dir + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("stdout.txt"), read("stderr.txt")};
}

TEST(ScreenTool, RunsAScreenFromAScriptAndPrintsItsDump) {
    ScratchDirectory dir;
    // Without keys: the box as it waits.
    ToolRun r = kwtool(dir.path, "screen message --text 'Out of robot memory'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kwtool screen: waiting for input\n");
    EXPECT_EQ(dump_cells(r.out, 11, 31, 19), "Out of robot memory");
    EXPECT_EQ(dump_cells(r.out, 13, 4, 40), "Press: F for Fail, E to Exit to Dos, O f");
    // 51 lines, each ended by a line feed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 51);
    EXPECT_EQ(r.out.back(), '\n');
    // Answered: the screen back, the answer on stderr.
    std::ofstream(dir.path + "/keys.txt") << "nomouse\ntype \"o\"\n";
    r = kwtool(dir.path, "screen message --keys keys.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kwtool screen: result 8\n");
    EXPECT_EQ(dump_cells(r.out, 11, 0, 80), std::string(80, ' '));
    // E ends the program.
    std::ofstream(dir.path + "/exit.txt") << "type \"e\"\n";
    EXPECT_EQ(kwtool(dir.path, "screen message --keys exit.txt").status, 3);
    // A mistaken command line, an unreadable or wrong script.
    EXPECT_EQ(kwtool(dir.path, "screen nosuchscreen").status, 2);
    EXPECT_EQ(kwtool(dir.path, "screen char --keys missing.txt").status, 1);
    std::ofstream(dir.path + "/bad.txt") << "press NOSUCHKEY\n";
    r = kwtool(dir.path, "screen char --keys bad.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.txt:1"), std::string::npos) << r.err;
}

TEST(ScreenTool, TheLookEditorsRunAsAtTheProgramsStart) {
    ScratchDirectory dir;
    // The character editor starts at character 1 and returns it; one drawn
    // pixel shows in the grid and the row's value.
    std::ofstream(dir.path + "/chars.txt") << "nomouse\npress DELETE\npress TAB\npress RIGHT\n";
    ToolRun r = kwtool(dir.path, "screen chars --keys chars.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kwtool screen: waiting for input\n");
    EXPECT_EQ(dump_cells(r.out, 4, 40, 24), "Current char-     (#001)");
    EXPECT_EQ(dump_cells(r.out, 11, 17, 21), "024 │······████······");
    std::ofstream(dir.path + "/chars_q.txt") << "nomouse\npress EQUALS\npress Q\n";
    r = kwtool(dir.path, "screen chars --keys chars_q.txt");
    EXPECT_EQ(r.err, "kwtool screen: result 2\n");
    // The palette editor on colour 0, red raised once.
    std::ofstream(dir.path + "/palette.txt") << "nomouse\npress R\n";
    r = kwtool(dir.path, "screen palette --keys palette.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dump_cells(r.out, 5, 52, 10), "Color #00-");
    EXPECT_EQ(dump_cells(r.out, 6, 52, 10), " Red 01/63");
}

}  // namespace
}  // namespace kw
