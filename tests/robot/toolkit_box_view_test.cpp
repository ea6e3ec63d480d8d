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

TEST(ToolkitBoxView, AnyBytesDrawInsideTheirRow) {
    // Control bytes, cut escapes and texts far longer than the row, as a
    // world may hold them, straight to the view.
    RobotWorld rw;
    ToolkitDriver d;
    ToolkitBoxView view{d.toolkit, rw.ctx};
    std::string junk;
    for (int i = 0; i < 300; ++i)
        junk += static_cast<char>(i % 7 == 0 ? '~' : (i % 5 == 0 ? '\n' : i));
    BoxPage page;
    page.title = std::string(200, 'T');
    const uint8_t kinds[] = {BOX_TEXT, BOX_COLOR_TEXT, BOX_CENTERED, BOX_CHOICE, BOX_IF_CHOICE};
    for (size_t i = 0; i < page.rows.size(); ++i) {
        page.rows[i] = BoxRow{kinds[i % 5], junk.substr(i * 3)};
    }
    page.rows[1] = BoxRow{BOX_COLOR_TEXT, "abc~"};
    page.rows[2] = BoxRow{BOX_CENTERED, std::string(150, '@')};
    d.screen.clear_page(250, 0x07, d.screen.visible_page());
    const DriverRun r = d.run("nomouse", [&](Toolkit&) {
        view.open();
        view.show(page);
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    std::string dots;
    for (int i = 0; i < 5; ++i) dots += "·";
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(dump_cells(r.dump, row, 0, 5), dots) << row;
        EXPECT_EQ(dump_cells(r.dump, row, 75, 5), dots) << row;
    }
    // The body's frame and pointers are whole: nothing ran over columns 5..7
    // or 72..74 of a text row.
    for (int row = 6; row <= 18; ++row) {
        EXPECT_EQ(dump_cells(r.dump, row, 5, 1), "│") << row;
        EXPECT_EQ(dump_cells(r.dump, row, 74, 1), "│") << row;
        EXPECT_EQ(dump_cells(r.dump, row, 72, 1), row == 12 ? " " : " ") << row;
    }
    EXPECT_EQ(dump_cells(r.dump, 12, 6, 2), "► ");
    EXPECT_EQ(dump_cells(r.dump, 12, 73, 1), "◄");
    EXPECT_EQ(dump_cells(r.dump, 4, 5, 1), "│");
    EXPECT_EQ(dump_cells(r.dump, 4, 74, 1), "│");
}

}  // namespace
}  // namespace kw
