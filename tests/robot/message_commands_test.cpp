// The commands that talk to the player: the bottom message, the INPUT box and
// the tests on its answer, the view and the scroll colours, each run by a
// robot written as program text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "robot/commands_messages.h"
#include "screen/board_view.h"
#include "tests/support/robot_world.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"
#include "world/world.h"

namespace kw {
namespace {

using test::RobotWorld;

// Plays short robot programs in a small world and checks what they leave in the board header, the
// game state or a counter. Where a command tests the answer, this helper plants one first, as text
// with its length and number, and jump_test turns the outcome into the counter "j". Commands that
// open a box run their turn inside a ToolkitDriver, whose script types the keys and whose dump
// shows the screen. The text must fit input_text; clearing the field first leaves no tail of a
// longer answer behind.
void set_input(BoardHeader& h, std::string_view text) {
    std::memset(h.input_text, 0, sizeof h.input_text);
    std::memcpy(h.input_text, text.data(), text.size());
    set_input_answer(h, text);
}

std::string input(const BoardHeader& h) {
    return std::string(h.input_text, strnlen(h.input_text, sizeof h.input_text));
}

// A program that sets "j" to 1 when its test jumps to "yes".
std::string jump_test(std::string_view test) {
    // The label is appended to the test, so the caller leaves it out: if string is "go" becomes if
    // string is "go" "yes". Without a jump the program stops at END and "j" is still 0.
    return std::string(test) + " \"yes\"\nend\n: \"yes\"\nset \"j\" to 1";
}

struct TestCase {
    const char* input;
    const char* test;  // the command without its label
    bool jumps;
};

TEST(MessageCommands, TestsOnTheInputJumpOnlyWhenTheyHold) {
    // The wildcards traced: for "A5" against "a#?" the letter matches in any case, 5 is the digit
    // and "?" takes the end of the input. "go*" accepts whatever follows "go", while "g" already
    // fails at the second character. The input " north" has an empty first word, so it equals "",
    // unlike an input that is empty altogether.
    const TestCase cases[] = {
        {"Go North", "if string is \"go north\"", true},
        {"go north", "if string is \"go\"", false},
        {"", "if string is \"\"", true},
        {"go", "if string is not \"GO\"", false},
        {"go!", "if string is not \"go\"", true},
        // The first word, ignoring case; an empty input never jumps.
        {"go north", "if first string is \"GO\"", true},
        {"go", "if first string is \"go\"", true},
        {"gone north", "if first string is \"go\"", false},
        {"", "if first string is \"\"", false},
        {" north", "if first string is \"\"", true},
        // "?" matches any character and the end, "#" a digit, "_" a letter.
        {"A5", "if string matches \"a#?\"", true},
        {"AB", "if string matches \"a#?\"", false},
        {"a", "if string matches \"a??\"", true},
        {"x9z", "if string matches \"_#_\"", true},
        {"x9", "if string matches \"_#_\"", false},
        {"99z", "if string matches \"_#_\"", false},
        {"go anywhere", "if string matches \"go*\"", true},
        {"g", "if string matches \"go*\"", false},
        // Only the pattern's length of the input is examined.
        {"yes please", "if string matches \"yes\"", true},
        {"ye", "if string matches \"yes\"", false},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(std::string(c.test) + " on \"" + c.input + "\"");
        // A new world for each case, so a "j" set by an earlier case can't count for this one.
        RobotWorld rw;
        set_input(rw.world->board.header, c.input);
        ASSERT_NE(rw.add_robot(1, 1, jump_test(c.test)), 0) << rw.rejected;
        rw.cycles(1);
        EXPECT_EQ(rw.counter("j"), c.jumps ? 1 : 0);
    }
}

TEST(MessageCommands, TheComparedTextIsExpanded) {
    RobotWorld rw;
    set_input(rw.world->board.header, "door 12");
    // The counter is set in the same program ahead of the test, so "door &n&" becomes "door 12"
    // before it is compared.
    ASSERT_NE(rw.add_robot(1, 1, "set \"n\" to 12\n" + jump_test("if string is \"door &n&\"")), 0)
        << rw.rejected;
    rw.cycles(1);
    EXPECT_EQ(rw.counter("j"), 1);
}

TEST(MessageCommands, ClipInputDropsTheFirstWordAndItsBlanks) {
    struct Clip {
        const char* before;
        const char* after;
        int length;
        int number;
    };
    // Length and number are expected for the text that is left: "take 12 coins" becomes "12
    // coins", 8 characters with the number 12, though the number before the clip was 0. A minus
    // wraps in 16 bits, so "-3" gives 65536 - 3 = 65533. A single word leaves an empty answer.
    const Clip cases[] = {
        {"go   north", "north", 5, 0}, {"go", "", 0, 0}, {"take 12 coins", "12 coins", 8, 12},
        {"drop -3", "-3", 2, 65533},   {"", "", 0, 0},
    };
    for (const Clip& c : cases) {
        SCOPED_TRACE(c.before);
        RobotWorld rw;
        set_input(rw.world->board.header, c.before);
        ASSERT_NE(rw.add_robot(1, 1, "clip input"), 0) << rw.rejected;
        rw.cycles(1);
        const BoardHeader& h = rw.world->board.header;
        EXPECT_EQ(input(h), c.after);
        EXPECT_EQ(h.input_length, c.length);
        EXPECT_EQ(h.input_number, c.number);
    }
}

TEST(MessageCommands, TheAnswersNumberIsItsLeadingDecimalNumber) {
    struct Number {
        const char* text;
        uint16_t number;
    };
    // Leading blanks and a sign are accepted, and the first other character ends the number. The
    // result is kept in 16 bits: -5 becomes 65531, and 70000 becomes 70000 - 65536 = 4464.
    const Number cases[] = {
        {"12abc", 12}, {"", 0},      {"abc", 0},      {"-5", 65531},
        {"+7", 7},     {"  42", 42}, {"70000", 4464}, {"1 2", 1},
    };
    for (const Number& c : cases) {
        BoardHeader h;
        set_input_answer(h, c.text);
        EXPECT_EQ(h.input_number, c.number) << c.text;
        // The length counts the whole text, not the number's digits: "  42" has length 4.
        EXPECT_EQ(h.input_length, std::strlen(c.text)) << c.text;
    }
}

// The board header after a program runs one turn on a 100 x 50 board with
// the player at (50, 25).
struct ViewCase {
    const char* program;
    // Changes the header before the robot runs; left empty where the world's own settings will do,
    // so it is tested before the call.
    std::function<void(BoardHeader&)> setup;
    std::function<void(const BoardHeader&, const GameState&)> check;
};

TEST(MessageCommands, MessageViewAndColourSettings) {
    const std::string long_text(100, 'x');
    const ViewCase cases[] = {
        {"message row is 30", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.message_row, 24); }},
        {"message row is 3", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.message_row, 3); }},
        // The low byte: 260 is 4.
        {"message row is 260", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.message_row, 4); }},
        {"set mesg column 100", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.message_column, 79); }},
        {"set mesg column 10\ncenter mesg", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.message_column, 255); }},
        {"disable mesg edge", nullptr,
         [](const BoardHeader&, const GameState& g) { EXPECT_EQ(g.message_edges, 0); }},
        {"disable mesg edge\nenable mesg edge", nullptr,
         [](const BoardHeader&, const GameState& g) { EXPECT_EQ(g.message_edges, 1); }},
        {"viewport size 0 by 0", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.viewport_width, 1);
             EXPECT_EQ(h.viewport_height, 1);
         }},
        {"viewport size 200 by 90", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.viewport_width, 80);
             EXPECT_EQ(h.viewport_height, 25);
             EXPECT_EQ(h.viewport_x, 0);
             EXPECT_EQ(h.viewport_y, 0);
         }},
        {"viewport size 10 by 5\nviewport at 79 0", nullptr,
         [](const BoardHeader& h, const GameState&) {
             // The position gives way to the size: with 10 columns the last start that fits is 80
             // - 10 = 70.
             EXPECT_EQ(h.viewport_x, 70);
             EXPECT_EQ(h.viewport_y, 0);
         }},
        {"viewport size 10 by 5\nviewport at 2 24", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.viewport_x, 2);
             EXPECT_EQ(h.viewport_y, 20);
         }},
        // A wider viewport pulls the position back.
        {"viewport size 10 by 5\nviewport at 60 3\nviewport size 40 by 10", nullptr,
         [](const BoardHeader& h, const GameState&) { EXPECT_EQ(h.viewport_x, 40); }},
        {"scrollview to east for 5\nscrollview to east for 5\nscrollview to north for 2", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.scroll_offset_x, 10);
             EXPECT_EQ(h.scroll_offset_y, -2);
         }},
        {"scrollview to west for 3\nscrollview to south for 4", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.scroll_offset_x, -3);
             EXPECT_EQ(h.scroll_offset_y, 4);
         }},
        // IDLE is no direction.
        {"scrollview to idle for 3", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.scroll_offset_x, 0);
             EXPECT_EQ(h.scroll_offset_y, 0);
         }},
        {"scrollview to east for 5\nresetview", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.scroll_offset_x, 0);
             EXPECT_EQ(h.scroll_offset_y, 0);
         }},
        // The view follows the player at (50, 25): a 74 x 21 viewport starts at
        // (13, 15) unscrolled.
        {"scrollview position to 0 0", nullptr,
         [](const BoardHeader& h, const GameState&) {
             // The unscrolled start is the player less half the viewport in whole numbers: 50 - 74
             // / 2 = 13 and 25 - 21 / 2 = 15. The offset is the wanted corner less that start, so
             // (0, 0) gives (-13, -15).
             EXPECT_EQ(h.scroll_offset_x, -13);
             EXPECT_EQ(h.scroll_offset_y, -15);
         }},
        {"scrollview position to 20 20", [](BoardHeader& h) { h.scroll_offset_x = 7; },
         [](const BoardHeader& h, const GameState&) {
             // The offset already there doesn't enter the sum: 20 - 13 = 7 from the unscrolled
             // start, where counting from the scrolled view at 20 would give 0.
             EXPECT_EQ(h.scroll_offset_x, 7);
             EXPECT_EQ(h.scroll_offset_y, 5);
         }},
        // Coordinates are clamped to the board first.
        {"scrollview position to 500 500", nullptr,
         [](const BoardHeader& h, const GameState&) {
             // 500 becomes the last column, 99, and the last row, 49. The stored offset may point
             // past the last possible view, as 13 + 86 = 99 does here; compute_view stops it at
             // the edge, which the scrolling test below checks.
             EXPECT_EQ(h.scroll_offset_x, 99 - 13);
             EXPECT_EQ(h.scroll_offset_y, 49 - 15);
         }},
        {"scrollview to east for 4\nlockscroll", nullptr,
         [](const BoardHeader& h, const GameState&) {
             // The lock records the unscrolled start, 13 and not 17, and the offset of 4 stays
             // beside it.
             EXPECT_EQ(h.locked_view_x, 13);
             EXPECT_EQ(h.locked_view_y, 15);
             EXPECT_EQ(h.scroll_offset_x, 4);
         }},
        {"lockscroll\nunlockscroll", nullptr,
         [](const BoardHeader& h, const GameState&) {
             EXPECT_EQ(h.locked_view_x, -1);
             EXPECT_EQ(h.locked_view_y, -1);
         }},
        {"scrollbase color c1f\nscrollcorner color c2e\nscrolltitle color c3d\n"
         "scrollpointer color c4c\nscrollarrow color c??",
         nullptr,
         [](const BoardHeader&, const GameState& g) {
             EXPECT_EQ(g.scroll_colors[0], 0x1F);
             EXPECT_EQ(g.scroll_colors[1], 0x2E);
             // The pointer is entry 2 and the title entry 3, so the entries don't follow the order
             // of the program's lines.
             EXPECT_EQ(g.scroll_colors[3], 0x3D);
             EXPECT_EQ(g.scroll_colors[2], 0x4C);
             // A wildcard colour is kept as given.
             EXPECT_GE(g.scroll_colors[4], 0x100);
         }},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.program);
        RobotWorld rw(100, 50);
        rw.world->board.level_id[static_cast<size_t>(99 + 49 * 100)] = SPACE;
        rw.place_player(50, 25);
        if (c.setup) c.setup(rw.world->board.header);
        ASSERT_NE(rw.add_robot(1, 1, c.program), 0) << rw.rejected;
        rw.cycles(1);
        c.check(rw.world->board.header, rw.world->game);
    }
}

TEST(MessageCommands, ScrollingPastTheEdgeStopsAtTheEdgeWhenDrawn) {
    RobotWorld rw(100, 50);
    rw.world->board.level_id[static_cast<size_t>(99 + 49 * 100)] = SPACE;
    rw.place_player(50, 25);
    ASSERT_NE(rw.add_robot(1, 1, "scrollview to east for 5\nscrollview to east for 5"), 0);
    rw.cycles(1);
    // 13 + 10 = 23 still fits, as the last start on this board is 100 - 74 = 26.
    EXPECT_EQ(compute_view(*rw.world).x, 23);
    // The offset outlives the first robot's turn; 50 more asks for column 73, and the drawn view
    // stops at 26.
    ASSERT_NE(rw.add_robot(2, 1, "scrollview to east for 50"), 0);
    rw.cycles(1);
    EXPECT_EQ(compute_view(*rw.world).x, 100 - 74);
}

TEST(MessageCommands, TheBottomMessageIsExpandedAndCut) {
    RobotWorld rw;
    const std::string hundred(100, 'x');
    ASSERT_NE(
        rw.add_robot(1, 1, "set \"n\" to 7\n* \"~c&n& lives\"\nclear mesg\n* \"" + hundred + "\""),
        0)
        << rw.rejected;
    std::vector<std::string> seen;
    // The hook fires before a command, so each entry shows what the line before it left: entry 2
    // is read ahead of CLEAR MESG and entry 3 ahead of the last message.
    rw.engine.hooks.robot_command = [&](Context& ctx, int, int) {
        const BoardHeader& h = ctx.world->board.header;
        seen.push_back(std::string(h.bottom_message) + "/" + std::to_string(h.message_timer));
    };
    rw.cycles(1);
    const BoardHeader& h = rw.world->board.header;
    // Seen before each line runs: the expanded message shows for 160 cycles.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], "~c7 lives/160");
    EXPECT_EQ(seen[3], "~c7 lives/0");
    EXPECT_EQ(std::string(h.bottom_message), std::string(80, 'x'));
    // The last message has no later command to be seen from, so it is read after the cycle, when
    // the timer may have dropped by one from 160.
    EXPECT_GE(h.message_timer, 159);
}

TEST(MessageCommands, ClearMesgEndsTheMessage) {
    RobotWorld rw;
    ASSERT_NE(rw.add_robot(1, 1, "* \"hello\"\nclear mesg"), 0) << rw.rejected;
    rw.cycles(1);
    // Clearing sets the timer to 0 and leaves the text in the header.
    EXPECT_EQ(std::string(rw.world->board.header.bottom_message), "hello");
    EXPECT_EQ(rw.world->board.header.message_timer, 0);
}

// INPUT STRING on the toolkit: the robot's turn runs inside the driver.
struct InputRun {
    DriverRun run;
    std::string answer;
    int length = 0;
    int number = 0;
    std::string during;  // the screen while the box waited for the first key
};

// Runs a program for one cycle with the script's keys and gathers what it left. When the script
// runs out with the box still open, the run ends there with SCRIPT_ENDED and its dump shows the
// box; the header is read in both cases.
InputRun run_input(std::string_view program, std::string_view script, bool faded = false) {
    RobotWorld rw;
    ToolkitDriver d;
    d.toolkit.palette = &d.palette;
    if (faded) d.palette.fade_out_now();
    rw.ctx.toolkit = &d.toolkit;
    // An answer from before, so that a command which left the field alone would be noticed.
    set_input(rw.world->board.header, "old answer");
    EXPECT_NE(rw.add_robot(1, 1, program), 0) << rw.rejected;
    // Fills the page with a character that dumps as a dot, which shows both where the box covers
    // it and that it is put back.
    d.screen.clear_page(250, 0x07, d.screen.visible_page());
    InputRun out;
    out.run = d.run(script, [&](Toolkit&) { rw.cycles(1); });
    const BoardHeader& h = rw.world->board.header;
    out.answer = input(h);
    out.length = h.input_length;
    out.number = h.input_number;
    return out;
}

TEST(MessageCommands, InputStringKeepsWhatWasTypedWhateverEndsIt) {
    struct Answer {
        const char* script;
        const char* answer;
        int number;
    };
    // ESC keeps the typed text just as ENTER does. BACKSPACE takes the x from "-4x", and -4 is
    // stored as 65536 - 4 = 65532.
    const Answer cases[] = {
        {"nomouse\ntype \"12 apples\"\npress ENTER", "12 apples", 12},
        {"nomouse\ntype \"north\"\npress ESC", "north", 0},
        {"nomouse\npress ENTER", "", 0},
        {"nomouse\ntype \"-4x\"\npress BACKSPACE\npress ENTER", "-4", 65532},
    };
    for (const Answer& c : cases) {
        SCOPED_TRACE(c.script);
        const InputRun r = run_input("input string \"Which way?\"", c.script);
        EXPECT_EQ(r.run.end, RunEnd::RETURNED);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.length, static_cast<int>(std::strlen(c.answer)));
        EXPECT_EQ(r.number, c.number);
        // The screen under the box is put back.
        std::string dots;
        // The dot takes more than one byte in UTF-8, so the row is built by appending strings.
        for (int i = 0; i < 80; ++i) dots += "·";
        for (int row = 11; row <= 15; ++row) EXPECT_EQ(dump_cells(r.run.dump, row, 0, 80), dots);
    }
}

TEST(MessageCommands, TheInputBoxAsDrawn) {
    // No key closes the box, so the run stops with it open and the dump holds it with "ab" typed.
    const InputRun r =
        run_input("set \"n\" to 3\ninput string \"Door &n&: the word?\"", "nomouse\ntype \"ab\"");
    EXPECT_EQ(r.run.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("robot_input_box");
    EXPECT_TRUE(expected == r.run.dump) << dump_difference(expected, r.run.dump);
}

TEST(MessageCommands, AnOverlongOrControlFilledPromptStaysInTheBox) {
    std::string prompt = "\x01\x02~";
    // With the two control characters and the tilde that is 93 characters, more than a row of 80
    // holds.
    prompt += std::string(90, 'P');
    const InputRun r = run_input("input string \"" + prompt + "\"", "nomouse");
    EXPECT_EQ(r.run.end, RunEnd::SCRIPT_ENDED);
    // The prompt ends at the frame's inside edge; the frame and its shadow
    // are whole.
    EXPECT_EQ(dump_cells(r.run.dump, 12, 76, 4), "P│ ·");
}

TEST(MessageCommands, AFadedScreenShowsTheBoxAndIsFadedAgain) {
    // While the box waits the screen is blank under it (the run ends there,
    // and the palette is faded again as the turn is left).
    {
        RobotWorld rw;
        ToolkitDriver d;
        d.toolkit.palette = &d.palette;
        d.screen.clear_page(250, 0x07, d.screen.visible_page());
        d.palette.fade_out_now();
        rw.ctx.toolkit = &d.toolkit;
        ASSERT_NE(rw.add_robot(1, 1, "input string \"?\""), 0);
        const DriverRun r = d.run("nomouse", [&](Toolkit&) { rw.cycles(1); });
        EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // The dots of the cleared page are gone from a row outside the box, while the prompt on
        // row 12 shows.
        EXPECT_EQ(dump_cells(r.dump, 0, 0, 3), "   ");
        EXPECT_EQ(dump_colors(r.dump, 0, 0, 3), "070707");
        EXPECT_EQ(dump_cells(r.dump, 12, 5, 1), "?");
    }
    // Afterwards it is faded again.
    {
        RobotWorld rw;
        ToolkitDriver d;
        d.toolkit.palette = &d.palette;
        d.palette.fade_out_now();
        rw.ctx.toolkit = &d.toolkit;
        ASSERT_NE(rw.add_robot(1, 1, "input string \"?\""), 0);
        const DriverRun r =
            d.run("nomouse\ntype \"x\"\npress ENTER", [&](Toolkit&) { rw.cycles(1); });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        // The turn ends as it began, with the palette faded, so a program that faded out before
        // asking stays dark.
        EXPECT_TRUE(d.palette.palette_faded());
        EXPECT_EQ(std::string(rw.world->board.header.input_text), "x");
    }
}

TEST(MessageCommands, AskJumpsToYesOrNo) {
    // END after ASK keeps a question without a jump from running into the "yes" part: "j" is 1 for
    // Yes, 2 for No and 0 if neither label was reached.
    const std::string program =
        "set \"n\" to 4\nask \"Open door &n&?\"\nend\n: \"yes\"\nset \"j\" to 1\nend\n"
        ": \"no\"\nset \"j\" to 2";
    struct Answer {
        const char* script;
        int j;
    };
    // ENTER alone takes Yes, so the box starts on it; RIGHT moves to No, and ESC counts as No.
    const Answer cases[] = {
        {"nomouse\npress ENTER", 1},
        {"nomouse\npress RIGHT\npress ENTER", 2},
        {"nomouse\npress ESC", 2},
    };
    for (const Answer& c : cases) {
        SCOPED_TRACE(c.script);
        RobotWorld rw;
        ToolkitDriver d;
        rw.ctx.toolkit = &d.toolkit;
        ASSERT_NE(rw.add_robot(1, 1, program), 0) << rw.rejected;
        const DriverRun r = d.run(c.script, [&](Toolkit&) { rw.cycles(1); });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rw.counter("j"), c.j);
    }
    // The question shows its expanded text.
    RobotWorld rw;
    ToolkitDriver d;
    rw.ctx.toolkit = &d.toolkit;
    ASSERT_NE(rw.add_robot(1, 1, program), 0);
    const DriverRun r = d.run("nomouse", [&](Toolkit&) { rw.cycles(1); });
    EXPECT_NE(r.dump.find("Open door 4?"), std::string::npos);
    // Without a toolkit the answer is No.
    RobotWorld headless;
    ASSERT_NE(headless.add_robot(1, 1, program), 0);
    headless.cycles(1);
    EXPECT_EQ(headless.counter("j"), 2);
}

TEST(MessageCommands, WithoutAToolkitTheAnswerIsEmpty) {
    RobotWorld rw;
    set_input(rw.world->board.header, "old");
    // Both commands run in one turn, so the jump shows that the answer was already empty for the
    // next line.
    ASSERT_NE(rw.add_robot(1, 1, "input string \"?\"\n" + jump_test("if string is \"\"")), 0);
    rw.cycles(1);
    EXPECT_EQ(rw.world->board.header.input_length, 0);
    EXPECT_EQ(rw.counter("j"), 1);
}

}  // namespace
}  // namespace kw
