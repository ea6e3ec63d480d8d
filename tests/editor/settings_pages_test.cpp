// The editor's settings pages driven by key scripts on the headless driver:
// each page as the screen shows it, what each stores (read back through a
// saved world), and the rebuilding of the layers when a board's size or
// shape changes.
#include "editor/settings_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "editor/board_resize.h"
#include "editor/thing_table_pages.h"
#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "tests/support/editor_rig.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "ui/toolkit.h"
#include "world/board_store.h"
#include "world/things.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// The editor rig with the new world's player left where he stands.
struct SettingsRig : EditorRig {
    // The size tests count on this. AWideShapeClampsTheHeightBeforeAnythingIsStored looks for the
    // player at (0, 0) after the rebuild, which is where the new world put him.
    SettingsRig() { keep_player = true; }
    World& world() { return *t.world; }

    // Saves the world and loads it back, so that what a page stored is
    // checked in the world files; board 0 is current again afterwards.
    void save_and_reload() {
        // The ASSERT macros in here return from this helper alone, not from the calling test, so
        // after a failed save or load the caller still runs its own checks and may report
        // follow-on failures. The first failure in the log is the one to read.
        WorldFileHooks hooks_;
        // The page edited the current board, so that board is handed to the store before the world
        // is written.
        t.store.store_current();
        ASSERT_EQ(save_world(t.ctx, hooks_, "SETTINGS.KWT", false), 0);
        // A new world is put in place between the save and the load, so that a value read
        // afterwards comes from the file and cannot be a leftover of the edited world.
        new_world(t.ctx, true);
        ASSERT_EQ(load_world(t.ctx, hooks_, "SETTINGS.KWT", PASSWORD_NONE, false), 0);
        ASSERT_TRUE(t.store.make_current(0));
    }
};

// Builds a run of script lines, one key press per line: keys("TAB", 2) gives "press TAB\npress
// TAB\n", and a count of 0 gives an empty string. The result ends in a newline, so further
// commands can be appended directly.
std::string keys(std::string_view key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) {
        s += "press ";
        s += key;
        s += '\n';
    }
    return s;
}

// Makes board `number` exist with a name, board 0 staying current.
void add_board(TestContext& t, int number, const char* name) {
    // The current board is stored before the new one is made and board 0 is switched to again at
    // the end, so a test can go on editing board 0 through the world. The name is copied without a
    // length check and must fit its entry in board_names, terminator included.
    t.store.store_current();
    t.store.new_board(number, true);
    std::strcpy(t.world->board_names[number], name);
    t.store.switch_board(0);
}

// ---- rebuilding the layers ----

struct Placed {
    int x;
    int y;
    uint8_t id;
    // Index into the board's robots, scrolls or sensors, depending on the id. ResizeFixture::used
    // makes the same choice, so a new kind of object must be added both there and in add.
    int slot;
};

// A 100 x 50 board whose every cell is told apart by its colour and
// parameter, with objects near the corners and the middle, and the player
// in the far corner.
struct ResizeFixture {
    TestContext t;
    // Kept in the order of placing. objects[0] is the robot at (0, 0), and the test of the 2 x 2
    // board reads it by that index.
    std::vector<Placed> objects;

    ResizeFixture() {
        Board& b = t.world->board;
        // The shape fixes the stride of the layer arrays, so it is set before the first
        // cell_index. Shape 2 is the 100 x 100 one, so this board fills the width of its arrays
        // but half of their height.
        set_board_shape(b.header, 2);
        b.header.board_width = 100;
        b.header.board_height = 50;
        clear_layers(b);
        for (int x = 0; x < 100; ++x) {
            for (int y = 0; y < 50; ++y) {
                const int i = cell_index(b, x, y);
                b.level_id[i] = NORMAL;
                // Colour and parameter together give away where a cell came from: the cell of (60,
                // 18) holds colour 60, parameter 18 and overlay character 78. The largest sum, 99
                // + 49 = 148, still fits a byte, so the casts lose nothing.
                b.level_color[i] = static_cast<uint8_t>(x);
                b.level_param[i] = static_cast<uint8_t>(y);
                b.overlay_char[i] = static_cast<uint8_t>(x + y);
            }
        }
        // The positions straddle the sizes the tests shrink to. For 60 x 20, (59, 19) is the last
        // cell inside, (60, 19) lies one column too far and (10, 20) one row too low, so an
        // off-by-one in either direction drops or keeps the wrong object.
        add(ROBOT, 0, 0);
        add(PUSHABLE_ROBOT, 59, 19);
        add(ROBOT, 60, 19);
        add(SCROLL, 10, 20);
        add(SIGN, 99, 49);
        add(SENSOR, 1, 1);
        add(SENSOR, 70, 40);
        // A sensor under a boulder, out where small boards end.
        const int slot = find_free_sensor(b, true);
        const int i = cell_index(b, 39, 24);
        b.level_id[i] = BOULDER;
        b.under_id[i] = SENSOR;
        b.under_param[i] = static_cast<uint8_t>(slot);
        // Recorded as a sensor although the cell's own id is BOULDER. expect_consistent notices
        // the sensor in the under layer and compares under_param instead of level_param.
        objects.push_back({39, 24, SENSOR, slot});
        const int p = cell_index(b, 98, 48);
        b.level_id[p] = PLAYER;
        // ADroppedPlayerGoesToTheFirstSpaceColumnByColumn expects this colour again in the cell
        // the player is moved to.
        b.level_color[p] = 27;
        // The game state must name the very cell that holds PLAYER, because expect_consistent
        // finds the player through these coordinates and then requires him to be there.
        t.world->game.player_x = 98;
        t.world->game.player_y = 48;
    }

    void add(uint8_t id, int x, int y) {
        Board& b = t.world->board;
        int slot = 0;
        if (id == ROBOT || id == PUSHABLE_ROBOT) {
            slot = find_free_robot(b, true);
            EXPECT_EQ(t.memory.copy_robot(slot, 0), 0);
            // Set after the copy from slot 0, so that the slot counts as taken whatever the copy
            // did to the flag.
            b.robots[slot].used = 1;
        } else if (id == SIGN || id == SCROLL) {
            slot = find_free_scroll(b, true);
            EXPECT_EQ(t.memory.copy_scroll(slot, 0), 0);
            b.scrolls[slot].used = 1;
        } else {
            // No used flag is set by hand for a sensor, yet expect_consistent wants it used, so
            // the fixture counts on this call to claim the slot.
            slot = find_free_sensor(b, true);
        }
        const int i = cell_index(b, x, y);
        b.level_id[i] = id;
        // The parameter of an object's cell is its slot number, which replaces the y stored there
        // by the constructor. The colour stays x, but expect_consistent leaves object cells out of
        // the pattern check.
        b.level_param[i] = static_cast<uint8_t>(slot);
        objects.push_back({x, y, id, slot});
    }

    bool used(uint8_t id, int slot) const {
        const Board& b = t.world->board;
        if (id == ROBOT || id == PUSHABLE_ROBOT) return b.robots[slot].used != 0;
        if (id == SIGN || id == SCROLL) return b.scrolls[slot].used != 0;
        return b.sensors[slot].used != 0;
    }
};

// After a rebuild: every cell inside both sizes as it was, every other cell
// cleared, each object inside kept with its record and each one outside
// gone with its record, no cell naming a record that is not there, and one
// player where the game state says.
void expect_consistent(ResizeFixture& f, int width, int height) {
    const Board& b = f.t.world->board;
    std::set<std::pair<int, int>> object_cells;
    // Object cells carry their own id and slot in place of the NORMAL pattern, so they are
    // collected first and passed over in the cell loop. The second loop then checks them against
    // their records.
    for (const Placed& o : f.objects) object_cells.insert({o.x, o.y});
    const int pi = cell_index(b, f.t.world->game.player_x, f.t.world->game.player_y);
    int players = 0;
    // Goes over the whole layer arrays and not just the board, so that something left behind
    // beyond the new width or height is found too. The coordinates come from the new stride,
    // array_width.
    for (int i = 0; i < LAYER_SIZE; ++i) {
        const int x = i % b.header.array_width;
        const int y = i / b.header.array_width;
        const bool on_board = x < width && y < height;
        if (b.level_id[i] == PLAYER) ++players;
        // A cell must be blank if it is off the new board or was never on the old 100 x 50 one.
        // After growing to 60 x 166, (5, 60) is on the board but has no old content to keep.
        if (!on_board || x >= 100 || y >= 50) {
            // The player's cell is excepted because a player whose old place was cut off may be
            // put into one of these fresh spaces.
            ASSERT_TRUE(b.level_id[i] == SPACE || i == pi) << x << "," << y;
            EXPECT_EQ(b.overlay_char[i], 32) << x << "," << y;
            EXPECT_EQ(b.under_id[i], SPACE) << x << "," << y;
            continue;
        }
        EXPECT_EQ(b.overlay_char[i], static_cast<uint8_t>(x + y)) << x << "," << y;
        // (98, 48) is skipped because the fixture put the player there over the NORMAL cell, so it
        // never had the full pattern.
        if (object_cells.count({x, y}) || i == pi || (x == 98 && y == 48)) continue;
        ASSERT_EQ(b.level_id[i], NORMAL) << x << "," << y;
        EXPECT_EQ(b.level_color[i], x);
        EXPECT_EQ(b.level_param[i], y);
    }
    // Counted over the full arrays: a player copied without clearing his old cell would give 2,
    // and one cut off and not placed again would give 0.
    EXPECT_EQ(players, 1);
    EXPECT_EQ(b.level_id[pi], PLAYER);
    for (const Placed& o : f.objects) {
        const bool inside = o.x < width && o.y < height;
        SCOPED_TRACE(std::to_string(o.x) + "," + std::to_string(o.y));
        // An object inside the new size whose cell the player took falls through both branches,
        // since its record is gone even though its position still exists. On the 1 x 1 board this
        // happens to the robot at (0, 0), and the count of dropped records covers it there.
        if (inside && cell_index(b, o.x, o.y) != pi) {
            const int i = cell_index(b, o.x, o.y);
            // Tells the sensor below the boulder at (39, 24) from the sensors lying open: for the
            // first the slot is in under_param, for the others in level_param.
            const bool under = o.id == SENSOR && b.under_id[i] == SENSOR;
            EXPECT_EQ(under ? b.under_param[i] : b.level_param[i], o.slot);
            EXPECT_TRUE(f.used(o.id, o.slot));
        } else if (!inside) {
            EXPECT_FALSE(f.used(o.id, o.slot));
        }
    }
}

// Three sizes for each of the five shapes, and a fresh fixture for each case because a rebuild
// destroys the pattern. The header is given the new shape and size first while the layers still
// have the old layout; rebuild_layers then moves the cells, with the old size passed in
// separately.
TEST(BoardResize, EveryShapeSmallestAndLargestKeepsTheBoardConsistent) {
    struct Case {
        uint8_t shape;
        int width;
        int height;
    };
    std::vector<Case> cases;
    for (uint8_t shape = 0; shape < 5; ++shape) {
        const ShapeSize s = shape_size(shape);
        cases.push_back({shape, 1, 1});
        cases.push_back({shape, s.width, s.height});
        // Going by the sizes the size page lists, the narrowest shape is 60 wide and the lowest 25
        // high, so this comes to 60 x 20 for each of them. The same objects are then dropped under
        // five different strides.
        cases.push_back({shape, std::min<int>(60, s.width), std::min<int>(20, s.height)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape) + ": " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        ResizeFixture f;
        BoardHeader& h = f.t.world->board.header;
        // Taken before set_board_shape, which changes array_width. With the old stride lost, the
        // rebuild could no longer tell where in the arrays an old cell lies.
        const OldBoardSize old{h.board_width, h.board_height, h.array_width};
        set_board_shape(h, c.shape);
        h.board_width = static_cast<uint16_t>(c.width);
        h.board_height = static_cast<uint16_t>(c.height);
        std::vector<std::pair<uint8_t, int>> dropped;
        rebuild_layers(f.t.ctx, old, [&](uint8_t id, uint8_t slot) {
            dropped.push_back({id, slot});
        });
        expect_consistent(f, c.width, c.height);
        // The caller hears of each record before it goes, once.
        size_t outside = 0;
        // For 60 x 20 this counts five: (60, 19), (10, 20), (99, 49), (70, 40) and the sensor
        // under the boulder at (39, 24). For 1 x 1 it counts seven, and the robot in the corner
        // makes eight below.
        for (const Placed& o : f.objects) outside += (o.x >= c.width || o.y >= c.height) ? 1 : 0;
        // On a 1 x 1 board the player, having nowhere else to go, takes the
        // corner from its robot.
        if (c.width == 1 && c.height == 1) ++outside;
        EXPECT_EQ(dropped.size(), outside);
    }
}

// The fixture fills the board with NORMAL cells, so within the new 10 x 10 area the two cells
// cleared here are the only spaces the dropped player can go to.
TEST(BoardResize, ADroppedPlayerGoesToTheFirstSpaceColumnByColumn) {
    ResizeFixture f;
    Board& b = f.t.world->board;
    // Spaces at (3, 7) and (2, 9): the scan goes down column 2 first.
    b.level_id[cell_index(b, 3, 7)] = SPACE;
    // This space is the one that separates the two scan orders: going row by row would reach (3,
    // 7) first, as row 7 comes before row 9, while going down the columns finishes column 2 before
    // it looks at column 3.
    b.level_id[cell_index(b, 2, 9)] = SPACE;
    // Width, height and stride of the old layout. The stride stays 100 because the shape is not
    // changed here, so cell_index gives the same index before and after the rebuild.
    const OldBoardSize old{100, 50, 100};
    b.header.board_width = 10;
    b.header.board_height = 10;
    rebuild_layers(f.t.ctx, old);
    EXPECT_EQ(f.t.world->game.player_x, 2);
    EXPECT_EQ(f.t.world->game.player_y, 9);
    EXPECT_EQ(b.level_id[cell_index(b, 2, 9)], PLAYER);
    EXPECT_EQ(b.level_color[cell_index(b, 2, 9)], 27);
}

// The ids are listed in the order of the scan, down column 0 and then down column 1, so the
// expected cell is the last one in the list that is not an object. With no plain cell left, the
// player takes (0, 0) and the record of the robot there has to go.
TEST(BoardResize, WithNoSpaceThePlayerTakesTheLastCellBelowTheObjects) {
    // A 2 x 2 board, whose corners (0, 0) and (1, 1) already hold the
    // fixture's robot and sensor: the player takes the last cell of the
    // column-by-column scan whose id is below 120.
    struct Case {
        std::array<uint8_t, 4> ids;  // (0,0) (0,1) (1,0) (1,1)
        int x;
        int y;
    };
    // In the first case (0, 1) and (1, 0) are plain, and the later one, (1, 0), is taken. In the
    // second a robot fills (1, 0), which leaves the boulder at (0, 1). In the third objects fill
    // all four cells, so the fallback to the corner applies.
    const Case cases[] = {
        {{NORMAL, NORMAL, NORMAL, NORMAL}, 1, 0},
        {{NORMAL, BOULDER, ROBOT, SCROLL}, 0, 1},
        // Nothing below 120 at all: the corner, whose robot goes.
        {{ROBOT, SIGN, SENSOR, PUSHABLE_ROBOT}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ResizeFixture f;
        Board& b = f.t.world->board;
        int n = 0;
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                const uint8_t id = c.ids[static_cast<size_t>(n++)];
                const int i = cell_index(b, x, y);
                // The fixture's robot at (0, 0) and sensor at (1, 1) stay, so the first and last
                // entries of ids have no effect. The entry is read before this test, which keeps n
                // in step with the cell.
                if (b.level_id[i] >= 120) continue;  // the fixture's own object
                // A plain id is simply written over the cell. An object goes through add, because
                // its cell must name a record that exists.
                if (id < 120) {
                    b.level_id[i] = id;
                } else {
                    f.add(id, x, y);
                }
            }
        }
        const OldBoardSize old{100, 50, 100};
        b.header.board_width = 2;
        b.header.board_height = 2;
        rebuild_layers(f.t.ctx, old);
        EXPECT_EQ(f.t.world->game.player_x, c.x);
        EXPECT_EQ(f.t.world->game.player_y, c.y);
        EXPECT_EQ(b.level_id[cell_index(b, c.x, c.y)], PLAYER);
        if (c.x == 0 && c.y == 0) {
            // The fixture's robot stood in the corner.
            EXPECT_FALSE(f.used(ROBOT, f.objects[0].slot));
        }
    }
}

// The old size is made up by hand, while the layers are the fixture's with a true stride of 100.
// The three triples have a width far beyond the stride, more rows than the arrays hold, and a
// stride of 0 that must not be used as a divisor. The rebuild has to come through each of them
// with one player on the board.
TEST(BoardResize, AnOldSizeBeyondItsArraysNeverLeavesThem) {
    // A bad world's header: a board wider and taller than its arrays.
    for (OldBoardSize old :
         {OldBoardSize{400, 166, 100}, OldBoardSize{100, 400, 60}, OldBoardSize{65535, 65535, 0}}) {
        ResizeFixture f;
        Board& b = f.t.world->board;
        set_board_shape(b.header, 4);
        b.header.board_width = 400;
        b.header.board_height = 25;
        rebuild_layers(f.t.ctx, old);
        int players = 0;
        // Counts over the complete layer, so a second player copied to a place off the board would
        // show as well.
        for (uint8_t id : b.level_id) players += id == PLAYER ? 1 : 0;
        EXPECT_EQ(players, 1);
    }
}

// ---- the pages in the editor ----

// The number a form shows after a label, -1 when the label is not shown.
int shown_number(const std::string& dump, std::string_view label) {
    for (int y = 0; y < 25; ++y) {
        const std::string row = dump_text_row(dump, y);
        const size_t at = row.find(label);
        if (at == std::string::npos) continue;
        // Skips the blanks that right-align the number in its field. The offset is in bytes, which
        // is fine because the search and the read work on the same string.
        size_t i = row.find_first_not_of(' ', at + label.size());
        if (i == std::string::npos) return -1;
        // atoi stops at the first character that is not a digit, so the arrows after the number do
        // no harm: a label followed by "    60 ↑  ↓" gives 60.
        return std::atoi(row.c_str() + i);
    }
    return -1;
}

// The exits are in the order north, south, east, west. After the south exit is chosen, three Tabs
// pass east and west and land on OK, where Enter stores the page.
TEST(SettingsPages, BoardExitsShowNoneAndNeverLeadToBoardZero) {
    SettingsRig rig;
    const auto setup = [&](WorldEditor& e) {
        add_board(rig.t, 1, "North land");
        add_board(rig.t, 2, "South land");
        BoardHeader& h = e.board().header;
        h.board_exits[0] = NO_BOARD;
        h.board_exits[1] = 2;
    };
    // North: the chooser opens on "(none)", Down picks board 1. South: the
    // chooser opens on board 2, two Ups pick "(none)". Then OK.
    DriverRun r = rig.run(
        "nomouse\npress X\npress ENTER\npress DOWN\npress ENTER\n"
        "press TAB\npress ENTER\npress UP\npress UP\npress ENTER\n" +
            keys("TAB", 3) + "press ENTER",
        setup);
    // The editor is still running when the keys give out, so this is the normal end of a run here.
    // A different end would mean that the script had closed the editor or gone astray, and the
    // checks below would say little.
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // One Down from "(none)" gives board 1, and two Ups from board 2 give "(none)". If the chooser
    // listed board 0 in between, both counts would land one entry off.
    EXPECT_EQ(rig.board().header.board_exits[0], 1);
    EXPECT_EQ(rig.board().header.board_exits[1], NO_BOARD);
    EXPECT_EQ(rig.board().header.board_exits[2], NO_BOARD);
    EXPECT_TRUE(rig.state().modified);
    rig.save_and_reload();
    EXPECT_EQ(rig.board().header.board_exits[0], 1);
    EXPECT_EQ(rig.board().header.board_exits[1], NO_BOARD);

    // The same edits left with Esc store nothing.
    SettingsRig esc;
    // Enter in the chooser changes the form alone. The header is written when the form is left by
    // OK, so Esc on the form has to drop the choice.
    r = esc.run("nomouse\npress X\npress ENTER\npress DOWN\npress ENTER\npress ESC",
                [&](WorldEditor&) { add_board(esc.t, 1, "North land"); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(esc.board().header.board_exits[0], NO_BOARD);
    EXPECT_FALSE(esc.state().modified);
}

// The same keys are run twice, once ending on OK and once on Cancel, and one check function knows
// both outcomes. That way a field that is written too early fails in the second run.
TEST(SettingsPages, BoardInfoStoresEveryFieldOnOk) {
    SettingsRig rig;
    // Enter leaves the name for the check list, where Space switches the first entry, two Downs
    // reach the third and Space switches that. Tab goes to the time limit, where each PgUp adds
    // 100. In the radios one Down takes explosions from 1 to 2 and saving from 0 to 1, two Downs
    // take the overlay from 0 to 2, and the last Tab stops on OK.
    const std::string edits =
        "nomouse\npress I\ntype \"Deep Wood\"\npress ENTER\n"
        // Can shoot off, then Fire burns space off.
        "press SPACE\npress DOWN\npress DOWN\npress SPACE\npress TAB\n"
        // Time limit 300; explosions to fire; can't save; static overlay.
        "press PGUP\npress PGUP\npress PGUP\npress TAB\npress DOWN\npress TAB\npress DOWN\n"
        "press TAB\npress DOWN\npress DOWN\npress TAB\n";
    const auto setup = [](WorldEditor& e) {
        e.context().world->board_names[0][0] = 0;
        BoardHeader& h = e.board().header;
        // Fixed starting points, because the script moves each radio by a number of steps rather
        // than to a named choice. The check boxes are not set here; the checks take them to be on
        // in a new world.
        h.explosions_leave = 1;
        h.save_mode = 0;
        h.overlay_mode = 0;
        h.time_limit = 0;
    };
    DriverRun r = rig.run(edits + "press ENTER", setup);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const auto check = [](World& w, bool stored) {
        const BoardHeader& h = w.board.header;
        EXPECT_EQ(std::string(w.board_names[0]), stored ? "Deep Wood" : "");
        EXPECT_EQ(h.can_shoot, stored ? 0 : 1);
        // Can bomb lies between the two entries that are switched and must keep its value in both
        // runs. It shows that moving through the list does not change what is passed.
        EXPECT_EQ(h.can_bomb, 1);
        EXPECT_EQ(h.fire_burns_space, stored ? 0 : 1);
        EXPECT_EQ(h.time_limit, stored ? 300 : 0);
        EXPECT_EQ(h.explosions_leave, stored ? 2 : 1);
        EXPECT_EQ(h.save_mode, stored ? 1 : 0);
        EXPECT_EQ(h.overlay_mode, stored ? 2 : 0);
    };
    check(rig.world(), true);
    EXPECT_TRUE(rig.state().modified);
    rig.save_and_reload();
    check(rig.world(), true);

    // Cancel (the focus on OK, Tab to Cancel) keeps everything.
    SettingsRig cancel;
    // The edits leave the focus on OK, so the one extra Tab is what turns the same script into a
    // cancelled one.
    r = cancel.run(edits + "press TAB\npress ENTER", setup);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    check(cancel.world(), false);
    EXPECT_FALSE(cancel.state().modified);
}

// Alt+P with the focus on the first field: to the board's width takes four
// Tabs, to OK seven, to Center eight.
std::string size_page(const std::string& width_keys, const std::string& height_keys,
                      const std::string& shape_keys) {
    // Each argument must be empty or end in a newline, since the next command is added straight
    // after it. The final Tab leaves the focus on OK, so callers add an Enter to accept the form.
    return "nomouse\npress ALT+P\n" + keys("TAB", 4) + width_keys + "press TAB\n" + height_keys +
           "press TAB\n" + shape_keys + "press TAB\n";
}

// Alt+Down lowers a number by 10, so four of them take the width from 100 to 60 and three take the
// height from 50 to 20. Enter on OK then brings up the question, and one more Enter or a Tab and
// Enter answers it. The blocks below stop the same script at each of these points.
TEST(SettingsPages, ReducingTheBoardAsksAndDropsWhatLiesOutside) {
    // 100 x 50 to 60 x 20, with a robot inside and one outside.
    const std::string script =
        size_page(keys("ALT+DOWN", 4), keys("ALT+DOWN", 3), "") + "press ENTER\n";
    const auto setup = [](WorldEditor& e) {
        Context& ctx = e.context();
        Board& b = e.board();
        for (auto [x, y] : {std::pair{59, 19}, std::pair{60, 5}}) {
            // The free slots come out as 1 for the robot at (59, 19) and 2 for the one at (60, 5).
            // The buffer set up below and the checks at the end use these numbers directly.
            const int slot = find_free_robot(b, true);
            ASSERT_EQ(ctx.memory->copy_robot(slot, 0), 0);
            b.level_id[cell_index(b, x, y)] = ROBOT;
            b.level_param[cell_index(b, x, y)] = static_cast<uint8_t>(slot);
        }
        // The buffer names the robot that will go: it is parked first.
        e.state().buffer_id = ROBOT;
        e.state().buffer_param = 2;
        std::strcpy(b.robots[2].name, "Outsider");
        // The column lies outside the new width of 60 and the row inside the new height of 20, so
        // the test can see that each coordinate is judged alone: the column goes back to 0 and the
        // row stays at 10.
        e.state().cursor_x = 70;
        e.state().cursor_y = 10;
    };
    {
        SettingsRig rig;
        DriverRun r = rig.run(script, setup);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_NE(r.dump.find("Reduce board size- Are you sure?"), std::string::npos);
        EXPECT_EQ(rig.board().header.board_width, 100);  // nothing yet
    }
    {
        // Cancel reopens the form with the values as they were clamped;
        // Esc then leaves it all as it was.
        SettingsRig rig;
        DriverRun r = rig.run(script + "press TAB\npress ENTER\n", setup);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(shown_number(r.dump, "Board X size:"), 60);
        EXPECT_EQ(shown_number(r.dump, "Board Y size:"), 20);
        SettingsRig esc;
        r = esc.run(script + "press TAB\npress ENTER\npress ESC\n", setup);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(esc.board().header.board_width, 100);
        EXPECT_EQ(esc.board().header.board_height, 50);
        EXPECT_EQ(esc.board().robots[2].used, 1);
        EXPECT_EQ(esc.board().level_id[cell_index(esc.board(), 60, 5)], ROBOT);
        EXPECT_FALSE(esc.state().modified);
    }
    SettingsRig rig;
    // The extra Enter accepts the question, and this is the point from which the board, the
    // records, the buffer and the cursor may change.
    DriverRun r = rig.run(script + "press ENTER\n", setup);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    Board& b = rig.board();
    EXPECT_EQ(b.header.board_width, 60);
    EXPECT_EQ(b.header.board_height, 20);
    EXPECT_EQ(b.header.board_shape, 2);
    // The robot that stays keeps slot 1, so the slot number in its cell remains right without
    // renumbering.
    EXPECT_EQ(b.robots[1].used, 1);
    EXPECT_EQ(b.robots[2].used, 0);
    // The buffer's robot lives on in slot 0.
    EXPECT_EQ(rig.state().buffer_param, 0);
    // The copy has to be made before the rebuild, because slot 2 is freed when the robot at (60,
    // 5) falls outside the board.
    EXPECT_EQ(std::string(b.robots[0].name), "Outsider");
    // The cursor stood beyond the new width; the view and mode start afresh.
    EXPECT_EQ(rig.state().cursor_x, 0);
    EXPECT_EQ(rig.state().cursor_y, 10);
    EXPECT_TRUE(rig.state().modified);
    rig.save_and_reload();
    EXPECT_EQ(rig.board().header.board_width, 60);
    EXPECT_EQ(rig.board().header.board_height, 20);
    EXPECT_EQ(rig.board().level_id[cell_index(rig.board(), 59, 19)], ROBOT);
    EXPECT_EQ(rig.board().robots[1].used, 1);
    EXPECT_EQ(rig.board().robots[2].used, 0);
}

// Two Downs move the shape from 2 to 4, which holds 400 x 25 cells. The height of 50 no longer
// fits and becomes 25, which makes the board smaller, so the first Enter leads to the question and
// the second accepts it.
TEST(SettingsPages, AWideShapeClampsTheHeightBeforeAnythingIsStored) {
    SettingsRig rig;
    DriverRun r = rig.run(size_page("", "", keys("DOWN", 2)) + "press ENTER\npress ENTER\n",
                          [](WorldEditor& e) {
                              // A cursor row of 18 would by itself fit into the 25 rows that
                              // remain, but with the view at row 20 it stands for row 38. Both
                              // values are therefore expected back at 0.
                              e.state().cursor_y = 18;
                              e.state().view_y = 20;
                          });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const BoardHeader& h = rig.board().header;
    EXPECT_EQ(h.board_shape, 4);
    EXPECT_EQ(h.array_width, 400);
    EXPECT_EQ(h.array_height, 25);
    // The shape sets the largest size, not the size itself: the board stays 100 wide in arrays
    // that are now 400 wide. Its rows therefore have to move even though their content is the
    // same.
    EXPECT_EQ(h.board_width, 100);
    EXPECT_EQ(h.board_height, 25);
    EXPECT_EQ(h.viewport_height, 21);
    EXPECT_EQ(rig.state().view_y, 0);
    EXPECT_EQ(rig.state().cursor_y, 0);
    // The player in the corner stays where he was, now with the new stride.
    EXPECT_EQ(rig.board().level_id[cell_index(rig.board(), 0, 0)], PLAYER);
    rig.save_and_reload();
    EXPECT_EQ(rig.board().header.board_shape, 4);
    EXPECT_EQ(rig.board().header.board_height, 25);
}

TEST(SettingsPages, CenterPlacesTheViewportAndOnlyOkStoresIt) {
    const auto setup = [](WorldEditor& e) {
        BoardHeader& h = e.board().header;
        h.viewport_x = 3;
        h.viewport_y = 2;
        h.viewport_width = 40;
        h.viewport_height = 11;
    };
    // Eight Tabs go past the four viewport fields, the two board sizes, the shapes and OK.
    const std::string center = "nomouse\npress ALT+P\n" + keys("TAB", 8) + "press ENTER\n";
    {
        SettingsRig rig;
        DriverRun r = rig.run(center, setup);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_NE(r.dump.find(" Center "), std::string::npos);
        // Half of what the viewport leaves free on an 80 x 25 screen: (80 - 40) / 2 = 20 and (25 -
        // 11) / 2 = 7. At this point the numbers are in the form and not yet in the header, as the
        // Esc case below shows.
        EXPECT_EQ(shown_number(r.dump, "Viewport X pos:"), 20);
        EXPECT_EQ(shown_number(r.dump, "Viewport Y pos:"), 7);
    }
    {
        SettingsRig rig;
        DriverRun r = rig.run(center + "press ESC\n", setup);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.board().header.viewport_x, 3);
        EXPECT_EQ(rig.board().header.viewport_y, 2);
        EXPECT_FALSE(rig.state().modified);
    }
    SettingsRig rig;
    // The seven Tabs to OK are counted from the first field, so the form must come back with the
    // focus there after Center. One Enter is enough because the board does not shrink and no
    // question is asked.
    DriverRun r = rig.run(center + keys("TAB", 7) + "press ENTER\n", setup);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.board().header.viewport_x, 20);
    EXPECT_EQ(rig.board().header.viewport_y, 7);
    EXPECT_EQ(rig.board().header.viewport_width, 40);
    // Only the viewport changed: the layers stay as they were.
    EXPECT_EQ(rig.board().header.board_width, 100);
    rig.save_and_reload();
    EXPECT_EQ(rig.board().header.viewport_x, 20);
    EXPECT_EQ(rig.board().header.viewport_y, 7);
}

// G: page 1's buttons sit after its nine fields, More first.
const std::string GLOBAL_MORE = "nomouse\npress G\n" + keys("TAB", 9) + "press ENTER\n";
// The nine fields are board, X, Y and radio for death, the same four for the end of the game, and
// the check box for the sound. The buttons follow as More, Edit Chars, Edit Dmg and Edit Global
// Robot, which is why the counts here run from 9 to 12. Adding a field to page 1 shifts them all.
const std::string GLOBAL_CHARS = "nomouse\npress G\n" + keys("TAB", 10) + "press ENTER\n";
const std::string GLOBAL_DAMAGE = "nomouse\npress G\n" + keys("TAB", 11) + "press ENTER\n";

// One byte holds both the mode and the board. For death 254 means the same position and 255 a
// restart of the board; for the end of the game 255 means game over; the other values used here
// are the number of the board to teleport to. In the last case Down turns a restart into a
// teleport with the field still on board 0, so 0 is stored, and Up turns the endgame teleport into
// 255.
TEST(SettingsPages, GlobalInfoDecodesAndStoresTheDeathAndEndgameBoards) {
    struct Case {
        uint8_t death_board;
        uint8_t endgame_board;
        // These must leave the focus on a board or radio field, because End is pressed next to
        // reach OK. On a number field End would set the lowest value instead.
        std::string keys;  // from the first field
        std::string_view death_shown;
        std::string_view endgame_shown;
        uint8_t death_stored;
        uint8_t endgame_stored;
    };
    // Death board, X, Y, mode radio, endgame board, X, Y, mode radio.
    const Case cases[] = {
        {254, 255, "", "(•) Death- Same position", "(•) Endgame- Game over", 254, 255},
        // Same position to Restart board writes 255.
        {254, 255, keys("TAB", 3) + "press DOWN\n", "(•) Death- Same position",
         "(•) Endgame- Game over", 255, 255},
        // Teleport to board 1 on death and at the end.
        {1, 1, "", "(•) Death- Teleport", "(•) Endgame- Teleport", 1, 1},
        // Restart board, then Teleport with the board field's board 0.
        {255, 1, keys("TAB", 3) + "press DOWN\n" + keys("TAB", 4) + "press UP\n",
         "(•) Death- Restart board", "(•) Endgame- Teleport", 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.death_shown);
        // One rig reads the freshly opened page and a second one edits and accepts it, so the text
        // on the screen is checked before any key has changed it.
        SettingsRig rig;
        const auto setup = [&](WorldEditor&) {
            add_board(rig.t, 1, "Hall");
            rig.world().header.death_board = c.death_board;
            rig.world().header.endgame_board = c.endgame_board;
        };
        DriverRun shown = rig.run("nomouse\npress G", setup);
        EXPECT_NE(shown.dump.find(c.death_shown), std::string::npos);
        EXPECT_NE(shown.dump.find(c.endgame_shown), std::string::npos);
        // Same position and Restart board name board 0, not board 1.
        size_t halls = 0;
        // Starting one past each find counts every place where the name is shown, so it can tell
        // one board field naming the hall from two.
        for (size_t at = shown.dump.find("Hall"); at != std::string::npos;
             at = shown.dump.find("Hall", at + 1)) {
            ++halls;
        }
        // Each comparison becomes 0 or 1: the case with 1 and 1 expects two halls, the one with
        // 255 and 1 expects one, and those with 254 and 255 expect none.
        EXPECT_EQ(halls, size_t{c.death_board == 1} + size_t{c.endgame_board == 1});
        SettingsRig ok;
        const auto setup_ok = [&](WorldEditor&) {
            add_board(ok.t, 1, "Hall");
            ok.world().header.death_board = c.death_board;
            ok.world().header.endgame_board = c.endgame_board;
        };
        // End on a board or radio field puts the focus on OK.
        DriverRun r = ok.run("nomouse\npress G\n" + c.keys + "press END\npress ENTER\n", setup_ok);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(ok.world().header.death_board, c.death_stored);
        EXPECT_EQ(ok.world().header.endgame_board, c.endgame_stored);
        ok.save_and_reload();
        EXPECT_EQ(ok.world().header.death_board, c.death_stored);
        EXPECT_EQ(ok.world().header.endgame_board, c.endgame_stored);
    }
}

TEST(SettingsPages, GlobalInfoCancelAndEscStoreNothing) {
    // Both endings start on the death radio, where the Down has just been pressed. End therefore
    // goes to OK and the Tab after it to Cancel.
    for (std::string_view end : {"press ESC\n", "press END\npress TAB\npress ENTER\n"}) {
        SettingsRig rig;
        // Same position to Restart board, Death X up by 5, then the ending.
        DriverRun r = rig.run("nomouse\npress G\npress TAB\n" + keys("UP", 5) +
                                  "press TAB\npress TAB\npress DOWN\n" + std::string(end),
                              [&](WorldEditor&) { rig.world().header.death_board = 254; });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.world().header.death_board, 254);
        EXPECT_EQ(rig.world().header.death_x, 0);
        EXPECT_FALSE(rig.state().modified);
    }
}

// From the first board, two Tabs pass the edging colour and reach the starting lives, and three
// Ups make them 10. End puts the maximum at 1 and four Ups make it 5. Since 10 is more than 5, OK
// stores 5 for both. Nothing is lowered while the maximum is being changed, so the order of the
// edits does not matter here.
TEST(SettingsPages, PageTwoStoresAndLowersStartingValuesToTheirMaximum) {
    SettingsRig rig;
    // Starting lives 7 to 10, maximum lives 99 to 5 (End: the least, then
    // four up), enemies hurt enemies on, then OK (after Previous and the
    // check list).
    DriverRun r =
        rig.run(GLOBAL_MORE + keys("TAB", 2) + keys("UP", 3) + "press TAB\npress END\n" +
                    keys("UP", 4) + keys("TAB", 4) + "press SPACE\npress TAB\n" + "press ENTER\n",
                [&](WorldEditor&) {
                    WorldHeader& h = rig.world().header;
                    h.starting_lives = 7;
                    h.maximum_lives = 99;
                    h.death_board = 254;
                });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const auto check = [](const WorldHeader& h) {
        EXPECT_EQ(h.starting_lives, 5);
        EXPECT_EQ(h.maximum_lives, 5);
        EXPECT_EQ(h.starting_health, 100);
        EXPECT_EQ(h.enemy_hurt_enemy, 1);
        EXPECT_EQ(h.clear_on_exit, 0);
        // More stored page 1 on its way.
        EXPECT_EQ(h.death_board, 254);
    };
    check(rig.world().header);
    EXPECT_TRUE(rig.state().modified);
    rig.save_and_reload();
    check(rig.world().header);

    // Previous stores page 2 and shows page 1 again; Esc there leaves.
    SettingsRig back;
    // From the starting lives, four Tabs pass the maximum lives and the two health fields and
    // reach Previous. The 10 is stored as it is, because the maximum is not below it.
    r = back.run(GLOBAL_MORE + keys("TAB", 2) + keys("UP", 3) + keys("TAB", 4) + "press ENTER\n",
                 [&](WorldEditor&) { back.world().header.starting_lives = 7; });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_NE(r.dump.find("Death board-"), std::string::npos);
    EXPECT_EQ(back.world().header.starting_lives, 10);
    // Esc on page 2 keeps page 2 as it was.
    SettingsRig esc;
    r = esc.run(GLOBAL_MORE + keys("TAB", 2) + keys("UP", 3) + "press ESC\n",
                [&](WorldEditor&) { esc.world().header.starting_lives = 7; });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(esc.world().header.starting_lives, 7);
}

// Enter takes the first name and moves to the second. The second is ended by Esc without an Enter
// and must be in the world all the same, so this page has no way to take a typed name back.
TEST(SettingsPages, StatusCountersAreEditedInPlaceWhateverEndsTheForm) {
    SettingsRig rig;
    DriverRun r = rig.run(
        "nomouse\npress ALT+S\ntype \"GEMS\"\npress ENTER\ntype \"COINS\"\n"
        "press ESC\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(std::string(rig.world().status_counters[0]), "GEMS");
    EXPECT_EQ(std::string(rig.world().status_counters[1]), "COINS");
    EXPECT_EQ(std::string(rig.world().status_counters[2]), "");
    EXPECT_TRUE(rig.state().modified);
    rig.save_and_reload();
    EXPECT_EQ(std::string(rig.world().status_counters[0]), "GEMS");
    EXPECT_EQ(std::string(rig.world().status_counters[1]), "COINS");
}

// The keys are swallowed without opening a page, beeping or marking the world as modified. Each
// key gets its own rig, so that one key's effect cannot hide behind another's.
TEST(SettingsPages, InOverlayEditingTheLevelPagesDoNothing) {
    for (std::string_view key : {"X", "I", "G", "ALT+P"}) {
        SCOPED_TRACE(key);
        SettingsRig rig;
        DriverRun r = rig.run("nomouse\npress " + std::string(key),
                              [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(r.dump.find("Edit settings"), std::string::npos);
        EXPECT_EQ(rig.d.beeps, 0);
        EXPECT_FALSE(rig.state().modified);
    }
    // Alt+S is the overlay's own key there: this group leaves it alone.
    SettingsRig rig;
    DriverRun r = rig.run("nomouse", [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The result says whether the key was taken, not whether a page was opened. Alt+S returns
    // false so that the overlay's own command can have it, while X returns true although it does
    // nothing in this mode.
    EXPECT_FALSE(run_settings_command(*rig.editor, KEY_ALT_S));
    EXPECT_TRUE(run_settings_command(*rig.editor, 'X'));
}

TEST(CharTable, LabelsAndKindsOfTheEntries) {
    struct Case {
        int entry;
        std::string_view label;
        bool color;
    };
    const Case cases[] = {
        {0, "Space (000)-", false},
        {70, "Whirlpool 4 (070)-", false},
        {169, "Lit Bomb Anim 1 (169)-", false},
        {176, "Energizer Color 1 (176)-", true},
        {187, "Explosion Stage 4 (187)-", true},
        {188, "Horizontal Door (?\?\?)-", false},
        {200, "Diagonal Door \\ (?\?\?)-", false},
        {249, "A.Transport Anim 4 (249)-", false},
        {277, "Fire Color 6 (277)-", true},
        {278, "Life Anim 1 (278)-", false},
        {286, "Ricochet Panel \\ (286)-", false},
        {302, "Whirlpool Color 1 (302)-", true},
        {305, "Whirlpool Color 4 (305)-", true},
        {321, "W Player Char (321)-", false},
        {326, "Enemy Bullet Color (326)-", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(char_table_label(c.entry), c.label);
        EXPECT_EQ(char_table_is_color(c.entry), c.color) << c.entry;
    }
    // The eight pages hold every entry they list once, each with a label.
    std::set<int> seen;
    // insert reports false for a number already in the set, so an entry listed on two pages, or
    // twice on one, fails here with its number.
    for (int page = 0; page < CHAR_TABLE_PAGES; ++page) {
        for (int f = 0; f < CHAR_TABLE_FIELDS; ++f) {
            const int e = char_table_entry(page, f);
            EXPECT_TRUE(seen.insert(e).second) << e;
            EXPECT_FALSE(char_table_label(e).empty()) << e;
        }
    }
}

// Edit Chars opens on page 1 with the focus on its first field; End puts
// the focus on Next, Home back on the first field.
TEST(CharTable, StoringAPageDerivesTheFramesItStandsFor) {
    {
        // Lit Bomb Anim 1 (the 23rd field of page 3) typed as "d" (100).
        SettingsRig rig;
        // End puts the focus on Next, and it stays there when the page turns, so two Enters go
        // from page 1 to page 3. Home and 22 Tabs reach the 23rd field. End and two Tabs then go
        // from Next past Previous to Done, and the last Esc closes the global page behind it.
        DriverRun r = rig.run(GLOBAL_CHARS + "press END\npress ENTER\npress ENTER\npress HOME\n" +
                              keys("TAB", 22) + "type \"d\"\npress END\npress TAB\npress TAB\n" +
                              "press ENTER\npress ESC\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        const auto& c = rig.world().things.id_chars;
        EXPECT_EQ(c[169], 100);
        // The six frames after the first count down from the typed character: with 100 in entry
        // 169, entry 170 becomes 99 and entry 175 becomes 94.
        for (int e = 170; e <= 175; ++e) EXPECT_EQ(c[e], 269 - e) << e;
        EXPECT_TRUE(rig.state().modified);
        rig.save_and_reload();
        EXPECT_EQ(rig.world().things.id_chars[169], 100);
        EXPECT_EQ(rig.world().things.id_chars[175], 94);
    }
    {
        // Page 4: the horizontal door (its 12th field) "A", the vertical
        // door "B"; Next stores the page on the way to page 5.
        SettingsRig rig;
        // One End and three Enters reach page 4, and eleven Tabs from the first field reach its
        // 12th. The page is left by Next here and not by Done, which shows that turning the page
        // stores it as well.
        DriverRun r = rig.run(GLOBAL_CHARS + "press END\n" + keys("ENTER", 3) + "press HOME\n" +
                              keys("TAB", 11) + "type \"A\"\npress TAB\ntype \"B\"\n" +
                              "press END\npress ENTER\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        const auto& c = rig.world().things.id_chars;
        EXPECT_EQ(c[188], 'A');
        EXPECT_EQ(c[189], 'B');
        // The two typed characters spread over the frames in turn: the odd entries from 207 to 221
        // take the horizontal door's and the even ones from 206 to 220 the vertical door's. A
        // third group copies entry 198, which the script leaves alone.
        for (int e : {207, 209, 211, 213, 215, 217, 219, 221}) EXPECT_EQ(c[e], 'A') << e;
        for (int e : {206, 208, 210, 212, 214, 216, 218, 220}) EXPECT_EQ(c[e], 'B') << e;
        for (int e : {199, 204, 205, 222, 223, 228, 229}) EXPECT_EQ(c[e], c[198]) << e;
        // A label of the following page, which proves that Next moved on after storing.
        EXPECT_NE(r.dump.find("N Transport Anim 2 (231)-"), std::string::npos);
    }
    {
        // Esc leaves the page it is on unstored.
        SettingsRig rig;
        // Filled in the setup step, before the first key, so that it holds the tables as they were
        // when the page opened. The complete character table is compared, so a derived entry
        // changed by mistake is noticed as well as the typed one.
        ThingTables before;
        DriverRun r = rig.run(GLOBAL_CHARS + "type \"Q\"\npress ESC\npress ESC\n",
                              [&](WorldEditor&) { before = rig.world().things; });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.world().things.id_chars, before.id_chars);
    }
}

TEST(DamageTable, OkStoresAndCancelDoesNot) {
    struct Case {
        std::string ending;
        bool stored;
    };
    const Case cases[] = {
        // From the last field one Tab to OK, two to Cancel.
        {"press TAB\npress ENTER\n", true},
        {"press TAB\npress TAB\npress ENTER\n", false},
        {"press ESC\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // The page has 22 fields, so 21 Tabs go from the first to the last. The Esc after the
        // chosen ending closes the global page, to which the damage page returns.
        SettingsRig rig;
        // Lava up by 3, Bear Cub (the last field) up by 10.
        DriverRun r = rig.run(GLOBAL_DAMAGE + keys("UP", 3) + keys("TAB", 21) + "press ALT+UP\n" +
                                  c.ending + "press ESC\n",
                              [&](WorldEditor&) {
                                  rig.world().things.id_damage[LAVA] = 20;
                                  rig.world().things.id_damage[BEAR_CUB] = 5;
                              });
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.world().things.id_damage[LAVA], c.stored ? 23 : 20);
        EXPECT_EQ(rig.world().things.id_damage[BEAR_CUB], c.stored ? 15 : 5);
        // Without a stored change there is nothing new for a file to show, so the round trip is
        // made for the OK case alone.
        if (c.stored) {
            rig.save_and_reload();
            EXPECT_EQ(rig.world().things.id_damage[LAVA], 23);
            EXPECT_EQ(rig.world().things.id_damage[BEAR_CUB], 15);
        }
    }
}

// Takes the place of the robot editor: it opens nothing, notes the slot it was asked for and the
// help topic in force at that moment, and reports success so that the page carries on.
class RobotHooks : public EditorHooks {
public:
    // Keeps a reference to the caller's pointer and not a copy of it, so the toolkit is looked up
    // when edit_robot runs. The pointer variable has to outlive the hooks.
    explicit RobotHooks(Toolkit*& tk) : tk_(tk) {}
    bool edit_robot(int slot) override {
        slots.push_back(slot);
        // Read during the call, because the topic belongs to the moment when the robot editor is
        // opened and may be another one once the page goes on. Without a toolkit it is 0.
        help = tk_ ? tk_->help.context : 0;
        return true;
    }
    std::vector<int> slots;
    uint16_t help = 0;

private:
    Toolkit*& tk_;
};

TEST(SettingsPages, EachPageOpensItsOwnHelpTopic) {
    struct Case {
        std::string script;  // up to the page
        // 87 is not in the list below: it belongs to the global robot's editor and is checked
        // through RobotHooks in the next test.
        uint16_t topic;
    };
    const Case cases[] = {
        {"nomouse\npress ALT+S\n", 82},
        {"nomouse\npress X\n", 83},
        {"nomouse\npress ALT+P\n", 84},
        {"nomouse\npress I\n", 85},
        {"nomouse\npress G\n", 86},
        {GLOBAL_MORE, 88},
        {GLOBAL_CHARS, 89},
        {GLOBAL_DAMAGE, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        SettingsRig rig;
        // Sends F1 to the driver's recorder, which collects the topics asked for, so the test can
        // read them after the run.
        rig.d.toolkit.help_opener = &rig.d.help;
        DriverRun r = rig.run(c.script + "press F1\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // An assertion and not an expectation, because back() on an empty list is undefined.
        ASSERT_FALSE(rig.d.help.topics.empty());
        EXPECT_EQ(rig.d.help.topics.back(), c.topic);
    }
}

// Twelve Tabs reach Edit Global Robot, which first asks for a name and calls the hook once Enter
// has accepted it. The final Esc closes the global page.
TEST(SettingsPages, EditGlobalRobotNamesItAndOpensTheRobotEditor) {
    SettingsRig rig;
    Toolkit* tk = &rig.d.toolkit;
    RobotHooks hooks(tk);
    rig.hooks = &hooks;
    DriverRun r = rig.run("nomouse\npress G\n" + keys("TAB", 12) +
                          "press ENTER\ntype \"BRAIN\"\npress ENTER\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // Comparing the whole list shows both that the right slot was passed and that the hook was
    // called exactly once.
    EXPECT_EQ(hooks.slots, std::vector<int>{GLOBAL_ROBOT});
    EXPECT_EQ(hooks.help, 87);
    EXPECT_EQ(std::string(rig.board().robots[GLOBAL_ROBOT].name), "BRAIN");
    // Esc at the name opens nothing.
    SettingsRig esc;
    RobotHooks none(tk);
    esc.hooks = &none;
    r = esc.run("nomouse\npress G\n" + keys("TAB", 12) + "press ENTER\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(none.slots.empty());
}

// ---- the pages as the screen shows them ----

// The text of a screen written from a form's coordinates: a framed window
// with its title, and texts put at positions within the frame.
class ExpectedScreen {
public:
    // The corners are given in screen coordinates and belong to the frame. The two runs of sides
    // cross in the corners, so the corner characters are written last and the title after them,
    // over the top line.
    ExpectedScreen(int x1, int y1, int x2, int y2, std::string_view title) : x1_(x1), y1_(y1) {
        // An empty string would make a row shorter than 80 cells when it is joined, so blank cells
        // hold a space.
        for (auto& row : cells_) row.fill(" ");
        for (int x = x1; x <= x2; ++x) {
            cells_[y1][x] = "─";
            cells_[y2][x] = "─";
        }
        for (int y = y1; y <= y2; ++y) {
            cells_[y][x1] = "│";
            cells_[y][x2] = "│";
        }
        cells_[y1][x1] = "┌";
        cells_[y1][x2] = "┐";
        cells_[y2][x1] = "└";
        cells_[y2][x2] = "┘";
        // Centres the title: for a frame from 10 to 69 and the 13 letters of "Edit settings" it is
        // 10 + 30 - 6 = 34. The blank on each side puts the whole text at 33.
        const int tx = x1 + (x2 - x1 + 1) / 2 - static_cast<int>(title.size()) / 2;
        absolute(tx - 1, y1, " " + std::string(title) + " ");
    }

    // A text at a position within the frame.
    void put(int x, int y, std::string_view text) { absolute(x1_ + x, y1_ + y, text); }
    void button(int x, int y, std::string_view caption) {
        put(x, y, " " + std::string(caption) + " ");
    }
    void board(int x, int y, std::string_view label, std::string_view name) {
        // An empty name writes nothing, so such a field is expected to be blank apart from its
        // arrow.
        put(x, y, label);
        // On the row below: the name one cell in, the arrow past the field.
        put(x + 1, y + 1, name);
        put(x + 27, y + 1, "▼");
    }
    // A number in its seven cells, the last digit in the sixth, then the arrows.
    void number(int x, int y, std::string_view label, int value) {
        // For "Time limit- " at 5 with 300, the label ends at 17, the digits start at 17 + 6 - 3 =
        // 20 and the arrows at 24. The label's length is taken in bytes, so it has to be plain
        // ASCII.
        put(x, y, label);
        const std::string digits = std::to_string(value);
        const int at = x + static_cast<int>(label.size());
        put(at + 6 - static_cast<int>(digits.size()), y, digits);
        put(at + 7, y, " ↑  ↓ ");
    }
    // Writes one line per name downwards from y, such as "[√] Can shoot" or "[ ] Can bomb". The
    // flags are read in step with the names without a check on their number, so set needs at least
    // as many entries as names.
    void rows(int x, int y, std::string_view mark, std::initializer_list<std::string_view> names,
              std::initializer_list<bool> set, char open, char close) {
        auto on = set.begin();
        int row = y;
        for (std::string_view name : names) {
            std::string line(1, open);
            line += *on++ ? std::string(mark) : std::string(" ");
            line += close;
            line += ' ';
            line += name;
            put(x, row++, line);
        }
    }
    void checks(int x, int y, std::initializer_list<std::string_view> names,
                std::initializer_list<bool> set) {
        rows(x, y, "√", names, set, '[', ']');
    }
    // chosen counts from 0, and a value outside the list leaves all the lines unmarked.
    void radio(int x, int y, std::initializer_list<std::string_view> names, int chosen) {
        std::vector<bool> set;
        for (size_t i = 0; i < names.size(); ++i) set.push_back(static_cast<int>(i) == chosen);
        auto on = set.begin();
        int row = y;
        for (std::string_view name : names) {
            put(x, row++, std::string(*on++ ? "(•) " : "( ) ") + std::string(name));
        }
    }

    std::string row(int y) const {
        std::string out;
        for (const std::string& c : cells_[y]) out += c;
        return out;
    }

private:
    // Writes in screen coordinates, one character to a cell. The first byte of a UTF-8 character
    // tells its length, so "▼" takes three bytes but one column. Text running past column 80 is
    // cut off, while the row is not checked and must lie between 0 and 24.
    void absolute(int x, int y, std::string_view text) {
        size_t i = 0;
        while (i < text.size() && x < 80) {
            size_t n = 1;
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0) {
                n = 4;
            } else if (c >= 0xE0) {
                n = 3;
            } else if (c >= 0xC0) {
                n = 2;
            }
            cells_[y][x++] = std::string(text.substr(i, n));
            i += n;
        }
    }

    int x1_;
    int y1_;
    // A string per cell, because the line and arrow characters take several bytes and a row of
    // single chars could not be indexed by column.
    std::array<std::array<std::string, 80>, 25> cells_;
};

// Compares row by row without stopping, so a failure lists each row that differs and a shifted
// form can be told from a single wrong field.
void expect_screen(const ExpectedScreen& expected, const std::string& dump) {
    for (int y = 0; y < 25; ++y) EXPECT_EQ(expected.row(y), dump_text_row(dump, y)) << "row " << y;
}

// Runs a page on the driver's blank screen until it waits for a key.
struct PageRig {
    TestContext t;
    ToolkitDriver d;
    // The page is called directly, without an editor around it, and no key is pressed, so the dump
    // shows it as it first appears. The context needs its toolkit pointer set before the page
    // runs.
    DriverRun run(const std::function<void(Toolkit&, Context&)>& page) {
        return d.run("nomouse", [&](Toolkit& tk) {
            t.ctx.toolkit = &tk;
            page(tk, t.ctx);
        });
    }
};

TEST(SettingsPageScreens, BoardExits) {
    PageRig rig;
    add_board(rig.t, 1, "Hall");
    BoardHeader& h = rig.t.world->board.header;
    h.board_exits[0] = NO_BOARD;
    h.board_exits[1] = 1;
    h.board_exits[2] = 0;  // a bad world's exit to board 0
    h.board_exits[3] = 9;  // to a board that is not there
    DriverRun r = rig.run([](Toolkit& tk, Context& ctx) { edit_board_exits(tk, ctx); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit settings");
    e.board(12, 4, "Board to north:", "(none)");
    e.board(12, 6, "Board to south:", "Hall");
    e.board(12, 8, "Board to east:", "(none)");
    e.board(12, 10, "Board to west:", "(no board)");
    e.button(15, 15, "OK");
    e.button(37, 15, "Cancel");
    expect_screen(e, r.dump);
    // The focus on the first field; the fields in the field colour.
    EXPECT_EQ(dump_colors(r.dump, 8, 22, 2), "1F1F");
    EXPECT_EQ(dump_colors(r.dump, 10, 22, 2), "1919");
    EXPECT_EQ(dump_colors(r.dump, 9, 22, 2), "9F9F");
    // The title's 13 letters from column 34, without the blanks around them. The replaced string
    // comes to "1F" thirteen times.
    EXPECT_EQ(dump_colors(r.dump, 4, 34, 13),
              std::string(26, '1').replace(1, 25, "F1F1F1F1F1F1F1F1F1F1F1F1F"));
}

TEST(SettingsPageScreens, BoardInfo) {
    PageRig rig;
    World& w = *rig.t.world;
    std::strcpy(w.board_names[0], "Deep Wood");
    BoardHeader& h = w.board.header;
    // The flags alternate through the list, so a box drawn from its neighbour's flag comes out
    // wrong.
    h.can_shoot = 1;
    h.can_bomb = 0;
    h.fire_burns_space = 1;
    h.fire_burns_fakes = 0;
    h.fire_burns_trees = 1;
    h.fire_burns_brown = 0;
    h.forest_to_floor = 1;
    h.collect_bombs = 0;
    h.fire_burns_forever = 1;
    h.restart_if_hurt = 0;
    h.time_limit = 300;
    h.explosions_leave = 2;
    h.save_mode = 1;
    h.overlay_mode = 3;
    DriverRun r = rig.run([](Toolkit& tk, Context& ctx) { edit_board_info(tk, ctx); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit settings");
    e.put(9, 1, "Board name- Deep Wood");
    e.checks(5, 2,
             {"Can shoot", "Can bomb", "Fire burns space", "Fire burns fakes", "Fire burns trees",
              "Fire burns brown", "Forest to floor", "Collect bombs", "Fire burns forever",
              "Restart if hurt"},
             {true, false, true, false, true, false, true, false, true, false});
    e.number(5, 13, "Time limit- ", 300);
    e.radio(33, 2, {"Explosions to space", "Explosions to ash", "Explosions to fire"}, 2);
    e.radio(33, 6, {"Can save", "Can't save", "Can save on sensors"}, 1);
    e.radio(33, 10, {"No overlay", "Normal overlay", "Static overlay", "Transparent overlay"}, 3);
    e.button(15, 15, "OK");
    e.button(37, 15, "Cancel");
    expect_screen(e, r.dump);
    // The name's field: 25 cells from the end of its label.
    EXPECT_EQ(dump_colors(r.dump, 5, 31, 25), [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "9F";
        return s;
    }());
}

TEST(SettingsPageScreens, BoardSizeWithCenterForCancel) {
    SettingsRig editor;
    DriverRun r = editor.run("nomouse\npress ALT+P", [](WorldEditor& ed) {
        BoardHeader& h = ed.board().header;
        h.viewport_x = 3;
        h.viewport_y = 2;
        h.viewport_width = 74;
        h.viewport_height = 21;
        set_board_shape(h, 3);
        h.board_width = 200;
        h.board_height = 50;
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit settings");
    e.number(15, 2, "Viewport X pos: ", 3);
    e.number(15, 3, "Viewport Y pos: ", 2);
    // The labels are padded to 16 characters, because number() places the digits from the end of
    // the label and the form shows the six numbers in one column.
    e.number(15, 4, "Viewport X size:", 74);
    e.number(15, 5, "Viewport Y size:", 21);
    e.number(15, 6, "Board X size:   ", 200);
    e.number(15, 7, "Board Y size:   ", 50);
    e.radio(15, 9,
            {"Max size 60x166", "Max size 80x125", "Max size 100x100", "Max size 200x50",
             "Max size 400x25"},
            3);
    e.button(15, 15, "OK");
    e.button(37, 15, "Center");
    // The editor shows behind the form: only the form's rows are compared.
    for (int y = 4; y <= 21; ++y) {
        // The expected row is turned into a dump of a single line, hence the added newline and row
        // 0. Columns 10 to 69 are the 60 cells of the form.
        EXPECT_EQ(dump_cells(r.dump, y, 10, 60), dump_cells(e.row(y) + "\n", 0, 10, 60))
            << "row " << y;
    }
}

TEST(SettingsPageScreens, GlobalInfoBothPages) {
    PageRig rig;
    add_board(rig.t, 1, "Hall");
    WorldHeader& h = rig.t.world->header;
    h.death_board = 254;
    h.death_x = 12;
    h.death_y = 34;
    h.endgame_board = 1;
    h.endgame_x = 5;
    h.endgame_y = 6;
    h.game_over_sfx = 1;
    h.first_board = 1;
    h.edging_color = 8;
    h.starting_lives = 7;
    h.maximum_lives = 99;
    h.starting_health = 100;
    h.maximum_health = 200;
    h.enemy_hurt_enemy = 1;
    h.clear_on_exit = 0;
    h.only_from_swap = 1;
    EditorHooks hooks;
    DriverRun r = rig.run([&](Toolkit& tk, Context& ctx) { edit_global_info(tk, ctx, hooks); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit settings");
    e.board(1, 2, "Death board-", "");
    e.number(1, 5, "Death X- ", 12);
    e.number(1, 6, "Death Y- ", 34);
    e.radio(1, 8, {"Death- Same position", "Death- Restart board", "Death- Teleport"}, 0);
    e.board(30, 2, "Endgame board-", "Hall");
    e.number(30, 5, "Endgame X- ", 5);
    e.number(30, 6, "Endgame Y- ", 6);
    e.radio(30, 8, {"Endgame- Game over", "Endgame- Teleport"}, 1);
    e.checks(30, 11, {"Play game over sfx"}, {true});
    e.button(5, 13, "More");
    e.button(12, 13, "Edit Chars");
    e.button(25, 13, "Edit Dmg");
    e.button(36, 13, "Edit Global Robot");
    e.button(15, 15, "OK");
    e.button(37, 15, "Cancel");
    // Board 0 of the new world has no name: its field is blank.
    expect_screen(e, r.dump);

    PageRig more;
    // h still refers to the first rig's header. That run pressed no key, so the values are the
    // ones set above and both pages are checked against the same world.
    more.t.world->header = h;
    add_board(more.t, 1, "Hall");
    // The driver is called directly because PageRig::run has a fixed script without keys. The page
    // is opened by the call and not by G, so the nine Tabs to More are spelled out here instead of
    // using GLOBAL_MORE.
    r = more.d.run("nomouse\n" + keys("TAB", 9) + "press ENTER", [&](Toolkit& tk) {
        more.t.ctx.toolkit = &tk;
        edit_global_info(tk, more.t.ctx, hooks);
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen p2(10, 4, 69, 21, "Edit settings");
    p2.board(6, 2, "First board-", "Hall");
    p2.put(38, 3, "Edging color-  ■ ");
    p2.number(6, 5, "Starting lives-  ", 7);
    p2.number(6, 6, "Maximum lives-   ", 99);
    p2.number(6, 8, "Starting health- ", 100);
    p2.number(6, 9, "Maximum health-  ", 200);
    p2.button(38, 9, "Previous");
    p2.checks(6, 11,
              {"Enemies' bullets hurt other enemies", "Clear messages and projectiles on exit",
               "Can only play world from a 'SWAP WORLD'"},
              {true, false, true});
    p2.button(15, 15, "OK");
    p2.button(37, 15, "Cancel");
    expect_screen(p2, r.dump);
    // The edging colour's swatch in colour 8.
    EXPECT_EQ(dump_colors(r.dump, 7, 62, 3), "080808");
}

TEST(SettingsPageScreens, StatusCounters) {
    PageRig rig;
    World& w = *rig.t.world;
    // The fifth name has 14 characters and makes 15 with its terminator, and the two empty ones
    // show that their rows still carry a number.
    const char* names[6] = {"KEYS", "GEMS", "", "", "LONGEST_NAME14", "X"};
    for (int i = 0; i < 6; ++i) std::strcpy(w.status_counters[i], names[i]);
    DriverRun r = rig.run([](Toolkit& tk, Context& ctx) { edit_status_counters(tk, ctx); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit settings");
    e.put(12, 5, "Status counter 1: KEYS");
    // "Status counter " is 15 characters long, so the 1 in the first row stands at 12 + 15 = 27,
    // in line with the numbers written here. The names then start at screen column 10 + 27 + 3 =
    // 40.
    e.put(27, 6, "2: GEMS");
    e.put(27, 7, "3: ");
    e.put(27, 8, "4: ");
    e.put(27, 9, "5: LONGEST_NAME14");
    e.put(27, 10, "6: X");
    e.button(15, 15, "OK");
    e.button(37, 15, "Cancel");
    expect_screen(e, r.dump);
    // Each name's field is 15 cells, all in line.
    for (int y = 9; y <= 14; ++y)
        EXPECT_EQ(dump_colors(r.dump, y, 40, 15),
                  std::string(30, 'F').replace(0, 30, "9F9F9F9F9F9F9F9F9F9F9F9F9F9F9F"))
            << y;
}

TEST(SettingsPageScreens, DamageTable) {
    PageRig rig;
    auto& d = rig.t.world->things.id_damage;
    int n = 1;
    const uint8_t ids[] = {LAVA,   EXPLOSION,      LAZER,         BULLET,  MISSILE, FIRE,
                           SPIKE,  CUSTOM_HURT,    SHOOTING_FIRE, SEEKER,  SNAKE,   SLIMEBLOB,
                           RUNNER, GHOST,          DRAGON,        FISH,    SHARK,   SPIDER,
                           GOBLIN, SPITTING_TIGER, BEAR,          BEAR_CUB};
    // Each entry gets a different value, from 11 up to 22 x 11 = 242, which still fits a byte. A
    // field showing another thing's damage is therefore seen at once. The ids must be in the order
    // of the labels below, the left column before the right.
    for (uint8_t id : ids) d[id] = static_cast<uint8_t>(n++ * 11);
    DriverRun r = rig.run([](Toolkit& tk, Context& ctx) { edit_damage_table(tk, ctx); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(10, 4, 69, 21, "Edit damage");
    const std::string_view left[] = {"Lava-",          "Explosion-", "Lazer-", "Bullet-",
                                     "Missile-",       "Fire-",      "Spike-", "Custom Hurt-",
                                     "Shooting Fire-", "Seeker-",    "Snake-"};
    const std::string_view right[] = {"Slime Blob-",     "Runner-", "Ghost-",   "Dragon-",
                                      "Fish-",           "Shark-",  "Spider-",  "Goblin-",
                                      "Spitting Tiger-", "Bear-",   "Bear Cub-"};
    // Screen columns 25 and 54 end the labels; rows 6..16.
    for (int i = 0; i < 11; ++i) {
        // Turns the column where the label ends into a start within the frame: "Lava-" has 5
        // characters, so it starts at 25 - 10 + 1 - 5 = 11, which is screen column 21.
        e.number(25 - 10 + 1 - static_cast<int>(left[i].size()), 2 + i, left[i], (i + 1) * 11);
        e.number(54 - 10 + 1 - static_cast<int>(right[i].size()), 2 + i, right[i], (i + 12) * 11);
    }
    e.button(15, 15, "OK");
    e.button(37, 15, "Cancel");
    expect_screen(e, r.dump);
}

TEST(SettingsPageScreens, CharTableFirstPage) {
    PageRig rig;
    ThingTables& t = rig.t.world->things;
    // The entries behind the first page's 24 fields in the order of the fields, with gaps where a
    // number is not on this page. They get the letters A to X, so each label can be checked
    // against its own entry.
    const int entries[] = {0,  1,  2,  3,  6,  8,  9,  11, 13, 14, 15, 16,
                           20, 21, 22, 23, 24, 27, 28, 29, 30, 31, 32, 33};
    for (int i = 0; i < 24; ++i)
        t.id_chars[static_cast<size_t>(entries[i])] = static_cast<uint8_t>('A' + i);
    DriverRun r = rig.run([](Toolkit& tk, Context& ctx) { edit_char_table(tk, ctx); });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    ExpectedScreen e(9, 4, 70, 21, "Edit characters");
    const std::string_view labels[] = {
        "Space (000)-",       "Normal (001)-",  "Solid (002)-",   "Tree (003)-",
        "Breakaway (006)-",   "Boulder (008)-", "Crate (009)-",   "Box (011)-",
        "Fake (013)-",        "Carpet (014)-",  "Floor (015)-",   "Tiles (016)-",
        "Still Water (020)-", "N Water (021)-", "S Water (022)-", "E Water (023)-",
        "W Water (024)-",     "Chest (027)-",   "Gem (028)-",     "Magic Gem (029)-",
        "Health (030)-",      "Ring (031)-",    "Potion (032)-",  "Energizer (033)-"};
    // Screen columns 35 and 65 end the labels; rows 6..17.
    for (int i = 0; i < 24; ++i) {
        // Two columns of twelve: fields 0 to 11 on the left and 12 to 23 on the right, where i %
        // 12 starts again at the top row.
        const int end = i < 12 ? 35 : 65;
        // This frame starts at column 9, not 10 as on the other pages, so 9 is what is taken off:
        // "Space (000)-" with 12 characters starts at 35 - 9 + 1 - 12 = 15.
        const int x = end - 9 + 1 - static_cast<int>(labels[i].size());
        e.put(x, 2 + i % 12,
              std::string(labels[i]) + " " + std::string(1, static_cast<char>('A' + i)) + " ");
    }
    e.button(24 - 9, 15, "Next");
    e.button(34 - 9, 15, "Previous");
    e.button(48 - 9, 15, "Done");
    expect_screen(e, r.dump);
}

}  // namespace
}  // namespace kw
