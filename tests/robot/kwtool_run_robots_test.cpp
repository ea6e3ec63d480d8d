// kwtool run with robots acting: the state's counters and robots, the trace
// of their commands and the saved game at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "robot/program_text.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// Saves a small world with two robots before each test and lets kwtool play it as a separate run,
// so the checks see its exit code and the files it leaves. The constructor assembles both robot
// programs through this helper, which fails the test when a line is rejected. Each test then runs
// the saved world with its own options and reads back the state, the trace or the saved game. The
// expected numbers follow from the two programs, so a changed command shifts the counts below.
std::vector<uint8_t> program(const char* text) {
    TextAssembly a = text_to_program(text);
    EXPECT_TRUE(a.rejected.empty());
    return a.program;
}

struct RunRobots : ::testing::Test {
    FileSide s;
    RunRobots() {
        Board& b = s.board();
        b.header.board_width = 30;
        b.header.board_height = 10;
        // Levels are indexed by x + y * 100 however narrow the board is: the player at (9, 9) is
        // cell 909.
        b.level_id[9 + 9 * 100] = PLAYER;
        s.put_robot(
            1, 2, 2, "Guard",
            program("set \"x\" to 13\n: \"top\"\ninc \"gems\" by 1\ncycle 1\ngoto \"top\""));
        RobotRecord& g = b.robots[GLOBAL_ROBOT];
        g.used = 1;
        s.set_program(GLOBAL_ROBOT, program("set \"local\" to 4\nloop start\nloop for 2\nend"));
        // Position 1 is the first command; a robot that has ended stands at 0, as the state test
        // finds.
        g.program_position = 1;
        s.t.store.store_current();
        EXPECT_EQ(s.save("ROBOTS.KWT"), 0);
    }
};

TEST_F(RunRobots, StateShowsCountersAndRobots) {
    ASSERT_EQ(kwtool(s.t.dir.path, "run ROBOTS.KWT --cycles 3 --state out.json"), 0)
        << text_of(s.read("stderr.txt"));
    const nlohmann::json j = nlohmann::json::parse(text_of(s.read("out.json")));
    // One INC runs in each cycle, since CYCLE 1 ends the guard's turn: three cycles give 3 gems.
    EXPECT_EQ(j["counters"]["GEMS"], 3);
    const nlohmann::json& counters = j["all_counters"];
    ASSERT_EQ(counters.size(), 10u);
    EXPECT_EQ(counters[0], nlohmann::json::array({"GEMS", 3}));
    EXPECT_EQ(counters[9], nlohmann::json::array({"x", 13}));
    EXPECT_EQ(j["score"], 0);
    const nlohmann::json& robots = j["robots"];
    ASSERT_EQ(robots.size(), 2u);
    EXPECT_EQ(robots[0]["slot"], 1);
    EXPECT_EQ(robots[0]["name"], "Guard");
    EXPECT_EQ(robots[0]["x"], 2);
    EXPECT_EQ(robots[0]["y"], 2);
    EXPECT_EQ(robots[0]["locked"], 0);
    EXPECT_EQ(robots[1]["slot"], 200);
    EXPECT_EQ(robots[1]["local"], 4);
    // LOOP FOR 2 goes back twice and falls through the third time, which leaves the count at 3.
    EXPECT_EQ(robots[1]["loop_count"], 3);
    EXPECT_EQ(robots[1]["position"], 0);
    EXPECT_EQ(robots[1]["status"], 1);
}

TEST_F(RunRobots, TraceListsEveryCommand) {
    ASSERT_EQ(kwtool(s.t.dir.path, "run ROBOTS.KWT --cycles 2 --trace t.txt"), 0)
        << text_of(s.read("stderr.txt"));
    std::istringstream in(text_of(s.read("t.txt")));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Cycle 1: the global robot's six commands (LOOP runs three times), then
    // the guard's four; cycle 2: the global robot is stopped, the guard runs
    // GOTO, the label, INC and CYCLE.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "1\t200\t\t1\tset \"local\" to 4");
    EXPECT_EQ(lines[1].substr(0, 6), "1\t200\t");
    // Only the text after the last tab is compared, so the fields between are left open here.
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), "loop start");
    EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), "loop for 2");
    EXPECT_EQ(lines[5].substr(lines[5].rfind('\t') + 1), "end");
    EXPECT_EQ(lines[6], "1\t1\tGuard\t1\tset \"x\" to 13");
    EXPECT_EQ(lines[10].substr(0, 10), "2\t1\tGuard\t");
    EXPECT_EQ(lines[10].substr(lines[10].rfind('\t') + 1), "goto \"top\"");

    ASSERT_EQ(kwtool(s.t.dir.path, "run ROBOTS.KWT --cycles 2 --trace t.txt --trace-limit 3"), 0);
    // The second run replaces the file, and the notice must be its very end, because the substring
    // runs from the last "trace" on.
    EXPECT_EQ(text_of(s.read("t.txt")).substr(text_of(s.read("t.txt")).rfind("trace")),
              "trace cut at 3 lines\n");
    std::istringstream cut(text_of(s.read("t.txt")));
    int n = 0;
    for (std::string l; std::getline(cut, l);) ++n;
    EXPECT_EQ(n, 4);
}

TEST_F(RunRobots, SaveWritesTheGameInProgress) {
    ASSERT_EQ(kwtool(s.t.dir.path, "run ROBOTS.KWT --cycles 3 --save out.sav"), 0)
        << text_of(s.read("stderr.txt"));
    FileSide back;
    const std::string path = s.path("out.sav");
    ASSERT_EQ(back.load(path, PASSWORD_NONE, true), 0) << back.t.reporter.reports().size();
    EXPECT_EQ(back.world().counters[0].value, 3);
    EXPECT_STREQ(back.world().counters[9].name, "x");
    EXPECT_EQ(back.world().counters[9].value, 13);
    EXPECT_EQ(back.world().board.robots[GLOBAL_ROBOT].local_counter, 4);
}

}  // namespace
}  // namespace kw::test
