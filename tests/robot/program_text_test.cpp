/*
 * Checks the conversion between program bytes and text in both directions, and how text is cut
 * into lines. text_to_program and import_text both assemble text but differ on a line they cannot
 * assemble: the first lists it as rejected and goes on, the second reports an error and stops.
 * import_text hands its assembled lines to an ImportSink, which may refuse them, and takes the
 * answer to its error box from the reporter, so the tests set that answer beforehand.
 */
#include "robot/program_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robot/assembler.h"
#include "services/error_box.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

using test::hex_bytes;
using test::to_hex;

// Collects lines until END, which brings no line of its own. An overlong line is kept with a
// "LONG:" prefix, so the tests can see both its status and its text.
std::vector<std::string> read_lines(std::string_view text) {
    TextLineReader reader(text);
    std::vector<std::string> lines;
    std::string_view line;
    for (;;) {
        TextLineReader::Status s = reader.next(line);
        if (s == TextLineReader::Status::END) break;
        lines.push_back((s == TextLineReader::Status::TOO_LONG ? "LONG:" : "") + std::string(line));
    }
    return lines;
}

TEST(ProgramText, LineEnds) {
    using L = std::vector<std::string>;
    EXPECT_EQ(read_lines("end\r\nwait 5\r\n"), (L{"end", "wait 5"}));
    // A lone \n, a lone \r and the pair \n\r each count as one line end, so no empty line appears
    // between c3 and d4.
    EXPECT_EQ(read_lines("a1\nb2\rc3\n\rd4"), (L{"a1", "b2", "c3", "d4"}));
    EXPECT_EQ(read_lines("a1\n\nb2"), (L{"a1", "", "b2"}));
    EXPECT_EQ(read_lines("a1\r\n\r\nb2"), (L{"a1", "", "b2"}));
    // The length 5 is needed because a view made from the bare literal would stop at the zero
    // byte, which here acts as a line end.
    EXPECT_EQ(read_lines(std::string_view("a1\0b2", 5)), (L{"a1", "b2"}));
    // A last line without a line end: kept from two characters, dropped below.
    EXPECT_EQ(read_lines("end\r\nx"), (L{"end"}));
    EXPECT_EQ(read_lines("end\r\nxy"), (L{"end", "xy"}));
    EXPECT_EQ(read_lines("x\r\n"), (L{"x"}));
    EXPECT_EQ(read_lines(""), L{});
    // An overlong line is reported once; reading goes on after its line end.
    std::string longline(MAX_IMPORT_LINE + 5, 'x');
    L lines = read_lines("end\r\n" + longline + "\r\nwait 1\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "LONG:" + std::string(MAX_IMPORT_LINE, 'x'));
    EXPECT_EQ(lines[2], "wait 1");
}

TEST(ProgramText, ExportsEveryLineWithCrLf) {
    std::vector<uint8_t> program = hex_bytes("FF 04 02 00 05 00 04 01 2F 01 04 1D 02 78 00 04 00");
    EXPECT_EQ(program_to_text(program, {}), "wait 5\r\n\r\ngoto \"x\"\r\n");
    EXPECT_EQ(program_to_text(hex_bytes("FF 00"), {}), "");

    RobotProgram p(program);
    // Both bounds are offsets of line starts and the last line is included: 7 is the blank line
    // and 10 the goto.
    EXPECT_EQ(lines_to_text(p, 7, 10, {}), "\r\ngoto \"x\"\r\n");
    EXPECT_EQ(lines_to_text(p, 1, 1, {}), "wait 5\r\n");
    // A block that ends on the end marker writes an empty line for it.
    EXPECT_EQ(lines_to_text(p, 10, 16, {}), "goto \"x\"\r\n\r\n");
    EXPECT_EQ(lines_to_text(p, 16, 16, {}), "\r\n");
}

TEST(ProgramText, AssemblesTextKeepingGoodLines) {
    TextAssembly a = text_to_program("wait 5\r\nfoo bar\r\n\r\ngoto \"x\"\r\n");
    EXPECT_EQ(to_hex(a.program.data(), a.program.size()),
              "FF 04 02 00 05 00 04 01 2F 01 04 1D 02 78 00 04 00");
    // Only assembled lines count, the blank one among them as 01 2F 01. The rejected line leaves
    // no bytes behind, but its number, counted from 1, is its place in the text.
    EXPECT_EQ(a.lines, 3);
    ASSERT_EQ(a.rejected.size(), 1u);
    EXPECT_EQ(a.rejected[0].number, 2);
    EXPECT_EQ(a.rejected[0].text, "foo bar");
    EXPECT_TRUE(check_program(a.program).ok());

    TextAssembly empty = text_to_program("");
    EXPECT_EQ(to_hex(empty.program.data(), empty.program.size()), "FF 00");
}

TEST(ProgramText, ExportImportRoundTrip) {
    std::string text =
        "set \"a\" to 5\r\nif walking OPP NORTH \"x\"\r\nput c?? Gem p?? to EAST\r\n[ \"a, b\"\r\n"
        ": \"x\"\r\nchar ' '\r\n\r\nend\r\n";
    TextAssembly a = text_to_program(text);
    ASSERT_TRUE(a.rejected.empty());
    // Equality holds because the text is already written the way the export writes it, with CR LF
    // after the last line too.
    EXPECT_EQ(program_to_text(a.program, {}), text);
    // A long line (a 251-character message) goes out and comes back too.
    std::string longline = "* \"" + std::string(251, 'm') + "\"\r\n";
    TextAssembly b = text_to_program(longline);
    ASSERT_TRUE(b.rejected.empty());
    EXPECT_EQ(program_to_text(b.program, {}), longline);
}

// Stores accepted lines as hex. refuse_at is the index, from 0, of the line to refuse; the default
// -1 matches no count, so nothing is refused.
struct Collect : ImportSink {
    std::vector<std::string> lines;
    int refuse_at = -1;
    bool insert(std::span<const uint8_t> line) override {
        if (static_cast<int>(lines.size()) == refuse_at) return false;
        lines.push_back(to_hex(line.data(), line.size()));
        return true;
    }
};

TEST(ProgramText, ImportStopsAtABadLine) {
    RecordingReporter r;
    Collect sink;
    ImportResult res = import_text("wait 5\r\nend\r\nfoo\r\nwait 6\r\n", r, sink);
    EXPECT_FALSE(res.completed);
    // The two lines before the bad one stay inserted, as the import does not take them back, and
    // "wait 6" is not reached.
    EXPECT_EQ(res.inserted, 2);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"04 02 00 05 00 04", "01 00 01"}));
    ASSERT_EQ(r.reports().size(), 1u);
    EXPECT_EQ(r.reports()[0].message, "Bad robot command");
}

TEST(ProgramText, ImportOverlongLineAsksFailOrGoOn) {
    std::string text = "end\r\n" + std::string(MAX_IMPORT_LINE + 1, 'x') + "\r\nwait 6\r\n";
    {
        RecordingReporter r;
        r.answer_next(OPT_OK);
        Collect sink;
        ImportResult res = import_text(text, r, sink);
        // OPT_OK skips just the overlong line, so "end" and "wait 6" both arrive and the import
        // counts as completed.
        EXPECT_TRUE(res.completed);
        EXPECT_EQ(sink.lines.size(), 2u);
        ASSERT_EQ(r.reports().size(), 1u);
        EXPECT_EQ(r.reports()[0].message, "Line too long to import");
        EXPECT_EQ(r.reports()[0].kind, BOX_ERROR);
        EXPECT_EQ(r.reports()[0].options, OPT_FAIL | OPT_OK | OPT_HELP);
        EXPECT_EQ(r.reports()[0].code, 0x2901);
    }
    {
        RecordingReporter r;
        r.answer_next(OPT_FAIL);
        Collect sink;
        ImportResult res = import_text(text, r, sink);
        // OPT_FAIL ends the import at the overlong line, leaving only "end" in the sink.
        EXPECT_FALSE(res.completed);
        EXPECT_EQ(sink.lines.size(), 1u);
    }
    {
        // A line the caller cannot take ends the import without a box here.
        RecordingReporter r;
        Collect sink;
        sink.refuse_at = 0;
        ImportResult res = import_text("end\r\n", r, sink);
        EXPECT_FALSE(res.completed);
        EXPECT_EQ(res.inserted, 0);
        EXPECT_TRUE(r.reports().empty());
    }
}

}  // namespace
}  // namespace kw
