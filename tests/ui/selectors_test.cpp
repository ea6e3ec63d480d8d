// The selectors: the list chooser, the character and colour selectors, the
// board chooser and the colour swatch.
#include "ui/selectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Fixed slots of `width` bytes.
std::vector<char> slots(const std::vector<std::string>& names, int width) {
    std::vector<char> out(names.size() * static_cast<size_t>(width), '\0');
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(out.data() + i * width, names[i].data(),
                    std::min<size_t>(names[i].size(), width));
    return out;
}

const std::vector<std::string> FRUIT = {"Apple", "Banana", "Cherry", "Date",   "Elder", "Fig",
                                        "Grape", "Hazel",  "Iris",   "Jujube", "Kiwi",  "Lime"};

int choose_fruit(ToolkitDriver& d, const std::string& script, DriverRun* run = nullptr,
                 int current = 0) {
    const std::vector<char> items = slots(FRUIT, 10);
    int result = -99999;
    DriverRun r = d.run(script, [&](Toolkit& tk) {
        result = choose_from_list(tk, items, 10, "Fruit", current, 12, 15);
    });
    if (run) *run = r;
    return result;
}

TEST(ListChooser, PageDownPastTheEnd) {
    ToolkitDriver d;
    DriverRun r;
    choose_fruit(d, "nomouse\npress PGDN\npress PGDN", &r);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("list_chooser_end");
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

TEST(ListChooser, KeysAndClicks) {
    struct Case {
        std::string keys;
        int result;
        int beeps;
    };
    const Case cases[] = {
        {"press ENTER", 0, 0},
        {"press DOWN\npress DOWN\npress SPACE", 2, 0},
        {"type \"2\"\ntype \"2\"\ntype \"8\"\npress ENTER", 1, 0},
        {"press UP\npress ENTER", 0, 0},  // not below 0
        {"press END\npress DOWN\npress ENTER", 11, 0},
        {"press END\npress HOME\npress ENTER", 0, 0},
        {"press PGDN\npress PGUP\npress PGUP\npress ENTER", 0, 0},
        {"press DOWN\npress DOWN\npress DOWN\npress ESC", -3, 0},
        {"press ESC", -32767, 0},
        {"press TAB\npress F3\npress ENTER", 0, 2},
        // The list itself: a click on row 12 takes the item there; elsewhere
        // the list moves by the rows from 12.
        {"click 20 15\nwait 5\nclick 20 12", 3, 0},
        {"click 20 20\nwait 5\nclick 20 4\nwait 5\nclick 20 12", 0, 0},
        // The scroll bar: row 4 + 16 x n / 11.
        {"click 29 20\nwait 5\nclick 20 12", 11, 0},
        {"click 29 12\nwait 5\nclick 20 12", 5, 0},
        // The arrows.
        {"click 29 21\nwait 5\nclick 29 21\nwait 5\nclick 29 3\nwait 5\nclick 20 12", 1, 0},
        // Outside: a beep.
        {"click 70 12\nwait 5\npress ENTER", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        EXPECT_EQ(choose_fruit(d, c.keys), c.result);
        EXPECT_EQ(d.beeps, c.beeps);
        EXPECT_EQ(d.toolkit.windows.depth, 0);
    }
    // The pointer follows the list back to row 12.
    ToolkitDriver d;
    choose_fruit(d, "click 22 8\nwait 5\nclick 22 12");
    EXPECT_EQ(d.mouse.current().row, 12);
}

TEST(ListChooser, OneItemHasNoScrollBarAndHostileItemsStayInTheList) {
    const std::vector<char> one = slots({"Only"}, 8);
    ToolkitDriver d;
    DriverRun r =
        d.run("nomouse", [&](Toolkit& tk) { choose_from_list(tk, one, 8, "T", 0, 1, 20); });
    // Width max(1, 8) + 6 = 14: the window (20, 2)-(33, 22); no arrows or bar
    // in column 32.
    EXPECT_EQ(dump_cells(r.dump, 3, 31, 3), "┐ │");  // the list frame ends at 31, the window at 33
    for (int row = 4; row <= 20; ++row) EXPECT_EQ(dump_cells(r.dump, row, 32, 1), " ") << row;

    // Items without their 0, with line breaks, colour codes cut in the middle.
    std::vector<char> hostile(3 * 6, 'x');
    hostile[6] = '\n';
    hostile[12] = '~';
    hostile[17] = '~';
    ToolkitDriver e;
    r = e.run("nomouse\npress DOWN",
              [&](Toolkit& tk) { choose_from_list(tk, hostile, 6, "H", 0, 3, 0); });
    // A slot of 6 shows in the list's 5 columns.
    EXPECT_EQ(dump_cells(r.dump, 11, 4, 7), "xxxxx│▒");
    EXPECT_EQ(dump_cells(r.dump, 12, 4, 7), "     │■");  // a line break ends the item
    EXPECT_EQ(dump_cells(r.dump, 13, 4, 7), "xxxx │▒");  // "~x" draws x; a final "~" ends it
}

TEST(CharSelector, AsDrawn) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) { choose_char(tk, 'A'); });
    const std::string expected = fixture_dump("char_selector");
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

TEST(CharSelector, TheGridMarkersAndNumber) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse\npress DOWN\npress RIGHT\npress RIGHT",
                        [](Toolkit& tk) { choose_char(tk, 65); });
    // 65 + 32 + 2 = 99 'c' at column 23 + 3, row 7 + 3.
    EXPECT_EQ(dump_cells(r.dump, 5, 20, 38), "┌─ Select a character " + repeat("─", 15) + "┐");
    EXPECT_EQ(dump_cells(r.dump, 10, 22, 34), "►`abcdefghijklmnopqrstuvwxyz{|}~⌂◄");
    EXPECT_EQ(dump_colors(r.dump, 10, 23, 5),
              "191919"
              "1F"
              "19");
    EXPECT_EQ(dump_colors(r.dump, 10, 22, 1), "1B");
    EXPECT_EQ(dump_cells(r.dump, 6, 25, 3), "─▼─");
    EXPECT_EQ(dump_cells(r.dump, 15, 25, 3), "─▲─");
    EXPECT_EQ(dump_colors(r.dump, 15, 26, 1), "1B");
    EXPECT_EQ(dump_cells(r.dump, 16, 52, 5), "─099─");
    EXPECT_EQ(dump_cells(r.dump, 7, 23, 32), "␀☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(dump_cells(r.dump, 14, 54, 1), "\u00A0");  // 255
}

TEST(CharSelector, Keys) {
    struct Case {
        int start;
        std::string keys;
        int result;
    };
    const Case cases[] = {
        {65, "press ENTER", 65},
        {65, "press ESC", -65},
        {0, "press ESC", -256},
        {65, "press UP\npress UP\npress UP\npress SPACE", 1},  // not past the top row
        {0, "press LEFT\npress ENTER", 0},                     // nor the left column
        {31, "press RIGHT\npress ENTER", 31},                  // nor the right one
        {65, "type \"8\"\ntype \"6\"\npress ENTER", 34},       // 8 up, 6 right
        {65, "type \"x\"\npress ENTER", 'x'},
        {65, "press END\npress ENTER", 255},
        {65, "press HOME\npress ENTER", 0},
        {65, "click 30 9\nwait 5\nclick 30 9", 71},   // 7 + 64
        {65, "click 10 9\nwait 5\npress ENTER", 65},  // outside: a beep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        int result = 0;
        d.run(c.keys, [&](Toolkit& tk) { result = choose_char(tk, c.start); });
        EXPECT_EQ(result, c.result);
    }
}

TEST(ColorSelector, GridAndWildcards) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) { choose_color(tk, 0x4E, false); });
    // Window (12, 2)-(33, 21), grid cell (i, j) at (15 + i, 4 + j) in j * 16 + i.
    EXPECT_EQ(dump_cells(r.dump, 2, 12, 22), "┌─ Select a color " + repeat("─", 3) + "┐");
    EXPECT_EQ(dump_colors(r.dump, 4, 15, 16), "000102030405060708090A0B0C0D0E0F");
    // The current cell (14, 4) inside its 3 x 3 frame in 0x1F.
    EXPECT_EQ(dump_cells(r.dump, 7, 28, 3), "┌─┐");
    EXPECT_EQ(dump_cells(r.dump, 8, 28, 3), "│■│");
    EXPECT_EQ(dump_colors(r.dump, 8, 28, 3), "1F4E1F");
    EXPECT_EQ(dump_cells(r.dump, 9, 28, 3), "└─┘");
    EXPECT_EQ(dump_cells(r.dump, 21, 27, 5), "─078─");
    // With wildcards: a row and a column of "?" and the value 256 + f.
    ToolkitDriver e;
    r = e.run("nomouse", [](Toolkit& tk) { choose_color(tk, 256 + 3, true); });
    // The current cell (3, 16) in its frame, which covers its neighbours.
    EXPECT_EQ(dump_cells(r.dump, 20, 15, 17), "??│?│" + repeat("?", 12));
    EXPECT_EQ(dump_colors(r.dump, 20, 15, 5), "80011F031F");
    EXPECT_EQ(dump_colors(r.dump, 20, 20, 2), "0506");
    EXPECT_EQ(dump_colors(r.dump, 4, 31, 1), "0F");
    EXPECT_EQ(dump_colors(r.dump, 11, 31, 1), "70");  // background 7: black on grey
    EXPECT_EQ(dump_colors(r.dump, 20, 31, 1), "87");
    EXPECT_EQ(dump_cells(r.dump, 22, 28, 4), "─259");
}

TEST(ColorSelector, Keys) {
    struct Case {
        int start;
        bool wildcards;
        std::string keys;
        int result;
    };
    const Case cases[] = {
        {0x4E, false, "press ENTER", 0x4E},
        {0x4E, false, "press ESC", -0x4E},
        {0, false, "press ESC", -512},
        {0x4E, false, "press RIGHT\npress RIGHT\npress DOWN\npress ENTER", 0x5F},  // not past 15
        {0x4E, false, "press END\npress ENTER", 0xFF},
        {0x4E, true, "press END\npress ENTER", 288},
        {0x4E, true, "press END\npress UP\npress ENTER", 272 + 15},
        {0x4E, true, "press END\npress LEFT\npress ENTER", 256 + 15},
        {272 + 5, true, "press ENTER", 272 + 5},
        {288, true, "press ENTER", 288},
        // Without wildcards a wildcard starts 256 lower.
        {256 + 0x21, false, "press ENTER", 0x21},
        {0x4E, false, "type \"8\"\ntype \"4\"\npress SPACE", 0x3D},
        {0x4E, false, "click 16 5\nwait 5\nclick 16 5", 0x11},
        {0x4E, false, "click 50 5\nwait 5\npress HOME\npress ENTER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        int result = 0;
        d.run(c.keys, [&](Toolkit& tk) { result = choose_color(tk, c.start, c.wildcards); });
        EXPECT_EQ(result, c.result);
    }
}

TEST(ColorSwatch, EveryForm) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) {
        color_swatch(tk, 0x2A, false, 0, 0);
        color_swatch(tk, 5, true, 4, 0);         // 256 + 5
        color_swatch(tk, 0, true, 8, 0);         // 256 + 0
        color_swatch(tk, 16 + 10, true, 12, 0);  // 272 + 10
        color_swatch(tk, 32, true, 16, 0);       // 288
    });
    EXPECT_EQ(dump_cells(r.dump, 0, 0, 19), " ■  ?■? ?■? ??? ???");
    EXPECT_EQ(dump_colors(r.dump, 0, 0, 19),
              "2A2A2A"
              "07"
              "050505"
              "07"
              "808080"
              "07"
              "A0A0A0"
              "07"
              "08877F");
}

TEST(BoardChooserTest, NoBoardAddBoardAndANewBoard) {
    TestContext t;
    std::strcpy(t.world->board_names[0], "Title");
    for (int b : {1, 3}) {
        t.store.store_current();
        t.store.new_board(b, false);
        std::strcpy(t.world->board_names[b], b == 1 ? "Cave" : "Castle");
    }
    t.store.switch_board(0);
    ToolkitDriver d;
    DriverRun r =
        d.run("nomouse", [&](Toolkit& tk) { choose_board(tk, t.ctx, 0, "Board", false); });
    EXPECT_EQ(dump_cells(r.dump, 12, 35, 10), "Title     ");
    EXPECT_EQ(dump_cells(r.dump, 13, 35, 10), "Cave      ");
    EXPECT_EQ(dump_cells(r.dump, 14, 35, 10), "(no board)");
    EXPECT_EQ(dump_cells(r.dump, 15, 35, 10), "Castle    ");
    EXPECT_EQ(dump_cells(r.dump, 16, 35, 11), "(add board)");
    EXPECT_EQ(dump_cells(r.dump, 17, 35, 10), std::string(10, ' '));
    // The names are the world's again afterwards.
    EXPECT_EQ(std::string(t.world->board_names[2]), "");

    // "(none)" in place of board 0 when allowed; cancelling gives -1.
    int chosen = 0;
    r = d.run("nomouse\npress ESC",
              [&](Toolkit& tk) { chosen = choose_board(tk, t.ctx, 3, "Board", true); });
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(std::string(t.world->board_names[0]), "Title");

    // Choosing slot 2 and typing a name makes board 2; the current board stays.
    r = d.run("press DOWN\npress DOWN\npress ENTER\ntype \"Mine\\r\"",
              [&](Toolkit& tk) { chosen = choose_board(tk, t.ctx, 0, "Board", false); });
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(t.store.exists(2));
    EXPECT_EQ(std::string(t.world->board_names[2]), "Mine");
    EXPECT_EQ(t.world->current_board, 0);
    EXPECT_EQ(std::string(t.world->board_names[0]), "Title");
    // Esc at the name makes nothing.
    r = d.run("press END\npress ENTER\npress ESC",
              [&](Toolkit& tk) { chosen = choose_board(tk, t.ctx, 0, "Board", false); });
    EXPECT_EQ(chosen, -1);
    EXPECT_FALSE(t.store.exists(4));
}

TEST(BoardChooserTest, AFullWorldHasNoAddBoard) {
    TestContext t;
    for (int b = 1; b < BOARD_COUNT; ++b) {
        t.store.store_current();
        t.store.new_board(b, false);
    }
    t.store.switch_board(0);
    ToolkitDriver d;
    int chosen = 0;
    d.run("press END\npress ENTER",
          [&](Toolkit& tk) { chosen = choose_board(tk, t.ctx, 0, "B", false); });
    EXPECT_EQ(chosen, BOARD_COUNT - 1);
}

}  // namespace
}  // namespace kw
