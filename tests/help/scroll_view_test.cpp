// Scrolls and signs read and edited through the text window, over a real
// world and robot memory.
#include "help/scroll_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// Puts a text (lines joined by '\n') into scroll slot 1.
void make_scroll(TestContext& t, const std::vector<std::string>& lines) {
    // A stored text starts with a byte 1, ends each line with a 10 and closes with a 0, so {"one"}
    // becomes 1, 'o', 'n', 'e', 10, 0: six bytes for three letters.
    std::vector<uint8_t> bytes{1};
    for (const std::string& l : lines) {
        bytes.insert(bytes.end(), l.begin(), l.end());
        bytes.push_back(10);
    }
    bytes.push_back(0);
    ScrollRecord& rec = t.world->board.scrolls[1];
    rec.used = 1;
    // The item gets its new size before its text is asked for, because the memcpy below checks no
    // bounds and relies on the span having room for the whole text. A failed ASSERT leaves just
    // this helper; the calling test runs on.
    ASSERT_EQ(t.memory.resize_item(ItemKind::SCROLL, 1, static_cast<uint32_t>(bytes.size())), 0);
    std::span<uint8_t> room = t.memory.text(1);
    std::memcpy(room.data(), bytes.data(), bytes.size());
    rec.line_count = static_cast<uint16_t>(lines.size());
}

// Copies the whole item out, framing bytes included, so a comparison with bytes_of() also catches
// a wrong length or a lost terminator.
std::vector<uint8_t> text_of(TestContext& t) {
    std::span<uint8_t> s = t.memory.text(1);
    return {s.begin(), s.end()};
}

// Builds the expected item in the layout make_scroll() writes. Two empty lines, for example, give
// 1, 10, 10, 0.
std::vector<uint8_t> bytes_of(const std::vector<std::string>& lines) {
    std::vector<uint8_t> bytes{1};
    for (const std::string& l : lines) {
        bytes.insert(bytes.end(), l.begin(), l.end());
        bytes.push_back(10);
    }
    bytes.push_back(0);
    return bytes;
}

// Reads the 64 text columns from 8 to 71. Trailing blanks go, so an empty row compares equal to
// ""; leading blanks stay and count in a comparison.
std::string row(const DriverRun& r, int y) {
    std::string s = dump_cells(r.dump, y, 8, 64);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Runs the window on slot 1. The run's end tells its state: RETURNED when show_scroll() came back,
// SCRIPT_ENDED when the keys ran out with the window still open.
DriverRun show(ToolkitDriver& d, TestContext& t, std::string_view script, int type) {
    return d.run(script,
                 [&](Toolkit& tk) { show_scroll(tk, *t.world, t.memory, t.reporter, 1, type); });
}

TEST(ScrollView, ReadingMovesThroughTheLines) {
    std::vector<std::string> lines;
    for (int i = 0; i < 20; ++i) {
        std::string line = "line ";
        line += std::to_string(i);
        lines.push_back(line);
    }
    const struct {
        const char* script;
        const char* current;
        int beeps;
    } cases[] = {
        {"nomouse\npress UP", "line 0", 0},
        {"nomouse\npress DOWN\npress DOWN", "line 2", 0},
        {"nomouse\npress PGDN\npress PGDN", "line 12", 0},
        {"nomouse\npress END\npress PGUP", "line 13", 0},
        {"nomouse\npress END\npress DOWN\npress HOME", "line 0", 0},
        {"press PGDN\nclick 20 6", "line 0", 0},
        {"press PGDN\nclick 20 12", "line 6", 0},  // the current row does nothing
        {"nomouse\npress A\npress F2", "line 0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TestContext t;
        make_scroll(t, lines);
        ToolkitDriver d;
        const DriverRun r = show(d, t, c.script, TEXT_WINDOW_SCROLL);
        // The window must still be open here, or the dump would show the restored screen instead
        // of the current line.
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(row(r, 12), c.current);
        EXPECT_EQ(d.beeps, c.beeps);
    }
}

TEST(ScrollView, WhatClosesItAndTheWindowAsDrawn) {
    for (const char* script : {"nomouse\npress ESC", "nomouse\npress ENTER", "click 3 12"}) {
        for (int type : {TEXT_WINDOW_SCROLL, TEXT_WINDOW_SIGN}) {
            SCOPED_TRACE(script);
            TestContext t;
            make_scroll(t, {"one"});
            ToolkitDriver d;
            // A patterned page in an unusual colour makes cells that were left blank or not put
            // back differ from the saved dump.
            d.screen.clear_page('.', 0x21, 0);
            const std::string before = d.dump();
            const DriverRun r = show(d, t, script, type);
            EXPECT_EQ(r.end, RunEnd::RETURNED);
            // The screen under the window is back (the pointer aside).
            for (int y = 0; y < 25; ++y)
                EXPECT_EQ(dump_text_row(r.dump, y), dump_text_row(before, y));
        }
    }
    TestContext t;
    // The escape \x05 ends before the "g" because that is no hex digit; a letter from a to f there
    // would be swallowed into the number.
    make_scroll(t, {"first\x05gap", "", "third"});
    // Entry 0 colours the text itself. It is set before the window opens and read back below from
    // the first letter of "first".
    t.world->game.scroll_colors[0] = 0x1E;
    ToolkitDriver d;
    const DriverRun sign =
        show(d, t, "nomouse\npress DOWN\npress DOWN\npress DOWN", TEXT_WINDOW_SIGN);
    EXPECT_EQ(dump_cells(sign.dump, 4, 34, 11), "   Sign    ");
    EXPECT_EQ(dump_cells(sign.dump, 20, 21, 15), "↕: Scroll text ");
    // Down on the last line does nothing; the byte 5 leaves five blanks.
    EXPECT_EQ(row(sign, 12), "third");
    EXPECT_EQ(row(sign, 11), "");
    EXPECT_EQ(row(sign, 10), "first     gap");
    EXPECT_EQ(dump_colors(sign.dump, 10, 8, 1), "1E");
    EXPECT_EQ(row(sign, 13), "");
}

TEST(ScrollView, TheScrollWindowAsDrawn) {
    TestContext t;
    make_scroll(t, {"first\x05gap", "", "third"});
    ToolkitDriver d;
    const DriverRun r = show(d, t, "nomouse", TEXT_WINDOW_SCROLL);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("scroll_window");
    // Comparing inside EXPECT_TRUE keeps a failure readable: it prints the difference rather than
    // two full screens.
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

TEST(ScrollView, EditingSplitsAndJoinsLines) {
    // The lengths probe the 64-character limit of a line: 40 + 40 = 80 is refused, 30 + 34 = 64
    // just fits, and a further "!" is dropped.
    const std::string forty(40, 'a');
    const std::string thirty(30, 'b');
    const std::string thirty_four(34, 'c');
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string script;
        std::vector<std::string> after;
    } cases[] = {
        {"Enter on one empty line makes two", {""}, "press ENTER\npress ESC", {"", ""}},
        {"Down on one line does nothing", {""}, "press DOWN\ntype \"x\"\npress ESC", {"x"}},
        {"Enter splits at the cursor",
         {"hello world"},
         "press END\npress LEFT\npress LEFT\npress LEFT\npress LEFT\npress LEFT\npress "
         "ENTER\npress ESC",
         {"hello ", "world"}},
        {"typing changes the line",
         {"ab", "cd"},
         "press DOWN\ntype \"X\"\npress ESC",
         {"ab", "Xcd"}},
        {"joining 40 and 40 is refused",
         {forty, forty},
         "press DOWN\npress BACKSPACE\npress ESC",
         {forty, forty}},
        // The cursor stands where the lines met: the next Backspace takes a "b".
        {"joining 30 and 34 is allowed",
         {thirty, thirty_four},
         "press DOWN\npress BACKSPACE\npress BACKSPACE\npress ESC",
         {std::string(29, 'b') + thirty_four}},
        {"the joined line is full",
         {thirty, thirty_four},
         "press DOWN\npress BACKSPACE\ntype \"!\"\npress ESC",
         {thirty + thirty_four}},
        {"Backspace on the first line does nothing", {"ab"}, "press BACKSPACE\npress ESC", {"ab"}},
        {"a shorter line shrinks the text",
         {"abcdef", "g"},
         "press END\npress BACKSPACE\npress BACKSPACE\npress BACKSPACE\npress ESC",
         {"abc", "g"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        make_scroll(t, c.lines);
        ToolkitDriver d;
        // The script is joined in a temporary string that show() sees as a view; it lives until
        // the end of this full expression, which covers the whole run.
        const DriverRun r =
            show(d, t, std::string("nomouse\n") += c.script, TEXT_WINDOW_SCROLL_EDITOR);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(text_of(t), bytes_of(c.after));
        // The recorded length counts the framing bytes too: "abc" and "g" make 1 + 4 + 2 + 1 = 8,
        // down from 11 before the three Backspaces.
        EXPECT_EQ(t.world->board.scrolls[1].text_length, bytes_of(c.after).size());
        EXPECT_EQ(t.world->board.scrolls[1].line_count, c.after.size());
    }
}

// Gives robots all but less than 16 bytes of the board half.
void fill_board_half(TestContext& t) {
    // One robot can take at most MAX_ITEM_SLOT, so the filling goes on from slot to slot until
    // less than one 16-byte step is free.
    for (int slot = 1; slot < 199 && t.memory.free_count() >= 16; ++slot) {
        RobotRecord& r = t.world->board.robots[static_cast<size_t>(slot)];
        r.used = 1;
        // resize_item() takes the new total size, not an increase, hence the robot's present slot
        // size plus the free bytes rounded down to a multiple of 16. With 100 free, 96 are added
        // and 4 remain.
        const uint32_t grow = std::min<uint32_t>(
            MAX_ITEM_SLOT, item_slot_size(r.program_length) + (t.memory.free_count() & ~15u));
        ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, slot, grow), 0);
    }
}

TEST(ScrollView, ATextThatNoLongerFitsIsReported) {
    // A text of exactly 16 bytes, in a board half too full for one more
    // 16-byte step.
    const std::string line = "abcdefghijklm";
    for (const uint8_t answer : {OPT_FAIL, OPT_OK}) {
        TestContext t;
        // Thirteen letters and three framing bytes fill the 16 exactly. The scroll has to be made
        // before the filling, which leaves no room for it.
        make_scroll(t, {line});
        fill_board_half(t);
        ASSERT_LT(t.memory.free_count(), 16u);
        // The answer is queued before the run, since the report comes up while the editor is
        // running.
        t.reporter.answer_next(answer);
        ToolkitDriver d;
        const DriverRun r =
            show(d, t, "nomouse\ntype \"xyz\"\npress ESC", TEXT_WINDOW_SCROLL_EDITOR);
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        // Three characters too many still lead to a single report.
        ASSERT_EQ(t.reporter.reports().size(), 1u);
        EXPECT_EQ(t.reporter.reports()[0].message,
                  "Code/message is too large to fit into robot memory");
        EXPECT_EQ(t.reporter.reports()[0].code, 0x2201);
        // Fail leaves the text; OK keeps the line cut to its old length.
        EXPECT_EQ(text_of(t), bytes_of({answer == OPT_FAIL ? line : "xyzabcdefghij"}));
    }
    // Enter cannot add its byte either.
    TestContext t;
    make_scroll(t, {line});
    fill_board_half(t);
    // Splitting the line would need 17 bytes. Unlike the typed text above, even OK leaves the old
    // text whole here, and the report carries a code of its own.
    t.reporter.answer_next(OPT_OK);
    ToolkitDriver d;
    show(d, t, "nomouse\npress ENTER\npress ESC", TEXT_WINDOW_SCROLL_EDITOR);
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    EXPECT_EQ(t.reporter.reports()[0].code, 0x2202);
    EXPECT_EQ(text_of(t), bytes_of({line}));
}

TEST(ScrollView, ThePlayersTouchShowsTheText) {
    TestContext t;
    make_scroll(t, {"Beware the dragon."});
    ToolkitDriver d;
    ScrollPrompts prompts(d.toolkit);
    // The prompts object already holds the toolkit it was built with, so the one passed to the
    // lambda goes unused.
    DriverRun r = d.run("nomouse", [&](Toolkit&) { prompts.read_scroll(t.ctx, 1, false); });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(row(r, 12), "Beware the dragon.");
    EXPECT_EQ(dump_cells(r.dump, 4, 34, 11), "  Scroll   ");
    r = d.run("nomouse\npress ENTER", [&](Toolkit&) { prompts.read_scroll(t.ctx, 1, true); });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    // Both calls count, including the first, whose window was still open when its script ran out.
    // The last argument of read_scroll() decides between scroll and sign.
    EXPECT_EQ(prompts.scrolls_read, 2);
    EXPECT_TRUE(prompts.last_was_sign);
}

}  // namespace
}  // namespace kw
