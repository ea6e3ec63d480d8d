// The editor's board and world commands, driven by key scripts on the
// headless driver: adding, selecting, deleting, clearing and viewing boards,
// loading, saving, restarting and test-playing the world, protection, the
// character set and the board's music, and which keys the overlay leaves
// alone.
#include "editor/world_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/world_editor.h"
#include "game/cell_ops.h"
#include "screen/charset_palette.h"
#include "tests/support/editor_rig.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// The editor rig with the mouse left out of every script.
struct Rig : EditorRig {
    // Setup is handed on as given, so a test can change the editor's world and state directly
    // before its keys count.
    DriverRun run(const std::string& script,
                  const std::function<void(WorldEditor&)>& setup = nullptr) {
        return EditorRig::run("nomouse\n" + script, setup);
    }
    World& world() { return *t.world; }
    // The whole message has to match, wherever it stands among the reports gathered so far; a test
    // that cares about the last one looks at reports().back() itself.
    bool reported(std::string_view message) const {
        for (const auto& r : t.reporter.reports())
            if (r.message == message) return true;
        return false;
    }
    std::string path(std::string_view name) const {
        std::string p = t.dir.path;
        p += '/';
        p += name;
        return p;
    }
    // A file that can't be opened gives an empty vector, just as an empty file does, so compare
    // the result with known contents.
    std::vector<uint8_t> bytes(std::string_view name) const {
        std::vector<uint8_t> out;
        if (FILE* f = std::fopen(path(name).c_str(), "rb")) {
            // Held as an int so that a byte of 0xFF stays apart from EOF.
            int c;
            while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        return out;
    }
};

uint8_t id_at(const Board& b, int x, int y) {
    // No range check is made here: x and y must lie on board b, since the index is worked out from
    // that board.
    return b.level_id[cell_index(b, x, y)];
}

// Writes a world file into the rig's directory from what `make` builds on
// an empty world (board 0 current); the editor starts afresh afterwards.
void write_world(Rig& rig, const std::string& name, const std::function<void(Context&)>& make) {
    // Clears whatever an earlier step left, so `make` can rely on board 0 being current and empty.
    new_world(rig.t.ctx, true);
    make(rig.t.ctx);
    // What `make` put on the current board is in the working copy; storing it comes before the
    // save, and make_current(0) afterwards brings board 0 back.
    rig.t.store.store_current();
    WorldFileHooks hooks;
    // ASSERT_EQ returns from this helper alone. After a failed save the board is not made current
    // again, and the calling test still runs on.
    ASSERT_EQ(save_world(rig.t.ctx, hooks, rig.path(name), false), 0);
    (void)rig.t.store.make_current(0);
}

// A second board, 20 x 10, named "Small", with the current one stored.
void add_small_board(WorldEditor& e, int slot) {
    Context& ctx = e.context();
    // new_board makes the new slot current, so the way back has to be remembered before it is
    // called.
    const int back = ctx.world->current_board;
    ctx.store->store_current();
    ctx.store->new_board(slot, false);
    // From here world->board is the new board, so the size goes to it and not to the one stored
    // above.
    ctx.world->board.header.board_width = 20;
    ctx.world->board.header.board_height = 10;
    std::strcpy(ctx.world->board_names[slot], "Small");
    // Switching back puts the small board away with its size and leaves the caller on the board it
    // started from. The slot passed in should be a free one other than the current board.
    ctx.store->switch_board(back);
}

// ---- boards ----

TEST(WorldCommands, AddBoardWindowAsItIsDrawn) {
    Rig rig;
    // No Enter follows the name, so the script runs out with the window still open and the dump
    // shows it with "Hi" typed in.
    DriverRun r = rig.run("press A\ntype \"Hi\"");
    // Checked first, because a dump from a run that ended some other way would say nothing about
    // the window.
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("editor_add_board");
    EXPECT_EQ(expected, r.dump) << dump_difference(expected, r.dump);
}

TEST(WorldCommands, AddBoardMakesTheNamedBoardCurrentWithTheOldSettings) {
    Rig rig;
    rig.run("press A\ntype \"Second\\r\"", [](WorldEditor& e) {
        // Each setting has its own check below: 60 x 30 must carry over to the new board, the
        // solid at (5, 5) must not, and column 70 lies past width 60, so the cursor can't stay.
        e.board().header.board_width = 60;
        e.board().header.board_height = 30;
        put(e.board(), 5, 5, SOLID, 0x0E, 0);
        e.state().cursor_x = 70;
    });
    EXPECT_EQ(rig.world().current_board, 1);
    EXPECT_STREQ(rig.world().board_names[1], "Second");
    // Board 0 still exists but is no longer the current entry, which together mean it was put away
    // rather than lost.
    EXPECT_NE(rig.t.store.entry(0).kind, STORE_CURRENT);
    EXPECT_TRUE(rig.t.store.exists(0)) << "the old board is stored";
    // The new board is cleared but keeps the size.
    EXPECT_EQ(rig.board().header.board_width, 60);
    EXPECT_EQ(rig.board().header.board_height, 30);
    EXPECT_NE(id_at(rig.board(), 5, 5), SOLID);
    EXPECT_TRUE(rig.state().modified);
    // The cursor beyond the new board's width went back to the corner.
    EXPECT_EQ(rig.state().cursor_x, 0);

    // Esc adds nothing.
    Rig esc;
    // The name is typed in full before Esc, so it is the missing Enter that keeps slot 1 empty and
    // the world unmodified.
    esc.run("press A\ntype \"Gone\"\npress ESC");
    EXPECT_EQ(esc.world().current_board, 0);
    EXPECT_FALSE(esc.t.store.exists(1));
    EXPECT_FALSE(esc.state().modified);
}

TEST(WorldCommands, AddBoardWithEverySlotTakenReports) {
    Rig rig;
    rig.run("press A", [](WorldEditor& e) {
        // Slot 0 is taken from the start, hence the count from 1. Each new_board makes slot b
        // current, so the one before it is stored first, and the loop ends on BOARD_COUNT - 1.
        for (int b = 1; b < BOARD_COUNT; ++b) {
            e.context().store->store_current();
            e.context().store->new_board(b, false);
        }
    });
    EXPECT_TRUE(rig.reported("No available boards"));
    EXPECT_EQ(rig.t.reporter.reports().back().code, 0x0B01);
    // The refused command leaves the board current that the setup ended on.
    EXPECT_EQ(rig.world().current_board, BOARD_COUNT - 1);
}

TEST(WorldCommands, LeavingTheBoardParksTheBufferRobot) {
    // The buffer names the robot of a cell; adding a board leaves that cell
    // behind, so the robot is copied into slot 0 and the buffer names that.
    Rig rig;
    // Insert picks up the robot under the cursor at (0, 0) into the buffer, and A then leaves the
    // board that the robot's slot belongs to.
    rig.run("press INSERT\npress A\ntype \"Next\\r\"", [](WorldEditor& e) {
        Board& b = e.board();
        const int slot = find_free_robot(b, true);
        std::strcpy(b.robots[slot].name, "keeper");
        put(b, 0, 0, ROBOT, 0x0C, static_cast<uint8_t>(slot));
    });
    EXPECT_EQ(rig.world().current_board, 1);
    EXPECT_EQ(rig.state().buffer_id, ROBOT);
    // The parameter now names slot 0 instead of the slot found in the setup, and slot 0 of the new
    // board holds the copied robot.
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().robots[0].name, "keeper");
    // Placing it on the new board makes a robot of its own there.
    rig.run("press SPACE", [&](WorldEditor& e) {
        // The buffer and the robot in slot 0 are set by hand here, so this run tests placing on
        // its own without leaning on what the run above left.
        e.state().buffer_id = ROBOT;
        std::strcpy(e.board().robots[0].name, "keeper");
    });
    EXPECT_EQ(id_at(rig.board(), 0, 0), ROBOT);
    // The slot is read from the parameter of cell 0, the cell at (0, 0), so the check holds
    // whichever free slot the robot was given.
    EXPECT_STREQ(rig.board().robots[rig.board().level_param[0]].name, "keeper");
}

TEST(WorldCommands, SelectBoardSwitchesAndKeepsTheCursorOnTheBoard) {
    Rig rig;
    // The chooser lists board 0, board 1 and "(add board)": Down picks 1.
    rig.run("press B\npress DOWN\npress ENTER", [](WorldEditor& e) {
        // The new board is 20 x 10. Each axis is judged by itself: 30 is not below 20, so the
        // column goes to 0, while 4 is below 10 and the row stays.
        add_small_board(e, 1);
        e.state().cursor_x = 30;
        e.state().cursor_y = 4;
        // Set to something other than MODE_CURRENT, so the check below can tell that switching
        // boards ended the drawing.
        e.state().mode = MODE_DRAWING;
    });
    EXPECT_EQ(rig.world().current_board, 1);
    EXPECT_EQ(rig.board().header.board_width, 20);
    EXPECT_EQ(rig.state().cursor_x, 0) << "column 30 is beyond the new board";
    EXPECT_EQ(rig.state().cursor_y, 4) << "row 4 is on it";
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    // Moving to another board changes nothing in the world, so it must not lead to a question
    // about saving later.
    EXPECT_FALSE(rig.state().modified);

    // Esc in the chooser stays.
    Rig esc;
    // Down has already moved to board 1 when Esc comes, so a chooser that acted on its highlighted
    // row would fail here.
    esc.run("press B\npress DOWN\npress ESC", [](WorldEditor& e) { add_small_board(e, 1); });
    EXPECT_EQ(esc.world().current_board, 0);
}

TEST(WorldCommands, DeleteBoard) {
    struct Case {
        const char* name;
        std::string keys;
        int current;          // the board current before
        int current_after;    // and after
        bool deleted;         // board 1 is gone
        uint8_t first_board;  // the world's first board after
    };
    // In the first two cases one Enter picks the board and a second confirms. Board 0 is refused
    // at the pick, so that script has a single Enter. In the last case Tab moves from the
    // confirming button to Cancel before the second Enter.
    const Case cases[] = {
        // The chooser starts on the current board; Down from 0 is board 1.
        {"another board", "press D\npress DOWN\npress ENTER\npress ENTER", 0, 0, true, 0},
        {"the current board", "press D\npress ENTER\npress ENTER", 1, 0, true, 0},
        {"board 0 never", "press D\npress ENTER", 0, 0, false, 1},
        {"cancelled", "press D\npress DOWN\npress ENTER\npress TAB\npress ENTER", 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.run(c.keys, [&](WorldEditor& e) {
            add_small_board(e, 1);
            add_small_board(e, 2);
            // Board 2 has an exit to board 1.
            e.context().store->switch_board(2);
            // The exit is written while board 2 is current; the switch that follows stores it with
            // that board.
            e.board().header.board_exits[0] = 1;
            e.context().store->switch_board(c.current);
            // Board 1 is made the first board so that its deletion has to show: the value drops to
            // 0 when the board goes and stays 1 when it doesn't.
            e.context().world->header.first_board = 1;
        });
        EXPECT_EQ(rig.world().current_board, c.current_after);
        EXPECT_EQ(!rig.t.store.exists(1), c.deleted);
        EXPECT_EQ(rig.world().header.first_board, c.first_board);
        // A refused or cancelled deletion must leave the world unmodified, so one flag serves for
        // both columns.
        EXPECT_EQ(rig.state().modified, c.deleted);
        // The exit of board 2 still names board 1.
        rig.t.store.switch_board(2);
        EXPECT_EQ(rig.board().header.board_exits[0], 1);
    }
}

TEST(WorldCommands, ClearBoardEmptiesItAfterTheQuestion) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        Rig rig;
        // The question opens on its confirming button, so Enter alone clears the board, and Tab
        // before it moves on to Cancel.
        rig.run(std::string("press ALT+Z\n") + (confirm ? "press ENTER" : "press TAB\npress ENTER"),
                [](WorldEditor& e) {
                    put(e.board(), 3, 3, SOLID, 0x0E, 0);
                    e.board().header.board_width = 60;
                });
        EXPECT_EQ(id_at(rig.board(), 3, 3) == SOLID, !confirm);
        // Relies on a cleared board having a width other than 60; with the same width the two
        // outcomes would look alike.
        EXPECT_EQ(rig.board().header.board_width == 60, !confirm) << "settings go too";
        EXPECT_EQ(rig.state().modified, confirm);
    }
}

TEST(WorldCommands, ViewShowsTheBoardAsTheGameDoesAndResetsTheOffsets) {
    Rig rig;
    // For a TEXT cell the parameter is the character drawn, so 'Q' in colour 0x0F can be found in
    // the dump.
    auto setup = [](WorldEditor& e) { put(e.board(), 0, 0, TEXT, 0x0F, 'Q'); };
    // The board from the viewport's corner (3, 2), inside its edge.
    DriverRun shown = rig.run("press V", setup);
    // The dump helpers take row, then column, then a count of cells, so the viewport corner at x
    // 3, y 2 is read as 2, 3.
    EXPECT_EQ(dump_cells(shown.dump, 2, 3, 1), "Q");
    EXPECT_EQ(dump_colors(shown.dump, 2, 3, 1), "0F");
    EXPECT_EQ(dump_cells(shown.dump, 0, 0, 1), "▒") << "the edge";
    // Down scrolls the view a row; the offset goes again when the view ends.
    DriverRun down = rig.run("press V\npress DOWN", setup);
    EXPECT_NE(dump_cells(down.dump, 2, 3, 1), "Q");
    // This script stops with the view still open, which is why the scrolled offset can be seen
    // here; the next run adds Esc and finds both offsets back at 0.
    EXPECT_EQ(rig.board().header.scroll_offset_y, 1);
    rig.run("press V\npress DOWN\npress RIGHT\npress ESC", setup);
    EXPECT_EQ(rig.board().header.scroll_offset_x, 0);
    EXPECT_EQ(rig.board().header.scroll_offset_y, 0);
    // Scrolling writes to the board's header for a while, yet looking at a board must not count as
    // a change.
    EXPECT_FALSE(rig.state().modified);
}

// ---- the world ----

void small_world(Context& ctx) {
    // Builds a world whose parts tell loads apart: a gem on board 0, a solid on board 3, and
    // nothing in slots 1 and 2. The first board is 3 while board 0 is current, so a load that
    // opened the saved current board would be caught.
    World& w = *ctx.world;
    put(w.board, 2, 1, GEM, 0x0A, 0);
    std::strcpy(w.board_names[0], "Start");
    // Has to come before new_board, which puts a different board in w.board; the gem would
    // otherwise not be in the store.
    ctx.store->store_current();
    ctx.store->new_board(3, false);
    put(w.board, 4, 4, SOLID, 0x0E, 0);
    std::strcpy(w.board_names[3], "Third");
    // Stored for the same reason before board 0 is brought back. It is board 0 that write_world
    // then stores again and saves.
    ctx.store->store_current();
    (void)ctx.store->make_current(0);
    w.header.first_board = 3;
}

TEST(WorldCommands, LoadOpensTheFirstBoardOfTheChosenWorld) {
    Rig rig;
    write_world(rig, "SMALL.KWT", small_world);
    rig.run("press L\npress ENTER", [](WorldEditor& e) {
        // Column 40 and the drawing mode belong to the old world; both must be reset once the new
        // one is opened.
        e.state().cursor_x = 40;
        e.state().mode = MODE_DRAWING;
    });
    EXPECT_EQ(rig.world().current_board, 3);
    EXPECT_EQ(id_at(rig.board(), 4, 4), SOLID);
    EXPECT_STREQ(rig.world().board_names[0], "Start");
    EXPECT_EQ(rig.world().file_name, rig.path("SMALL.KWT"));
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(rig.state().cursor_x, 0);
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
}

TEST(WorldCommands, LoadKeepsAParkedBufferAndFallsBackToBoardZero) {
    Rig rig;
    // The world's first board is not in the file: board 0 is opened.
    write_world(rig, "NOFIRST.KWT", [](Context& ctx) {
        put(ctx.world->board, 6, 6, GEM, 0x0A, 0);
        ctx.world->header.first_board = 7;
    });
    rig.run("press INSERT\npress L\npress ENTER", [](WorldEditor& e) {
        // The robot stands at (0, 0), under the cursor, so Insert takes it up. The setup leaves
        // the world unmodified, which is why one Enter after L is enough: no question comes before
        // the chooser.
        const int slot = find_free_robot(e.board(), true);
        std::strcpy(e.board().robots[slot].name, "carried");
        put(e.board(), 0, 0, ROBOT, 0x0C, static_cast<uint8_t>(slot));
    });
    EXPECT_EQ(rig.world().current_board, 0);
    EXPECT_EQ(id_at(rig.board(), 6, 6), GEM);
    EXPECT_EQ(rig.state().buffer_id, ROBOT);
    EXPECT_EQ(rig.state().buffer_param, 0);
    // The name comes from the world that was left, so slot 0 must be filled after the board is
    // loaded, or the load would replace it.
    EXPECT_STREQ(rig.board().robots[0].name, "carried");
}

TEST(WorldCommands, LoadOfAnUnsavedWorldAsksFirst) {
    Rig rig;
    write_world(rig, "SMALL.KWT", small_world);
    // Space places (a change); the question's Cancel keeps the world.
    rig.run("press SPACE\npress L\npress TAB\npress ENTER",
            [](WorldEditor& e) { e.state().buffer_id = SOLID; });
    // The solid placed by Space is still at (0, 0), so cancelling lost neither the world nor the
    // change.
    EXPECT_EQ(id_at(rig.board(), 0, 0), SOLID);
    EXPECT_TRUE(rig.state().modified);
    // Here the first Enter answers the question and the second picks the file in the chooser.
    rig.run("press SPACE\npress L\npress ENTER\npress ENTER",
            [](WorldEditor& e) { e.state().buffer_id = SOLID; });
    EXPECT_EQ(rig.world().current_board, 3);
}

TEST(WorldCommands, AFailedLoadKeepsTheWorldAndItsBoard) {
    Rig rig;
    // Ends in .KWT so that the chooser offers it; the failure then comes from reading the contents
    // and not from finding the file.
    std::FILE* f = std::fopen(rig.path("BROKEN.KWT").c_str(), "wb");
    std::fputs("not a world at all, just some text", f);
    std::fclose(f);
    // The unsaved world's question, then the chooser.
    rig.run("press L\npress ENTER\npress ENTER", [](WorldEditor& e) {
        // The state to be kept is made unlike a fresh world: board 1 current, a solid on it and a
        // file name of its own. A load that cleared things before failing would lose one of them.
        add_small_board(e, 1);
        e.context().store->switch_board(1);
        put(e.board(), 3, 3, SOLID, 0x0E, 0);
        e.state().modified = true;
        e.context().world->file_name = "MINE.KWT";
    });
    ASSERT_FALSE(rig.t.reporter.reports().empty());
    EXPECT_EQ(rig.world().current_board, 1);
    EXPECT_EQ(id_at(rig.board(), 3, 3), SOLID);
    // The store must agree that board 1 is the one being edited, besides current_board giving its
    // number.
    EXPECT_EQ(rig.t.store.entry(1).kind, STORE_CURRENT);
    EXPECT_EQ(rig.world().file_name, "MINE.KWT");
}

TEST(WorldCommands, ANoEditWorldAsksForItsPassword) {
    // The same small world with a password in mixed case, so the second block can type it in
    // capitals and still be let in.
    auto protect = [](Context& ctx) {
        small_world(ctx);
        ctx.world->protection_mode = NO_EDIT_PROTECTION;
        std::strcpy(ctx.world->password, "Secret");
    };
    {
        // Esc at the prompt: the load is refused, the empty world stays.
        Rig rig;
        write_world(rig, "LOCKED.KWT", protect);
        // The script stops at the prompt, so its text can be read from the dump; the next run goes
        // the same way again and presses Esc.
        DriverRun prompt = rig.run("press L\npress ENTER");
        EXPECT_EQ(dump_cells(prompt.dump, 13, 18, 9), "Password:");
        rig.run("press L\npress ENTER\npress ESC");
        EXPECT_EQ(rig.world().current_board, 0);
        EXPECT_EQ(rig.world().protection_mode, NO_PROTECTION);
        // Cell (2, 1) holds the gem on the locked world's board 0, so a space there shows that
        // nothing of that world was loaded.
        EXPECT_EQ(id_at(rig.board(), 2, 1), SPACE);
    }
    {
        // The password in another case opens it.
        Rig rig;
        write_world(rig, "LOCKED.KWT", protect);
        rig.run("press L\npress ENTER\ntype \"SECRET\\r\"");
        EXPECT_EQ(rig.world().current_board, 3);
        // The password opens the world for editing but doesn't remove the protection, which stays
        // with the loaded world.
        EXPECT_EQ(rig.world().protection_mode, NO_EDIT_PROTECTION);
    }
}

TEST(WorldCommands, LoadingOutOfANoSaveWorldEmptiesTheBuffer) {
    Rig rig;
    write_world(rig, "SMALL.KWT", small_world);
    rig.run("press L\npress ENTER", [](WorldEditor& e) {
        // The protection is on the world being left, not on SMALL.KWT. A buffer carried over from
        // it would take a copied robot out of a world that may not be saved.
        e.context().world->protection_mode = NO_SAVE_PROTECTION;
        std::strcpy(e.context().world->password, "pw");
        std::strcpy(e.board().robots[0].name, "copied");
        e.state().buffer_id = ROBOT;
        e.state().buffer_color = 0x1C;
    });
    EXPECT_EQ(rig.world().current_board, 3);
    EXPECT_EQ(rig.state().buffer_id, SPACE);
    // The whole buffer is reset, not just its id: 0x1C goes back to colour 7, and the robot in
    // slot 0 loses its name.
    EXPECT_EQ(rig.state().buffer_color, 7);
    EXPECT_EQ(rig.board().robots[0].name[0], 0);
}

TEST(WorldCommands, SaveWritesTheWorldThatLoadsBackCellByCell) {
    Rig rig;
    // The return ends the name field and the separate Enter presses OK.
    rig.run("press S\ntype \"LONGWORLDNAME\\r\"\npress ENTER", [](WorldEditor& e) {
        add_small_board(e, 2);
        put(e.board(), 7, 3, GEM, 0x0B, 0);
        e.state().modified = true;
    });
    // No dot: cut to eight characters and ".KWT" added... but the field holds
    // twelve, so the typed name arrives as "LONGWORLDNAM".
    EXPECT_FALSE(rig.t.platform.files.exists("LONGWORLDNAM"));
    ASSERT_TRUE(rig.t.platform.files.exists("LONGWORL.KWT"));
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(rig.t.store.entry(0).kind, STORE_CURRENT) << "the board is current again";
    EXPECT_EQ(rig.world().file_name, rig.path("LONGWORL.KWT"));

    // Loading into a second context means the comparison rests on the file alone and not on boards
    // still held by the rig.
    TestContext back;
    WorldFileHooks hooks;
    ASSERT_EQ(load_world(back.ctx, hooks, rig.path("LONGWORL.KWT"), PASSWORD_NONE, false), 0);
    // Loading leaves the boards in the store, so board 0 has to be made current before its cells
    // can be read.
    ASSERT_TRUE(back.store.make_current(0));
    // Covers the full 100 x 50 board. ASSERT stops at the first cell that differs, where EXPECT
    // could print up to 5000 failures.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(id_at(back.world->board, x, y), id_at(rig.board(), x, y)) << x << "," << y;
    EXPECT_EQ(back.world->board.level_color[cell_index(back.world->board, 7, 3)], 0x0B);
    EXPECT_STREQ(back.world->board_names[2], "Small");
}

TEST(WorldCommands, SaveOverAnExistingFileAsksFirst) {
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        Rig rig;
        std::FILE* f = std::fopen(rig.path("OLD.KWT").c_str(), "wb");
        // Three bytes that no world file could be taken for, so any write to the file shows in the
        // comparison.
        std::fputs("old", f);
        std::fclose(f);
        // The return ends the name, Enter presses OK, and the last line answers the question about
        // overwriting.
        rig.run(std::string("press S\ntype \"OLD\\r\"\npress ENTER\n") +
                    (overwrite ? "press ENTER" : "press TAB\npress ENTER"),
                [](WorldEditor& e) { e.state().modified = true; });
        EXPECT_EQ(rig.bytes("OLD.KWT") == std::vector<uint8_t>({'o', 'l', 'd'}), !overwrite);
        EXPECT_EQ(rig.state().modified, !overwrite);
    }
}

TEST(WorldCommands, SaveThatCannotWriteKeepsTheOldFileAndSaysSo) {
    for (const char* how : {"full", "read-only"}) {
        SCOPED_TRACE(how);
        Rig rig;
        std::FILE* f = std::fopen(rig.path("OLD.KWT").c_str(), "wb");
        std::fputs("old", f);
        std::fclose(f);
        // The name, OK, and yes to "File exists- Overwrite?".
        rig.run("press S\ntype \"OLD\\r\"\npress ENTER\npress ENTER", [&](WorldEditor& e) {
            put(e.board(), 1, 1, SOLID, 0x0E, 0);
            e.state().modified = true;
            Files& files = *e.context().platform->files;
            // Two ways of failing: with no space left the data can't be written, and with EROFS
            // the device refuses with an error.
            if (std::string_view(how) == "full") {
                files.set_space_left(0);
            } else {
                files.inject_device_error(EROFS, 1000);
            }
        });
        // Both faults are lifted before the checks, so whatever they touch in the file layer works
        // as usual again.
        rig.t.platform.files.inject_device_error(0, 0);
        rig.t.platform.files.set_space_left(std::nullopt);
        // The old contents must outlast the failed save, so the existing file may not be given up
        // before the new one is written.
        EXPECT_EQ(rig.bytes("OLD.KWT"), std::vector<uint8_t>({'o', 'l', 'd'}));
        EXPECT_TRUE(rig.reported("Error saving world"));
        // The flag stays set, since the changes are still nowhere but in memory and leaving the
        // world must go on asking.
        EXPECT_TRUE(rig.state().modified);
        // The board is still there to edit.
        EXPECT_EQ(rig.t.store.entry(0).kind, STORE_CURRENT);
        EXPECT_EQ(id_at(rig.board(), 1, 1), SOLID);
    }
}

TEST(WorldCommands, ANoSaveWorldSavesOnlyWithItsPassword) {
    struct Case {
        std::string typed;
        bool saved;
    };
    // "KEY" is let in for the password "key", as case doesn't count.
    for (const Case& c : {Case{"wrong", false}, Case{"KEY", true}}) {
        SCOPED_TRACE(c.typed);
        Rig rig;
        // The password is asked for before the file name, so it is typed first; a wrong one must
        // leave no file behind.
        rig.run("press S\ntype \"" + c.typed + "\\r\"\ntype \"NOSAVE\\r\"\npress ENTER",
                [](WorldEditor& e) {
                    e.context().world->protection_mode = NO_SAVE_PROTECTION;
                    std::strcpy(e.context().world->password, "key");
                });
        EXPECT_EQ(rig.t.platform.files.exists("NOSAVE.KWT"), c.saved);
        EXPECT_EQ(rig.reported("Invalid password"), !c.saved);
    }
}

TEST(WorldCommands, RestartEmptiesTheWorld) {
    Rig rig;
    rig.run("press ALT+R\npress ENTER", [](WorldEditor& e) {
        // The setup gives restarting something to undo on each count checked: a second board, a
        // current board other than 0, a file name and the modified flag.
        add_small_board(e, 1);
        e.context().store->switch_board(1);
        e.context().world->file_name = "KEPT.KWT";
        e.state().modified = true;
    });
    EXPECT_EQ(rig.world().current_board, 0);
    EXPECT_FALSE(rig.t.store.exists(1));
    EXPECT_TRUE(rig.world().file_name.empty());
    EXPECT_FALSE(rig.state().modified);
}

// A test play that records what it saw and then changes the world, as a game
// does.
struct RecordingPlay : EditorHooks {
    // Borrowed, and needed before the run: test_world reads through it without a check.
    Context* ctx = nullptr;
    // Stays -1 until test_world is called, so it also tells whether the play was started at all.
    int board_seen = -1;
    bool file_there = false;
    bool test_world() override {
        board_seen = ctx->world->current_board;
        // Looks among the temporary files during the play, when the saved copy of the world has to
        // be there to come back to.
        for (const std::string& p : ctx->platform->files->temp_files())
            if (p.find("test_") != std::string::npos) file_there = true;
        // Damages both a board and the world's own data, so coming back must restore the two
        // alike.
        put(ctx->world->board, 5, 5, SOLID, 0x0E, 0);
        std::strcpy(ctx->world->board_names[0], "changed");
        return true;
    }
};

TEST(WorldCommands, TestPlayComesBackToTheWorldAsItWas) {
    Rig rig;
    RecordingPlay play;
    // The hook is a local that the rig just points to, so it has to live until the last run that
    // may call it.
    play.ctx = &rig.t.ctx;
    rig.hooks = &play;
    rig.run("press ALT+T", [](WorldEditor& e) {
        add_small_board(e, 1);
        e.context().store->switch_board(1);
        std::strcpy(e.context().world->board_names[0], "Start");
        e.context().world->file_name = "MINE.KWT";
        // The buffer names a robot on the board: parked, it survives.
        const int slot = find_free_robot(e.board(), true);
        // Recognised by name afterwards: the original must still stand at (2, 2), and the buffer
        // must hold its copy in slot 0.
        std::strcpy(e.board().robots[slot].name, "held");
        put(e.board(), 2, 2, ROBOT, 0x0C, static_cast<uint8_t>(slot));
        e.state().buffer_id = ROBOT;
        e.state().buffer_param = static_cast<int16_t>(slot);
    });
    EXPECT_EQ(play.board_seen, 1);
    // Read with the last check of this test: the file is there during the play and gone after it.
    EXPECT_TRUE(play.file_there);
    EXPECT_EQ(rig.world().current_board, 1);
    EXPECT_EQ(id_at(rig.board(), 5, 5), SPACE) << "nothing of the test survives";
    EXPECT_STREQ(rig.world().board_names[0], "Start");
    EXPECT_EQ(rig.world().file_name, "MINE.KWT");
    EXPECT_EQ(id_at(rig.board(), 2, 2), ROBOT);
    EXPECT_EQ(rig.state().buffer_id, ROBOT);
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().robots[0].name, "held") << "the parked robot came through";
    EXPECT_TRUE(rig.t.platform.files.list("test_*").empty()) << "the test file is deleted";
}

TEST(WorldCommands, TestPlayOfAProtectedWorldIsRefused) {
    Rig rig;
    RecordingPlay play;
    play.ctx = &rig.t.ctx;
    rig.hooks = &play;
    rig.run("press ALT+T", [](WorldEditor& e) {
        e.context().world->protection_mode = NO_SAVE_PROTECTION;
        std::strcpy(e.context().world->password, "x");
    });
    EXPECT_TRUE(rig.reported("Can't test password-protected world"));
    EXPECT_EQ(rig.t.reporter.reports().back().code, 0x2001);
    // Still the starting value, so the refusal came before the hook and not after a play.
    EXPECT_EQ(play.board_seen, -1);
}

TEST(WorldCommands, ProtectionDialogSetsModeAndPassword) {
    struct Case {
        const char* name;
        std::string keys;
        uint8_t mode;
        const char* password;
    };
    // From "No protection" three Downs pass no-save and no-edit to reach no-play. Tab goes from
    // the list to the password field and from there to OK. With the field left empty the chosen
    // mode is dropped, as a protection without a password would mean nothing. In the last case one
    // more Tab goes from OK to Cancel.
    const Case cases[] = {
        // Down three times to "No-play protection", Tab to the field.
        {"no-play", "press DOWN\npress DOWN\npress DOWN\npress TAB\ntype \"open\\r\"\npress ENTER",
         NO_PLAY_PROTECTION, "open"},
        {"no password no protection",
         "press DOWN\npress DOWN\npress DOWN\npress TAB\npress TAB\npress ENTER", NO_PROTECTION,
         ""},
        {"cancel", "press DOWN\npress TAB\ntype \"x\\r\"\npress TAB\npress ENTER", NO_PROTECTION,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Opens the dialog and leaves it there to read its texts; the run below opens it again for
        // the keys of the case.
        DriverRun open = rig.run("type \"*\"");
        EXPECT_NE(open.dump.find("Password protection"), std::string::npos);
        EXPECT_NE(open.dump.find("No-save protection (anti-ripoff)"), std::string::npos);
        rig.run("type \"*\"\n" + c.keys);
        EXPECT_EQ(rig.world().protection_mode, c.mode);
        EXPECT_STREQ(rig.world().password, c.password);
    }
}

TEST(WorldCommands, AProtectedWorldsDialogWantsItsPasswordFirst) {
    Rig rig;
    auto setup = [](WorldEditor& e) {
        e.context().world->protection_mode = NO_EDIT_PROTECTION;
        std::strcpy(e.context().world->password, "door");
    };
    DriverRun asked = rig.run("type \"*\"", setup);
    // The password prompt stands where the dialog's list would, so the mode can't be seen or
    // changed before it is answered.
    EXPECT_EQ(dump_cells(asked.dump, 13, 18, 9), "Password:");
    rig.run("type \"*\"\npress ESC", setup);
    EXPECT_EQ(rig.world().protection_mode, NO_EDIT_PROTECTION);
    // The right one opens the dialog, whose mode list starts on the world's.
    rig.run("type \"*\"\ntype \"DOOR\\r\"\npress UP\npress UP\npress TAB\npress TAB\npress ENTER",
            setup);
    // No-edit is the third row of the list, so two Ups from it reach "No protection". If the list
    // started on its first row instead, this would not show the same path.
    EXPECT_EQ(rig.world().protection_mode, NO_PROTECTION);
    EXPECT_TRUE(rig.state().modified);
}

TEST(WorldCommands, CharacterSetChoices) {
    // Shared by both blocks and overwritten by each call, so a glyph must be fetched before it is
    // compared.
    std::array<uint8_t, GLYPH_ROWS> glyph{};
    std::array<uint8_t, GLYPH_ROWS> expected{};
    const std::array<uint8_t, GLYPH_ROWS> empty{};
    {
        Rig rig;
        // The list opens on the default set; two Downs pick the blank set, and Tab goes on to OK.
        rig.run("press ALT+A\npress DOWN\npress DOWN\npress TAB\npress ENTER");
        EXPECT_TRUE(rig.state().modified);
        // The codes here and in the next loop lie close together on purpose, such as 6, 7 and 8:
        // the blank set empties some characters and leaves others as the default set has them.
        for (int c : {1, 6, 8, 15, 19, 23, 28, 127, 175, 224, 248, 252, 253, 255}) {
            rig.t.charset.get_glyph(static_cast<uint8_t>(c), glyph);
            EXPECT_EQ(glyph, empty) << c;
        }
        for (int c : {7, 16, 18, 24, 27, 65, 176, 219, 249, 254}) {
            rig.t.charset.get_glyph(static_cast<uint8_t>(c), glyph);
            default_glyph(static_cast<uint8_t>(c), expected);
            EXPECT_EQ(glyph, expected) << c;
        }
    }
    {
        Rig rig;
        // One Down picks the ASCII set, and character 2 is compared with that set's own glyph.
        rig.run("press ALT+A\npress DOWN\npress TAB\npress ENTER");
        rig.t.charset.get_glyph(2, glyph);
        ascii_glyph(2, expected);
        EXPECT_EQ(glyph, expected);
    }
}

TEST(WorldCommands, BoardMusicAndSamples) {
    Rig rig;
    // The contents don't matter, as the music here just records its calls. One file has the ending
    // for modules and the other the one for samples, so Enter in each chooser takes the right one.
    for (const char* name : {"TUNE.MOD", "DING.SAM"}) {
        std::FILE* f = std::fopen(rig.path(name).c_str(), "wb");
        std::fputs("x", f);
        std::fclose(f);
    }
    rig.run("press ALT+N\npress ENTER");
    EXPECT_STREQ(rig.board().header.mod_name, "TUNE.MOD");
    EXPECT_EQ(rig.t.music.calls.back(), "load TUNE.MOD");
    EXPECT_TRUE(rig.state().modified);
    // With a module set, Alt+N takes it away.
    rig.run("press ALT+N", [](WorldEditor& e) { std::strcpy(e.board().header.mod_name, "A.MOD"); });
    EXPECT_EQ(rig.board().header.mod_name[0], 0);
    // Clearing the name is not enough; the music must be told to stop as well.
    EXPECT_EQ(rig.t.music.calls.back(), "stop");
    rig.run("press ALT+8");
    EXPECT_STREQ(rig.board().header.mod_name, "*");
    EXPECT_TRUE(rig.state().modified);
    rig.run("press ALT+L\npress ENTER");
    EXPECT_EQ(rig.t.music.calls.back(), "sam 428 DING.SAM");
    // Playing a sample leaves the board as it was, unlike choosing a module, so the world stays
    // unmodified.
    EXPECT_FALSE(rig.state().modified);
}

TEST(WorldCommands, LevelOnlyKeysDoNothingWhileTheOverlayIsEdited) {
    for (const char* key :
         {"A", "B", "D", "ALT+Z", "V", "L", "S", "ALT+R", "ALT+A", "ALT+N", "ALT+8", "ALT+L"}) {
        SCOPED_TRACE(key);
        Rig rig;
        // Taken with the same mode and no keys, so the comparison below isolates what the key
        // alone does to the screen.
        const std::string before_dump =
            rig.run("", [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; }).dump;
        DriverRun r = rig.run(std::string("press ") + key,
                              [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
        EXPECT_EQ(r.dump, before_dump) << "no window opened";
        EXPECT_FALSE(rig.state().modified);
        // Alt+8 would write "*" here without opening a window, so the dump by itself might not
        // give it away.
        EXPECT_EQ(rig.board().header.mod_name[0], 0);
    }
    // Test play works there too.
    Rig rig;
    RecordingPlay play;
    play.ctx = &rig.t.ctx;
    rig.hooks = &play;
    rig.run("press ALT+T", [](WorldEditor& e) { e.state().mode = MODE_OVERLAY; });
    // Board 0 instead of the starting -1 shows that the hook was called from the overlay.
    EXPECT_EQ(play.board_seen, 0);
}

// The forms of the commands, where their coordinates put their parts: the
// frame's corners, the title centred on the top row, the elements at their
// places inside the frame.
TEST(WorldCommands, FormsStandWhereTheyAreLaidOut) {
    // Row and column count from the screen's corner, not the frame's, in the order dump_cells
    // takes them.
    struct Text {
        int row, column;
        const char* text;
    };
    struct Case {
        const char* name;
        std::string keys;
        int x1, y1, x2, y2;
        std::vector<Text> texts;
    };
    // The titles follow from the frames, with an odd cell left over going to the left side.
    // Columns 10 to 69 are 60 wide: "Save World" takes 10, half of the remaining 50 is 25, so it
    // starts at 35. Columns 15 to 64 are 50 wide: the 19 of "Password protection" leave 31,
    // rounded up to 16, so it starts at 31.
    const Case cases[] = {
        {"save world",
         "press S",
         10,
         8,
         69,
         14,
         {{8, 35, "Save World"},
          {10, 15, "Save world as: "},
          {12, 25, " OK "},
          {12, 47, " Cancel "}}},
        {"protection",
         "type \"*\"",
         15,
         6,
         64,
         17,
         {{6, 31, "Password protection"},
          {8, 18, "(\u2022) No protection"},
          {9, 18, "( ) No-save protection (anti-ripoff)"},
          {10, 18, "( ) No-edit protection"},
          {11, 18, "( ) No-play protection"},
          {13, 18, "Password: "},
          {15, 27, " OK "},
          {15, 43, " Cancel "}}},
        {"character set",
         "press ALT+A",
         26,
         7,
         53,
         15,
         {{7, 34, "Character set"},
          {9, 29, "(\u2022) Kwarthel default"},
          {10, 29, "( ) ASCII set"},
          {11, 29, "( ) Blank set"},
          {13, 30, " OK "},
          {13, 39, " Cancel "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        DriverRun r = rig.run(c.keys);
        EXPECT_EQ(dump_cells(r.dump, c.y1, c.x1, 1), "\u250c");
        EXPECT_EQ(dump_cells(r.dump, c.y1, c.x2, 1), "\u2510");
        EXPECT_EQ(dump_cells(r.dump, c.y2, c.x1, 1), "\u2514");
        EXPECT_EQ(dump_cells(r.dump, c.y2, c.x2, 1), "\u2518");
        // The corners differ in colour, 1F at the top left and 10 at the bottom right, so both are
        // checked to hold the frame's two shades.
        EXPECT_EQ(dump_colors(r.dump, c.y1, c.x1, 1), "1F");
        EXPECT_EQ(dump_colors(r.dump, c.y2, c.x2, 1), "10");
        for (const Text& t : c.texts) {
            const std::string_view text(t.text);
            int cells = 0;
            for (unsigned char ch : text) cells += (ch & 0xC0) != 0x80;
            EXPECT_EQ(dump_cells(r.dump, t.row, t.column, cells), text);
        }
    }
}

TEST(WorldCommands, WorldFileNames) {
    // A name with a dot is kept as typed, even with ten characters before it. Without one it is
    // cut to eight and gets the ending, so "ABCDEFGHIJ" loses its last two letters.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"game", "game.KWT"},
        {"ABCDEFGHIJ", "ABCDEFGH.KWT"},
        {"my.wld", "my.wld"},
        {"ABCDEFGHIJ.K", "ABCDEFGHIJ.K"},
    };
    for (const auto& c : cases) EXPECT_EQ(world_file_name(c.typed), c.saved) << c.typed;
}

}  // namespace
}  // namespace kw
