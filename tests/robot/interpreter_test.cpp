// The turn of a robot: its limits, its outcomes and the flow-control
// commands, on small boards whose robots are written as program text.
#include "robot/interpreter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "robot/program_format.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

using test::RobotWorld;

struct Interpreter : ::testing::Test {
    RobotWorld rw;
    // Commands run per turn, through the engine's tracing hook.
    std::vector<std::pair<int, int>> trace;  // slot, position

    Interpreter() {
        rw.engine.hooks.robot_command = [this](Context&, int slot, int pos) {
            trace.emplace_back(slot, pos);
        };
    }
    int add(int x, int y, std::string_view text, std::string_view name = {}) {
        const int slot = rw.add_robot(x, y, text, name);
        EXPECT_NE(slot, 0) << rw.rejected;
        return slot;
    }
};

TEST_F(Interpreter, ARobotOfCycleThreeActsEveryThirdCycle) {
    const int s = add(1, 1, ": \"top\"\ninc \"x\" by 1\ncycle 3\ngoto \"top\"");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("x"), 1);
    std::vector<int> x, status;
    for (int i = 0; i < 6; ++i) {
        rw.cycles(1);
        x.push_back(rw.counter("x"));
        status.push_back(rw.robot(s).status);
    }
    EXPECT_EQ(x, (std::vector<int>{1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(status, (std::vector<int>{1, 1, 0, 1, 1, 0}));
}

TEST_F(Interpreter, FortyCommandsEndATurnAndRelCommandsDoNotCount) {
    const int a = add(1, 1, ": \"a\"\ninc \"x\" by 1\ngoto \"a\"");
    const int b = add(3, 1, ": \"b\"\nrel to player\ninc \"y\" by 1\ngoto \"b\"");
    rw.cycles(1);
    // 13 times label, INC, GOTO, then the label as the 40th command.
    EXPECT_EQ(rw.counter("x"), 13);
    EXPECT_EQ(rw.counter("y"), 13);
    EXPECT_EQ(rw.line_of(a), 2);
    EXPECT_EQ(rw.line_of(b), 2);
    int ran_a = 0, ran_b = 0;
    for (auto [slot, pos] : trace) (slot == a ? ran_a : ran_b) += 1;
    EXPECT_EQ(ran_a, 40);
    EXPECT_EQ(ran_b, 40 + 13);  // and 13 REL commands
}

TEST_F(Interpreter, TheLabelLoopGuardEndsTheTurn) {
    const int s = add(1, 1, ": \"a\"\ngoto \"a\"");
    rw.cycles(3);
    // Each turn: the label, the jump, and the label again, which ends it.
    EXPECT_EQ(trace.size(), 9u);
    EXPECT_EQ(rw.line_of(s), 1);
    EXPECT_EQ(rw.robot(s).program_position, 1);
}

TEST_F(Interpreter, RelFrameLastsForOneCommand) {
    rw.place_player(0, 0);
    rw.world->board.level_id[static_cast<size_t>(rw.world->board.header.array_width * 9 + 19)] = 0;
    add(5, 2, "rel to player\nset \"a\" to \"thisx\"\nset \"b\" to \"thisx\"\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("a"), 5);
    EXPECT_EQ(rw.counter("b"), 5);
    // The player moved: the frame follows him, the plain read does not.
    rw.place_player(2, 0);
    add(6, 2, "rel to player\nset \"c\" to \"thisx\"\nset \"d\" to \"thisx\"\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("c"), 4);
    EXPECT_EQ(rw.counter("d"), 6);
}

TEST_F(Interpreter, Loops) {
    struct Case {
        const char* program;
        int16_t x;
        int16_t y;
    } cases[] = {
        // The body between LOOP START and LOOP runs n + 1 times.
        {"loop start\ninc \"x\" by 1\nloop for 3\nend", 4, 0},
        // With no LOOP START the loop goes on with the second line.
        {"inc \"x\" by 1\ninc \"y\" by 1\nloop for 1\nend", 1, 2},
        {"loop start\ninc \"x\" by 1\nabort loop\ninc \"x\" by 100\nloop for 5\ninc \"y\" by "
         "1\nend",
         1, 1},
        // ABORT LOOP with no LOOP after it stops the program.
        {"abort loop\ninc \"x\" by 1", 0, 0},
        // A counting loop passes its label again and again: only the 40
        // commands end it.
        {": \"l\"\ninc \"x\" by 1\ngoto \"l\"", 13, 0},
    };
    for (const Case& c : cases) {
        RobotWorld fresh;
        const int s = fresh.add_robot(1, 1, c.program);
        ASSERT_NE(s, 0) << c.program;
        fresh.cycles(1);
        EXPECT_EQ(fresh.counter("x"), c.x) << c.program;
        EXPECT_EQ(fresh.counter("y"), c.y) << c.program;
    }
}

TEST_F(Interpreter, EndAndWaitMakeARobotIdleOnlyAsTheirTurnsFirstCommand) {
    const int first = add(1, 1, "end");
    const int later = add(3, 1, "inc \"x\" by 1\nend");
    const int waiting = add(5, 1, "wait 2\ninc \"w\" by 1\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.robot(first).status, 1);
    EXPECT_EQ(rw.robot(later).status, 0);
    EXPECT_EQ(rw.robot(later).program_position, 0);
    EXPECT_EQ(rw.robot(waiting).status, 1);
    rw.cycles(1);
    EXPECT_EQ(rw.counter("w"), 0);
    rw.cycles(1);  // WAIT 2 lets two turns pass and goes on in the third
    EXPECT_EQ(rw.counter("w"), 1);
    EXPECT_EQ(rw.robot(waiting).status, 0);
}

TEST_F(Interpreter, CommentsRenameTheRobot) {
    const int s = add(1, 1, "set \"n\" to 7\n. \"@Bot&n&\"\nend", "old");
    const int t = add(3, 1, ". \"@\"\nend", "named");
    const int u = add(5, 1, ". \"@ABCDEFGHIJKLMNOPQRS\"\n. \"plain comment\"\nend", "u");
    rw.cycles(1);
    EXPECT_EQ(rw.name(s), "Bot7");
    EXPECT_EQ(rw.name(t), "");
    EXPECT_EQ(rw.name(u), "ABCDEFGHIJKLMN");
}

TEST_F(Interpreter, ZapAndRestore) {
    const char* program =
        ": \"a\"\n: \"b\"\n: \"a\"\n: \"a\"\nzap \"%s\" %d\nrestore \"%s\" %d\nend";
    struct Case {
        const char* zap;
        int zap_n;
        const char* restore;
        int restore_n;
        std::vector<int> commands;  // of the four label lines afterwards
    } cases[] = {
        {"a", 2, "x", 1, {108, 106, 108, 106}},
        {"A", 3, "a", 1, {108, 106, 108, 106}},  // the last zapped one comes back
        {"nolabel", 3, "x", 1, {106, 106, 106, 106}},
        {"b", 5, "b", 0, {106, 108, 106, 106}},
    };
    for (const Case& c : cases) {
        char text[200];
        std::snprintf(text, sizeof text, program, c.zap, c.zap_n, c.restore, c.restore_n);
        RobotWorld fresh;
        const int s = fresh.add_robot(1, 1, text);
        ASSERT_NE(s, 0) << text;
        fresh.cycles(1);
        const RobotProgram p(fresh.memory.program(s));
        std::vector<int> commands;
        size_t pos = FIRST_LINE;
        for (int i = 0; i < 4; ++i, pos = p.next_line(pos)) commands.push_back(p.command(pos));
        EXPECT_EQ(commands, c.commands) << text;
    }
}

TEST_F(Interpreter, ZappedLabelsAreNotFound) {
    add(1, 1, "zap \"here\" 1\ngoto \"here\"\ninc \"x\" by 1\n: \"here\"\ninc \"y\" by 1\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("x"), 1);
    EXPECT_EQ(rw.counter("y"), 1);
}

TEST_F(Interpreter, DieAndDieAsAnItem) {
    Board& b = rw.world->board;
    const int w = b.header.array_width;
    b.under_id[static_cast<size_t>(1 + w)] = FLOOR;
    const int s = add(1, 1, "inc \"x\" by 1\ndie\ninc \"x\" by 1");
    rw.place_player(8, 5);
    const int item = add(4, 4, "die as an item");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("x"), 1);
    EXPECT_EQ(rw.robot(s).used, 0);
    EXPECT_EQ(b.level_id[static_cast<size_t>(1 + w)], FLOOR);
    EXPECT_EQ(rw.robot(item).used, 0);
    EXPECT_EQ(b.level_id[static_cast<size_t>(4 + 4 * w)], PLAYER);
    EXPECT_EQ(b.level_id[static_cast<size_t>(8 + 5 * w)], SPACE);
    EXPECT_EQ(rw.world->game.player_x, 4);
    EXPECT_EQ(rw.world->game.player_y, 4);
}

TEST_F(Interpreter, JumpsToMissingLabelsGoOn) {
    add(1, 1, "goto \"nowhere\"\ninc \"x\" by 1\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("x"), 1);
}

TEST_F(Interpreter, TheGlobalRobotTakesOneTurnACycle) {
    ASSERT_TRUE(rw.set_global(": \"l\"\ninc \"g\" by 1\nwait 0\ncycle 1\ngoto \"l\""));
    rw.cycles(3);
    EXPECT_EQ(rw.counter("g"), 3);
    // DIE empties its program, but its slot stays in use.
    ASSERT_TRUE(rw.set_global("die"));
    rw.cycles(1);
    EXPECT_EQ(rw.robot(GLOBAL_ROBOT).used, 1);
    EXPECT_EQ(rw.robot(GLOBAL_ROBOT).program_length, 2);
}

TEST_F(Interpreter, WalkingStepsBeforeTheCommandsAndTellsOfEdgesAndWalls) {
    Board& b = rw.world->board;
    const int w = b.header.array_width;
    // Walking east: one step a turn, even with the program stopped.
    const int walker = add(2, 1, "end");
    rw.robot(walker).walk_dir = 3;
    // Walking west off the board: "edge"; a robot without it gets "thud".
    const int edge =
        add(0, 3, "end\n: \"edge\"\ninc \"edges\" by 1\nend\n: \"thud\"\ninc \"thuds\" by 1\nend");
    rw.robot(edge).walk_dir = 4;
    const int thud = add(0, 5, "end\n: \"thud\"\ninc \"thuds\" by 1\nend");
    rw.robot(thud).walk_dir = 4;
    // Walking into a wall: "thud", even while locked.
    b.level_id[static_cast<size_t>(5 + 7 * w)] = NORMAL;
    const int wall = add(4, 7, "lockself\n: \"thud\"\ninc \"walls\" by 1\nend");
    rw.robot(wall).walk_dir = 3;
    rw.cycles(2);
    EXPECT_EQ(b.level_id[static_cast<size_t>(4 + w)], ROBOT);
    EXPECT_EQ(rw.robot(walker).xpos, 4);
    EXPECT_EQ(rw.counter("edges"), 2);
    EXPECT_EQ(rw.counter("thuds"), 2);
    EXPECT_EQ(rw.counter("walls"), 2);

    // The step comes before the commands: they see the robot where it went.
    test::RobotWorld fresh;
    const int reader =
        fresh.add_robot(2, 1, ": \"l\"\nset \"wx\" to \"thisx\"\nwait 0\ncycle 1\ngoto \"l\"");
    fresh.robot(reader).walk_dir = 3;
    fresh.cycles(2);
    EXPECT_EQ(fresh.counter("wx"), 4);
    EXPECT_EQ(fresh.robot(reader).xpos, 4);
}

// Bytes that break the program format stop the robot, never read outside the
// program (the sanitizer build checks) and change nothing else. The programs
// are the program-format tests' arbitrary bytes behind a start marker, with
// real lines mixed in so that the walk reaches the broken parts.
TEST_F(Interpreter, HostileProgramsStopTheRobot) {
    std::mt19937 rng(99);
    const auto good = text_to_program(": \"a\"\ninc \"x\" by 1\nwait 0\ngoto \"a\"").program;
    for (int round = 0; round < 1500; ++round) {
        RobotWorld fresh(8, 4);
        const int s = fresh.add_robot(1, 1, "end");
        ASSERT_NE(s, 0);
        std::vector<uint8_t> bytes(good.begin(), good.end() - 1);
        const size_t n = rng() % 64;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t r = static_cast<uint32_t>(rng());
            bytes.push_back(static_cast<uint8_t>((r & 0x300) ? (r & 0xFF) : (r % 12)));
        }
        if (round % 3 == 0 && bytes.size() > 2) bytes.resize(bytes.size() - rng() % 4);
        ASSERT_EQ(fresh.memory.resize_item(ItemKind::ROBOT, s, static_cast<uint32_t>(bytes.size())),
                  0);
        std::span<uint8_t> mem = fresh.memory.program(s);
        std::copy(bytes.begin(), bytes.end(), mem.begin());
        fresh.robot(s).program_position = static_cast<uint16_t>(round % 7 == 0 ? rng() % 80 : 1);
        const std::vector<uint8_t> before(mem.begin(), mem.end());
        fresh.cycles(3);
        const RobotRecord& r = fresh.robot(s);
        const RobotProgram p(fresh.memory.program(s));
        // Stopped, or at a line that is whole.
        if (r.program_position != 0) {
            ASSERT_LT(r.program_position, bytes.size());
            ASSERT_TRUE(p.line(r.program_position).well_framed()) << round;
        }
        const std::span<uint8_t> after = fresh.memory.program(s);
        ASSERT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << round;
    }
}

}  // namespace
}  // namespace kw
