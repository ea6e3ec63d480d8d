// A small board played for a fixed number of cycles: robots that count,
// wait, loop, send labels to each other and to themselves, lock themselves,
// rename themselves and zap and restore labels, and a global robot keeping
// time. What the counters, the robots' positions and their statuses are
// afterwards follows from the rules of the turn, worked out by hand below.
#include <gtest/gtest.h>

#include "robot/program_format.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

TEST(Replay, TwelveCyclesOfAWorkingBoard) {
    test::RobotWorld rw(12, 8);
    // Counts every other cycle: WAIT 2 holds two turns, then the loop goes on.
    ASSERT_TRUE(rw.set_global(": \"tick\"\ninc \"ticks\" by 1\nwait 2\ngoto \"tick\"", "Clock"));
    // Cycle 1: the loop body runs five times, B is told hello, A renames
    // itself after its sum and stops.
    const int a = rw.add_robot(1, 1,
                               "loop start\ninc \"sum\" by 2\nloop for 4\nsend \"b\" to \"hello\"\n"
                               ". \"@Done&sum&\"\nend",
                               "Counter");
    // B comes later in the same row, so it runs from hello in its own turn of
    // cycle 1; its own send finds the label zapped; the WAIT 3 holds it to
    // cycle 4, when it pings every robot named C.
    const int b = rw.add_robot(5, 1,
                               "end\n: \"hello\"\ninc \"hellos\" by 1\nzap \"hello\" 1\n"
                               "send \"b\" to \"hello\"\nrestore \"hello\" 1\nwait 3\n"
                               "send \"C\" to \"ping\"\nend",
                               "b");
    const int c =
        rw.add_robot(2, 3,
                     "end\n: \"ping\"\nset \"local\" to 5\nloop start\ndec \"local\" by 1\n"
                     "loop for 2\nset \"pinged\" to \"local\"\nend",
                     "c");
    // Also named C, but locked: the ping never reaches it.
    const int d =
        rw.add_robot(8, 3, "lockself\nend\n: \"ping\"\ninc \"lockedping\" by 1\nend", "C");
    // A label loop: the guard ends every turn at the label.
    const int e = rw.add_robot(10, 5, ": \"spin\"\ngoto \"spin\"", "spinner");
    // Acts in cycle 1 (CYCLE 4 ends that turn), then in cycles 5 and 9.
    const int f =
        rw.add_robot(0, 6, "cycle 4\n: \"l\"\ninc \"slow\" by 1\ncycle 4\ngoto \"l\"", "slow");
    ASSERT_NE(a * b * c * d * e * f, 0) << rw.rejected;

    rw.cycles(12);

    EXPECT_EQ(rw.counter("ticks"), 6);
    EXPECT_EQ(rw.counter("sum"), 10);
    EXPECT_EQ(rw.counter("hellos"), 1);
    EXPECT_EQ(rw.counter("pinged"), 2);
    EXPECT_EQ(rw.counter("lockedping"), 0);
    EXPECT_EQ(rw.counter("slow"), 2);

    EXPECT_EQ(rw.name(a), "Done10");
    EXPECT_EQ(rw.name(GLOBAL_ROBOT), "Clock");
    // B's label is a label again.
    EXPECT_EQ(RobotProgram(rw.memory.program(b)).command(FIRST_LINE + 3), 106);
    EXPECT_EQ(rw.robot(c).local_counter, 2);
    EXPECT_EQ(rw.robot(c).loop_count, 3);
    EXPECT_EQ(rw.robot(d).locked, 1);
    EXPECT_EQ(rw.robot(f).cycle, 4);
    EXPECT_EQ(rw.robot(f).cycle_count, 3);

    struct Expect {
        int slot;
        int x, y;
        int status;
        int line;  // 0: stopped
    } expect[] = {
        {a, 1, 1, 1, 0}, {b, 5, 1, 1, 0},  {c, 2, 3, 1, 0},
        {d, 8, 3, 1, 0}, {e, 10, 5, 0, 1}, {f, 0, 6, 1, 5},
    };
    for (const Expect& x : expect) {
        const RobotRecord& r = rw.robot(x.slot);
        EXPECT_EQ(r.xpos, x.x) << x.slot;
        EXPECT_EQ(r.ypos, x.y) << x.slot;
        EXPECT_EQ(r.status, x.status) << x.slot;
        EXPECT_EQ(rw.line_of(x.slot), x.line) << x.slot;
    }
}

}  // namespace
}  // namespace kw
