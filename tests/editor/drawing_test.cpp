// The editor's drawing keys run from key scripts: Drawing and Text modes,
// the fill, the block commands with their dialogs, and overlay editing, each
// checked in the board's layers (some through the world files and back) and
// on the status lines.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/blocks.h"
#include "editor/world_editor.h"
#include "screen/thing_appearance.h"
#include "tests/support/editor_rig.h"
#include "tests/support/screen_fixture.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// The cells a UTF-8 text of the dump takes.
int cells(const std::string& text) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a character of several
    // bytes counts once: "■" is three bytes and gives 1. The string's size() would ask the dump
    // for too many cells.
    int n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The block dialog's keys: the radio list on command n, then OK.
std::string block_command(int n) {
    // The DOWN presses count from wherever the list starts, so n is the command's number only
    // while the dialog starts on its first entry. After an earlier choice, block_command(0)
    // repeats that choice.
    return presses("DOWN", n) + "press ENTER\npress ENTER\n";
}

// The shape goes in before the width and height, so that the sizes asked for are the ones left in
// the header whatever the shape call writes there.
void set_size(Board& b, uint8_t shape, int width, int height) {
    set_board_shape(b.header, shape);
    b.header.board_width = static_cast<uint16_t>(width);
    b.header.board_height = static_cast<uint16_t>(height);
}

// ---- Drawing mode ----

TEST(EditorDrawing, TabDrawsALineAndKeepsItThroughTheWorldFile) {
    // Tab places at column 0 at once, five steps reach 5 and Alt+Right goes ten further to 15,
    // filling the cells it passes. The second Tab ends Drawing mode, so the last step, to 16, must
    // place nothing.
    EditorRig rig;
    rig.run(
        "nomouse\npress TAB\n" + presses("RIGHT", 5) + "press ALT+RIGHT\npress TAB\npress RIGHT",
        [](WorldEditor& e) {
            e.state().buffer_id = NORMAL;
            e.state().buffer_color = 0x0E;
        });
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_EQ(rig.state().cursor_x, 16);
    EXPECT_TRUE(rig.state().modified);
    // From here on the cells are read from the reloaded world, so the checks cover the saved
    // colours and ids as well as the drawing.
    rig.save_and_reload();
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(rig.id_at(x, 0), NORMAL) << x;
        EXPECT_EQ(rig.color_at(x, 0), 0x0E) << x;
    }
    EXPECT_EQ(rig.id_at(16, 0), SPACE);
}

// Three robot slots left: the start and two steps of Alt+Right place
// robots, the third step reports and ends the movement there.
TEST(EditorDrawing, APlacementThatFindsNoSlotEndsTheMovement) {
    EditorRig rig;
    rig.run("nomouse\npress TAB\npress ALT+RIGHT", [&](WorldEditor& e) {
        Board& b = rig.board();
        // Marks slots 1 to GLOBAL_ROBOT - 4 as used, which leaves exactly the three slots below
        // GLOBAL_ROBOT free. Slot 0 gets the name that the placed copies must carry.
        for (int s = 1; s < GLOBAL_ROBOT - 3; ++s) b.robots[static_cast<size_t>(s)].used = 1;
        std::strcpy(b.robots[0].name, "walker");
        e.state().buffer_id = ROBOT;
    });
    ASSERT_EQ(rig.t.reporter.reports().size(), 1u);
    EXPECT_EQ(rig.t.reporter.reports()[0].message, "No available robots");
    // The cursor has already stepped onto column 3 when the placement there fails. It stays on
    // that cell, which is still empty, and the rest of the ten steps is dropped.
    EXPECT_EQ(rig.state().cursor_x, 3);
    for (int x = 0; x < 3; ++x) {
        ASSERT_EQ(rig.id_at(x, 0), ROBOT) << x;
        // The lowest free slot is handed out first, so the slots rise with the column: x = 0 names
        // GLOBAL_ROBOT - 3 and x = 2 names GLOBAL_ROBOT - 1.
        EXPECT_EQ(rig.param_at(x, 0), GLOBAL_ROBOT - 3 + x);
        EXPECT_STREQ(rig.board().robots[rig.param_at(x, 0)].name, "walker");
    }
    EXPECT_EQ(rig.id_at(3, 0), SPACE);
}

// A click on the board in Drawing mode places there too.
TEST(EditorDrawing, AClickInDrawingModePlaces) {
    EditorRig rig;
    rig.run("press TAB\nwait 5\nclick 10 3", [](WorldEditor& e) {
        e.state().buffer_id = GEM;
        e.state().buffer_color = 0x0A;
    });
    EXPECT_EQ(rig.id_at(10, 3), GEM);
    // This gem comes from Tab, which places under the cursor as Drawing mode starts. The click
    // moves the cursor and places the second one, with nothing drawn between the two.
    EXPECT_EQ(rig.id_at(0, 0), GEM);
    EXPECT_EQ(rig.state().mode, MODE_DRAWING);
    EXPECT_EQ(rig.state().board_x(), 10);
}

// Each script enters a mode and then presses a key that belongs to another one. Tab pressed in
// Text mode, for instance, must end Text mode and not switch over to Drawing. Three Tabs go on,
// off and on again.
TEST(EditorDrawing, TabAndF2LeaveAnyOtherModeForCurrent) {
    struct Case {
        const char* script;
        int mode;
    };
    const Case cases[] = {
        {"press F2\npress TAB", MODE_CURRENT},
        {"press TAB\npress F2", MODE_CURRENT},
        {"press ALT+B\npress TAB", MODE_CURRENT},
        {"press ALT+B\npress F2", MODE_CURRENT},
        {"press F2\npress F2", MODE_CURRENT},
        {"press TAB\npress ESC", MODE_CURRENT},
        {"press TAB\npress TAB\npress TAB", MODE_DRAWING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EditorRig rig;
        rig.run(std::string("nomouse\n") + c.script);
        EXPECT_EQ(rig.state().mode, c.mode);
        // Esc in Drawing mode must be used up by ending the mode; the same key must not also start
        // leaving the editor.
        EXPECT_FALSE(rig.editor->leaving());
    }
}

// ---- Text mode ----

TEST(EditorText, TypingPlacesTextThingsAndEnterReturnsToTheStartColumn) {
    EditorRig rig;
    // Handed to both runs, so that each starts typing at column 10 with the same colour.
    auto from_column_10 = [](WorldEditor& e) {
        e.state().cursor_x = 10;
        e.state().buffer_color = 0x1B;
    };
    rig.run("nomouse\npress F2\ntype \"AB\"", from_column_10);
    EXPECT_EQ(rig.state().mode, MODE_TEXT);
    // No Enter has been pressed in this run, so the view has not moved and the screen column can
    // be checked directly: 10 plus two letters.
    EXPECT_EQ(rig.state().cursor_x, 12);
    rig.run("nomouse\npress F2\ntype \"AB\"\npress ENTER\ntype \"ab c\"", from_column_10);
    // Enter moves the view here, to 5 for a start column of 10, so cursor_x alone would read 9.
    // The board column is the start column plus the four characters of "ab c", blank included.
    EXPECT_EQ(rig.state().board_x(), 14);
    EXPECT_EQ(rig.state().board_y(), 1);
    rig.save_and_reload();
    // Letters type as themselves (no capitals), the blank as a Text blank.
    const std::string rows[2] = {"AB", "ab c"};
    for (int y = 0; y < 2; ++y) {
        for (size_t i = 0; i < rows[y].size(); ++i) {
            int x = 10 + static_cast<int>(i);
            EXPECT_EQ(rig.id_at(x, y), TEXT) << x << "," << y;
            EXPECT_EQ(rig.param_at(x, y), static_cast<uint8_t>(rows[y][i]));
            EXPECT_EQ(rig.color_at(x, y), 0x1B);
        }
    }
    // The cell after "AB" is untouched: Enter moves the cursor and places nothing where it stood.
    EXPECT_EQ(rig.id_at(12, 0), SPACE);
}

TEST(EditorText, EnterPlacesTheViewSoTheStartColumnShows) {
    // The start column is view_x + cursor_x at the moment F2 is pressed. The expected view puts it
    // five columns from the left edge, but never below 0 nor beyond width - 80, the last view that
    // still fills the screen. Start column 30 on a board 100 wide would want view 25 and gets 20,
    // which leaves the cursor at 10. A board narrower than 80 keeps view 0.
    struct Case {
        uint8_t shape;
        int width;
        int view_x, cursor_x;  // when F2 is pressed
        int expect_view, expect_cursor;
    };
    const Case cases[] = {
        {2, 100, 0, 10, 5, 5},    {2, 100, 0, 3, 0, 3},      {2, 100, 0, 30, 20, 10},
        {0, 60, 0, 50, 0, 50},    {4, 400, 100, 50, 145, 5}, {4, 400, 300, 50, 320, 30},
        {2, 100, 20, 79, 20, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " from " + std::to_string(c.view_x + c.cursor_x));
        EditorRig rig;
        rig.run("nomouse\npress F2\npress ENTER", [&](WorldEditor& e) {
            set_size(rig.board(), c.shape, c.width, 25);
            e.state().view_x = static_cast<int16_t>(c.view_x);
            e.state().cursor_x = static_cast<int16_t>(c.cursor_x);
        });
        EXPECT_EQ(rig.state().view_x, c.expect_view);
        EXPECT_EQ(rig.state().cursor_x, c.expect_cursor);
        // Enter also goes down one row, from row 0 to row 1.
        EXPECT_EQ(rig.state().board_y(), 1);
    }
}

TEST(EditorText, BackspaceStepsLeftAndErasesButStaysAtColumnZero) {
    EditorRig rig;
    // At column 0 there is nowhere to step to, yet the cell under the cursor is still erased.
    rig.run("nomouse\npress F2\npress BACKSPACE",
            [&](WorldEditor&) { put(rig.board(), 0, 0, NORMAL, 7, 0); });
    EXPECT_EQ(rig.id_at(0, 0), SPACE);
    EXPECT_EQ(rig.state().cursor_x, 0);

    // The letters take columns 5 to 7 and leave the cursor on 8. Each Backspace steps left first
    // and then erases, so two of them clear 7 and 6, stop on 6 and leave the X.
    rig.run("nomouse\npress F2\ntype \"XYZ\"\npress BACKSPACE\npress BACKSPACE",
            [](WorldEditor& e) { e.state().cursor_x = 5; });
    EXPECT_EQ(rig.state().cursor_x, 6);
    EXPECT_EQ(rig.id_at(5, 0), TEXT);
    EXPECT_EQ(rig.id_at(6, 0), SPACE);
    EXPECT_EQ(rig.id_at(7, 0), SPACE);
}

// A robot typed over loses its record (the buffer naming it is parked
// first); the player is typed past.
TEST(EditorText, TypingOverObjectsReleasesTheirRecordsAndSkipsThePlayer) {
    EditorRig rig;
    // Filled in by the setup while the run starts and read after it, so it has to live outside the
    // lambda.
    int slot = 0;
    // The robot stands at column 0 and the player at column 1, with the buffer naming the same
    // record as the robot on the board. Typing A therefore frees a record that the buffer still
    // needs.
    rig.run("nomouse\npress F2\ntype \"ABC\"", [&](WorldEditor& e) {
        slot = find_free_robot(rig.board(), true);
        std::strcpy(rig.board().robots[static_cast<size_t>(slot)].name, "typed over");
        put(rig.board(), 0, 0, ROBOT, 7, static_cast<uint8_t>(slot));
        put(rig.board(), 1, 0, PLAYER, 0x1F, 0);
        e.state().buffer_id = ROBOT;
        e.state().buffer_param = static_cast<int16_t>(slot);
    });
    EXPECT_EQ(rig.id_at(0, 0), TEXT);
    EXPECT_EQ(rig.board().robots[static_cast<size_t>(slot)].used, 0);
    // The buffer now names slot 0, which holds a copy of the record made before its old slot was
    // freed. Without that step the buffer would point at a slot that the next robot can take.
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().robots[0].name, "typed over");
    EXPECT_EQ(rig.id_at(1, 0), PLAYER);
    EXPECT_EQ(rig.id_at(2, 0), TEXT);
    // B is used up on the player's cell, so C lands on column 2. Had the cursor waited for a free
    // cell, B would be here.
    EXPECT_EQ(rig.param_at(2, 0), 'C');
}

// ---- the fill ----

TEST(EditorFill, FKeyFillsAClosedAndAnOpenRegion) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        EditorRig rig;
        rig.run("nomouse\n" + presses("RIGHT", 5) + presses("DOWN", 5) + "press F",
                [&](WorldEditor& e) {
                    // Builds a square ring of wall from (2, 2) to (8, 8), with the cursor inside
                    // it at (5, 5). The corners are put twice, which changes nothing, so the ring
                    // has 24 cells around a 5 by 5 room.
                    for (int i = 2; i <= 8; ++i) {
                        put(rig.board(), i, 2, NORMAL, 7, 0);
                        put(rig.board(), i, 8, NORMAL, 7, 0);
                        put(rig.board(), 2, i, NORMAL, 7, 0);
                        put(rig.board(), 8, i, NORMAL, 7, 0);
                    }
                    // One gap in the top wall lets the fill out to the rest of the board.
                    if (open) put(rig.board(), 5, 2, SPACE, 7, 0);
                    e.state().buffer_id = GEM;
                    e.state().buffer_color = 0x0B;
                });
        rig.save_and_reload();
        int gems = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) gems += rig.id_at(x, y) == GEM;
        }
        // Closed, the fill takes the 25 cells of the room. Open, it takes the whole 100 by 50
        // board less the 23 wall cells that are left. This counts on the board holding nothing but
        // the ring.
        EXPECT_EQ(gems, open ? 100 * 50 - 23 : 25);
        EXPECT_EQ(rig.id_at(0, 0), open ? GEM : SPACE);
        EXPECT_EQ(rig.id_at(5, 2), open ? GEM : NORMAL);
    }
}

// The buffer's own robot is parked into slot 0, each cell gets a copy, and
// the buffer still names slot 0 afterwards.
TEST(EditorFill, ARobotBufferFillsWithCopiesOfItsRecord) {
    EditorRig rig;
    rig.run("nomouse\npress F", [&](WorldEditor& e) {
        Board& b = rig.board();
        // The wall along row 1 and the one at (4, 0) close off a region of four cells, (0, 0) to
        // (3, 0), around the cursor. The seed robot at (5, 0) is outside it, so the four robots
        // checked below can only come from the fill.
        for (int x = 0; x < 100; ++x) put(b, x, 1, NORMAL, 7, 0);
        put(b, 4, 0, NORMAL, 7, 0);
        int slot = find_free_robot(b, true);
        std::strcpy(b.robots[static_cast<size_t>(slot)].name, "seed");
        put(b, 5, 0, ROBOT, 7, static_cast<uint8_t>(slot));
        e.state().buffer_id = ROBOT;
        e.state().buffer_param = static_cast<int16_t>(slot);
        e.state().buffer_color = 7;
    });
    EXPECT_TRUE(rig.t.reporter.reports().empty());
    EXPECT_EQ(rig.state().buffer_id, ROBOT);
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().robots[0].name, "seed");
    for (int x = 0; x < 4; ++x) {
        ASSERT_EQ(rig.id_at(x, 0), ROBOT) << x;
        EXPECT_STREQ(rig.board().robots[rig.param_at(x, 0)].name, "seed");
    }
    // Two filled cells must not share a record, or changing one robot would change the other and
    // deleting one would free the record under both.
    EXPECT_NE(rig.param_at(0, 0), rig.param_at(1, 0));
    // The seed robot stood outside the region and keeps its own record.
    EXPECT_EQ(rig.id_at(5, 0), ROBOT);
}

TEST(EditorFill, AFullHundredByHundredBoardFillsInOneGo) {
    EditorRig rig;
    // The fill starts from the board's last cell, so it has to spread up and left over all 10000
    // cells without running out of room for its pending work.
    rig.run("nomouse\npress END\npress F", [&](WorldEditor& e) {
        set_size(rig.board(), 2, 100, 100);
        e.state().buffer_id = STILL_WATER;
        e.state().buffer_color = 0x19;
    });
    int water = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) water += rig.id_at(x, y) == STILL_WATER;
    }
    EXPECT_EQ(water, 10000);
}

// ---- blocks ----

// The block from (2, 2) to (4, 3): the cursor goes there, Alt+B, to the
// other corner, Alt+B, and the dialog's command.
std::string mark_block(int command) {
    // Ends with the cursor on (4, 3) and a line break, so callers can add further keys directly.
    // The command is counted from the dialog's first entry, as it stands when no block command has
    // been chosen before.
    return "nomouse\n" + presses("RIGHT", 2) + presses("DOWN", 2) + "press ALT+B\n" +
           presses("RIGHT", 2) + "press DOWN\npress ALT+B\n" + block_command(command);
}

// The letters tell the cells apart and the colour tells the column, so a test can see where each
// cell went and whether its colour went along. A is at (2, 2) in 0x10, F at (4, 3) in 0x12.
void letters_block(Board& b) {
    const char* rows[2] = {"ABC", "DEF"};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            put(b, 2 + x, 2 + y, CUSTOM_BLOCK, static_cast<uint8_t>(0x10 + x),
                static_cast<uint8_t>(rows[y][x]));
        }
    }
}

// Shows an empty cell as a dot and anything else by its parameter. The result reads as letters
// only where the things keep a character there, as the custom blocks and Text do.
std::string letters_at(EditorRig& rig, int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += rig.id_at(x + i, y) == SPACE ? '.' : static_cast<char>(rig.param_at(x + i, y));
    }
    return s;
}

TEST(EditorBlocks, CopyMoveFlipMirrorAndClearThroughTheDialog) {
    struct Case {
        const char* name;
        int command;
        // Copy and move put the block's top left corner on the cursor when Space, Enter or Alt+B
        // is pressed. For the copy, two steps right of (4, 3) give (6, 3), so ABC shows in row 3
        // and DEF in row 4. Flip, mirror and clear work in place as soon as the dialog closes and
        // need no more keys.
        std::string after;    // keys after the dialog
        // The two moves by one column overlap the block's old place. They come out right only if
        // the whole block is taken before any cell is written and the old cells are not blanked
        // over the new ones.
        std::string rows[5];  // rows 2..6 from column 0, 9 cells
    };
    // The cursor stands on (4, 3) when the dialog closes.
    const Case cases[] = {
        {"copy",
         BLOCK_COPY,
         presses("RIGHT", 2) + "press SPACE",
         {"..ABC....", "..DEF.ABC", "......DEF", ".........", "........."}},
        {"move",
         BLOCK_MOVE,
         presses("DOWN", 2) + "press ENTER",
         {".........", ".........", ".........", "....ABC..", "....DEF.."}},
        {"move right by one",
         BLOCK_MOVE,
         "press LEFT\npress UP\npress ALT+B",
         {"...ABC...", "...DEF...", ".........", ".........", "........."}},
        {"move left by one",
         BLOCK_MOVE,
         "press LEFT\npress LEFT\npress LEFT\npress UP\npress SPACE",
         {".ABC.....", ".DEF.....", ".........", ".........", "........."}},
        {"flip", BLOCK_FLIP, "", {"..DEF....", "..ABC....", ".........", ".........", "........."}},
        {"mirror",
         BLOCK_MIRROR,
         "",
         {"..CBA....", "..FED....", ".........", ".........", "........."}},
        {"clear",
         BLOCK_CLEAR,
         "",
         {".........", ".........", ".........", ".........", "........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        rig.run(mark_block(c.command) + c.after, [&](WorldEditor&) { letters_block(rig.board()); });
        EXPECT_EQ(rig.state().mode, MODE_CURRENT);
        EXPECT_TRUE(rig.state().modified);
        rig.save_and_reload();
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(letters_at(rig, 0, 2 + y, 9), c.rows[y]) << "row " << 2 + y;
        }
    }
    // A moved block takes its colours along.
    EditorRig rig;
    rig.run(mark_block(BLOCK_MOVE) + presses("DOWN", 2) + "press ENTER",
            [&](WorldEditor&) { letters_block(rig.board()); });
    // The corner is placed at (4, 5), so (6, 5) is the cell of C, whose colour was 0x12.
    EXPECT_EQ(rig.color_at(6, 5), 0x12);
}

TEST(EditorBlocks, PaintGivesTheBlockTheBufferColour) {
    EditorRig rig;
    rig.run(mark_block(BLOCK_PAINT), [&](WorldEditor& e) {
        letters_block(rig.board());
        // A gem just right of the block, which must keep its own colour when the block is painted.
        put(rig.board(), 5, 2, GEM, 0x0A, 0);
        e.state().buffer_color = 0x4F;
    });
    rig.save_and_reload();
    for (int y = 2; y <= 3; ++y) {
        for (int x = 2; x <= 4; ++x) EXPECT_EQ(rig.color_at(x, y), 0x4F) << x << "," << y;
    }
    EXPECT_EQ(rig.color_at(5, 2), 0x0A);
    EXPECT_EQ(letters_at(rig, 2, 2, 3), "ABC");
}

// The dialog starts on the command chosen last; Esc in it ends the block
// with nothing changed.
TEST(EditorBlocks, TheDialogRemembersItsChoiceAndEscEndsTheBlock) {
    EditorRig rig;
    // Mirrored, then the same block again with the dialog's first choice.
    rig.run(mark_block(BLOCK_MIRROR) + "press ALT+B\npress LEFT\npress LEFT\npress UP\n" +
                "press ALT+B\npress ENTER\npress ENTER",
            [&](WorldEditor&) { letters_block(rig.board()); });
    EXPECT_EQ(rig.state().block_command, BLOCK_MIRROR);
    EXPECT_EQ(letters_at(rig, 2, 2, 3), "ABC");

    // Cuts the dialog's own keys off the end of the script, so that the run stops with the dialog
    // still open. Both lengths are for command 0 and therefore match.
    const std::string marked =
        mark_block(0).substr(0, mark_block(0).size() - block_command(0).size());
    DriverRun r = rig.run(marked, [&](WorldEditor&) { letters_block(rig.board()); });
    EXPECT_NE(r.dump.find("Choose block command"), std::string::npos);
    EXPECT_NE(r.dump.find("Copy to/from overlay"), std::string::npos);
    EXPECT_NE(r.dump.find("Save as ANSi"), std::string::npos);
    EXPECT_EQ(rig.d.toolkit.help.context, 73);

    r = rig.run(marked + "press ESC", [&](WorldEditor&) { letters_block(rig.board()); });
    EXPECT_EQ(r.dump.find("Choose block command"), std::string::npos);
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_FALSE(rig.state().modified);
    EXPECT_EQ(letters_at(rig, 2, 2, 3), "ABC");
    EXPECT_FALSE(rig.editor->leaving());
    // Closing the dialog must also bring back the editor's help context, which the dialog had
    // replaced with its own.
    EXPECT_EQ(rig.d.toolkit.help.context, EDITOR_HELP);
}

// A block marked from its bottom-right corner to its top-left is the same
// block; copying it to the board's last cells cuts it there.
TEST(EditorBlocks, CornersInAnyOrderAndACopyCutAtTheEdges) {
    EditorRig rig;
    std::string keys = "nomouse\n" + presses("RIGHT", 4) + presses("DOWN", 3) + "press ALT+B\n" +
                       presses("LEFT", 2) + presses("UP", 1) + "press ALT+B\n" +
                       block_command(BLOCK_COPY) + "press END\npress SPACE";
    rig.run(keys, [&](WorldEditor&) { letters_block(rig.board()); });
    // Marked from (4, 3) to (2, 2), the corners are stored in order: the first is the top left and
    // the second the bottom right.
    EXPECT_EQ(rig.state().corner_x, 2);
    EXPECT_EQ(rig.state().corner_y, 2);
    EXPECT_EQ(rig.state().corner2_x, 4);
    EXPECT_EQ(rig.state().corner2_y, 3);
    // End puts the cursor on the last cell, (99, 49). Only the block's first cell fits there.
    EXPECT_EQ(letters_at(rig, 99, 49, 1), "A");
    EXPECT_EQ(rig.id_at(0, 50), SPACE);
    // Counts over the whole layer array, beyond the board's 50 rows too, so a cell written past
    // the edge would show: six originals and the one copy make 7.
    int blocks = 0;
    for (int i = 0; i < LAYER_SIZE; ++i)
        blocks += rig.board().level_id[static_cast<size_t>(i)] == CUSTOM_BLOCK;
    EXPECT_EQ(blocks, 7);
}

TEST(EditorBlocks, ACopiedPlayerBecomesSpaceAndRobotsGetTheirOwnSlots) {
    EditorRig rig;
    int slot = 0;
    rig.run(mark_block(BLOCK_COPY) + presses("DOWN", 3) + "press SPACE", [&](WorldEditor&) {
        // The copy goes to (4, 6), three rows below (4, 3), so the player's cell maps to (4, 6)
        // and the robot's at (3, 2) to (5, 6).
        put(rig.board(), 2, 2, PLAYER, 0x1F, 0);
        slot = find_free_robot(rig.board(), true);
        std::strcpy(rig.board().robots[static_cast<size_t>(slot)].name, "copied");
        put(rig.board(), 3, 2, ROBOT, 7, static_cast<uint8_t>(slot));
    });
    rig.save_and_reload();
    EXPECT_EQ(rig.id_at(2, 2), PLAYER);
    EXPECT_EQ(rig.id_at(4, 6), SPACE);
    // The layer below is checked as well, since a player left under the blank would still be a
    // second player on the board.
    EXPECT_EQ(rig.under_at(4, 6), SPACE);
    ASSERT_EQ(rig.id_at(5, 6), ROBOT);
    EXPECT_NE(rig.param_at(5, 6), rig.param_at(3, 2));
    EXPECT_STREQ(rig.board().robots[rig.param_at(5, 6)].name, "copied");
    EXPECT_STREQ(rig.board().robots[rig.param_at(3, 2)].name, "copied");
}

// Level to overlay and back: the overlay gets what the level shows; the
// level gets the chosen thing with the overlay's characters.
TEST(EditorBlocks, CopyToAndFromTheOverlay) {
    EditorRig rig;
    rig.run(mark_block(BLOCK_OVERLAY) + presses("DOWN", 3) + "press SPACE", [&](WorldEditor&) {
        letters_block(rig.board());
        rig.board().header.overlay_mode = 1;
    });
    EXPECT_TRUE(rig.state().overlay_editing());
    EXPECT_EQ(rig.state().base_mode(), MODE_CURRENT);
    // The transfer switches to overlay editing, where the buffer is a character, so it starts as a
    // blank.
    EXPECT_EQ(rig.state().buffer_param, ' ');
    EXPECT_EQ(rig.d.toolkit.help.context, OVERLAY_HELP);
    EXPECT_EQ(rig.char_at(4, 6), 'A');
    EXPECT_EQ(rig.overlay_color_at(4, 6), 0x10);
    EXPECT_EQ(rig.char_at(6, 7), 'F');
    EXPECT_EQ(rig.overlay_color_at(6, 7), 0x12);
    // The overlay above the source cells stays blank: the picture is written only at the target,
    // and the level block remains where it was.
    EXPECT_EQ(rig.char_at(2, 2), ' ');
    EXPECT_EQ(rig.id_at(2, 2), CUSTOM_BLOCK);

    // Then, still editing the overlay, its block at (4, 6)-(6, 7) goes back
    // to the level at (10, 10) as Text (the dialog starts on the transfer,
    // chosen last).
    std::string back = mark_block(BLOCK_OVERLAY) + presses("DOWN", 3) + "press SPACE\n" +
                       "press ALT+B\n" + presses("RIGHT", 2) + "press DOWN\npress ALT+B\n" +
                       block_command(0) + presses("RIGHT", 4) + presses("DOWN", 3) +
                       "press SPACE\n" + presses("DOWN", 2) + "press ENTER\npress ENTER\n";
    rig.run(back, [&](WorldEditor&) {
        letters_block(rig.board());
        rig.board().header.overlay_mode = 1;
        // The player stands where the E of the block would land: (10, 10) plus one column and one
        // row. The transfer has to pass over that cell and still write the others.
        put(rig.board(), 11, 11, PLAYER, 0x1F, 0);
    });
    EXPECT_FALSE(rig.state().overlay_editing());
    EXPECT_EQ(rig.d.toolkit.help.context, EDITOR_HELP);
    rig.save_and_reload();
    EXPECT_EQ(rig.id_at(10, 10), TEXT);
    EXPECT_EQ(rig.param_at(10, 10), 'A');
    EXPECT_EQ(rig.color_at(10, 10), 0x10);
    EXPECT_EQ(rig.param_at(12, 10), 'C');
    EXPECT_EQ(rig.param_at(10, 11), 'D');
    EXPECT_EQ(rig.id_at(11, 11), PLAYER);
    EXPECT_EQ(rig.char_at(4, 6), 'A');  // the overlay keeps its block
}

TEST(EditorBlocks, TheOverlayTransferIsRefusedWithoutAnOverlay) {
    EditorRig rig;
    rig.run(mark_block(BLOCK_OVERLAY), [&](WorldEditor&) { letters_block(rig.board()); });
    ASSERT_EQ(rig.t.reporter.reports().size(), 1u);
    EXPECT_EQ(rig.t.reporter.reports()[0].message, "Overlay mode is not on (see Board Info)");
    EXPECT_EQ(rig.t.reporter.reports()[0].code, 0x1102);
    EXPECT_EQ(rig.t.reporter.reports()[0].options, OPT_OK | OPT_HELP);
    // The refusal ends the block altogether, leaving no placing step waiting for a key.
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
}

std::string file_text(const std::string& path) {
    // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
    // which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The block's picture is written under the name typed, ".ANS" added; a
// protected world asks for its password first.
TEST(EditorBlocks, SaveAsAnsiWritesThePictureOfTheBlock) {
    // letters_block gives each column its own colour, and colour changes would put escape codes
    // between the letters. One colour over the block and the cells around it keeps "ABC" together
    // in the file, and would also show a blank saved from beyond the block right after it.
    auto one_colour = [](EditorRig& rig) {
        letters_block(rig.board());
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 5; ++y) rig.board().level_color[rig.at(x, y)] = 0x1E;
        }
    };
    EditorRig rig;
    rig.run(mark_block(BLOCK_ANSI) + "type \"pic\"\npress ENTER\npress ENTER",
            [&](WorldEditor&) { one_colour(rig); });
    std::string picture = file_text(rig.t.dir.path + "/PIC.ANS");
    ASSERT_FALSE(picture.empty());
    EXPECT_NE(picture.find("ABC"), std::string::npos);
    EXPECT_NE(picture.find("DEF"), std::string::npos);
    EXPECT_EQ(picture.find("ABC "), std::string::npos);  // the block's three columns only

    // A protected world: the wrong password writes nothing, the right one
    // goes on to the name.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        EditorRig locked;
        // Both scripts go on to type the name. After the wrong password those keys must not reach
        // a name prompt and write the picture after all.
        locked.run(mark_block(BLOCK_ANSI) + (right ? "type \"secret\"" : "type \"wrong\"") +
                       "\npress ENTER\ntype \"pic\"\npress ENTER\npress ENTER",
                   [&](WorldEditor&) {
                       one_colour(locked);
                       locked.t.world->protection_mode = 1;
                       std::strcpy(locked.t.world->password, "secret");
                   });
        // One check serves both passes: the file exists exactly when the password was right.
        EXPECT_EQ(std::filesystem::exists(locked.t.dir.path + "/PIC.ANS"), right);
        if (!right) {
            ASSERT_FALSE(locked.t.reporter.reports().empty());
            EXPECT_EQ(locked.t.reporter.reports()[0].message, "Invalid password");
        }
    }
}

// The import's "choose pos." mode draws the picture where the cursor stands
// when Space is pressed, as the thing chosen for it.
TEST(EditorBlocks, APictureToPlaceIsDrawnAtTheCursor) {
    EditorRig rig;
    {
        std::ofstream out(rig.t.dir.path + "/HI.ANS", std::ios::binary);
        // Plain characters without escape codes, so the picture is one row of three cells.
        out << "Hi!";
    }
    rig.run("nomouse\n" + presses("RIGHT", 10) + presses("DOWN", 5) + "press SPACE",
            [](WorldEditor& e) { e.start_picture_placing("HI.ANS", PictureTarget::TEXT); });
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_TRUE(rig.state().modified);
    EXPECT_EQ(rig.t.reporter.reports().size(), 0u);
    // Read from one column left of the picture to one column right of it, to show that it starts
    // exactly on the cursor at (10, 5).
    EXPECT_EQ(letters_at(rig, 9, 5, 5), ".Hi!.");
    EXPECT_EQ(rig.id_at(10, 5), TEXT);
    // The cursor went through (10, 0) on its way; moving it must not draw anything.
    EXPECT_EQ(rig.id_at(10, 0), SPACE);
}

// ---- overlay editing ----

TEST(EditorOverlay, AltORefusedWithoutAnOverlayAndStartedWithOne) {
    EditorRig rig;
    rig.run("nomouse\npress ALT+O");
    ASSERT_EQ(rig.t.reporter.reports().size(), 1u);
    EXPECT_EQ(rig.t.reporter.reports()[0].code, 0x1101);
    EXPECT_FALSE(rig.state().overlay_editing());

    rig.run("nomouse\npress ALT+O", [&](WorldEditor& e) {
        rig.board().header.overlay_mode = 1;
        // A thing that has no meaning on the overlay, to show that entering overlay editing
        // replaces the buffer with a blank in colour 7.
        e.state().buffer_id = SENSOR;
    });
    EXPECT_EQ(rig.state().mode, MODE_OVERLAY);
    EXPECT_EQ(rig.state().buffer_id, 0);
    EXPECT_EQ(rig.state().buffer_param, ' ');
    EXPECT_EQ(rig.state().buffer_color, 7);
    EXPECT_EQ(rig.d.toolkit.help.context, OVERLAY_HELP);
    // Alt+O again, or Esc, ends it with Space in colour 7 as the buffer.
    for (const char* end : {"press ALT+O", "press ESC"}) {
        SCOPED_TRACE(end);
        // Choosing another character first makes sure that the buffer is not already blank when
        // overlay editing ends.
        rig.run(std::string("nomouse\npress ALT+O\npress ENTER\npress RIGHT\npress ENTER\n") + end,
                [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
        EXPECT_EQ(rig.state().mode, MODE_CURRENT);
        EXPECT_EQ(rig.state().buffer_param, 0);
        EXPECT_EQ(rig.d.toolkit.help.context, EDITOR_HELP);
        EXPECT_FALSE(rig.editor->leaving());
    }
}

// Space, Del, Ins, Enter and C on overlay cells; the level stays as it was.
TEST(EditorOverlay, TheCellKeysWorkOnTheOverlay) {
    EditorRig rig;
    // The character list starts on the buffer's blank, 32, so ten steps right reach 42. Space on a
    // cell that already shows the buffer's character erases it, which is why (1, 0) ends blank.
    // The last line places a second g at (6, 0) and then deletes the d at (5, 0).
    std::string keys =
        "nomouse\npress ALT+O\n"
        "press ENTER\n" +
        presses("RIGHT", 10) +
        "press ENTER\n"                                         // char 42 '*'
        "press SPACE\npress RIGHT\npress SPACE\npress SPACE\n"  // placed; placed and erased
        "press RIGHT\npress RIGHT\npress INSERT\n"              // grab (3, 0)
        "press RIGHT\npress SPACE\n"                            // put it at (4, 0)
        "press RIGHT\npress RIGHT\npress SPACE\npress LEFT\npress DELETE\n";
    rig.run(keys, [&](WorldEditor&) {
        Board& b = rig.board();
        b.header.overlay_mode = 2;
        b.overlay_char[rig.at(3, 0)] = 'g';
        b.overlay_color[rig.at(3, 0)] = 0x2A;
        b.overlay_char[rig.at(5, 0)] = 'd';
        put(b, 1, 0, NORMAL, 7, 0);
    });
    rig.save_and_reload();
    EXPECT_EQ(rig.char_at(0, 0), '*');
    EXPECT_EQ(rig.overlay_color_at(0, 0), 7);
    EXPECT_EQ(rig.char_at(1, 0), ' ');
    EXPECT_EQ(rig.char_at(4, 0), 'g');
    // Ins takes the colour along with the character, so the copy has 0x2A and not the buffer's
    // earlier 7.
    EXPECT_EQ(rig.overlay_color_at(4, 0), 0x2A);
    EXPECT_EQ(rig.char_at(5, 0), ' ');
    EXPECT_EQ(rig.char_at(6, 0), 'g');
    // The wall lies under the overlay cell that was placed and erased, and neither step may reach
    // it.
    EXPECT_EQ(rig.id_at(1, 0), NORMAL);
    EXPECT_EQ(rig.id_at(0, 0), SPACE);
}

TEST(EditorOverlay, DrawingTextFillAndBlocksWorkOnTheOverlay) {
    EditorRig rig;
    std::string keys =
        "nomouse\npress ALT+O\n"
        // '*' drawn along (0..3, 0).
        "press ENTER\n" +
        presses("RIGHT", 10) + "press ENTER\n" + "press TAB\n" + presses("RIGHT", 3) +
        "press TAB\n" +
        // "Hi" typed at (3, 1).
        "press DOWN\npress F2\ntype \"Hi\"\npress F2\n" +
        // A fill from (5, 3) in another colour, stopped by the dashes of row 2.
        presses("DOWN", 2) + "press C\npress RIGHT\npress ENTER\npress F\n" +
        // The overlay cells (0, 0)-(3, 1) mirrored.
        "press HOME\npress ALT+B\n" + presses("RIGHT", 3) + "press DOWN\n" + "press ALT+B\n" +
        block_command(BLOCK_MIRROR);
    rig.run(keys, [&](WorldEditor&) {
        Board& b = rig.board();
        b.header.overlay_mode = 1;
        for (int x = 0; x < 100; ++x) b.overlay_char[rig.at(x, 2)] = '-';
    });
    EXPECT_TRUE(rig.state().overlay_editing());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(rig.char_at(x, 0), '*') << x;
    EXPECT_EQ(rig.char_at(4, 0), ' ');
    // The H was typed at (3, 1), the last column of the marked cells, and the mirror brings it to
    // column 0. The i at (4, 1) is outside the block and stays. Row 0 is four equal characters and
    // reads the same mirrored.
    EXPECT_EQ(rig.char_at(0, 1), 'H');
    EXPECT_EQ(rig.char_at(3, 1), ' ');
    EXPECT_EQ(rig.char_at(4, 1), 'i');
    // The new colour is whatever lies one step from 7 in the colour dialog, so it is read from the
    // cell where the fill started and then compared with the far corner.
    const uint8_t filled = rig.overlay_color_at(5, 3);
    EXPECT_NE(filled, 7);
    EXPECT_EQ(rig.char_at(0, 3), '*');
    EXPECT_EQ(rig.char_at(99, 49), '*');
    EXPECT_EQ(rig.overlay_color_at(99, 49), filled);
    // Row 1 is on the other side of the dashes, which the fill must not cross.
    EXPECT_EQ(rig.char_at(50, 1), ' ');
    EXPECT_EQ(rig.char_at(5, 2), '-');
    // Nothing of it touched the level.
    for (int x = 0; x < 10; ++x) {
        for (int y = 0; y < 4; ++y) EXPECT_EQ(rig.id_at(x, y), SPACE) << x << "," << y;
    }
}

TEST(EditorOverlay, LevelOnlyKeysDoNothing) {
    for (const char* key : {"PGDN", "F3", "P", "ALT+M", "SHIFT+F1", "L", "S", "B", "ALT+Z", "ALT+D",
                            "ALT+C", "G", "X"}) {
        SCOPED_TRACE(key);
        EditorRig rig;
        DriverRun r = rig.run(std::string("nomouse\npress ALT+O\npress ") + key,
                              [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
        EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.state().mode, MODE_OVERLAY);
        EXPECT_EQ(rig.state().menu, MENU_WORLD);
        EXPECT_FALSE(rig.state().default_colors);
        EXPECT_EQ(rig.d.beeps, 0);
        EXPECT_FALSE(rig.state().modified);
    }
}

// "Show level" shows the level with the overlay over it; off, the overlay
// alone (also a transparent overlay, which play never shows).
TEST(EditorOverlay, ShowLevelDecidesWhatTheBoardViewShows) {
    struct Case {
        // With a blank overlay cell the level shows through, so only the x at column 1 covers a
        // letter. With the level hidden, the same blanks show as blanks.
        uint8_t overlay_mode;
        std::string keys;
        std::string row0;
    };
    const Case cases[] = {
        {1, "", "LxVEL"},  // level editing: the overlay over the level
        {1, "press ALT+O", "LxVEL"},
        {1, "press ALT+O\npress ALT+S", " x   "},
        {3, "press ALT+O", "LxVEL"},
        {3, "press ALT+O\npress ALT+S", " x   "},
        {3, "", "LEVEL"},  // a transparent overlay is not drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.overlay_mode) + " " + c.keys);
        EditorRig rig;
        DriverRun r = rig.run("nomouse\npress RIGHT\npress RIGHT\n" + c.keys, [&](WorldEditor&) {
            Board& b = rig.board();
            b.header.overlay_mode = c.overlay_mode;
            const char* level = "LEVEL";
            for (int x = 0; x < 5; ++x) {
                put(b, x, 0, CUSTOM_BLOCK, 7, static_cast<uint8_t>(level[x]));
            }
            b.overlay_char[rig.at(1, 0)] = 'x';
        });
        EXPECT_EQ(dump_cells(r.dump, 0, 0, 5), c.row0);
    }
}

// ---- the status lines ----

TEST(EditorStatus, EachModeShowsItsLabelAndPrompt) {
    struct Case {
        const char* keys;
        std::string row20;  // from column 42
        // The three PGDN presses bring up the menu that holds these settings; a setting is lit
        // while its mode is on. The colours in a dump are two hex digits per cell, so eight lit
        // cells read as "1F" eight times.
        int lit_column;     // CURSOR menu's setting drawn in 0x1F (0: none)
        int lit_count;
    };
    const Case cases[] = {
        {"", " Current:    ( ■  Space p00)", 0, 0},
        {"press TAB", " Drawing:    ( ■  Space p00)", 11, 8},
        {"press F2", "    Text:Type to place text", 24, 7},
        {"press ALT+B", "   Block:Press ENTER on other corner", 43, 11},
        {"press ALT+B\npress ALT+B\npress ENTER\npress ENTER",
         "   Block:Press ENTER to place block", 43, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EditorRig rig;
        DriverRun r =
            rig.run(std::string("nomouse\npress PGDN\npress PGDN\npress PGDN\n") + c.keys);
        EXPECT_EQ(dump_cells(r.dump, 20, 42, cells(c.row20)), c.row20);
        EXPECT_EQ(dump_colors(r.dump, 20, 42, 1), "1E");
        if (c.lit_column != 0) {
            std::string lit;
            for (int i = 0; i < c.lit_count; ++i) lit += "1F";
            EXPECT_EQ(dump_colors(r.dump, 23, c.lit_column, c.lit_count), lit);
        }
    }
    // The import's placing mode.
    EditorRig rig;
    DriverRun r = rig.run(
        "nomouse", [](WorldEditor& e) { e.start_picture_placing("X.ANS", PictureTarget::TEXT); });
    EXPECT_EQ(dump_cells(r.dump, 20, 42, 33), " Import:Press ENTER to place ANSi");
    EXPECT_EQ(dump_colors(r.dump, 20, 50, 1), "1F");
}

TEST(EditorStatus, OverlayEditingHasItsOwnLines) {
    EditorRig rig;
    DriverRun r = rig.run("nomouse\npress ALT+O\npress TAB",
                          [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_EQ(dump_cells(r.dump, 20, 1, 32), " OVERLAY EDITING- (Alt+O to end)");
    EXPECT_EQ(dump_colors(r.dump, 20, 1, 1), "1B");
    // The buffer of a fresh overlay session is a blank, whose code 0x20 shows as p20.
    EXPECT_EQ(dump_cells(r.dump, 20, 42, 32), " Drawing:    ( ■  Character p20)");
    const std::string row22 = " ↕↔:Move  Space:Place  Ins:Grab  Enter:Character  Del:Delete" +
                              std::string(5, ' ') + "   F:Fill";
    // The text starts at column 1, which gives the columns checked below: "Alt+B:Block" from 11,
    // "Tab:Draw" from 24, "Alt+S:Show level" from 51 and "F2:Text" from 69.
    const std::string row23 =
        " C:Color  Alt+B:Block  Tab:Draw  Alt+↕↔:Move 10   Alt+S:Show level  F2:Text";
    EXPECT_EQ(dump_cells(r.dump, 22, 1, cells(row22)), row22);
    EXPECT_EQ(dump_cells(r.dump, 23, 1, cells(row23)), row23);
    // "Show level" is on, Drawing mode lights "Tab:Draw"; no menu hint.
    EXPECT_EQ(dump_colors(r.dump, 23, 51, 2), "1F1F");
    EXPECT_EQ(dump_colors(r.dump, 23, 24, 8), "1F1F1F1F1F1F1F1F");
    EXPECT_EQ(dump_colors(r.dump, 23, 2, 1), "1A");
    EXPECT_EQ(dump_cells(r.dump, 24, 64, 14).find("Pgup"), std::string::npos);

    r = rig.run("nomouse\npress ALT+O\npress ALT+S\npress F2",
                [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_EQ(dump_colors(r.dump, 23, 51, 1), "1A");
    EXPECT_EQ(dump_colors(r.dump, 23, 69, 7), "1F1F1F1F1F1F1F");
    r = rig.run("nomouse\npress ALT+O\npress ALT+B",
                [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_EQ(dump_colors(r.dump, 23, 11, 11), "1F1F1F1F1F1F1F1F1F1F1F");
}

// While the first corner is set, the cells from it to the cursor are lit.
TEST(EditorStatus, TheMarkedBlockIsHighlighted) {
    EditorRig rig;
    DriverRun r =
        rig.run("nomouse\npress RIGHT\npress ALT+B\npress RIGHT\npress RIGHT\npress DOWN");
    // The corner is at (1, 0) and the cursor at (3, 1), so columns 1 to 3 of rows 0 and 1 are lit,
    // and the cells on either side and in row 2 keep colour 7.
    EXPECT_EQ(dump_colors(r.dump, 0, 0, 5), "079F9F9F07");
    EXPECT_EQ(dump_colors(r.dump, 1, 0, 5), "079F9F9F07");
    EXPECT_EQ(dump_colors(r.dump, 2, 1, 1), "07");
}

// Clicks in overlay editing: row 20 left of column 42 ends it, the menu
// lines run the overlay's commands.
TEST(EditorOverlay, ClicksRunTheOverlaysCommands) {
    EditorRig rig;
    // Column 55 of row 23 falls on "Alt+S:Show level", and column 26 in the next run on
    // "Tab:Draw". The scripts leave out "nomouse" because they click.
    rig.run("press ALT+O\nwait 5\nclick 55 23",
            [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_FALSE(rig.state().show_level);
    rig.run("press ALT+O\nwait 5\nclick 26 23",
            [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_EQ(rig.state().base_mode(), MODE_DRAWING);
    rig.run("press ALT+O\nwait 5\nclick 10 20",
            [&](WorldEditor&) { rig.board().header.overlay_mode = 1; });
    EXPECT_FALSE(rig.state().overlay_editing());
    // The click that ends overlay editing does nothing else: the level editor's menu is still the
    // first one.
    EXPECT_EQ(rig.state().menu, MENU_WORLD);
}

}  // namespace
}  // namespace kw
