/*
 * Drives the world editor through scripted keys and clicks on a headless driver, then checks the
 * character and colour dump, the editor's state and the board's cells. A test builds an EditorRig
 * and passes a script to run, often with a callback that sets the buffer, cursor or board the
 * script then works on. The returned DriverRun holds the final screen and tells whether the script
 * ran out or the editor returned, while the rig is asked about cells, state and reported errors.
 * Much of the checking concerns robot, scroll and sensor records: slot 0 belongs to the editor's
 * buffer, and placing or erasing moves records between it and the board's slots.
 */
#include "editor/world_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "screen/cp437.h"
#include "screen/text_dump.h"
#include "screen/thing_catalogue.h"
#include "tests/support/editor_rig.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Writes the menu line as the status area shows it: each gap byte leaves
// five blanks of the frame's fill.
std::string shown(std::string_view text) {
    // Grows longer than the input: a gap byte becomes five columns, and each arrow is one column
    // on screen but three bytes in UTF-8. The size of the result is therefore no measure of the
    // columns it covers.
    std::string out;
    for (char c : text) {
        if (c == 5) {
            out += "     ";
        } else if (c == 18) {
            out += "↕";
        } else if (c == 29) {
            out += "↔";
        } else {
            out += c;
        }
    }
    return out;
}

TEST(WorldEditorScreen, StatusAreaOnEntry) {
    EditorRig rig;
    // Set before the run because the check of row 0 at the end of this test expects the player's
    // glyph in the corner.
    rig.keep_player = true;
    DriverRun r = rig.run("nomouse");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // Row 20: the menu names with WORLD current, the mode label and the buffer.
    EXPECT_EQ(dump_cells(r.dump, 20, 1, 41), " WORLD  BOARD  THING  CURSOR  SHOW  MISC ");
    // dump_colors gives two hex digits per cell, so these 16 digits are eight cells: seven of 9F
    // for " WORLD " with its padding blanks, then 1B on the blank that starts the next name.
    EXPECT_EQ(dump_colors(r.dump, 20, 1, 8), "9F9F9F9F9F9F9F1B");
    EXPECT_EQ(dump_cells(r.dump, 20, 42, 9), " Current:");
    EXPECT_EQ(dump_colors(r.dump, 20, 42, 1), "1E");
    // Blank, Space as it looks, blank, a gap, "(", the swatch of colour 7,
    // the name, "p00" and ")".
    EXPECT_EQ(dump_cells(r.dump, 20, 51, 19), "    ( ■  Space p00)");
    // Nineteen cells: three of 07 for the sample with its blanks, a gap in 19, "(" in 1F, three of
    // 07 for the swatch, a gap in 19, five of 1F for "Space", a gap in 19, three of 17 for "p00"
    // and ")" in 1F.
    EXPECT_EQ(dump_colors(r.dump, 20, 51, 19), "070707191F070707191F1F1F1F1F191717171F");
    // The frames: the dividing row's right end, the hint on the last row.
    EXPECT_EQ(dump_cells(r.dump, 21, 78, 2), "─┘");
    // One colour per cell: 18 for the dividing line and 10 for the corner, so the two frame pieces
    // differ in shade.
    EXPECT_EQ(dump_colors(r.dump, 21, 78, 2), "1810");
    EXPECT_EQ(dump_cells(r.dump, 24, 64, 14), "Pgup/Pgdn:Menu");
    EXPECT_EQ(dump_colors(r.dump, 24, 64, 1), "17");
    // Nothing changed yet: "S:Save" in the menu's own colour.
    EXPECT_EQ(dump_colors(r.dump, 22, 13, 6), "1A1A1A1A1A1A");
    // The board of the new world: its player in the corner, blanks elsewhere.
    EXPECT_EQ(dump_text_row(r.dump, 0), "☻" + std::string(79, ' '));
    EXPECT_EQ(dump_text_row(r.dump, 18), std::string(80, ' '));
}

TEST(WorldEditorScreen, TheWholeScreenOnEntry) {
    EditorRig rig;
    DriverRun r = rig.run("nomouse");
    const std::string expected = fixture_dump("editor_entry");
    // The comparison covers characters and colours of the full dump at once; dump_difference is
    // evaluated only when it fails, to name what differs.
    EXPECT_EQ(expected, r.dump) << dump_difference(expected, r.dump);
}

// Each menu's two lines, reached with PgDn, as the status area draws them.
TEST(WorldEditorScreen, MenuLinesAndTheirActiveSettings) {
    struct Case {
        // Number of PgDn presses from the WORLD menu; a negative value stands for a single PgUp.
        int pgdn;
        std::string_view row22;
        std::string_view row23;
        std::string_view name;  // the name on row 20 drawn in 0x9F
        // Column of the blank in front of the name. Names carry one blank on each side and stand
        // edge to edge from column 1, so the columns add up the widths: 1, 8, 15, 22, then 30
        // after the eight cells of " CURSOR ", then 36.
        int name_column;
    };
    const Case cases[] = {
        {0, " L:Load\x05S:Save  G:Global Info    Alt+R:Restart  Alt+T:Test  *:Protection",
         " Alt+S:Status Info  Alt+C:Char Edit  Alt+E:Palette  Alt+F:Sound Effects", " WORLD ", 1},
        {1, " Alt+Z:Clear   X:Exits\x05  Alt+P:Size/Pos  I:Info  A:Add  D:Delete  V:View",
         " Alt+I:Import  Alt+X:Export  B:Select Board  Alt+O:Edit Overlay", " BOARD ", 8},
        {2, " F3:Terrain  F4:Item\x05 F5:Creature  F6:Puzzle  F7:Transport  F8:Element",
         " F9:Misc\x05"
         "F10:Objects  P:Parameter  C:Color",
         " THING ", 15},
        {3, " \x12\x1D:Move  Space:Place  Enter:Modify+Grab  Alt+M:Modify  Ins:Grab  Del:Delete",
         " F:Fill   Tab:Draw\x05"
         "F2:Text\x05\x05  Alt+B:Block   Alt+\x12\x1D:Move 10",
         " CURSOR ", 22},
        {4, " Shift+F1:Show InvisWalls  Shift+F2:Show Robots  Shift+F3:Show Fakes",
         " Shift+F4:Show Spaces", " SHOW ", 30},
        {5, " F1:Help    R:Redraw Screen  Alt+A:Select Char Set  Alt+D:Default Colors",
         " ESC:Exit   Alt+L:Test SAM   Alt+Y:Debug Mode\x05  Alt+N:Music  Alt+8:Mod *", " MISC ",
         36},
        // PgUp from WORLD wraps to MISC.
        {-1, " F1:Help    R:Redraw Screen  Alt+A:Select Char Set  Alt+D:Default Colors",
         " ESC:Exit   Alt+L:Test SAM   Alt+Y:Debug Mode\x05  Alt+N:Music  Alt+8:Mod *", " MISC ",
         36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pgdn);
        // A new rig for each case, so that the presses are counted from the WORLD menu again.
        EditorRig rig;
        std::string script = "nomouse\n";
        for (int i = 0; i < c.pgdn; ++i) script += "press PGDN\n";
        if (c.pgdn < 0) script += "press PGUP\n";
        DriverRun r = rig.run(script);
        std::string row22 = shown(c.row22);
        std::string row23 = shown(c.row23);
        // The width is counted on the raw text, where an arrow is one byte and one column. A gap
        // byte is already counted once and covers five columns, so each adds four: " L:Load", a
        // gap and "S:Save" are 14 bytes and 18 columns. Counting on the expanded string would go
        // wrong on the CURSOR rows with their three-byte arrows.
        EXPECT_EQ(dump_cells(
                      r.dump, 22, 1,
                      static_cast<int>(std::string_view(c.row22).size()) +
                          4 * static_cast<int>(std::count(c.row22.begin(), c.row22.end(), '\x05'))),
                  row22);
        // Row 23 is measured in the same way; its CURSOR line has two gap bytes side by side,
        // which add eight columns.
        EXPECT_EQ(dump_cells(
                      r.dump, 23, 1,
                      static_cast<int>(std::string_view(c.row23).size()) +
                          4 * static_cast<int>(std::count(c.row23.begin(), c.row23.end(), '\x05'))),
                  row23);
        EXPECT_EQ(dump_colors(r.dump, 22, 1, 1), "1A");
        EXPECT_EQ(dump_cells(r.dump, 20, c.name_column, static_cast<int>(c.name.size())), c.name);
        EXPECT_EQ(dump_colors(r.dump, 20, c.name_column, 1), "9F");
    }
}

TEST(WorldEditorScreen, ActiveSettingsAreRecoloured) {
    struct Case {
        std::string script;
        int column;
        int row;
        int count;
    };
    // A column is the offset in the menu line with its gaps expanded, plus 1. " L:Load" takes 7
    // cells and the gap 5, so "S:Save" starts at column 13; "Tab:Draw" follows 10 cells and starts
    // at 11. The count is the length of the label, so that the whole label must change colour and
    // not just its first cell.
    const Case cases[] = {
        // A change makes "S:Save" stand out.
        {"press SPACE", 13, 22, 6},
        {"press PGDN\npress PGDN\npress PGDN\npress TAB", 11, 23, 8},
        {"press PGUP\npress ALT+D", 53, 22, 20},
        {"press PGUP\npress ALT+Y", 30, 23, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EditorRig rig;
        DriverRun r =
            rig.run("nomouse\n" + c.script, [](WorldEditor& e) { e.state().buffer_id = NORMAL; });
        std::string expected;
        // One pair of hex digits per cell, so "S:Save" with its count of 6 expects 1F six times.
        for (int i = 0; i < c.count; ++i) expected += "1F";
        EXPECT_EQ(dump_colors(r.dump, c.row, c.column, c.count), expected);
    }
}

TEST(WorldEditorScreen, InformationBoxFollowsTheCursor) {
    EditorRig rig;
    // One step right and two down from the corner give 001/002, which shows that the box is
    // redrawn with new numbers as the cursor moves.
    DriverRun r = rig.run("nomouse\npress ALT+Y\npress RIGHT\npress DOWN\npress DOWN");
    EXPECT_EQ(dump_cells(r.dump, 13, 66, 13), "X/Y:  001/002");
    EXPECT_EQ(dump_colors(r.dump, 13, 66, 1), "4E");
    // The value starts six cells into the text, 66 + 6 = 72, and has a brighter colour than its
    // label.
    EXPECT_EQ(dump_colors(r.dump, 13, 72, 3), "4F4F4F");
    EXPECT_EQ(dump_cells(r.dump, 14, 66, 13), "Board:      0");
    EXPECT_EQ(dump_cells(r.dump, 17, 66, 13), "Robot memory-");
    EXPECT_EQ(dump_colors(r.dump, 12, 65, 1), "4C");
    // Past column 59 the box goes to the left side.
    r = rig.run("nomouse\npress ALT+Y\npress END");
    // End puts the cursor in screen column 79, under the box's usual place. At the left side the
    // frame is in column 0 and the text in column 1, just as 65 and 66 were used before.
    EXPECT_EQ(rig.state().info_column, 0);
    EXPECT_EQ(dump_cells(r.dump, 13, 1, 13), "X/Y:  099/049");
}

// ---- the buffer and the cell operations ----

TEST(WorldEditorCells, PlacingARobotTwiceMakesTwoCopiesAndErasingParks) {
    EditorRig rig;
    rig.run("nomouse\npress SPACE\npress RIGHT\npress SPACE", [&](WorldEditor& e) {
        e.state().buffer_id = ROBOT;
        // Parameter 0 means that the record is the buffer's own, kept in slot 0. A robot on the
        // board has a slot of 1 or higher, hence the checks against 0 below.
        e.state().buffer_param = 0;
        std::strcpy(rig.board().robots[0].name, "guard");
    });
    EXPECT_EQ(rig.id_at(0, 0), ROBOT);
    EXPECT_EQ(rig.id_at(1, 0), ROBOT);
    int first = rig.param_at(0, 0);
    int second = rig.param_at(1, 0);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    // Two cells sharing one slot would be one robot in two places: erasing either would free the
    // record under the other. The second press must therefore copy the record into a slot of its
    // own.
    EXPECT_NE(first, second);
    EXPECT_STREQ(rig.board().robots[static_cast<size_t>(first)].name, "guard");
    EXPECT_STREQ(rig.board().robots[static_cast<size_t>(second)].name, "guard");
    // The copy in slot 0 went onto the board; the buffer names the last robot placed.
    EXPECT_EQ(rig.board().robots[0].name[0], 0);
    EXPECT_EQ(rig.state().buffer_param, second);

    // Erasing the robot the buffer names parks it in slot 0 first.
    rig.run("nomouse\npress SPACE\npress RIGHT\npress SPACE\npress DELETE", [&](WorldEditor& e) {
        e.state().buffer_id = ROBOT;
        std::strcpy(rig.board().robots[0].name, "guard");
    });
    EXPECT_EQ(rig.id_at(1, 0), SPACE);
    // The buffer pointed at the erased robot's slot, which is now free for others. Going back to
    // 0, with the record copied there, keeps the buffer usable for the next placing.
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().robots[0].name, "guard");
    // The first copy's record must stay in use: only the slot named by the erased cell may be
    // released.
    EXPECT_EQ(rig.board().robots[static_cast<size_t>(rig.param_at(0, 0))].used, 1);
}

TEST(WorldEditorCells, SpaceErasesTheBuffersThingInItsColourWhateverTheParameter) {
    struct Case {
        uint8_t cell_color;
        uint8_t cell_param;
        uint8_t expected_id;
    };
    const Case cases[] = {
        {0x0C, 9, SPACE},  // same thing and colour, another parameter: erased
        {0x0C, 0, SPACE},
        {0x0E, 9, CUSTOM_BLOCK},  // another colour: the buffer is placed
    };
    for (const Case& c : cases) {
        EditorRig rig;
        rig.run("nomouse\npress SPACE", [&](WorldEditor& e) {
            put(rig.board(), 0, 0, CUSTOM_BLOCK, c.cell_color, c.cell_param);
            e.state().buffer_id = CUSTOM_BLOCK;
            e.state().buffer_color = 0x0C;
            // Differs from both cell parameters in the table, 9 and 0, so an erased cell proves
            // that the parameter takes no part in the comparison.
            e.state().buffer_param = 65;
        });
        EXPECT_EQ(rig.id_at(0, 0), c.expected_id);
        if (c.expected_id != SPACE) {
            EXPECT_EQ(rig.color_at(0, 0), 0x0C);
            EXPECT_EQ(rig.param_at(0, 0), 65);
        }
        // Checked in the erasing cases as well as the placing one: both count as changes to be
        // saved.
        EXPECT_TRUE(rig.state().modified);
    }
}

TEST(WorldEditorCells, ThePlayerStaysSingleAndCannotBeErasedOrOverwritten) {
    EditorRig rig;
    // A player at (5, 2); placing one at (0, 0) removes him there.
    rig.run("nomouse\npress SPACE", [&](WorldEditor& e) {
        // The second player, away from the cursor, makes the single-player rule visible: after the
        // placing, cell (5, 2) must be empty again.
        put(rig.board(), 5, 2, PLAYER, 0x1B, 0);
        e.state().buffer_id = PLAYER;
    });
    EXPECT_EQ(rig.id_at(0, 0), PLAYER);
    EXPECT_EQ(rig.id_at(5, 2), SPACE);

    // Del, Space and the thing menus leave him where he is.
    for (const char* key : {"DELETE", "BACKSPACE", "SPACE", "F3"}) {
        SCOPED_TRACE(key);
        // A fresh rig for each key, so that the list of reports starts empty and the one found
        // after F3 comes from that key.
        EditorRig p;
        p.run(std::string("nomouse\npress ") + key, [&](WorldEditor& e) {
            put(p.board(), 0, 0, PLAYER, 0x1B, 0);
            // An ordinary thing in the buffer, so that Space would visibly replace the player if
            // it were let through.
            e.state().buffer_id = NORMAL;
        });
        EXPECT_EQ(p.id_at(0, 0), PLAYER);
        if (std::string(key) == "F3") {
            ASSERT_EQ(p.t.reporter.reports().size(), 1u);
            EXPECT_EQ(p.t.reporter.reports()[0].message, "Cannot overwrite player- move him first");
            EXPECT_EQ(p.t.reporter.reports()[0].code, 0x3E01);
            EXPECT_EQ(p.t.reporter.reports()[0].kind, BOX_WARNING);
        }
    }
}

TEST(WorldEditorCells, ThePlayerGoesOverASensorButFreesOtherRecords) {
    struct Case {
        uint8_t id;
        bool record_kept;
    };
    for (Case c : {Case{SENSOR, true}, Case{ROBOT, false}, Case{SCROLL, false}}) {
        SCOPED_TRACE(int(c.id));
        EditorRig rig;
        rig.run("nomouse\npress SPACE", [&](WorldEditor& e) {
            Board& b = rig.board();
            if (c.id == SENSOR) {
                // Marked as used by hand, so that a release during the placing can be seen as the
                // flag going back to 0.
                b.sensors[3].used = 1;
                std::strcpy(b.sensors[3].name, "plate");
            } else if (c.id == ROBOT) {
                b.robots[3].used = 1;
            } else {
                b.scrolls[3].used = 1;
            }
            put(b, 0, 0, c.id, 0x07, 3);
            e.state().buffer_id = PLAYER;
        });
        Board& b = rig.board();
        EXPECT_EQ(rig.id_at(0, 0), PLAYER);
        // Reads slot 3 of the table that belongs to the case's thing; the other two tables were
        // not touched.
        uint8_t used = c.id == SENSOR  ? b.sensors[3].used
                       : c.id == ROBOT ? b.robots[3].used
                                       : b.scrolls[3].used;
        EXPECT_EQ(used != 0, c.record_kept);
        if (c.record_kept) {
            int i = cell_index(b, 0, 0);
            // The sensor moves to the layer under the player with its slot number unchanged. That
            // number is the cell's link to the record, so losing it would leave slot 3 in use with
            // no cell naming it.
            EXPECT_EQ(b.under_id[i], SENSOR);
            EXPECT_EQ(b.under_param[i], 3);
        }
    }
}

TEST(WorldEditorCells, FullTablesAreReportedAndTheCellStays) {
    struct Case {
        uint8_t id;
        const char* message;
        uint16_t code;
    };
    // Pushable robots draw on the same table as robots and signs on the same table as scrolls, so
    // each pair shares its message and code.
    const Case cases[] = {
        {ROBOT, "No available robots", 0x0901},   {PUSHABLE_ROBOT, "No available robots", 0x0901},
        {SCROLL, "No available scrolls", 0x0A01}, {SIGN, "No available scrolls", 0x0A01},
        {SENSOR, "No available sensors", 0x0801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EditorRig rig;
        rig.run("nomouse\npress SPACE", [&](WorldEditor& e) {
            Board& b = rig.board();
            // The loops start at 1 because slot 0 is the buffer's and can't be given to a cell.
            // For robots the count also stops before GLOBAL_ROBOT, whose slot is reserved for the
            // global robot.
            for (int s = 1; s < GLOBAL_ROBOT; ++s) b.robots[static_cast<size_t>(s)].used = 1;
            for (int s = 1; s < SCROLL_SLOTS; ++s) b.scrolls[static_cast<size_t>(s)].used = 1;
            for (int s = 1; s < SENSOR_SLOTS; ++s) b.sensors[static_cast<size_t>(s)].used = 1;
            put(b, 0, 0, NORMAL, 0x07, 0);
            e.state().buffer_id = c.id;
        });
        ASSERT_EQ(rig.t.reporter.reports().size(), 1u);
        EXPECT_EQ(rig.t.reporter.reports()[0].message, c.message);
        EXPECT_EQ(rig.t.reporter.reports()[0].code, c.code);
        EXPECT_EQ(rig.t.reporter.reports()[0].options, OPT_OK | OPT_HELP);
        // The wall must still be there: a slot has to be found before the old cell is cleared, or
        // a failed placing would destroy what it was meant to replace.
        EXPECT_EQ(rig.id_at(0, 0), NORMAL);
        EXPECT_EQ(rig.state().buffer_param, 0);
    }
}

TEST(WorldEditorCells, GrabTakesTheCellAndEnterEditsItsParameter) {
    EditorRig rig;
    rig.run("nomouse\npress INSERT",
            [&](WorldEditor&) { put(rig.board(), 0, 0, CUSTOM_BLOCK, 0x2E, 88); });
    EXPECT_EQ(rig.state().buffer_id, CUSTOM_BLOCK);
    EXPECT_EQ(rig.state().buffer_color, 0x2E);
    EXPECT_EQ(rig.state().buffer_param, 88);
    // Grabbing only reads the board, so the world doesn't count as changed.
    EXPECT_FALSE(rig.state().modified);

    // Enter grabs and opens the character selector on the cell's char; the
    // choice becomes the buffer's and the cell's parameter.
    rig.run("nomouse\npress ENTER\npress RIGHT\npress ENTER",
            [&](WorldEditor&) { put(rig.board(), 0, 0, CUSTOM_BLOCK, 0x2E, 88); });
    EXPECT_EQ(rig.state().buffer_param, 89);
    EXPECT_EQ(rig.param_at(0, 0), 89);
    EXPECT_TRUE(rig.state().modified);

    // Alt+M changes the cell only; Esc in the selector changes nothing.
    rig.run("nomouse\npress ALT+M\npress RIGHT\npress ENTER\npress RIGHT\npress ALT+M\npress ESC",
            [&](WorldEditor& e) {
                put(rig.board(), 0, 0, CUSTOM_BLOCK, 0x2E, 88);
                put(rig.board(), 1, 0, CUSTOM_BLOCK, 0x2E, 40);
                e.state().buffer_id = NORMAL;
            });
    // RIGHT has two roles in this script. Inside the selector it moves the choice from 88 to 89,
    // which Enter stores in cell (0, 0); outside it moves the cursor to (1, 0), where Esc keeps
    // the 40.
    EXPECT_EQ(rig.param_at(0, 0), 89);
    EXPECT_EQ(rig.param_at(1, 0), 40);
    EXPECT_EQ(rig.state().buffer_id, NORMAL);
}

// ---- cursor movement ----

TEST(WorldEditorCursor, StepsScrollTheViewNearTheEdges) {
    struct Case {
        const char* name;
        int width;
        int height;
        // The cursor is a position inside the view, which shows 80 columns and 19 rows; the board
        // cell is the view plus the cursor.
        int cx, cy, vx, vy;  // before
        std::string keys;
        int ecx, ecy, evx, evy;  // after
    };
    // Near an edge the view moves instead of the cursor, as long as there is more board to show.
    // Ten steps right from 70 take the cursor to 74 in four, and the other six scroll the view to
    // 6. On the 60-column board nothing can scroll, so the cursor goes on to 59 and stays there.
    // End on 400x25 gives 320 + 79 = 399 and 6 + 18 = 24, the last cell.
    const Case cases[] = {
        {"left at column 0", 100, 50, 0, 0, 0, 0, "LEFT", 0, 0, 0, 0},
        {"up at row 0", 100, 50, 3, 0, 0, 0, "UP", 3, 0, 0, 0},
        {"right scrolls past 73", 100, 50, 74, 0, 0, 0, "RIGHT", 74, 0, 1, 0},
        {"right at 73 moves", 100, 50, 73, 0, 0, 0, "RIGHT", 74, 0, 0, 0},
        {"right on a narrow board", 60, 166, 58, 0, 0, 0, "RIGHT\npress RIGHT", 59, 0, 0, 0},
        {"left scrolls below 6", 100, 50, 5, 0, 4, 0, "LEFT", 5, 0, 3, 0},
        {"down scrolls past 13", 100, 50, 0, 14, 0, 0, "DOWN", 0, 14, 0, 1},
        {"down at the last row", 100, 50, 0, 18, 0, 31, "DOWN", 0, 18, 0, 31},
        {"up scrolls below 5", 100, 50, 0, 4, 0, 2, "UP", 0, 4, 0, 1},
        {"alt right is ten steps", 100, 50, 70, 0, 0, 0, "ALT+RIGHT", 74, 0, 6, 0},
        {"alt left stops at 0", 100, 50, 3, 0, 0, 0, "ALT+LEFT", 0, 0, 0, 0},
        {"end on 60x166", 60, 166, 0, 0, 0, 0, "END", 59, 18, 0, 147},
        {"end on 400x25", 400, 25, 0, 0, 0, 0, "END", 79, 18, 320, 6},
        {"end on a small board", 10, 5, 0, 0, 0, 0, "END", 9, 4, 0, 0},
        {"home", 100, 50, 40, 10, 7, 9, "HOME", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        rig.run(std::string("nomouse\npress ") + c.keys, [&](WorldEditor& e) {
            BoardHeader& h = rig.board().header;
            // The shape is picked by width alone: 0 for 60, 4 for 400 and 2 for the rest, which
            // includes the 10x5 board. The exact size is written after it so that the case's own
            // numbers are the ones in force.
            set_board_shape(h, c.width == 60 ? 0 : c.width == 400 ? 4 : 2);
            h.board_width = static_cast<uint16_t>(c.width);
            h.board_height = static_cast<uint16_t>(c.height);
            e.state().cursor_x = static_cast<int16_t>(c.cx);
            e.state().cursor_y = static_cast<int16_t>(c.cy);
            e.state().view_x = static_cast<int16_t>(c.vx);
            e.state().view_y = static_cast<int16_t>(c.vy);
        });
        EXPECT_EQ(rig.state().cursor_x, c.ecx);
        EXPECT_EQ(rig.state().cursor_y, c.ecy);
        EXPECT_EQ(rig.state().view_x, c.evx);
        EXPECT_EQ(rig.state().view_y, c.evy);
    }
}

TEST(WorldEditorCursor, DrawingModePlacesOnEveryStep) {
    EditorRig rig;
    // Tab places at once in column 0 and the two steps fill columns 1 and 2. The first Esc ends
    // the drawing mode without leaving the editor, so the last step reaches column 3 and places
    // nothing.
    rig.run("nomouse\npress TAB\npress RIGHT\npress RIGHT\npress ESC\npress RIGHT",
            [](WorldEditor& e) {
                e.state().buffer_id = NORMAL;
                e.state().buffer_color = 0x0E;
            });
    for (int x = 0; x < 3; ++x) EXPECT_EQ(rig.id_at(x, 0), NORMAL) << x;
    EXPECT_EQ(rig.id_at(3, 0), SPACE);
    EXPECT_EQ(rig.state().mode, MODE_CURRENT);
    EXPECT_FALSE(rig.editor->leaving());
}

// ---- the thing menus ----

TEST(WorldEditorThingMenus, EachMenuPlacesItsFirstThing) {
    // After Enter on the first entry, the keys its parameter step takes.
    const std::string parameter_keys[EDITOR_MENU_COUNT] = {
        "",                                                // Space: none
        "",                                                // Gem: none
        "press TAB\npress TAB\npress TAB\npress ENTER\n",  // Snake's form
        "",                                                // Boulder: none
        "press ENTER\n",                                   // Stairs: the board
        "",                                                // Still water: none
        "press TAB\npress TAB\npress TAB\npress ENTER\n",  // Door's form
        "press ENTER\npress ENTER\n",                      // Robot: name, char
    };
    for (int m = 0; m < EDITOR_MENU_COUNT; ++m) {
        SCOPED_TRACE(m);
        ThingId first = editor_menu_things(static_cast<EditorMenu>(m))[0];
        const EditorEntry& entry = editor_entry(first);
        EditorRig rig;
        // The menus sit on consecutive function keys: menu 0 opens with F3 and menu 7 with F10.
        std::string script = "nomouse\nat 1 press F" + std::to_string(3 + m) + "\npress ENTER\n";
        rig.run(script + parameter_keys[m], [](WorldEditor& e) {
            // Default colours make the placed colour come from the catalogue entry, which is what
            // the check below compares with.
            e.state().default_colors = true;
            e.state().cursor_x = 4;
        });
        EXPECT_EQ(rig.id_at(4, 0), first);
        EXPECT_EQ(rig.state().buffer_id, first);
        // A robot's parameter is its record's slot, and on this board the first free one is 1.
        // Other things take the default parameter of their entry.
        EXPECT_EQ(rig.param_at(4, 0), first == ROBOT ? 1 : entry.editor_param.value);
        // Colour 0 in an entry means there is no default to compare with, so the cell's colour is
        // left unchecked.
        if (entry.editor_color != 0) {
            EXPECT_EQ(rig.color_at(4, 0), entry.editor_color);
        }
        EXPECT_TRUE(rig.state().modified);
    }
}

TEST(WorldEditorThingMenus, TheListShowsTitleLabelsAndCancelLeavesTheBufferDiscarded) {
    EditorRig rig;
    DriverRun r = rig.run("nomouse\npress F4", [&](WorldEditor& e) {
        e.state().buffer_id = ROBOT;
        e.state().buffer_param = 0;
        std::strcpy(rig.board().robots[0].name, "held");
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 2, 31, 10), "┌─ Items ─");
    EXPECT_EQ(dump_cells(r.dump, 12, 35, 17), "Gem             ♦");
    // Ammo's char is worked out from its amount: its sample shows that char.
    uint8_t ammo = editor_entry(AMMO).editor_param.value;
    // Amounts of 10 and more use entry 168 of the character table, smaller ones 167. The code is
    // then converted to UTF-8 because the dump is text; label and sample together make 17 cells.
    uint8_t ammo_char = rig.t.world->things.id_chars[ammo >= 10 ? 168 : 167];
    std::string ammo_sample = "Ammo            ";
    append_utf8(ammo_sample, dump_char(ammo_char));
    EXPECT_EQ(dump_cells(r.dump, 18, 35, 17), ammo_sample);
    // The slot 0 robot of the buffer was discarded on opening.
    EXPECT_EQ(rig.board().robots[0].name[0], 0);
    EXPECT_EQ(rig.state().buffer_id, SPACE);

    // Cancelling the list must not place anything or mark the world as changed; the buffer stays
    // at Space.
    r = rig.run("nomouse\npress F4\npress ESC");
    EXPECT_EQ(rig.state().buffer_id, SPACE);
    EXPECT_EQ(rig.id_at(0, 0), SPACE);
    EXPECT_FALSE(rig.state().modified);
}

// ---- leaving ----

TEST(WorldEditorLeaving, UnsavedChangesAskOnceAndCancelStays) {
    EditorRig rig;
    // Unchanged: Esc leaves at once.
    DriverRun r = rig.run("nomouse\npress ESC");
    // RETURNED means that the editor's own loop came back; SCRIPT_ENDED means that the keys ran
    // out while it was still running.
    EXPECT_EQ(r.end, RunEnd::RETURNED);

    // Changed: the question; Esc on it keeps the editor.
    r = rig.run("nomouse\npress SPACE\npress ESC",
                [](WorldEditor& e) { e.state().buffer_id = NORMAL; });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The script stops while the question is open, so its text is still in the final dump.
    EXPECT_NE(r.dump.find("Exit: World has not been saved, are you sure?"), std::string::npos);
    r = rig.run("nomouse\npress SPACE\npress ESC\npress ESC",
                [](WorldEditor& e) { e.state().buffer_id = NORMAL; });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The second Esc answered the question, not the editor: the box is gone and the editor goes
    // on.
    EXPECT_FALSE(rig.editor->leaving());
    EXPECT_EQ(r.dump.find("Exit: World has not been saved"), std::string::npos);
    // OK leaves, with the help context put back.
    int depth = rig.d.toolkit.help.depth;
    r = rig.run("nomouse\npress SPACE\npress ESC\npress ENTER",
                [](WorldEditor& e) { e.state().buffer_id = NORMAL; });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.d.toolkit.help.depth, depth);
}

// The program mode is the editor's while it runs (the music code's warnings
// and test play read it) and play's once it is left.
TEST(WorldEditorLeaving, TheProgramModeIsTheEditorsUntilItIsLeft) {
    EditorRig rig;
    Engine engine;
    // A mode that is neither the editor's nor play's, so that both checks below can pass only if
    // the editor sets the mode itself, on entry and on leaving.
    engine.session.program_mode = MODE_DEBUG_WINDOW;
    rig.t.ctx.engine = &engine;
    EXPECT_EQ(rig.run("nomouse").end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(engine.session.program_mode, MODE_EDITOR);
    EXPECT_EQ(rig.run("nomouse\npress ESC").end, RunEnd::RETURNED);
    EXPECT_EQ(engine.session.program_mode, MODE_PLAY);
}

// ---- the mouse ----

TEST(WorldEditorMouse, ClicksMoveTheCursorPickMenusAndRunCommands) {
    struct Case {
        std::string script;
        int cursor_x, cursor_y;
        int menu;
    };
    // These scripts leave out "nomouse". Column 9 of row 20 lies in " BOARD ", which starts at 8,
    // and column 41 is the last cell of " MISC ". On row 24, column 70 falls on the "Pgdn" of the
    // hint and moves on to BOARD, while column 10 ends on MISC, where PgUp would lead. In the
    // CURSOR menu "Ins:Grab" covers columns 57 to 64 of row 22, so a click at 60 hits it.
    const Case cases[] = {
        {"click 12 7", 12, 7, MENU_WORLD},
        {"click 9 20", 0, 0, MENU_BOARD},
        {"click 41 20", 0, 0, MENU_MISC},
        {"click 70 24", 0, 0, MENU_BOARD},
        {"click 10 24", 0, 0, MENU_MISC},
        // CURSOR's "Ins:Grab" field, then Space placing the grabbed wall elsewhere.
        {"press PGDN\npress PGDN\npress PGDN\nwait 5\nclick 60 22", 0, 0, MENU_CURSOR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EditorRig rig;
        rig.run(c.script, [&](WorldEditor&) { put(rig.board(), 0, 0, NORMAL, 0x0A, 0); });
        EXPECT_EQ(rig.state().cursor_x, c.cursor_x);
        EXPECT_EQ(rig.state().cursor_y, c.cursor_y);
        EXPECT_EQ(rig.state().menu, c.menu);
    }
    // Repeats the last click to look at the buffer: clicking the label must grab the wall under
    // the cursor, just as the Ins key does.
    EditorRig rig;
    rig.run("press PGDN\npress PGDN\npress PGDN\nwait 5\nclick 60 22",
            [&](WorldEditor&) { put(rig.board(), 0, 0, NORMAL, 0x0A, 0); });
    EXPECT_EQ(rig.state().buffer_id, NORMAL);
    EXPECT_EQ(rig.state().buffer_color, 0x0A);
}

// ---- bad input ----

// A board holding every id with parameters of every kind, robots and
// scrolls naming slots that are not there, worked over with the cell keys.
TEST(WorldEditorBadInput, EveryIdAndParameterSurvivesTheCellKeys) {
    EditorRig rig;
    std::string script = "nomouse\n";
    // Each round works along 40 cells of one row, repeating grab, place, delete, place. Home then
    // returns to the corner and row + 1 steps down reach the next row, so round 0 is followed by
    // row 1.
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 40; ++i) {
            script += i % 4 == 0   ? "press INSERT\n"
                      : i % 4 == 1 ? "press SPACE\n"
                      : i % 4 == 2 ? "press DELETE\n"
                                   : "press SPACE\n";
            script += "press RIGHT\n";
        }
        script += "press HOME\n";
        for (int d = 0; d <= row; ++d) script += "press DOWN\n";
    }
    RobotRecord global;
    DriverRun r = rig.run(script, [&](WorldEditor&) {
        Board& b = rig.board();
        std::strcpy(b.robots[GLOBAL_ROBOT].name, "world");
        // Copied after the name is set and before the keys run, as the reference for the checks at
        // the end.
        global = b.robots[GLOBAL_ROBOT];
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 128; ++x) {
                // Row 0 gets parameter 0, row 1 gets 255 and row 2 gets 200, the global robot's
                // slot; lower rows get x * 3 cut to a byte.
                put(b, x % 100, y, static_cast<uint8_t>(x), static_cast<uint8_t>(x * 7),
                    static_cast<uint8_t>(y == 0   ? 0
                                         : y == 1 ? 255
                                         : y == 2 ? 200
                                                  : x * 3));
            }
        }
        // Del and Space land on robots that name the global robot's slot.
        put(b, 2, 2, ROBOT, 0x07, 200);
        // The keys repeat every four cells, so in row 2 Del falls on column 2 and Space on column
        // 3, where these two robots stand.
        put(b, 3, 2, PUSHABLE_ROBOT, 0x07, 200);
    });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The global robot is never a cell's record: a robot naming slot 200 leaves it be.
    EXPECT_EQ(rig.board().robots[GLOBAL_ROBOT].used, global.used);
    EXPECT_STREQ(rig.board().robots[GLOBAL_ROBOT].name, global.name);
}

TEST(WorldEditorShow, ShownCharsAlternateUntilAKeyAndAreRestored) {
    EditorRig rig;
    uint8_t invis = 0;
    // The wait lets the characters alternate for a while before R ends the showing. The original
    // character is noted in the callback, before the keys can change the table.
    DriverRun r = rig.run("nomouse\npress SHIFT+F1\nwait 120\npress R", [&](WorldEditor&) {
        put(rig.board(), 3, 0, INVIS_WALL, 0x07, 0);
        invis = rig.t.world->things.id_chars[INVIS_WALL];
    });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.t.world->things.id_chars[INVIS_WALL], invis);
    // While it runs the wall shows 178 or 176.
    r = rig.run("nomouse\npress SHIFT+F1\nwait 10",
                [&](WorldEditor&) { put(rig.board(), 3, 0, INVIS_WALL, 0x07, 0); });
    std::string shown_char = dump_cells(r.dump, 0, 3, 1);
    // Either character is accepted, since the script may stop in either phase of the alternation;
    // in code page 437, 178 is the dark shade and 176 the light one.
    EXPECT_TRUE(shown_char == "▓" || shown_char == "░") << shown_char;
}

// ---- commands reached through the hooks, and those not built yet ----

class TestPlayHooks : public EditorHooks {
public:
    bool test_world() override {
        ++plays;
        return true;
    }
    int plays = 0;
};

TEST(WorldEditorCommands, TestPlayParksTheBufferAndRefusesWithoutAPlayLoop) {
    TestPlayHooks hooks;
    EditorRig rig;
    rig.hooks = &hooks;
    rig.run("nomouse\npress SPACE\npress ALT+T", [&](WorldEditor& e) {
        e.state().buffer_id = SENSOR;
        std::strcpy(rig.board().sensors[0].name, "held");
    });
    EXPECT_EQ(hooks.plays, 1);
    // The placed sensor's record was copied back into slot 0 for the buffer.
    EXPECT_EQ(rig.state().buffer_param, 0);
    EXPECT_STREQ(rig.board().sensors[0].name, "held");
    EXPECT_EQ(rig.d.beeps, 0);

    EditorRig plain;
    plain.run("nomouse\npress ALT+T");
    // With no hooks given to the rig there is nothing to play with, and the command answers with a
    // single beep.
    EXPECT_EQ(plain.d.beeps, 1);
}

}  // namespace
}  // namespace kw
