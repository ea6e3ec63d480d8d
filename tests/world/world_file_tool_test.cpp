// kwtool new and kwtool info, run as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// The exit code of one run and its captured stdout. A status of -1 means there is no exit code:
// the pipe could not be opened, or the shell did not end normally.
struct ToolRun {
    int status;
    std::string out;
};

// Runs kwtool with the arguments (each already quoted), stdout captured,
// stderr to a file beside it.
ToolRun kwtool(const std::string& dir, const std::string& args) {
    // The shell changes into dir first, so tests can name files there without a path, and && skips
    // the tool if that fails. The args are pasted in as they stand, so the shell splits them into
    // words. Each run truncates stderr.txt, so a test has to read it before it starts another run.
    std::string command =
        "cd '" + dir + "' && '" KW_KWTOOL_BIN "' " + args + " 2>'" + dir + "/stderr.txt'";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    // Reading goes on until end of file, before pclose, so a long output can't leave the tool
    // blocked on a full pipe.
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
    // pclose waits for the command and returns a wait status, not the exit code itself, hence the
    // macros on the next line.
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(WorldFileTool, NewWritesAnEmptyWorldThatInfoReads) {
    FileSide s;
    ToolRun made = kwtool(s.t.dir.path, "new EMPTY.KWT");
    ASSERT_EQ(made.status, 0);
    ToolRun info = kwtool(s.t.dir.path, "info EMPTY.KWT --json");
    ASSERT_EQ(info.status, 0);
    // Parsed JSON compares the fields and their kinds (a number is no text,
    // false is no 0), whatever the spacing.
    EXPECT_EQ(nlohmann::json::parse(info.out), nlohmann::json::parse(R"({
        "title": "", "version": 521, "protection": 0, "saved_game": false,
        "global_robot_length": 2,
        "boards": [{"number": 0, "name": "", "width": 100, "height": 50, "shape": 2,
                    "overlay_mode": 0, "mod": "", "robots": 0, "scrolls": 0, "sensors": 0}]})"))
        << info.out;
    // One newline in all means that the JSON is not pretty-printed and that its single line is
    // ended.
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '\n'), 1) << "one line";

    // What kwtool wrote is the program's own new world: it loads back with
    // board 0 alone, and saving it again gives the same bytes.
    ASSERT_EQ(s.load("EMPTY.KWT"), 0);
    for (int n = 0; n < BOARD_COUNT; ++n) EXPECT_EQ(s.t.store.exists(n), n == 0);
    ASSERT_EQ(s.save("AGAIN.KWT"), 0);
    EXPECT_EQ(s.read("AGAIN.KWT"), s.read("EMPTY.KWT"));

    // The single quotes are for the shell. The double quotes belong to the title, which makes it
    // 10 characters long and checks that the JSON output escapes them.
    ToolRun titled = kwtool(s.t.dir.path, "new TITLED.KWT --title 'My \"World\"'");
    ASSERT_EQ(titled.status, 0);
    info = kwtool(s.t.dir.path, "info TITLED.KWT --json");
    EXPECT_EQ(nlohmann::json::parse(info.out)["title"], "My \"World\"") << info.out;
    // The title stands centred in the 74 columns of the first view, on row 4.
    ASSERT_EQ(s.load("TITLED.KWT"), 0);
    s.t.store.switch_board(0);
    // Rows in the layers are array_width cells apart, whatever the board's visible width. With 100
    // columns this is 32 + 4 * 100 = 432.
    const int at = (74 - 10) / 2 + 4 * s.board().header.array_width;
    EXPECT_EQ(s.board().level_id[at], TEXT);
    EXPECT_EQ(s.board().level_param[at], 'M');
    // A space just before the M shows that the text starts in this column and not further left.
    EXPECT_EQ(s.board().level_id[at - 1], SPACE);
}

TEST(WorldFileTool, InfoOfAWorldWithBoardsAndProtection) {
    FileSide s;
    s.make_sample_world(true);
    // In code page 437 byte 0x82 is an e with an acute accent and byte 0x01 a smiling face, which
    // the JSON below expects as U+00E9 and U+263A.
    std::strcpy(s.world().board_names[5], "Caf\x82 \x01");  // code page 437 bytes
    s.set_password(NO_SAVE_PROTECTION, "Pass");
    ASSERT_EQ(s.save("SAMPLE.KWT"), 0);

    // Status 1 stands for a file that could not be read or opened; a wrong command line gives 2,
    // as the last check of this test shows.
    EXPECT_EQ(kwtool(s.t.dir.path, "info SAMPLE.KWT --json").status, 1);  // needs --password
    EXPECT_EQ(kwtool(s.t.dir.path, "info SAMPLE.KWT --json --password nope").status, 1);
    // The password was set as "Pass", so this run also shows that a difference in letter case does
    // not matter.
    ToolRun info = kwtool(s.t.dir.path, "info SAMPLE.KWT --json --password PASS");
    ASSERT_EQ(info.status, 0);
    EXPECT_EQ(nlohmann::json::parse(info.out), nlohmann::json::parse(R"({
        "title": "Title board", "version": 521, "protection": 1, "saved_game": false,
        "global_robot_length": 8,
        "boards": [{"number": 0, "name": "Title board", "width": 100, "height": 50, "shape": 2,
                    "overlay_mode": 1, "mod": "song.mod", "robots": 2, "scrolls": 1,
                    "sensors": 1},
                   {"number": 5, "name": "Caf\u00e9 \u263a", "width": 60, "height": 20,
                    "shape": 2, "overlay_mode": 0, "mod": "", "robots": 1, "scrolls": 2,
                    "sensors": 2}]})"))
        << info.out;
    // The names are UTF-8 in the output itself, not escapes.
    EXPECT_NE(info.out.find("Caf\xC3\xA9 \xE2\x98\xBA"), std::string::npos) << info.out;

    // Protection comes off before the next save, so info can read GAME.SAV without --password.
    s.set_password(NO_PROTECTION, "");
    s.world().current_board = 5;
    ASSERT_EQ(s.save("GAME.SAV", true), 0);
    info = kwtool(s.t.dir.path, "info GAME.SAV");
    ASSERT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("saved game"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("boards:     2"), std::string::npos) << info.out;

    EXPECT_EQ(kwtool(s.t.dir.path, "info MISSING.KWT").status, 1);
    // stderr.txt still holds the message of the MISSING.KWT run here. The next call overwrites it.
    EXPECT_NE(text_of(s.read("stderr.txt")).find("MISSING.KWT: Error loading world (no such file)"),
              std::string::npos);
    EXPECT_EQ(kwtool(s.t.dir.path, "info").status, 2);
}

TEST(WorldFileTool, AskingForTheCommandsSucceedsAndAWrongOneDoesNot) {
    FileSide s;
    for (const char* ask : {"help", "--help", "-h"}) {
        ToolRun help = kwtool(s.t.dir.path, ask);
        EXPECT_EQ(help.status, 0) << ask;
        EXPECT_NE(help.out.find("info "), std::string::npos) << ask;
    }
    // No command at all counts as wrong usage, unlike a request for help: status 2, with nothing
    // on stdout that a script could take for a result.
    ToolRun none = kwtool(s.t.dir.path, "");
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.out.empty());
    EXPECT_EQ(kwtool(s.t.dir.path, "infoo X.KWT").status, 2);
    EXPECT_NE(text_of(s.read("stderr.txt")).find("unknown command \"infoo\""), std::string::npos);
}

TEST(WorldFileTool, BundledDefaultWorldLoads) {
    FileSide s;
    // The test loads a copy in its own directory, so the file in the source tree is not touched.
    // copy_file throws if the source is missing, which fails the test at this point.
    std::filesystem::copy_file(KW_SOURCE_DIR "/data/QUELLAR.KWT", s.path("QUELLAR.KWT"));
    ASSERT_EQ(s.load("QUELLAR.KWT", PASSWORD_PLAY), 0);
    EXPECT_TRUE(s.t.reporter.reports().empty());
    EXPECT_TRUE(s.t.store.exists(0));
    EXPECT_STRNE(s.world().board_names[0], "");
}

}  // namespace
}  // namespace kw::test
