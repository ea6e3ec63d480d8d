// The help viewer on the headless toolkit: the window and its lines as
// drawn, the keys and clicks, the jumps it hands back, printing, and the
// opener over the help file.
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_document.h"
#include "help/help_file.h"
#include "help/help_printer.h"
#include "help/help_source.h"
#include "platform/memory_budget.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"
#include "ui/key_input.h"
#include "world/world.h"

namespace kw {
namespace {

// Line 0 is centred, 1 an anchor, 2 a link to it, 3 a link to a missing
// anchor, 4 a link to another document, then plain lines up to 19.
std::string test_source() {
    std::string s =
        "$Centred\n:top|Anchor line\n>top|Local link\n>missing|Broken link\n"
        "<OTHER.HLP:far|Remote link\n";
    for (int i = 5; i < 20; ++i) {
        s += "Line ";
        s += std::to_string(i);
        s += "\n";
    }
    return s;
}

struct Viewed {
    DriverRun run;
    HelpViewerResult result;
};

Viewed view(ToolkitDriver& d, std::string_view script, uint32_t start_line = 0,
            HelpPrinter* printer = nullptr) {
    const CompiledHelpDocument doc = compile_help_source("t.txt", test_source());
    const std::vector<HelpLine> lines = parse_help_document(doc.bytes);
    Viewed v;
    v.run = d.run(script, [&](Toolkit& tk) {
        v.result = help_viewer(tk, TextFrameColors{}, doc.bytes,
                               static_cast<uint32_t>(lines[start_line].offset), printer);
    });
    return v;
}

// The text of the current line, as row 12 shows it from column 8.
std::string current(const DriverRun& r) {
    std::string s = dump_cells(r.dump, 12, 8, 40);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

TEST(HelpViewer, TheWindowAndItsLinesAsDrawn) {
    ToolkitDriver d;
    const Viewed v = view(d, "nomouse\npress DOWN\npress DOWN", 0);
    ASSERT_EQ(v.run.end, RunEnd::SCRIPT_ENDED);
    const std::string& s = v.run.dump;
    EXPECT_EQ(dump_cells(s, 4, 34, 11), "   Help    ");
    EXPECT_EQ(dump_cells(s, 20, 13, 20), "↕:Scroll text  Esc:E");
    EXPECT_EQ(dump_cells(s, 21, 20, 15), "F1:Help on Help");
    EXPECT_EQ(dump_cells(s, 12, 6, 1), "►");
    EXPECT_EQ(dump_cells(s, 12, 73, 1), "◄");
    EXPECT_EQ(dump_cells(s, 5, 74, 1), "┘");
    EXPECT_EQ(dump_cells(s, 22, 74, 1), "┘");
    // The link on row 12 with its arrow in the arrow colour, the text from 10.
    EXPECT_EQ(dump_cells(s, 12, 8, 12), "► Local link");
    EXPECT_EQ(dump_colors(s, 12, 8, 1), "8E");
    EXPECT_EQ(dump_colors(s, 12, 10, 1), "8F");
    // The anchor above it from column 8; the centred line at 40 - 7 / 2.
    EXPECT_EQ(dump_cells(s, 11, 8, 11), "Anchor line");
    EXPECT_EQ(dump_cells(s, 10, 37, 7), "Centred");
    EXPECT_EQ(dump_cells(s, 10, 36, 1), " ");
    // Rows before the first line are blank; six lines show below.
    EXPECT_EQ(dump_cells(s, 9, 7, 66), std::string(66, ' '));
    EXPECT_EQ(dump_cells(s, 18, 8, 6), "Line 8");
    EXPECT_EQ(dump_cells(s, 12, 6, 1), "►");
}

TEST(HelpViewer, TheHelpWindowAsDrawn) {
    ToolkitDriver d;
    const Viewed v = view(d, "nomouse", 2);
    ASSERT_EQ(v.run.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("help_window");
    EXPECT_TRUE(expected == v.run.dump) << dump_difference(expected, v.run.dump);
}

TEST(HelpViewer, EveryWindowTypesFrame) {
    const struct {
        int type;
        const char* title;
        int key_column;
        const char* keys;
        int bottom;
    } cases[] = {
        {TEXT_WINDOW_SCROLL, "  Scroll   ", 21, "↕: Scroll text   Esc/Enter: End reading", 21},
        {TEXT_WINDOW_SIGN, "   Sign    ", 21, "↕: Scroll text   Esc/Enter: End reading", 21},
        {TEXT_WINDOW_SCROLL_EDITOR, "Edit Scroll", 13,
         "↕↔: Move cursor   Alt+C: Character   Esc: Done editing", 21},
        {TEXT_WINDOW_HELP, "   Help    ", 13,
         "↕:Scroll text  Esc:Exit help  Enter:Select  Alt+P:Print", 22},
        {TEXT_WINDOW_ROBOT_BOX, "           ", 21, "↕:Scroll text  Esc:Exit  Enter:Select", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ToolkitDriver d;
        const DriverRun r =
            d.run("nomouse", [&](Toolkit& tk) { draw_text_frame(tk, TextFrameColors{}, c.type); });
        const std::string keys = c.keys;
        // The key line's characters, counted as cells.
        int cells = 0;
        for (unsigned char ch : keys) cells += (ch & 0xC0) != 0x80;
        EXPECT_EQ(dump_cells(r.dump, 4, 34, 11), c.title);
        EXPECT_EQ(dump_cells(r.dump, 20, c.key_column, cells), keys);
        EXPECT_EQ(dump_colors(r.dump, 20, c.key_column, 1), "87");
        EXPECT_EQ(dump_cells(r.dump, c.bottom, 5, 1), "└");
        EXPECT_EQ(dump_cells(r.dump, 19, 74, 1), "┘");
        EXPECT_EQ(dump_cells(r.dump, 12, 73, 1), "◄");
        EXPECT_EQ(dump_colors(r.dump, 12, 6, 1), "80");
    }
}

TEST(HelpViewer, TheLastLineAndBlankRowsBelowIt) {
    ToolkitDriver d;
    const Viewed v = view(d, "nomouse\npress END\npress DOWN", 0);
    EXPECT_EQ(current(v.run), "Line 19");
    EXPECT_EQ(dump_cells(v.run.dump, 13, 7, 66), std::string(66, ' '));
    EXPECT_EQ(dump_cells(v.run.dump, 11, 8, 7), "Line 18");
}

TEST(HelpViewer, KeysAndClicksMoveTheCurrentLine) {
    const struct {
        const char* script;
        uint32_t start;
        const char* current;
        int beeps;
    } cases[] = {
        {"press UP", 0, "Centred", 0},  // the first line cannot be left upward
        {"press DOWN\npress DOWN\npress UP", 0, "Anchor line", 0},
        {"press PGDN", 0, "Line 6", 0},
        {"press PGDN\npress PGDN\npress PGDN\npress PGDN", 0, "Line 19", 0},
        {"press PGUP", 15, "Line 9", 0},
        {"press HOME", 15, "Centred", 0},
        {"press ENTER", 2, "Anchor line", 0},    // a link within the document
        {"press ENTER", 3, "Line 19", 0},        // its anchor missing: the last line
        {"press ENTER", 10, "Line 10", 0},       // a plain line: nothing
        {"click 20 12", 10, "Line 10", 0},       // the current row, not a link
        {"click 20 12", 2, "Anchor line", 0},    // the current row as Enter
        {"click 20 6", 10, "► Remote link", 0},  // six rows up
        {"click 71 18", 10, "Line 16", 0},
        {"press A\npress TAB", 10, "Line 10", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ToolkitDriver d;
        const Viewed v = view(d, c.script, c.start);
        ASSERT_EQ(v.run.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(current(v.run), c.current);
        EXPECT_EQ(d.beeps, c.beeps);
    }
}

TEST(HelpViewer, WhatEndsIt) {
    const struct {
        const char* script;
        uint32_t start;
        bool jump;
        const char* document;
        const char* label;
    } cases[] = {
        {"press ESC", 5, false, "", ""},
        {"click 5 12", 5, false, "", ""},   // left of the text
        {"click 72 12", 5, false, "", ""},  // right of it
        {"click 20 19", 5, false, "", ""},  // below the body
        {"press ENTER", 4, true, "OTHER.HLP", "far"},
        {"click 30 12", 4, true, "OTHER.HLP", "far"},
        {"press F1", 5, true, "HELPONHE.HLP", "000"},
        {"press ALT+F1", 5, true, "MAIN.HLP", "072"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ToolkitDriver d;
        d.toolkit.help_opener = &d.help;
        const Viewed v = view(d, c.script, c.start);
        ASSERT_EQ(v.run.end, RunEnd::RETURNED);
        EXPECT_EQ(v.result.jump, c.jump);
        EXPECT_EQ(v.result.document, c.document);
        EXPECT_EQ(v.result.label, c.label);
        // The viewer handles F1 itself and gives help back as it found it.
        EXPECT_TRUE(d.help.topics.empty());
        EXPECT_TRUE(d.toolkit.help.enabled);
    }
}

TEST(HelpViewer, AFadedScreenIsShownWhileItRuns) {
    ToolkitDriver d;
    d.toolkit.palette = &d.palette;
    d.palette.fade_out_now();
    d.screen.clear_page('.', 0x21, 0);
    const CompiledHelpDocument doc = compile_help_source("t.txt", "one\n");
    auto viewer = [&](Toolkit& tk) { help_viewer(tk, TextFrameColors{}, doc.bytes, 1, nullptr); };
    // While it waits for a key the palette is back and the screen was blanked under it.
    const DriverRun waiting = d.run("nomouse", viewer);
    EXPECT_FALSE(d.palette.palette_faded());
    EXPECT_EQ(dump_cells(waiting.dump, 0, 0, 3), "   ");
    // Closed, the screen is faded again.
    d.palette.fade_out_now();
    d.run("nomouse\npress ESC", viewer);
    EXPECT_TRUE(d.palette.palette_faded());
}

TEST(HelpViewer, PrintingTranslatesWhatThePrinterCannotShow) {
    const std::string source =
        "~4Hello\n$Mid\n>a|Link\n:a|Anchor\nctl \\x01\\x10\\x1f del \\x7f ff \\xff\n"
        "skip\\x05|\n@1~~x ~z\n";
    const CompiledHelpDocument doc = compile_help_source("p.txt", source);
    ASSERT_TRUE(doc.faults.empty());
    RecordingPrinter printer;
    ASSERT_TRUE(print_help_document(doc.bytes, printer));
    std::string expected = "\n\r";
    expected += "Hello\n\r";
    expected += std::string(40 - 1, ' ') + "Mid\n\r";
    expected += "> Link\n\r";
    expected += "Anchor\n\r";
    expected += "ctl o>v del \xfe ff  \n\r";
    expected += "skip     |\n\r";
    expected += "x z\n\r";
    EXPECT_EQ(std::string(printer.bytes.begin(), printer.bytes.end()), expected);
    EXPECT_EQ(printer.flushes, 7);

    // A printer that stops taking bytes stops the printing.
    RecordingPrinter full(10);
    EXPECT_FALSE(print_help_document(doc.bytes, full));
    EXPECT_EQ(full.bytes.size(), 10u);
}

TEST(HelpViewer, AltPPrintsAndARefusingPrinterBeeps) {
    ToolkitDriver d;
    RecordingPrinter printer;
    view(d, "press ALT+P", 0, &printer);
    EXPECT_FALSE(printer.bytes.empty());
    EXPECT_EQ(d.beeps, 0);
    RecordingPrinter refusing(0);
    ToolkitDriver d2;
    view(d2, "press ALT+P", 0, &refusing);
    EXPECT_EQ(d2.beeps, 1);
    ToolkitDriver d3;
    view(d3, "press ALT+P", 0, nullptr);
    EXPECT_EQ(d3.beeps, 1);
}

TEST(HelpViewer, ThePrinterFileCollectsEveryPrint) {
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.files.set_current_directory(::testing::TempDir()));
    (void)platform.files.remove(HELP_PRINT_FILE);
    const CompiledHelpDocument doc = compile_help_source("p.txt", "\\xdb box\n");
    for (int i = 0; i < 2; ++i) {
        FilePrinter printer(platform.files);
        ASSERT_TRUE(print_help_document(doc.bytes, printer));
    }
    File f = platform.files.open(HELP_PRINT_FILE, OpenMode::READ);
    ASSERT_TRUE(f.is_open());
    std::vector<uint8_t> bytes(f.size());
    ASSERT_EQ(f.read(bytes), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\n\xe2\x96\x88 box\n\n\xe2\x96\x88 box\n");
    (void)platform.files.remove(HELP_PRINT_FILE);
}

// A help file of two documents written into the driver's files.
class OpenerTest : public ::testing::Test {
protected:
    void write_help(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(d.platform.files.set_current_directory(::testing::TempDir()));
        File f = d.platform.files.create(help_name);
        ASSERT_TRUE(f.write(bytes));
    }
    std::vector<uint8_t> two_documents() {
        const CompiledHelpDocument a = compile_help_source(
            "helponhe.txt",
            ":000|On help\n<MAIN.HLP:072|to main\n<MAIN.HLP:nope|bad\n<NONE.HLP:x|none\n");
        const CompiledHelpDocument b = compile_help_source("main.txt", "first\n:072|Contents\n");
        return write_help_file({{a.name, a.bytes}, {b.name, b.bytes}},
                               {{0, 0, a.topics[0].offset}, {72, 1, b.topics[0].offset}});
    }
    DriverRun open(std::string_view script, uint16_t topic, HelpFileOpener& opener) {
        install_help(d.toolkit, opener);
        return d.run(script, [&](Toolkit& tk) {
            tk.help.context = 72;
            open_help_topic(tk, topic);
            EXPECT_EQ(tk.help.context, 72);
        });
    }
    ToolkitDriver d;
    // One file per test: the tests run in parallel in the same directory.
    const std::string help_name = std::string("kw_opener_") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                  ".fil";
};

TEST_F(OpenerTest, FollowsJumpsAcrossDocumentsAndPutsTheScreenBack) {
    write_help(two_documents());
    HelpFileOpener opener(d.toolkit, d.platform.files, help_name);
    install_help(d.toolkit, opener);
    d.screen.clear_page('.', 0x21, 0);
    const std::string before = d.dump();
    const struct {
        const char* script;
        int documents;
    } cases[] = {
        {"nomouse\npress ESC", 1},
        {"nomouse\npress DOWN\npress ENTER\npress F1\npress ESC", 3},
        {"nomouse\npress ALT+F1\npress ESC", 2},
        {"nomouse\npress DOWN\npress DOWN\npress ENTER", 1},  // a missing anchor closes
        {"nomouse\npress END\npress ENTER", 1},               // a missing document closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const DriverRun run = open(c.script, 0, opener);
        EXPECT_EQ(run.end, RunEnd::RETURNED);
        EXPECT_EQ(opener.documents_shown, c.documents);
        EXPECT_EQ(run.dump, before);
    }
    EXPECT_EQ(d.beeps, 0);
    // Topic 0, down to the link, Enter: MAIN.HLP at its anchor.
    const DriverRun r = open("nomouse\npress DOWN\npress ENTER", 0, opener);
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(current(r), "Contents");
}

TEST_F(OpenerTest, TheWindowTakesTheWorldsScrollColours) {
    write_help(two_documents());
    HelpFileOpener opener(d.toolkit, d.platform.files, help_name);
    const std::string plain = open("nomouse", 0, opener).dump;
    // A world at its default colours looks as no world does.
    World world;
    opener.world = &world;
    EXPECT_EQ(open("nomouse", 0, opener).dump, plain);
    // Changed colours: the frame is drawn in the world's own.
    world.game.scroll_colors = {0x1F, 0x17, 0x10, 0x1F, 0x1C};
    const std::string coloured = open("nomouse", 0, opener).dump;
    ASSERT_NE(coloured, plain);
    const auto count = [](const std::string& dump, const char* color) {
        int n = 0;
        for (int row = 0; row < 25; ++row) {
            const std::string colors = dump_colors(dump, row, 0, 80);
            for (size_t i = 0; i + 1 < colors.size(); i += 2) n += colors.compare(i, 2, color) == 0;
        }
        return n;
    };
    for (const char* old : {"8F", "87", "8E"}) EXPECT_EQ(count(coloured, old), 0) << old;
    EXPECT_EQ(count(coloured, "1F"), count(plain, "8F"));
}

TEST_F(OpenerTest, AMissingOrDamagedFileOrTopicBeeps) {
    write_help(two_documents());
    HelpFileOpener missing(d.toolkit, d.platform.files, "no_such_help.fil");
    install_help(d.toolkit, missing);
    EXPECT_EQ(open("nomouse", 0, missing).end, RunEnd::RETURNED);
    EXPECT_EQ(d.beeps, 1);

    HelpFileOpener opener(d.toolkit, d.platform.files, help_name);
    install_help(d.toolkit, opener);
    EXPECT_EQ(open("nomouse", 50, opener).end, RunEnd::RETURNED);   // no document
    EXPECT_EQ(open("nomouse", 900, opener).end, RunEnd::RETURNED);  // past the table
    EXPECT_EQ(d.beeps, 3);

    // No memory for the document: the samples are asked to give some back.
    MemoryBudget budget(1000);
    int released = 0;
    opener.budget = &budget;
    opener.release_samples = [&] { ++released; };
    EXPECT_EQ(open("nomouse", 0, opener).end, RunEnd::RETURNED);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(d.beeps, 4);
    budget.set_limit(100000);
    EXPECT_EQ(open("nomouse", 0, opener).end, RunEnd::SCRIPT_ENDED);
}

}  // namespace
}  // namespace kw
