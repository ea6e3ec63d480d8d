/*
 * Runs the robot editor from key scripts without a real screen and checks what it leaves behind:
 * the program's bytes, the screen dump, the reports and the files. A test usually fills a robot's
 * slot through RobotEditorRig, runs a script and reads the slot back as text lines. A script that
 * leaves the editor ends as RETURNED, while one that stops with the editor still open ends as
 * SCRIPT_ENDED, and the rig keeps the editor's last state in both cases. Full memory, a queued
 * answer to a report or a failing disk must be set up before the run. The editor's memory and the
 * clipboard file outlast a run, so a second run on the same rig sees what the first one left.
 */
#include "editor/robot_editor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_hooks.h"
#include "editor/robot_clipboard.h"
#include "robot/assembler.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "tests/world/world_file_fixture.h"
#include "ui/headless_driver.h"
#include "ui/selectors.h"
#include "world/protection.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// A robot editor on a test's owners, run from a key script through the
// headless driver; the clipboard lives in the test's own directory.
struct RobotEditorRig {
    // The context holds the world, the robot memory, the reporter and the files. The driver below
    // holds the screen, the character set and the beep count.
    TestContext t;
    ToolkitDriver d;
    EditorHooks hooks;
    // Belongs to the rig and not to one editor, so macros, options, the last colour and the export
    // name carry over from run to run.
    RobotEditorMemory memory;
    // A copy of the editor's state after the latest run, empty until a run has built an editor.
    std::optional<RobotEditorState> last;

    RobotEditorRig() {
        memory.clipboard_path = t.dir.path + "/~ROBOCLP.TMP";
        // The context must use the driver's character set, so that a glyph set on the driver is
        // the one the character editor opens.
        t.ctx.charset = &d.charset;
    }

    DriverRun run(const std::string& script, int slot = 1) {
        // Declared outside the callback so that the editor's state can still be read after the
        // driver stops a script with the editor open.
        std::optional<RobotEditor> editor;
        DriverRun r = d.run(script, [&](Toolkit& tk) {
            // The context needs the toolkit before the editor is built on it, because the editor
            // works with both.
            t.ctx.toolkit = &tk;
            editor.emplace(tk, t.ctx, hooks, memory, slot);
            editor->run();
        });
        if (editor) last = editor->state();
        return r;
    }

    // Returns a copy, start and end markers included, so a result taken before a run can be
    // compared with the one after it.
    std::vector<uint8_t> bytes(int slot = 1) {
        std::span<const uint8_t> p = t.memory.program_view(slot);
        return {p.begin(), p.end()};
    }

    // The program's lines as the editor shows them.
    std::vector<std::string> lines(int slot = 1) {
        std::vector<std::string> out;
        const std::vector<uint8_t> b = bytes(slot);
        const RobotProgram p(b);
        // The walk begins after the start marker and stops at the end marker, so an empty program
        // gives an empty list and the end marker adds no line.
        for (size_t at = FIRST_LINE; !p.is_end(at); at = p.next_line(at))
            out.push_back(disassemble_line(std::span(b).subspan(at)));
        return out;
    }

    // Assembles the texts into a whole program, framed by the start and end markers, and puts it
    // in the slot. A text that does not assemble fails the test and is named in the message.
    void set_program(const std::vector<std::string>& texts, int slot = 1) {
        std::vector<uint8_t> b = {PROGRAM_START};
        for (const std::string& text : texts) {
            AssembledLine line;
            ASSERT_TRUE(try_assemble_line(text, line)) << text;
            // The line's array can be larger than its content, so only the first size bytes are
            // taken.
            b.insert(b.end(), line.bytes.begin(), line.bytes.begin() + line.size);
        }
        b.push_back(PROGRAM_END);
        // The slot gets its new size first, and the span is fetched after that, so that it covers
        // all the bytes about to be copied.
        ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(b.size())), 0);
        std::span<uint8_t> p = t.memory.program(slot);
        std::memcpy(p.data(), b.data(), b.size());
    }

    // Other robots take every free byte of the board half, so that robot 1
    // cannot grow out of its slot.
    void fill_board_half() {
        // One slot may not be able to take everything, because a request is capped at
        // MAX_ITEM_SLOT, so the loop goes on through slots 150 to 198 until nothing is free. With
        // 100 bytes free, a slot is asked to grow to 116. Robot 1's program has to be set before
        // this call, while there is still room for it.
        for (int slot = 150; t.memory.free_count() > 0 && slot < 199; ++slot) {
            const uint32_t grow = std::min<uint32_t>(t.memory.free_count() + 16, MAX_ITEM_SLOT);
            ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, slot, grow), 0);
        }
        ASSERT_EQ(t.memory.free_count(), 0u);
    }

    // Stores the bytes as given, for programs that no text assembles to. The caller supplies the
    // start and end markers.
    void set_bytes(const std::vector<uint8_t>& b, int slot = 1) {
        ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(b.size())), 0);
        std::span<uint8_t> p = t.memory.program(slot);
        std::memcpy(p.data(), b.data(), b.size());
    }

    // True if some report has both this message and this code. The same message is used with
    // different codes, so the code tells which operation failed. Order and number of reports are
    // not looked at.
    bool reported(std::string_view message, uint16_t code) const {
        for (const auto& r : t.reporter.reports())
            if (r.message == message && r.code == code) return true;
        return false;
    }

    // The content goes out by its length, so zero bytes in it are written too.
    void write_file(const std::string& name, std::string_view content) {
        File f = t.platform.files.create(name);
        ASSERT_TRUE(f.is_open());
        ASSERT_TRUE(f.write({reinterpret_cast<const uint8_t*>(content.data()), content.size()}));
    }

    std::string read_file(const std::string& name) {
        File f = t.platform.files.open(name, OpenMode::READ);
        // The marker text keeps a file that does not exist apart from one that exists and is
        // empty, which some export cases depend on.
        if (!f.is_open()) return "<missing>";
        std::string s(f.size(), '\0');
        (void)f.read({reinterpret_cast<uint8_t*>(s.data()), s.size()});
        return s;
    }
};

// A script that types each text as a line and ends it with Enter.
std::string typed_lines(const std::vector<std::string>& texts) {
    // The script starts with its own "nomouse" line, so this text has to come first and further
    // keys are appended after it.
    std::string script = "nomouse\n";
    for (const std::string& text : texts) {
        script += "type \"";
        for (char c : text) {
            // Quotes end a typed text in the script, so those inside it are escaped: set "x" to 5
            // goes out as type "set \"x\" to 5".
            if (c == '"' || c == '\\') script += '\\';
            script += c;
        }
        script += "\"\npress ENTER\n";
    }
    return script;
}

// The texts are written exactly as the editor prints them, so they can be compared directly after
// being assembled and printed again. Tests that copy blocks also rely on their order.
std::vector<std::string> twelve_lines() {
    return {": \"touch\"", "set \"x\" to 5", "inc \"gems\" by 1",
            "char 'A'",    "color c1f",      "go NORTH 1",
            "* \"Hello\"", "wait 5",         "send \"all\" to \"go\"",
            "shoot SOUTH", "cycle 3",        "end"};
}

TEST(RobotEditorLines, TypedLinesBecomeTheProgram) {
    RobotEditorRig rig;
    const std::vector<std::string> texts = twelve_lines();
    DriverRun r = rig.run(typed_lines(texts) + "press ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.lines(), texts);
    EXPECT_TRUE(check_program(rig.bytes()).ok());
    // The length in the board's robot record must follow the edits too, not just the size of the
    // slot in robot memory.
    EXPECT_EQ(rig.t.world->board.robots[1].program_length, rig.bytes().size());
    EXPECT_TRUE(rig.t.reporter.reports().empty());
}

// The editor's buffer, a board robot and the global robot live in two halves
// of robot memory; editing one leaves the others alone.
TEST(RobotEditorLines, EverySlotKind) {
    for (int slot : {0, 1, 199, GLOBAL_ROBOT}) {
        SCOPED_TRACE(slot);
        RobotEditorRig rig;
        // The other robots get a known program first, so an edit that spills over or shifts the
        // wrong bytes shows up in them.
        for (int other : {0, 1, 199, GLOBAL_ROBOT})
            if (other != slot) rig.set_program({"die"}, other);
        DriverRun r = rig.run(typed_lines({"wait 1", "end"}) +
                                  "press UP\npress UP\npress ENTER\n"
                                  "press ESC\n",
                              slot);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.lines(slot), (std::vector<std::string>{"", "wait 1", "end"}));
        for (int other : {0, 1, 199, GLOBAL_ROBOT}) {
            if (other != slot) {
                EXPECT_EQ(rig.lines(other), std::vector<std::string>{"die"}) << other;
            }
        }
    }
}

TEST(RobotEditorLines, StoredLinesComeBackInTheirOwnForm) {
    RobotEditorRig rig;
    // Loose text is stored as its bytes and shown again as the editor prints
    // them; the header counts the lines and the program's size.
    DriverRun r = rig.run("nomouse\ntype \"set,\\\"X\\\";5\"\npress ENTER\npress UP\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"set \"X\" to 5"});
    // Row 11 is the row of the line being edited, and its text begins at column 2.
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 12), "set \"X\" to 5");
    EXPECT_EQ(dump_cells(r.dump, 0, 0, 12), " Line: 00001");
    // The 11 bytes are the start marker, 9 bytes for the line and the end marker.
    EXPECT_EQ(dump_cells(r.dump, 0, 46, 17), "Size: 00011/31744");
}

TEST(RobotEditorLines, ABadLineKeepsItsTextAndTheEditorOpen) {
    RobotEditorRig rig;
    rig.set_program({"end"});
    DriverRun r = rig.run("nomouse\npress END\ntype \" foo bar\"\npress DOWN\npress ESC\n");
    // Esc is refused like Down, so the script runs out with the editor still open. Both keys try
    // to store the line, which gives the two reports counted below.
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 12), "end foo bar ");
    // The bad text lives just in the field. The stored program keeps the last form that assembled.
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"end"});
    ASSERT_EQ(rig.t.reporter.reports().size(), 2u);
    EXPECT_TRUE(rig.reported("Bad robot command", 0x2401));
    // Still on line 1: Down did not move.
    EXPECT_EQ(dump_cells(r.dump, 0, 7, 5), "00001");
}

TEST(RobotEditorLines, PassingOverALineLeavesItsBytes) {
    RobotEditorRig rig;
    // A command without a template shows as an empty text, which would store
    // as a blank line: moving over it must leave its bytes alone.
    const std::vector<uint8_t> before = {PROGRAM_START, 1, 250, 1, 1, 0, 1, PROGRAM_END};
    // A line's bytes stand between two copies of its length, so 1, 250, 1 and 1, 0, 1 are two
    // lines of one byte each.
    rig.set_bytes(before);
    // Two steps down reach the end marker and two steps up come back, so both lines are left in
    // both directions before Esc.
    DriverRun r = rig.run("nomouse\npress DOWN\npress DOWN\npress UP\npress UP\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.bytes(), before);
}

// Enter, Backspace and Delete as they insert and remove blank lines, and
// where they leave the current line.
TEST(RobotEditorLines, BlankLinesComeAndGo) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> program;
        int line;  // the current line afterwards
    };
    const std::vector<std::string> three = {"end", "die", "wait 5"};
    const Case cases[] = {
        {"enter at column 0 inserts above",
         "press DOWN\npress ENTER\n",
         {"end", "", "die", "wait 5"},
         3},
        {"enter past column 0 moves down", "press DOWN\npress END\npress ENTER\n", three, 3},
        {"enter on the end marker appends a blank line",
         "press PGDN\npress ENTER\n",
         {"end", "die", "wait 5", ""},
         5},
        {"backspace on a blank line deletes it",
         "press DOWN\npress ENTER\npress UP\npress BACKSPACE\n", three, 1},
        {"backspace on a line only moves up", "press DOWN\npress BACKSPACE\n", three, 1},
        {"delete removes a blank next line",
         "press DOWN\npress ENTER\npress UP\npress UP\npress END\npress DELETE\n", three, 1},
        {"delete removes the blank current line",
         "press DOWN\npress DOWN\npress ENTER\npress UP\npress DELETE\n", three, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program(three);
        DriverRun r = rig.run(std::string("nomouse\n") + c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.lines(), c.program);
        // The state is read through an optional, so the test stops here if no editor was built.
        ASSERT_TRUE(rig.last);
        EXPECT_EQ(rig.last->current_line, c.line);
        EXPECT_TRUE(check_program(rig.bytes()).ok());
    }
}

TEST(RobotEditorLines, KeysTheEditorDoesNotUseBeep) {
    RobotEditorRig rig;
    rig.set_program({"wait 1"});
    // Home at column 0 and Tab come back from the field; F11 and Alt+Z are
    // no key of the editor's.
    DriverRun r = rig.run("nomouse\npress HOME\npress TAB\npress F11\npress ALT+Z\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // One beep for each of the four keys, and none of them stores or reports anything.
    EXPECT_EQ(rig.d.beeps, 4);
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"wait 1"});
    EXPECT_TRUE(rig.t.reporter.reports().empty());
}

// Typing stops at 240 characters; a stored line that prints longer is shown
// whole and takes no more.
TEST(RobotEditorLines, LineLengths) {
    RobotEditorRig rig;
    DriverRun r = rig.run("nomouse\ntype \"" + std::string(245, 'x') + "\"\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The header shows the length that was kept, and each of the 5 characters beyond 240 beeps.
    EXPECT_EQ(dump_cells(r.dump, 0, 36, 3), "240");
    EXPECT_EQ(rig.d.beeps, 5);

    RobotEditorRig long_line;
    // With its star, blank and quotes this text has 254 characters, more than can be typed, so it
    // is stored through the assembler.
    const std::string message = "* \"" + std::string(250, 'm') + "\"";
    long_line.set_program({message});
    r = long_line.run("nomouse\npress END\ntype \"z\"\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    // The extra character is refused with a beep, and Esc still leaves without cutting the line to
    // the typing limit.
    EXPECT_EQ(long_line.d.beeps, 1);
    EXPECT_EQ(long_line.lines(), std::vector<std::string>{message});
}

TEST(RobotEditorLines, AClickOutsideTheFieldStoresTheLineAndIsDropped) {
    RobotEditorRig rig;
    // There is no "nomouse" here because the script clicks. Row 5 is outside the field on row 11,
    // so the click ends the field's input and stores the line.
    DriverRun r = rig.run("type \"wait 3\"\nclick 40 5\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"wait 3"});
    EXPECT_EQ(rig.d.beeps, 0);
}

TEST(RobotEditorLines, BackspaceOnABlankLineEndsOnTheLineAbove) {
    RobotEditorRig rig;
    rig.set_program({"wait 5", "", "die"});
    DriverRun r = rig.run("nomouse\npress DOWN\npress BACKSPACE\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.lines(), (std::vector<std::string>{"wait 5", "die"}));
    EXPECT_EQ(rig.last->current_line, 1);
    // The cursor column shown in the header: after the 6 characters.
    EXPECT_EQ(dump_cells(r.dump, 0, 32, 3), "007");
}

// ---------------------------------------------------------------------------
// Marks and blocks

// The line numbers a block's marks name.
std::pair<int, int> marked_lines(RobotEditorRig& rig) {
    // The marks are kept as byte offsets, so they are turned into line numbers with the program as
    // it is now. A rig must have run a script before this is called.
    const std::vector<uint8_t> b = rig.bytes();
    const RobotProgram p(b);
    // A negative start means that no block is marked.
    if (rig.last->block_start < 0) return {-1, -1};
    return {p.line_number(static_cast<size_t>(rig.last->block_start)),
            p.line_number(static_cast<size_t>(rig.last->block_end))};
}

// The number in a line's text is the number it began with, so the lists after an edit show which
// lines moved or went.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i) texts.push_back("wait " + std::to_string(i));
    return texts;
}

// Keys that go to line n from line 1.
std::string to_line(int n) {
    std::string s;
    for (int i = 1; i < n; ++i) s += "press DOWN\n";
    return s;
}

TEST(RobotEditorBlock, MarksNeverCross) {
    RobotEditorRig rig;
    rig.set_program(numbered(12));
    // Block 5..8, then Alt+Home on 10 makes it 5..10, Alt+End on 3 makes it 3..10.
    std::string keys = "nomouse\n" + to_line(5) + "press ALT+HOME\n" + to_line(4) +
                       "press ALT+END\npress DOWN\npress DOWN\npress ALT+HOME\n";
    for (int i = 0; i < 7; ++i) keys += "press UP\n";
    keys += "press ALT+END\n";
    DriverRun r = rig.run(keys);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(marked_lines(rig), std::make_pair(3, 10));
    // The field is in the block's colour; S and E mark its ends.
    EXPECT_EQ(dump_colors(r.dump, 11, 2, 1), "70");
    EXPECT_EQ(dump_cells(r.dump, 10, 0, 1), "│");
    EXPECT_EQ(dump_cells(r.dump, 18, 0, 1), "E");
    EXPECT_EQ(dump_colors(r.dump, 18, 0, 3), "707070");
    EXPECT_EQ(dump_colors(r.dump, 19, 0, 1), "8F");
}

TEST(RobotEditorBlock, InsertingAboveABlockMovesIt) {
    RobotEditorRig rig;
    rig.set_program(numbered(8));
    // A block ending on line 5; Enter at column 0 of line 5 inserts a blank
    // line 5 and the block still ends on the old line, now 6.
    std::string keys = "nomouse\n" + to_line(3) + "press ALT+S\npress DOWN\npress DOWN\n" +
                       "press ALT+E\npress ENTER\n";
    DriverRun r = rig.run(keys);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(marked_lines(rig), std::make_pair(3, 6));
    EXPECT_EQ(rig.last->current_line, 6);
}

TEST(RobotEditorBlock, CopyAndPasteABlock) {
    RobotEditorRig rig;
    rig.set_program(twelve_lines());
    // Lines 3..5 copied, pasted above line 10.
    std::string keys = "nomouse\n" + to_line(3) + "press ALT+HOME\npress DOWN\npress DOWN\n" +
                       "press ALT+END\npress ALT+B\npress ENTER\npress ENTER\n" + to_line(6) +
                       "press ALT+P\n";
    DriverRun r = rig.run(keys);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    std::vector<std::string> expected = twelve_lines();
    const std::vector<std::string> block(expected.begin() + 2, expected.begin() + 5);
    expected.insert(expected.begin() + 9, block.begin(), block.end());
    EXPECT_EQ(rig.lines(), expected);
    // The cursor stays on the line it was on, below the pasted ones.
    EXPECT_EQ(rig.last->current_line, 13);
    EXPECT_TRUE(check_program(rig.bytes()).ok());
    // The clipboard: the count, then the lines' bytes.
    const std::string clip = rig.read_file(rig.memory.clipboard_path);
    ASSERT_GE(clip.size(), 2u);
    // The count is two bytes, low byte first: 300 would be 44, 1. The casts keep a char above 127
    // from turning negative.
    EXPECT_EQ(clip.size(),
              2u + (static_cast<uint8_t>(clip[0]) | static_cast<uint8_t>(clip[1]) << 8));
    // Nothing is filtered out, so the clipboard holds whole lines that assemble.
    EXPECT_EQ(
        good_lines({reinterpret_cast<const uint8_t*>(clip.data()) + 2, clip.size() - 2}).size(),
        clip.size() - 2);
}

TEST(RobotEditorBlock, APastedBlockMovesToAnotherRobot) {
    RobotEditorRig rig;
    rig.set_program(numbered(4), 1);
    DriverRun r = rig.run(
        "nomouse\npress DOWN\npress ALT+S\npress DOWN\npress ALT+E\n"
        "press ALT+B\npress ENTER\npress ENTER\npress ESC\n",
        1);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    rig.set_program({"end"}, 2);
    r = rig.run("nomouse\npress ALT+P\npress ESC\n", 2);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.lines(2), (std::vector<std::string>{"wait 2", "wait 3", "end"}));
}

TEST(RobotEditorBlock, CutAndClear) {
    struct Case {
        const char* name;
        int downs_in_dialog;  // 1 cut, 2 clear
        int cursor_line;      // where the cursor is when the dialog opens
        std::vector<std::string> program;
        int line;
        bool clipboard_written;
    };
    const Case cases[] = {
        // The cursor below the block lands on the line that followed it.
        {"cut with the cursor below",
         1,
         7,
         {"wait 1", "wait 5", "wait 6", "wait 7", "wait 8"},
         2,
         true},
        {"clear with the cursor above",
         2,
         1,
         {"wait 1", "wait 5", "wait 6", "wait 7", "wait 8"},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program(numbered(8));
        std::string keys =
            "nomouse\n" + to_line(2) + "press ALT+S\npress DOWN\npress DOWN\n" + "press ALT+E\n";
        for (int i = 4; i > c.cursor_line; --i) keys += "press UP\n";
        for (int i = 4; i < c.cursor_line; ++i) keys += "press DOWN\n";
        keys += "press ALT+ENTER\n";
        for (int i = 0; i < c.downs_in_dialog; ++i) keys += "press DOWN\n";
        keys += "press ENTER\npress ENTER\n";
        DriverRun r = rig.run(keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(rig.lines(), c.program);
        EXPECT_EQ(rig.last->current_line, c.line);
        EXPECT_EQ(rig.last->block_start, -1);
        // The rig begins without a clipboard file, so its presence shows whether the command wrote
        // one: cutting does, clearing does not.
        EXPECT_EQ(rig.read_file(rig.memory.clipboard_path) != "<missing>", c.clipboard_written);
    }
}

TEST(RobotEditorBlock, ABlockOfOnlyTheEndMarkerIsUnmarked) {
    RobotEditorRig rig;
    rig.set_program(numbered(2));
    DriverRun r = rig.run(
        "nomouse\npress PGDN\npress ALT+S\npress ALT+B\npress ENTER\n"
        "press ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // The end marker is not a line that can be copied. The copy drops the block and writes no
    // clipboard file.
    EXPECT_EQ(rig.last->block_start, -1);
    EXPECT_EQ(rig.read_file(rig.memory.clipboard_path), "<missing>");
}

// A clipboard of any bytes pastes only its whole lines that assemble.
TEST(RobotEditorBlock, AHostileClipboardPastesOnlyGoodLines) {
    struct Case {
        const char* name;
        std::vector<uint8_t> clip;
        std::vector<std::string> pasted;
    };
    AssembledLine wait;
    ASSERT_TRUE(try_assemble_line("wait 7", wait));
    // The valid line comes from the assembler, so the cases do not depend on how "wait" is
    // encoded.
    std::vector<uint8_t> w(wait.bytes.begin(), wait.bytes.begin() + wait.size);
    // Puts the two count bytes in front, low byte first. The count is passed separately so that it
    // can disagree with the body.
    auto with_count = [](std::vector<uint8_t> body, size_t count) {
        body.insert(body.begin(), {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)});
        return body;
    };
    // The length bytes match, 2 on both sides, so the line can be stepped over although its
    // command is unknown.
    std::vector<uint8_t> unknown_command = {2, 250, 9, 2};
    // The line opens with length 3 but closes with 4, so it is not a whole line.
    std::vector<uint8_t> broken_frame = {3, 1, 2, 3, 4};
    std::vector<uint8_t> good_then_junk = w;
    good_then_junk.insert(good_then_junk.end(), unknown_command.begin(), unknown_command.end());
    good_then_junk.insert(good_then_junk.end(), w.begin(), w.end());
    good_then_junk.insert(good_then_junk.end(), broken_frame.begin(), broken_frame.end());
    // A count of 5000 is limited to the bytes that are there, so the one line still pastes. A
    // count one byte short cuts off the closing length byte, and that line is dropped. In the
    // mixed body the two good lines paste, while the unknown command between them and the broken
    // line at the end do not.
    const Case cases[] = {
        {"empty", {}, {}},
        {"count only", with_count({}, 0), {}},
        {"a count past the file", with_count(w, 5000), {"wait 7"}},
        {"an unknown command between good lines",
         with_count(good_then_junk, good_then_junk.size()),
         {"wait 7", "wait 7"}},
        {"an end marker inside", with_count({0, 0, 0}, 3), {}},
        {"a count cutting a line", with_count(w, w.size() - 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program({"end"});
        rig.write_file(
            rig.memory.clipboard_path,
            std::string_view(reinterpret_cast<const char*>(c.clip.data()), c.clip.size()));
        DriverRun r = rig.run("nomouse\npress ALT+P\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // Pasted lines go above the line the cursor is on, so "end" stays last.
        std::vector<std::string> expected = c.pasted;
        expected.push_back("end");
        EXPECT_EQ(rig.lines(), expected);
        EXPECT_TRUE(check_program(rig.bytes()).ok());
    }
}

TEST(RobotEditorBlock, ACutThatCannotWriteTheClipboardKeepsTheBlock) {
    RobotEditorRig rig;
    rig.set_program(numbered(3));
    // The directory "gone" is not created, so the clipboard file cannot be opened for writing.
    rig.memory.clipboard_path = rig.t.dir.path + "/gone/~ROBOCLP.TMP";
    DriverRun r =
        rig.run("nomouse\npress ALT+S\npress ALT+B\npress DOWN\npress ENTER\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reported("Error accessing clipboard file, ~ROBOCLP.TMP", 0x2601));
    // The lines are removed only after they are on the clipboard, so a failed write costs nothing.
    EXPECT_EQ(rig.lines(), numbered(3));
    // Alt+S alone marks a block of one line, with both ends on it.
    EXPECT_EQ(marked_lines(rig), std::make_pair(1, 1));
}

TEST(RobotEditorBlock, PastingWithoutAClipboard) {
    RobotEditorRig rig;
    rig.set_program({"end"});
    DriverRun r = rig.run("nomouse\npress ALT+INSERT\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // Failing to read the clipboard gives the same message as failing to write it, but with code
    // 0x2602 instead of 0x2601.
    EXPECT_TRUE(rig.reported("Error accessing clipboard file, ~ROBOCLP.TMP", 0x2602));
    EXPECT_EQ(rig.lines(), std::vector<std::string>{"end"});
}

// ---------------------------------------------------------------------------
// Export and import

TEST(RobotEditorFiles, ExportThenImportIntoAnotherRobot) {
    RobotEditorRig rig;
    const std::vector<std::string> texts = twelve_lines();
    rig.set_program(texts, 1);
    // Alt+Backspace empties the name field first, so the typed name replaces the default one
    // instead of following it.
    DriverRun r = rig.run(
        "nomouse\npress ALT+X\npress ALT+BACKSPACE\ntype \"PROG\"\n"
        "press ENTER\npress ENTER\npress ENTER\npress ESC\n",
        1);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    std::string expected;
    // The last line gets its line end too, so the file closes with a carriage return and a line
    // feed.
    for (const std::string& t : texts) expected += t + "\r\n";
    EXPECT_EQ(rig.read_file("PROG.TXT"), expected);
    // The name is remembered as typed, without the extension that the file got.
    EXPECT_EQ(rig.memory.export_name, "PROG");

    // Imported above the line the cursor is on, in the file's order.
    rig.set_program({"die"}, 2);
    // No name is typed: Enter takes the exported file from the import dialog.
    r = rig.run("nomouse\npress ALT+I\npress ENTER\npress ESC\n", 2);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    std::vector<std::string> both = texts;
    both.push_back("die");
    EXPECT_EQ(rig.lines(2), both);
    EXPECT_TRUE(rig.t.reporter.reports().empty());
}

// The programs the editor writes are what the world file keeps: a board
// robot typed in the editor, saved with the world and loaded into a fresh
// program, prints the typed lines.
TEST(RobotEditorFiles, TypedProgramsSurviveTheWorldFile) {
    test::FileSide side;
    ToolkitDriver d;
    EditorHooks hooks;
    RobotEditorMemory memory;
    memory.clipboard_path = side.t.dir.path + "/~ROBOCLP.TMP";
    side.put_robot(3, 5, 5, "Guard", {PROGRAM_START, PROGRAM_END});
    const std::vector<std::string> texts = twelve_lines();
    DriverRun r = d.run(typed_lines(texts) + "press ESC\n", [&](Toolkit& tk) {
        // The test side has its own context, so the toolkit is set here by hand, as the rig does
        // for its own.
        side.t.ctx.toolkit = &tk;
        RobotEditor editor(tk, side.t.ctx, hooks, memory, 3);
        editor.run();
    });
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    // The edited board is put into the board store before the save, so that the file gets the new
    // program.
    side.t.store.store_current();
    ASSERT_EQ(side.save("GUARD.KWT"), 0);

    // The second side has its own world and memory. Only the file's bytes are carried over, so the
    // program can have come from nowhere else.
    test::FileSide fresh;
    const std::vector<uint8_t> file = side.read("GUARD.KWT");
    fresh.write("GUARD.KWT", file);
    ASSERT_EQ(fresh.load("GUARD.KWT"), 0);
    // Board 0 must be the current one before its robots can be read from robot memory.
    fresh.t.store.make_current(0);
    const std::span<const uint8_t> program = fresh.t.memory.program_view(3);
    // The program is checked before the walk, which relies on correct line lengths to find the
    // next line and the end.
    ASSERT_TRUE(check_program(program).ok());
    std::vector<std::string> lines;
    const RobotProgram p(program);
    for (size_t at = FIRST_LINE; !p.is_end(at); at = p.next_line(at))
        lines.push_back(disassemble_line(program.subspan(at)));
    EXPECT_EQ(lines, texts);
}

TEST(RobotEditorFiles, ExportNamesAndBlocks) {
    struct Case {
        const char* name;
        const char* keys;  // after the program is on lines 1..3
        const char* file;
        const char* content;
    };
    const Case cases[] = {
        {"a long name is cut",
         "press ALT+X\npress ALT+BACKSPACE\ntype \"MYROBOTPROG\"\n"
         "press ENTER\npress ENTER\npress ENTER\n",
         "MYROBOTP.TXT", "wait 1\r\nwait 2\r\nwait 3\r\n"},
        {"a name with a dot is kept",
         "press ALT+X\npress ALT+BACKSPACE\ntype \"A.B\"\n"
         "press ENTER\npress ENTER\npress ENTER\n",
         "A.B", "wait 1\r\nwait 2\r\nwait 3\r\n"},
        {"current block without a block",
         "press ALT+X\npress ENTER\npress DOWN\npress ENTER\n"
         "press ENTER\n",
         "EXPORT.TXT", ""},
        {"the block through the block dialog",
         "press DOWN\npress ALT+S\npress DOWN\npress DOWN\npress ALT+E\npress ALT+B\n"
         "press DOWN\npress DOWN\npress DOWN\npress ENTER\npress ENTER\npress ENTER\npress ENTER\n"
         "press ENTER\n",
         "EXPORT.TXT", "wait 2\r\nwait 3\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program(numbered(3));
        DriverRun r = rig.run(std::string("nomouse\n") + c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // A file that was not created reads as "<missing>", so the case that expects empty content
        // also proves that the file exists.
        EXPECT_EQ(rig.read_file(c.file), c.content);
        EXPECT_TRUE(rig.t.reporter.reports().empty());
    }
}

TEST(RobotEditorFiles, ExportOfAProtectedWorldAsksThePassword) {
    RobotEditorRig rig;
    rig.set_program(numbered(2));
    // The export asks for the password in this mode. The prompt is scripted, so the answers are
    // queued before the run that uses them.
    rig.t.world->protection_mode = NO_EDIT_PROTECTION;
    std::strcpy(rig.t.world->password, "secret");
    ScriptedPasswordPrompt prompt;
    prompt.type("wrong");
    rig.t.ctx.password = &prompt;
    rig.t.reporter.answer_next(OPT_OK);  // "Invalid password": give up
    DriverRun r = rig.run("nomouse\npress ALT+X\npress ENTER\npress ENTER\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(prompt.times_asked(), 1);
    // After the refusal no file is created, not even an empty one.
    EXPECT_EQ(rig.read_file("EXPORT.TXT"), "<missing>");

    // The stored password is in lower case and the typed one in capitals, so the comparison must
    // ignore case. The earlier refusal does not stop a second try.
    prompt.type("SECRET");
    r = rig.run("nomouse\npress ALT+X\npress ENTER\npress ENTER\npress ENTER\n");
    EXPECT_EQ(rig.read_file("EXPORT.TXT"), "wait 1\r\nwait 2\r\n");
}

// Text files from anywhere: what each imports and what it reports.
TEST(RobotEditorFiles, HostileImports) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> imported;
        std::string message;  // empty: none
        uint16_t code;
    };
    std::string huge;
    // A line takes 206 bytes with its line end, so the file has 400 * 206 = 82400 bytes.
    for (int i = 0; i < 400; ++i) huge += "* \"" + std::string(200, 'x') + "\"\r\n";
    // A carriage return and a line feed next to each other, in either order, count as one line
    // end. So "wait 1\r\n\n\rx" is "wait 1", a blank line and the single character x. A bad
    // command ends the import, and "wait 4" after it is not read, whereas an overlong line is
    // skipped and "wait 2" still comes in. The binary text is given with its length because it
    // contains a zero byte.
    const Case cases[] = {
        {"a last line without its end", "wait 1\nwait 2", {"wait 1", "wait 2"}, "", 0},
        {"a last line of one character is dropped", "wait 1\r\n\n\rx", {"wait 1", ""}, "", 0},
        {"line ends of every kind",
         "wait 1\rwait 2\n\rwait 3\r\nwait 4",
         {"wait 1", "wait 2", "wait 3", "wait 4"},
         "",
         0},
        {"a bad third line keeps the first two",
         "wait 1\nwait 2\nfoo bar\nwait 4\n",
         {"wait 1", "wait 2"},
         "Bad robot command",
         0x2401},
        {"an overlong line is skipped",
         "wait 1\n" + std::string(5000, 'w') + "\nwait 2\n",
         {"wait 1", "wait 2"},
         "Line too long to import",
         0x2901},
        {"binary bytes",
         std::string("wait 1\0\xff\xfe\x80\x01garbage\x7f", 18),
         {"wait 1"},
         "Bad robot command",
         0x2401},
        {"more than robot memory holds",
         huge,
         {},
         "Code/message is too large to fit into robot memory",
         0x2203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program({"end"});
        rig.write_file("IN.TXT", c.content);
        DriverRun r = rig.run("nomouse\npress ALT+I\npress ENTER\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        std::vector<std::string> lines = rig.lines();
        EXPECT_TRUE(check_program(rig.bytes()).ok());
        // The list must not be empty before its last line is read and removed.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "end");
        // The robot's own line was below the cursor and is still last. What remains is what the
        // import added.
        lines.pop_back();
        // How many lines fit depends on the memory, so this case checks a range: the import keeps
        // what it had when the space ran out, and no more than a slot can hold.
        if (c.code == 0x2203) {
            // As many as fit, each a whole line of the file.
            EXPECT_GT(lines.size(), 100u);
            EXPECT_LT(lines.size(), 400u);
            EXPECT_LE(rig.bytes().size(), MAX_ITEM_SLOT);
        } else {
            EXPECT_EQ(lines, c.imported);
        }
        if (c.message.empty()) {
            EXPECT_TRUE(rig.t.reporter.reports().empty());
        } else {
            EXPECT_TRUE(rig.reported(c.message, c.code));
        }
    }
}

TEST(RobotEditorFiles, FilesThatCannotBeOpened) {
    struct Case {
        const char* name;
        const char* keys;
        const char* message;
        uint16_t code;
    };
    const Case cases[] = {
        {"export", "press ALT+X\npress ENTER\npress ENTER\npress ENTER\n", "Error exporting robot",
         0x2701},
        {"import", "press ALT+I\npress ENTER\n", "Error importing robot", 0x2801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program(numbered(2));
        // The file exists before the error is armed, so the import can only fail because of the
        // error. Writing it later would use the error up.
        rig.write_file("IN.TXT", "wait 9\n");
        // The disk fails the next open of a file.
        rig.t.platform.files.inject_device_error(EIO);
        DriverRun r = rig.run(std::string("nomouse\n") + c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_TRUE(rig.reported(c.message, c.code));
        EXPECT_EQ(rig.lines(), numbered(2));
    }
}

TEST(RobotEditorFiles, AnOverlongLineWithFailEndsTheImport) {
    RobotEditorRig rig;
    rig.set_program({"end"});
    rig.write_file("IN.TXT", "wait 1\n" + std::string(700, 'w') + "\nwait 2\n");
    // The same kind of line is skipped in the cases above. Here the queued answer ends the import,
    // so "wait 1" stays and "wait 2" is not read.
    rig.t.reporter.answer_next(OPT_FAIL);
    DriverRun r = rig.run("nomouse\npress ALT+I\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.lines(), (std::vector<std::string>{"wait 1", "end"}));
}

// ---------------------------------------------------------------------------
// Typing aids and options

TEST(RobotEditorTyping, AidsTypeAtTheCursor) {
    struct Case {
        const char* name;
        const char* keys;
        const char* field;  // the field's text afterwards
    };
    // F4 looks at the whole word around or before the cursor but types at the cursor itself: two
    // steps back in "Robot" still find the thing, and the text lands between "Rob" and "ot".
    // Blanks after "Sign" are kept, and the typed text adds its own. The three steps left in "Gem
    // to" put the cursor right after "Gem".
    const Case cases[] = {
        {"a macro", "press F6\ntype \"'A'\"\n", "CHAR 'A'"},
        {"the last colour", "type \"color \"\npress F2\npress ENTER\n", "color c0f"},
        {"the last character", "type \"char '\"\npress F3\npress ENTER\n", "char '\xe2\x96\x88"},
        {"a thing without parameters to choose", "type \"put c0f Robot\"\npress F4\n",
         "put c0f Robot p??"},
        {"the word before blanks", "type \"put c0f Sign  \"\npress F4\n", "put c0f Sign   p??"},
        {"a thing with nothing to choose",
         "type \"put c0f Gem to\"\npress LEFT\npress LEFT\n"
         "press LEFT\npress F4\n",
         "put c0f Gem p00 to"},
        {"the whole word around the cursor",
         "type \"put c0f Robot\"\npress LEFT\npress LEFT\n"
         "press F4\n",
         "put c0f Rob p??ot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        DriverRun r = rig.run(std::string("nomouse\n") + c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        const std::string field = c.field;
        // Sixty cells are read and then cut by bytes, because the dump is UTF-8: the block
        // character is three bytes long but fills one cell.
        EXPECT_EQ(dump_cells(r.dump, 11, 2, 60).substr(0, field.size()), field);
        EXPECT_TRUE(rig.t.reporter.reports().empty());
        // Nothing is stored while the aids type.
        EXPECT_TRUE(rig.lines().empty());
    }
}

// F2 types the colour the selector gives (here the one it starts on).
TEST(RobotEditorTyping, ColoursAndWildcards) {
    struct Case {
        int color;
        const char* typed;
    };
    // The first digit is the background and the second the foreground, so 0x1F gives "c1f". A
    // wildcard puts a question mark in place of the half that is left open: the foreground
    // wildcard plus 12 gives "c?C", and the background wildcard plus 10 gives "cA?".
    const Case cases[] = {
        {0x1F, "c1f"},
        {0xA0, "ca0"},
        {WILDCARD_FOREGROUND + 12, "c?C"},
        {WILDCARD_BACKGROUND + 10, "cA?"},
        {WILDCARD_ANY, "c??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RobotEditorRig rig;
        // The selector starts on the last colour, so Enter alone picks the case's value.
        rig.memory.last_color = c.color;
        DriverRun r = rig.run("nomouse\npress F2\npress ENTER\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        // The fourth cell must be blank, which shows that nothing follows the three typed
        // characters.
        EXPECT_EQ(dump_cells(r.dump, 11, 2, 4), std::string(c.typed) + " ");
        EXPECT_EQ(rig.memory.last_color, c.color);
    }
}

TEST(RobotEditorTyping, F4WithoutAThingReports) {
    RobotEditorRig rig;
    DriverRun r = rig.run("nomouse\ntype \"put foo\"\npress F4\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reported("Invalid \"thing\" for parameters", 0x2501));
    // The field keeps its text, with no parameter added.
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 8), "put foo ");
}

TEST(RobotEditorTyping, TheLabelMacroStoresItsLine) {
    RobotEditorRig rig;
    DriverRun r = rig.run("nomouse\npress F10\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    // The script presses no Enter of its own, yet the macro's line is in the program after Esc.
    EXPECT_EQ(rig.lines(), std::vector<std::string>{": \"PLAYERSHOT\""});
}

TEST(RobotEditorTyping, F5TypesTheRowsOfTheEditedCharacter) {
    RobotEditorRig rig;
    std::array<uint8_t, GLYPH_ROWS> rows{};
    // Row i gets i * 17, which prints as the same hex digit twice: row 9 is 153, or $99. A swapped
    // or missing row is then easy to see.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 17);
    rig.d.charset.set_glyph(1, rows);
    // The character editor starts on character 1 and is left with Esc.
    DriverRun r = rig.run("nomouse\npress F5\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // A value with its blank takes 4 cells, so 41 cells show ten rows and the sign that opens the
    // next.
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 41), "$00 $11 $22 $33 $44 $55 $66 $77 $88 $99 $");
}

TEST(RobotEditorTyping, OptionsApplyOnlyOnOk) {
    RobotEditorRig rig;
    rig.set_program({"wait 5"});
    // Cancel: the macro typed into the dialog is not kept.
    DriverRun r = rig.run(
        "nomouse\npress ALT+O\npress ALT+BACKSPACE\ntype \"DIE\"\npress ESC\n"
        "press ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    // The first Esc closes the dialog and the second the editor. The first macro still has the
    // text it had before.
    EXPECT_EQ(rig.memory.macros[0], "CHAR ");
    // OK: the macro and the lower-case switch (its first check box) change.
    std::string keys = "nomouse\npress ALT+O\npress ALT+BACKSPACE\ntype \"DIE\"\n";
    // The dialog opens on the first of the five macro fields, F6 to F10, so five Tabs lead to the
    // first check box.
    for (int i = 0; i < 5; ++i) keys += "press TAB\n";
    keys += "press SPACE\npress END\npress ENTER\n";
    r = rig.run(keys);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.memory.macros[0], "DIE");
    EXPECT_FALSE(rig.memory.options.lowercase_keywords);
    // The line is printed again with the new option, in capitals.
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 6), "WAIT 5");
}

// ---------------------------------------------------------------------------
// Memory limits and the screen

TEST(RobotEditorMemoryLimits, ALineThatDoesNotFit) {
    struct Case {
        const char* name;
        uint8_t answer;
        int line;
        const char* field;
    };
    const Case cases[] = {
        {"O keeps the typed text on the line", OPT_OK, 1, "* \"a long message line\""},
        {"F keeps the stored line and carries out the key", OPT_FAIL, 2, "      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotEditorRig rig;
        rig.set_program({"end"});
        // Memory is filled after the robot has its program, so the short line is stored but the
        // longer one cannot replace it.
        rig.fill_board_half();
        rig.t.reporter.answer_next(c.answer);
        DriverRun r = rig.run(
            "nomouse\npress ALT+BACKSPACE\ntype \"* \\\"a long message line\\\"\"\n"
            "press DOWN\n");
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_TRUE(rig.reported("Code/message is too large to fit into robot memory", 0x2204));
        EXPECT_EQ(rig.lines(), std::vector<std::string>{"end"});
        EXPECT_EQ(rig.last->current_line, c.line);
        EXPECT_EQ(dump_cells(r.dump, 11, 2, static_cast<int>(std::strlen(c.field))), c.field);
    }
}

TEST(RobotEditorMemoryLimits, InsertsThatDoNotFit) {
    RobotEditorRig rig;
    rig.set_program({"wait 1", "wait 2"});
    rig.fill_board_half();
    // Enter at column 0 with O: no blank line, the cursor stays; then a paste
    // that does not fit changes nothing.
    AssembledLine wait;
    ASSERT_TRUE(try_assemble_line("wait 7", wait));
    // The clipboard is written directly, so the paste has a valid line and can fail only for lack
    // of space.
    ASSERT_TRUE(write_clipboard(rig.t.platform.files, rig.memory.clipboard_path, wait.span()));
    const std::vector<uint8_t> before = rig.bytes();
    // The two failures have the same message, so the codes tell them apart: 0x2203 for the blank
    // line and 0x2205 for the paste.
    DriverRun r = rig.run("nomouse\npress ENTER\npress ALT+P\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reported("Code/message is too large to fit into robot memory", 0x2203));
    EXPECT_TRUE(rig.reported("Code/message is too large to fit into robot memory", 0x2205));
    // Comparing the bytes also catches an insertion that was started and then given up halfway.
    EXPECT_EQ(rig.bytes(), before);
    EXPECT_EQ(rig.last->current_line, 1);
}

TEST(RobotEditorMemoryLimits, EnterWithFailMovesOnWithoutTheBlankLine) {
    RobotEditorRig rig;
    rig.set_program({"wait 1", "wait 2"});
    rig.fill_board_half();
    rig.t.reporter.answer_next(OPT_FAIL);
    DriverRun r = rig.run("nomouse\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_TRUE(rig.reported("Code/message is too large to fit into robot memory", 0x2203));
    EXPECT_EQ(rig.lines(), (std::vector<std::string>{"wait 1", "wait 2"}));
    EXPECT_EQ(rig.last->current_line, 2);
}

TEST(RobotEditorMemoryLimits, SizeLimitInTheHeader) {
    struct Case {
        int slot;
        std::string limit;
    };
    RobotEditorRig probe;
    // Measured on a rig of its own before an editor runs. The rigs in the loop start out the same,
    // so the number holds for them too.
    const uint32_t free = probe.t.memory.free_count();
    // The global robot has a fixed limit, while a board robot's limit depends on the free memory
    // and is capped at MAX_ITEM_SLOT.
    const Case cases[] = {
        {GLOBAL_ROBOT, "31744"},
        {1, std::to_string(std::min<uint32_t>(free + 16, MAX_ITEM_SLOT))},
    };
    for (const Case& c : cases) {
        RobotEditorRig rig;
        DriverRun r = rig.run("nomouse\n", c.slot);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(dump_cells(r.dump, 0, 58, 5), c.limit) << c.slot;
    }
}

TEST(RobotEditorScreen, RowsAroundTheLine) {
    RobotEditorRig rig;
    rig.set_program(numbered(3));
    // Without highlighting a program line has one colour, so a single cell is enough to check it.
    rig.memory.options.syntax_highlighting = false;
    DriverRun r = rig.run("nomouse\npress DOWN\n");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // Header and frame rows.
    EXPECT_EQ(dump_cells(r.dump, 0, 0, 31), " Line: 00002" + std::string(9, ' ') + "Character:");
    EXPECT_EQ(dump_colors(r.dump, 0, 0, 2), "4E4E");
    EXPECT_EQ(dump_colors(r.dump, 0, 7, 1), "4F");
    EXPECT_EQ(dump_cells(r.dump, 1, 0, 3), "┬──");
    EXPECT_EQ(dump_cells(r.dump, 21, 78, 2), "─┴");
    EXPECT_EQ(dump_text_row(r.dump, 22),
              " F1:Help  F2:Color  F3:Char  F4:Param  F5:Char edit  F6-F10:Macros  (see Alt+O) ");
    EXPECT_EQ(dump_colors(r.dump, 24, 0, 1), "1F");
    // Line 1 above the field, line 3 and the end marker below, empty rows beyond.
    EXPECT_EQ(dump_cells(r.dump, 10, 0, 9), "│ wait 1 ");
    EXPECT_EQ(dump_colors(r.dump, 10, 2, 1), "8E");
    EXPECT_EQ(dump_cells(r.dump, 9, 0, 3), "│  ");
    EXPECT_EQ(dump_colors(r.dump, 9, 1, 1), "8F");
    EXPECT_EQ(dump_cells(r.dump, 11, 2, 6), "wait 2");
    EXPECT_EQ(dump_colors(r.dump, 11, 2, 1), "8B");
    EXPECT_EQ(dump_cells(r.dump, 12, 2, 6), "wait 3");
    EXPECT_EQ(dump_cells(r.dump, 13, 0, 3), "│  ");
    EXPECT_EQ(dump_colors(r.dump, 13, 0, 1), "8E");
    EXPECT_EQ(dump_colors(r.dump, 14, 0, 1), "8F");
}

TEST(RobotEditorScreen, TheScreenItFoundIsPutBack) {
    RobotEditorRig rig;
    // A coloured letter is drawn first, on a row the editor covers. An editor that merely cleared
    // the screen on leaving would lose it and fail the comparison.
    DriverRun before = rig.d.run(
        "nomouse\n", [](Toolkit& tk) { tk.screen.put_cell('Q', 0x1E, 40, 12, tk.page()); });
    DriverRun r = rig.run("nomouse\ntype \"wait 1\"\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(r.dump, before.dump);
}

}  // namespace
}  // namespace kw
