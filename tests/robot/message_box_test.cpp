// A robot's message box on the recording view: the lines of its block, the
// hidden choices, the keys and clicks, the label that comes back and where
// the program goes on.
#include "robot/message_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "robot/program_format.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

constexpr const char* PROGRAM =
    "set \"c\" to %d\n"
    "[ \"Hello &c&\"\n"
    "? \"yes\" \"Say yes\"\n"
    "? \"c\" \"hid\" \"Only with c\"\n"
    ": \"inside\"\n"
    "? \"no\" \"Say no\"\n"
    "inc \"after\" by 1\n"
    "end\n"
    ": \"yes\"\ninc \"yes\" by 1\nend\n"
    ": \"hid\"\ninc \"hid\" by 1\nend\n"
    ": \"no\"\ninc \"no\" by 1\nend\n";

BoxInput key(BoxKey k) {
    return BoxInput{k, 0, 0};
}
BoxInput click(int column, int row) {
    return BoxInput{BoxKey::CLICK, column, row};
}

TEST(MessageBox, KeysClicksAndTheLabelChosen) {
    struct Case {
        int c;
        std::vector<BoxInput> inputs;
        const char* counter;  // the one counter that is 1 after two cycles
        int refused;
    } cases[] = {
        {0, {key(BoxKey::DOWN), key(BoxKey::ENTER)}, "yes", 0},
        {0, {key(BoxKey::ESCAPE)}, "after", 0},
        {0, {key(BoxKey::ENTER)}, "after", 0},  // Enter on a text line: no jump
        {0, {key(BoxKey::END), key(BoxKey::ENTER)}, "no", 0},
        {1, {key(BoxKey::END), key(BoxKey::UP), key(BoxKey::ENTER)}, "hid", 0},
        {1,
         {key(BoxKey::PAGE_DOWN), key(BoxKey::HOME), key(BoxKey::DOWN), key(BoxKey::ENTER)},
         "yes",
         0},
        {0, {key(BoxKey::OTHER), click(10, 14), click(71, 12)}, "no", 1},
        {0, {click(72, 12)}, "after", 0},  // a click beside the text closes it
    };
    for (const Case& c : cases) {
        test::RobotWorld rw;
        RecordingBoxView view;
        for (const BoxInput& in : c.inputs) view.inputs.push_back(in);
        rw.ctx.robot_box = &view;
        char text[600];
        std::snprintf(text, sizeof text, PROGRAM, c.c);
        const int s = rw.add_robot(1, 1, text, "Teller");
        ASSERT_NE(s, 0) << rw.rejected;
        rw.cycles(2);
        for (const char* name : {"yes", "no", "hid", "after"}) {
            EXPECT_EQ(rw.counter(name), std::string(name) == c.counter ? 1 : 0)
                << c.counter << " / " << name;
        }
        EXPECT_EQ(view.refused, c.refused);
        EXPECT_EQ(view.opened, 1);
        EXPECT_EQ(view.closed, 1);
        // The hidden choice is a choice line again.
        EXPECT_EQ(RobotProgram(rw.memory.program(s))
                      .command(RobotProgram(rw.memory.program(s))
                                   .next_line(RobotProgram(rw.memory.program(s))
                                                  .next_line(RobotProgram(rw.memory.program(s))
                                                                 .next_line(FIRST_LINE)))),
                  BOX_IF_CHOICE);
    }
}

TEST(MessageBox, ThePageShowsTheBlockAroundTheCurrentLine) {
    test::RobotWorld rw;
    RecordingBoxView view;
    view.inputs = {key(BoxKey::DOWN), key(BoxKey::ESCAPE)};
    rw.ctx.robot_box = &view;
    char text[600];
    std::snprintf(text, sizeof text, PROGRAM, 0);
    ASSERT_NE(rw.add_robot(1, 1, text), 0);
    rw.cycles(1);
    ASSERT_EQ(view.pages.size(), 2u);
    const BoxPage& first = view.pages[0];
    EXPECT_EQ(first.title, "Interaction");
    auto row = [](const BoxPage& p, int r) {
        return p.rows[static_cast<size_t>(r - BOX_FIRST_ROW)];
    };
    ASSERT_TRUE(row(first, 12));
    EXPECT_EQ(row(first, 12)->command, BOX_TEXT);
    EXPECT_EQ(row(first, 12)->text, "Hello 0");
    EXPECT_EQ(row(first, 13)->text, "Say yes");
    EXPECT_EQ(row(first, 14)->text, "Say no");  // the hidden choice and the label take no row
    EXPECT_FALSE(row(first, 15));
    EXPECT_FALSE(row(first, 11));
    EXPECT_EQ(row(view.pages[1], 11)->text, "Hello 0");
    EXPECT_EQ(row(view.pages[1], 12)->command, BOX_CHOICE);
}

}  // namespace
}  // namespace kw
