// Delivering labels: to one robot, by name, to ALL, the engine's built-in
// events with their locks, and the wake-up of idle robots for the second pass.
#include "robot/events.h"

#include <gtest/gtest.h>

#include "robot/interpreter.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

using test::RobotWorld;

TEST(Events, SendLabelToOneRobot) {
    RobotWorld rw;
    const int empty = rw.add_robot(1, 1, "");
    const int twice = rw.add_robot(2, 1, "end\n: \"a\"\nend\n: \"A\"\nend");
    RobotRecord& r = rw.robot(twice);
    r.cycle = 5;
    r.status = 1;
    EXPECT_EQ(send_label(rw.ctx, empty, "a", false), LABEL_MISSING);
    EXPECT_EQ(rw.robot(empty).program_position, 1);
    EXPECT_EQ(send_label(rw.ctx, twice, "nothere", false), LABEL_MISSING);
    EXPECT_EQ(r.status, 1);
    r.command_progress = 3;
    EXPECT_EQ(send_label(rw.ctx, twice, "a", false), LABEL_DELIVERED);
    EXPECT_EQ(rw.line_of(twice), 2);  // the first of the two
    EXPECT_EQ(r.command_progress, 0);
    EXPECT_EQ(r.cycle_count, 4);  // so that it acts in the next cycle
    EXPECT_EQ(r.status, 2);
    r.locked = 1;
    EXPECT_EQ(send_label(rw.ctx, twice, "a", false), LABEL_LOCKED);
    EXPECT_EQ(send_label(rw.ctx, twice, "a", true), LABEL_DELIVERED);
}

TEST(Events, SendByNameAndToAll) {
    RobotWorld rw;
    const char* program = "end\n: \"go\"\ninc \"&me&\" by 1\nend";
    // The sender itself receives ALL; a locked robot does not.
    const int sender = rw.add_robot(
        1, 1, "set \"me\" to 1\nsend \"all\" to \"go\"\nend\n: \"go\"\ninc \"sent\" by 1\nend",
        "S");
    const int guard =
        rw.add_robot(3, 1, "lockself\nend\n: \"go\"\ninc \"locked\" by 1\nend", "Guard");
    const int a = rw.add_robot(5, 1, program, "guard");
    rw.robot(guard).locked = 1;
    ASSERT_TRUE(rw.set_global("end\n: \"go\"\ninc \"global\" by 1\nend"));
    ASSERT_NE(sender * guard * a, 0);
    rw.cycles(2);
    EXPECT_EQ(rw.counter("sent"), 1);
    EXPECT_EQ(rw.counter("locked"), 0);
    EXPECT_EQ(rw.counter("global"), 1);

    // By name, in any case: both robots named guard, the locked one refuses.
    send_to_robots(rw.ctx, "GUARD", "go", false);
    EXPECT_EQ(rw.line_of(a), 2);
    EXPECT_NE(rw.line_of(guard), 3);
}

TEST(Events, BuiltinLabelsWithTheirLocksAndTheShotFallback) {
    RobotWorld rw;
    const int shot = rw.add_robot(1, 1, "end\n: \"shot\"\nend\n: \"TOUCH\"\nend");
    const int player_shot = rw.add_robot(2, 1, "end\n: \"shot\"\nend\n: \"playershot\"\nend");
    const int locked = rw.add_robot(3, 1, "end\n: \"touch\"\nend\n: \"playerhurt\"\nend");
    rw.robot(locked).locked = 1;
    EXPECT_EQ(send_builtin_label(rw.ctx, shot, EVENT_PLAYERSHOT), LABEL_DELIVERED);
    EXPECT_EQ(rw.line_of(shot), 2);
    EXPECT_EQ(send_builtin_label(rw.ctx, player_shot, EVENT_PLAYERSHOT), LABEL_DELIVERED);
    EXPECT_EQ(rw.line_of(player_shot), 4);
    EXPECT_EQ(send_builtin_label(rw.ctx, shot, EVENT_TOUCH), LABEL_DELIVERED);
    EXPECT_EQ(rw.line_of(shot), 4);
    EXPECT_EQ(send_builtin_label(rw.ctx, locked, EVENT_TOUCH), LABEL_LOCKED);
    EXPECT_EQ(send_builtin_label(rw.ctx, 150, EVENT_TOUCH), LABEL_MISSING);  // no robot there
    send_builtin_label(rw.ctx, 0, EVENT_PLAYERHURT);  // to all, with the locks
    EXPECT_EQ(rw.line_of(locked), 1);

    // The table of events and their labels.
    const char* labels[] = {"TOUCH",       "BOMBED",      "INVINCO",     "PUSHED",    "PLAYERSHOT",
                            "NEUTRALSHOT", "ENEMYSHOT",   "PLAYERHIT",   "LAZER",     "SPITFIRE",
                            "JUSTLOADED",  "JUSTENTERED", "GOOPTOUCHED", "PLAYERHURT"};
    const bool to_all[] = {false, false, true,  false, false, false, false,
                           true,  false, false, true,  true,  true,  true};
    for (int e = 0; e < 14; ++e) {
        EXPECT_EQ(builtin_label(static_cast<BuiltinEvent>(e)), labels[e]);
        EXPECT_EQ(builtin_to_all(static_cast<BuiltinEvent>(e)), to_all[e]);
    }
}

// A robot the update has already passed is woken by a label and runs again
// in the second pass; one still to come runs from the label in its own turn.
TEST(Events, WakeUpAndTheSecondPass) {
    RobotWorld rw;
    const int before = rw.add_robot(1, 1, "end\n: \"wake\"\ninc \"before\" by 1\nend", "early");
    rw.add_robot(5, 1, "send \"early\" to \"wake\"\nsend \"late\" to \"wake\"\nend", "sender");
    const int after = rw.add_robot(9, 1, "end\n: \"wake\"\ninc \"after\" by 1\nend", "late");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("before"), 1);  // the second pass
    EXPECT_EQ(rw.counter("after"), 1);   // its normal turn
    // It ended after other commands: still woken until an idle turn.
    EXPECT_EQ(rw.robot(before).status, 2);
    EXPECT_EQ(rw.robot(after).program_position, 0);
    // The labels do not come again: nothing more happens.
    rw.cycles(2);
    EXPECT_EQ(rw.robot(before).status, 1);
    EXPECT_EQ(rw.counter("before"), 1);
    EXPECT_EQ(rw.counter("after"), 1);
}

// A robot woken while idle, whose program the update stopped again before the
// second pass, is only marked idle there.
TEST(Events, ASecondTurnOfAStoppedRobotOnlyMarksItIdle) {
    RobotWorld rw;
    const int r = rw.add_robot(1, 1, "end\n: \"wake\"\nend");
    rw.robot(r).status = 2;
    rw.robot(r).program_position = 0;
    run_robot(rw.ctx, -r, 1, 1);
    EXPECT_EQ(rw.robot(r).status, 1);
    EXPECT_EQ(rw.robot(r).program_position, 0);
}

}  // namespace
}  // namespace kw
