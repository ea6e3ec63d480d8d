// kwtool run, as a user runs it, on worlds written by the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

int kwtool(const std::string& dir, const std::string& args) {
    const std::string command = "cd '" + dir + "' && '" KW_KWTOOL_BIN "' " + args + " >'" + dir +
                                "/stdout.txt' 2>'" + dir + "/stderr.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A world whose first board is board 0, 60 x 20, with a time limit of 3, the
// player at (4, 6) and a message-free start.
struct RunTool : ::testing::Test {
    FileSide s;
    RunTool() {
        s.board().header.board_width = 60;
        s.board().header.board_height = 20;
        s.board().header.time_limit = 3;
        s.board().level_id[0] = SPACE;
        s.board().level_id[4 + 6 * 100] = PLAYER;
        std::strcpy(s.world().board_names[0], "Start \x02");
        s.t.store.store_current();  // a world is saved from its stored boards
    }
};

TEST_F(RunTool, PlaysTheCyclesAndWritesTheState) {
    ASSERT_EQ(s.save("TIMED.KWT"), 0);
    // TIME goes down every other cycle: 3, 2, 1, then out of time on cycle 6.
    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 7 --state out.json --screen out.png"), 0)
        << text_of(s.read("stderr.txt"));
    const std::string json = text_of(s.read("out.json"));
    EXPECT_NE(json.find("\"cycles\": 7"), std::string::npos) << json;
    EXPECT_NE(json.find("\"board\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"board_name\": \"Start \xE2\x98\xBB\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"player\": {\"x\": 4, \"y\": 6}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"HEALTH\": 90"), std::string::npos) << json;
    EXPECT_NE(json.find("\"TIME\": 3"), std::string::npos) << json;
    EXPECT_NE(json.find("\"LIVES\": 7"), std::string::npos) << json;
    EXPECT_NE(json.find("\"SCORE\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"message\": \"Out of time!\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"message_timer\": 158"), std::string::npos) << json;
    EXPECT_NE(json.find("\"game_over\": false"), std::string::npos) << json;

    // "-" prints the same state on standard output.
    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 7 --state -"), 0);
    EXPECT_EQ(text_of(s.read("stdout.txt")), json);

    const std::vector<uint8_t> png = s.read("out.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(text_of({png.begin() + 1, png.begin() + 4}), "PNG");

    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 2 --screen shot.pcx"), 0);
    const std::vector<uint8_t> pcx = s.read("shot.pcx");
    ASSERT_GT(pcx.size(), 128u);
    EXPECT_EQ(pcx[0], 10);  // the PCX maker byte
}

TEST_F(RunTool, KeysComeFromTheScript) {
    s.t.store.make_current(0);
    s.board().header.time_limit = 0;
    s.t.store.store_current();
    ASSERT_EQ(s.save("KEYS.KWT"), 0);
    // The space bar and an arrow held from tick 300 on (the first cycle's
    // fade-in takes its frames, then each cycle is one frame): a shot with no
    // ammo.
    const std::string script = "at 300 down SPACE\ndown RIGHT\n";
    s.write("keys.txt", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_EQ(kwtool(s.t.dir.path, "run KEYS.KWT --cycles 2 --keys keys.txt --state a.json"), 0);
    EXPECT_NE(text_of(s.read("a.json")).find("\"message\": \"\""), std::string::npos);
    ASSERT_EQ(kwtool(s.t.dir.path, "run KEYS.KWT --cycles 60 --keys keys.txt --state b.json"), 0)
        << text_of(s.read("stderr.txt"));
    EXPECT_NE(text_of(s.read("b.json")).find("\"message\": \"You are out of ammo!\""),
              std::string::npos)
        << text_of(s.read("b.json"));
}

TEST_F(RunTool, TheBundledWorldPlays) {
    const std::string world = std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT";
    ASSERT_EQ(kwtool(s.t.dir.path, "run '" + world + "' --cycles 100 --state q.json"), 0)
        << text_of(s.read("stderr.txt"));
    const std::string json = text_of(s.read("q.json"));
    EXPECT_NE(json.find("\"board_name\": \"Quellar\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"cycles\": 100"), std::string::npos) << json;
}

TEST_F(RunTool, FailuresGiveTheirExitCodes) {
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    s.world().header.first_board = 9;  // a board the world does not have
    ASSERT_EQ(s.save("NOFIRST.KWT"), 0);
    s.write("keys.txt", {'j', 'u', 'n', 'k', '\n'});

    EXPECT_EQ(kwtool(s.t.dir.path, "run"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --cycles x"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --keys keys.txt"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run MISSING.KWT"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --state nodir/out.json"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "run NOFIRST.KWT --cycles 3"), 3);
}

}  // namespace
}  // namespace kw::test
