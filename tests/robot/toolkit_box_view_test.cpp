// The robots' message box on the toolkit: the screen it draws and the keys
// that choose a line.
#include "robot/toolkit_box_view.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/robot_world.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"
#include "world/world.h"

namespace kw {
namespace {

using test::RobotWorld;

const std::string BOX_PROGRAM =
    "[ \"Hello there\"\n"
    "% \"~eYellow\"\n"
    "& \"Centred\"\n"
    "? \"yes\" \"Take it\"\n"
    "[ \"bye\"\n"
    "% \"@4" +
    std::string(70, 'W') +
    "~\"\n"
    "end\n"
    ": \"yes\"\n"
    "set \"j\" to 1";

struct BoxRun {
    RobotWorld rw;
    ToolkitDriver d;
    ToolkitBoxView view{d.toolkit, rw.ctx};

    DriverRun run(std::string_view script, int cycles) {
        rw.world->game.scroll_colors = {0x1F, 0x19, 0x1E, 0x1B, 0x1A};
        rw.ctx.robot_box = &view;
        EXPECT_NE(rw.add_robot(1, 1, BOX_PROGRAM, "Guard"), 0) << rw.rejected;
        d.screen.clear_page(250, 0x07, d.screen.visible_page());
        return d.run(script, [&](Toolkit&) { rw.cycles(cycles); });
    }
};

TEST(ToolkitBoxView, TheBoxAsDrawn) {
    BoxRun b;
    const DriverRun r = b.run("nomouse", 1);
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("robot_message_box");
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

TEST(ToolkitBoxView, EnterOnTheChoiceJumpsToItsLabelAndTheScreenComesBack) {
    BoxRun b;
    const DriverRun r = b.run("nomouse\npress DOWN\npress DOWN\npress DOWN\npress ENTER", 2);
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(b.rw.counter("j"), 1);
    std::string dots;
    for (int i = 0; i < 80; ++i) dots += "·";
    for (int row = 3; row <= 21; ++row) EXPECT_EQ(dump_cells(r.dump, row, 0, 80), dots) << row;
}

TEST(ToolkitBoxView, EscClosesWithoutAJump) {
    BoxRun b;
    const DriverRun r = b.run("nomouse\npress DOWN\npress DOWN\npress DOWN\npress ESC", 2);
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(b.rw.counter("j"), 0);
}

TEST(ToolkitBoxView, AClickOnTheCurrentRowIsEnter) {
    BoxRun b;
    // Three rows down is the choice; a click there moves to it, a click on
    // row 12 takes it.
    const DriverRun r = b.run("click 20 15\nclick 20 12", 2);
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(b.rw.counter("j"), 1);
}

}  // namespace
}  // namespace kw
