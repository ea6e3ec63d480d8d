// The editor's settings pages in the whole program, through `kwtool
// session`: from the title screen into the editor, a page changed and
// opened again shows what it stored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

struct SettingsSession : ::testing::Test {
    FileSide s;

    SettingsSession() {
        std::strcpy(s.world().board_names[0], "Title");
        s.t.store.store_current();
        EXPECT_EQ(s.save("WALK.KWT"), 0);
        // No device, speaker on, speed 4.
        s.write("given.cfg", {126, 0, 0, 0, 1, 4, 2, 0xFF, 0xFF, 255, 0, 255, 0, 8, 8});
    }

    // The screen the session ended on, as text.
    std::string run(const std::string& keys) {
        s.write("keys.txt", std::vector<uint8_t>(keys.begin(), keys.end()));
        const int status = kwtool(s.t.dir.path,
                                  "session --dir . --keys keys.txt --seed 7 --text out.txt "
                                  "--config given.cfg -- -lWALK");
        EXPECT_EQ(status, 0) << text_of(s.read("stderr.txt"));
        return text_of(s.read("out.txt"));
    }
};

// Past the panel, E opens the editor on an empty world.
const std::string INTO_EDITOR = "at 10 press SPACE\nwait 1500\npress E\nwait 100\n";

TEST_F(SettingsSession, BoardInfoStoredAndShownAgain) {
    // The name, Enter to the flags, End to OK, Enter: the form closes.
    const std::string keys = INTO_EDITOR +
                             "press I\nwait 20\ntype \"Deep Wood\"\nwait 20\npress ENTER\n"
                             "press END\nwait 20\npress ENTER\nwait 20\n";
    const std::string closed = run(keys);
    EXPECT_EQ(closed.find("Board name-"), std::string::npos) << closed;
    const std::string dump = run(keys + "press I\nwait 20\n");
    EXPECT_NE(dump.find("Board name- Deep Wood"), std::string::npos) << dump;
}

TEST_F(SettingsSession, ASmallerBoardAsksAndIsShownSmaller) {
    // Board X size 100 to 10 (nine steps of ten down), Y 50 to 5, OK, and
    // OK to the question; Alt+P again shows the new size.
    std::string keys = INTO_EDITOR + "press ALT+P\nwait 20\n";
    for (int i = 0; i < 4; ++i) keys += "press TAB\n";
    for (int i = 0; i < 9; ++i) keys += "press ALT+DOWN\n";
    keys += "press TAB\n";
    for (int i = 0; i < 4; ++i) keys += "press ALT+DOWN\n";
    keys += "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\n";
    keys += "press TAB\npress TAB\npress ENTER\nwait 20\n";
    const std::string asked = run(keys);
    EXPECT_NE(asked.find("Reduce board size- Are you sure?"), std::string::npos) << asked;
    const std::string closed = run(keys + "press ENTER\nwait 20\n");
    EXPECT_EQ(closed.find("Board X size:"), std::string::npos) << closed;
    const std::string dump = run(keys + "press ENTER\nwait 20\npress ALT+P\nwait 20\n");
    EXPECT_NE(dump.find("Board X size:       10"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Board Y size:        5"), std::string::npos) << dump;
}

// Both pages' changes reach the saved world: read back through the world
// files, the board has its new name and its smaller size.
TEST_F(SettingsSession, TheChangedSettingsAreSavedWithTheWorld) {
    std::string keys = INTO_EDITOR +
                       "press I\nwait 20\ntype \"Deep Wood\"\nwait 20\npress ENTER\n"
                       "press END\nwait 20\npress ENTER\nwait 20\n"
                       "press ALT+P\nwait 20\n";
    for (int i = 0; i < 4; ++i) keys += "press TAB\n";
    for (int i = 0; i < 9; ++i) keys += "press ALT+DOWN\n";
    keys += "press TAB\n";
    for (int i = 0; i < 4; ++i) keys += "press ALT+DOWN\n";
    keys += "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\n";
    keys += "press TAB\npress TAB\npress ENTER\nwait 20\npress ENTER\nwait 20\n";
    keys += "press S\ntype \"SET\\r\"\npress ENTER\nwait 50\n";
    const std::string dump = run(keys);
    FileSide back;
    ASSERT_EQ(back.load(s.path("SET.KWT")), 0) << dump;
    ASSERT_TRUE(back.t.store.make_current(0));
    EXPECT_STREQ(back.world().board_names[0], "Deep Wood");
    EXPECT_EQ(back.board().header.board_width, 10);
    EXPECT_EQ(back.board().header.board_height, 5);
}

}  // namespace
}  // namespace kw::test
