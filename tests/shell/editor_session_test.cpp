// The world editor as a user reaches it, through `kwtool session`: opened
// from the title screen, things placed from every menu, a thing grabbed and
// placed again, boards added, switched to and deleted, the world saved and
// read back through the world files cell by cell, loaded again, test-played
// and left; and a protected world that asks for its password.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"
#include "world/board_store.h"

namespace kw::test {
namespace {

// The menu names of the editor's status line, seen only while it edits.
constexpr const char* EDITOR_MENUS = " WORLD  BOARD  THING ";

struct EditorSession : ::testing::Test {
    FileSide s;

    // A world for the title to show and a configuration of the current form
    // (no sound device, speed 4), so that the session starts on the title.
    EditorSession() {
        std::strcpy(s.world().board_names[0], "Title");
        s.t.store.store_current();
        EXPECT_EQ(s.save("TITLE.KWT"), 0);
        s.write("given.cfg", {126, 0, 0, 0, 1, 4, 2, 0xFF, 0xFF, 255, 0, 255, 0, 8, 8});
    }

    // Runs the keys after the title is up and the editor has been opened
    // from it; the text dump of the screen the session ended on.
    std::string run_editor(const std::string& keys) {
        const std::string script = "at 10 press SPACE\nwait 1500\npress E\nwait 100\n" + keys;
        s.write("keys.txt", std::vector<uint8_t>(script.begin(), script.end()));
        status = kwtool(s.t.dir.path,
                        "session --dir . --keys keys.txt --seed 7 --text out.txt --config "
                        "given.cfg -- -lTITLE");
        const std::vector<uint8_t> dump = s.read("out.txt");
        return std::string(dump.begin(), dump.end());
    }

    // The world a session saved, read back with the world files.
    bool read_back(const std::string& name, FileSide& back) { return back.load(s.path(name)) == 0; }

    int status = -1;
};

std::string text_row(const std::string& dump, int row) {
    size_t at = 0;
    for (int r = 0; r < row && at != std::string::npos; ++r) at = dump.find('\n', at) + 1;
    return dump.substr(at, dump.find('\n', at) - at);
}

// The character of one cell as UTF-8 (the dump has one code point a cell).
std::string cell_text(const std::string& dump, int row, int column) {
    const std::string line = text_row(dump, row);
    int cell = 0;
    for (size_t i = 0; i < line.size(); ++cell) {
        const auto c = static_cast<unsigned char>(line[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (cell == column) return line.substr(i, length);
        i += length;
    }
    return {};
}

struct Cell {
    uint8_t id, color, param;
    bool operator==(const Cell&) const = default;
};
Cell cell(const Board& b, int x, int y) {
    const int i = cell_index(b, x, y);
    return {b.level_id[i], b.level_color[i], b.level_param[i]};
}

// One thing of each menu along the top row (the new world's player stands
// at (0, 0)): each key moves right, opens the menu, picks and answers the
// thing's parameter editor the way its user would.
const char* const PLACE_ONE_OF_EACH =
    "press RIGHT\npress F3\npress DOWN\npress ENTER\n"              // Normal
    "press RIGHT\npress F4\npress ENTER\n"                          // Gem
    "press RIGHT\npress F5\npress ENTER\npress END\npress ENTER\n"  // Snake, its form's OK
    "press RIGHT\npress F6\npress ENTER\n"                          // Boulder
    "press RIGHT\npress F7\npress ENTER\npress ENTER\n"             // Stairs to board 0
    "press RIGHT\npress F8\npress ENTER\n"                          // Still water
    "press RIGHT\npress F9\npress ENTER\npress END\npress ENTER\n"  // Door, its form's OK
    "press RIGHT\npress F10\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\n"
    "press ENTER\npress END\npress ENTER\n";  // Sensor, its form's OK

TEST_F(EditorSession, PlaceGrabAddSwitchDeleteSaveAndReadBack) {
    const std::string keys =
        std::string(PLACE_ONE_OF_EACH) +
        // Back to the snake: grab it, place it a row down.
        "press LEFT\npress LEFT\npress LEFT\npress LEFT\npress LEFT\n"
        "press INSERT\npress DOWN\npress SPACE\n"
        // A board named "Second" with a gem, then back to board 0.
        "press A\ntype \"Second\\r\"\nwait 10\npress HOME\npress RIGHT\npress F4\n"
        "press ENTER\npress B\npress UP\npress ENTER\n"
        // Board 2 added and deleted again.
        "press A\ntype \"Gone\\r\"\nwait 10\npress D\npress ENTER\n"
        "press ENTER\n"
        // Saved as MADE.KWT.
        "press S\ntype \"MADE\\r\"\npress ENTER\nwait 50\n";
    const std::string dump = run_editor(keys);
    ASSERT_EQ(status, 0) << text_of(s.read("stderr.txt"));
    ASSERT_NE(dump.find(EDITOR_MENUS), std::string::npos) << "still in the editor\n" << dump;

    FileSide back;
    ASSERT_TRUE(read_back("MADE.KWT", back)) << dump;
    ASSERT_TRUE(back.t.store.make_current(0));
    const Board& b = back.board();
    const uint8_t placed[] = {NORMAL, GEM, SNAKE, BOULDER, STAIRS, STILL_WATER, DOOR, SENSOR};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.level_id[cell_index(b, i + 1, 0)], placed[i]) << "column " << i + 1;
    EXPECT_EQ(b.level_id[0], PLAYER);
    // The grabbed snake came down with its colour and parameter.
    EXPECT_EQ(cell(b, 3, 1), cell(b, 3, 0));
    // The sensor owns a record.
    EXPECT_EQ(b.sensors[b.level_param[cell_index(b, 8, 0)]].used, 1);
    // Nothing else on the board.
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            if (y > 1 || x > 8 || (y == 1 && x != 3)) {
                ASSERT_EQ(b.level_id[cell_index(b, x, y)], SPACE) << x << "," << y;
            }
        }
    }

    EXPECT_STREQ(back.world().board_names[1], "Second");
    ASSERT_TRUE(back.t.store.exists(1));
    EXPECT_FALSE(back.t.store.exists(2)) << "the deleted board is not saved";
    ASSERT_TRUE(back.t.store.switch_board(1));
    EXPECT_EQ(back.board().level_id[cell_index(back.board(), 1, 0)], GEM);
}

TEST_F(EditorSession, LoadTestPlayAndLeave) {
    // A world with a first board the player can walk on.
    s.t.store.new_board(1, false);
    std::strcpy(s.world().board_names[1], "Field");
    s.board().level_id[cell_index(s.board(), 3, 3)] = GEM;
    s.t.store.store_current();
    s.world().header.first_board = 1;
    ASSERT_EQ(s.save("FIELD.KWT"), 0);

    // L, "F" finds FIELD.KWT in the chooser: its first board is opened.
    const std::string load = "press L\nwait 10\ntype \"F\"\nwait 10\npress ENTER\nwait 50\n";
    const std::string loaded = run_editor(load + "press ALT+Y\nwait 10\n");
    ASSERT_EQ(status, 0) << text_of(s.read("stderr.txt"));
    EXPECT_NE(text_row(loaded, 14).find("Board:      1"), std::string::npos) << loaded;

    // Alt+T plays the board: the game screen, no editor menus.
    const std::string playing = run_editor(load + "press ALT+T\nwait 500\n");
    EXPECT_EQ(playing.find(EDITOR_MENUS), std::string::npos) << playing;
    // The gem at (3, 3) in the viewport, whose corner is at (3, 2).
    EXPECT_EQ(cell_text(playing, 5, 6), "\u2666") << playing;
    // Esc and the question's OK end the test: the editor again, on board 1,
    // and the test file is gone.
    const std::string back =
        run_editor(load +
                   "press ALT+T\nwait 500\npress ESC\nwait 50\npress ENTER\nwait 200\n"
                   "press ALT+Y\nwait 10\n");
    EXPECT_NE(back.find(EDITOR_MENUS), std::string::npos) << back;
    EXPECT_NE(text_row(back, 14).find("Board:      1"), std::string::npos) << back;
    EXPECT_TRUE(s.t.platform.files.list("test_*").empty());

    // With a change not saved, Esc asks first.
    const std::string asked = run_editor(load + "press RIGHT\npress SPACE\npress ESC\nwait 50\n");
    EXPECT_NE(asked.find("Exit: World has not been saved, are you sure?"), std::string::npos)
        << asked;
    // Esc leaves the editor for the title screen.
    const std::string left = run_editor(load + "press ESC\nwait 500\n");
    EXPECT_EQ(left.find(EDITOR_MENUS), std::string::npos) << left;
}

TEST_F(EditorSession, AProtectedWorldAsksForItsPasswordBeforeEditing) {
    s.set_password(NO_EDIT_PROTECTION, "opensesame");
    ASSERT_EQ(s.save("LOCKED.KWT"), 0);
    const std::string load = "press L\nwait 10\ntype \"L\"\nwait 10\npress ENTER\nwait 50\n";
    const std::string asked = run_editor(load);
    ASSERT_EQ(status, 0) << text_of(s.read("stderr.txt"));
    EXPECT_NE(text_row(asked, 13).find("Password:"), std::string::npos) << asked;
    // The password opens it for editing: the editor is back, the world's
    // protection known to the editor (its test play is refused).
    const std::string opened =
        run_editor(load + "type \"OPENSESAME\\r\"\nwait 50\npress ALT+T\nwait 50\n");
    EXPECT_NE(opened.find("Can't test password-protected world"), std::string::npos) << opened;
}

}  // namespace
}  // namespace kw::test
