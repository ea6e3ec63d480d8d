/*
 * Checks the byte format of robot programs by walking them, reading and building single lines, and
 * validating the framing. A program is the byte FF, then lines, then 00. A line is a length byte
 * L, L bytes of command and parameters, and L again, so it takes L + 2 bytes and can be stepped
 * over from either end. Hand-written hex goes into RobotProgram, LineView and check_program, and
 * LineBuilder's output is compared with such hex. The last test checks that the command templates
 * agree with their parameter counts and kinds.
 */
#include "robot/program_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "robot/command_table.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

using test::hex_bytes;
using test::to_hex;

// FF | WAIT 5 | GOTO "x" | blank | SET "a" TO -1 | 00
const char* const THREE_LINES =
    "FF 04 02 00 05 00 04 04 1D 02 78 00 04 01 2F 01 07 0A 02 61 00 00 FF FF 07 00";

TEST(RobotProgram, WalksForwardAndBackward) {
    std::vector<uint8_t> bytes = hex_bytes(THREE_LINES);
    RobotProgram p(bytes);
    std::vector<size_t> forward;
    for (size_t pos = FIRST_LINE; !p.is_end(pos); pos = p.next_line(pos)) forward.push_back(pos);
    // Each start is the one before plus L + 2: 1 + 6 = 7, 7 + 6 = 13, 13 + 3 = 16, and 16 + 9 = 25
    // is the end marker.
    EXPECT_EQ(forward, (std::vector<size_t>{1, 7, 13, 16}));
    EXPECT_EQ(p.line_count(), 4);
    EXPECT_TRUE(p.is_end(25));
    EXPECT_EQ(p.line_length(25), 0);
    EXPECT_EQ(p.next_line(25), 25u);  // the end marker goes nowhere

    std::vector<size_t> backward;
    // The walk back starts on the end marker. The byte before it, 07 at offset 24, closes the last
    // line, and 25 - 7 - 2 = 16 is that line's start. Nothing comes before offset 1, so
    // previous_line returns no value there and the loop ends.
    std::optional<size_t> pos = size_t{25};
    while ((pos = p.previous_line(*pos))) backward.push_back(*pos);
    EXPECT_EQ(backward, (std::vector<size_t>{16, 13, 7, 1}));

    EXPECT_EQ(p.command(1), 2);
    EXPECT_EQ(p.command(13), CMD_BLANK);
    EXPECT_EQ(p.line_number(1), 1);
    EXPECT_EQ(p.line_number(16), 4);
    EXPECT_EQ(p.line_number(25), 5);  // the end marker's line
    EXPECT_EQ(p.line_number(1000), 5);
}

TEST(RobotProgram, EmptyProgramHasNoLines) {
    std::vector<uint8_t> bytes = hex_bytes("FF 00");
    RobotProgram p(bytes);
    EXPECT_TRUE(p.is_end(FIRST_LINE));
    EXPECT_EQ(p.line_count(), 0);
    EXPECT_FALSE(p.previous_line(FIRST_LINE));
    EXPECT_EQ(p.line_number(FIRST_LINE), 1);
    EXPECT_TRUE(check_program(bytes).ok());
    // Fewer than 3 bytes: no lines, whatever they are.
    std::vector<uint8_t> one = {0xFF};
    EXPECT_EQ(RobotProgram(one).line_count(), 0);
    // The 05 looks like a line's length, but two bytes cannot hold a start marker, a line and an
    // end marker, so FIRST_LINE already counts as the end.
    std::vector<uint8_t> two = {0xFF, 0x05};
    EXPECT_EQ(RobotProgram(two).line_count(), 0);
    EXPECT_TRUE(RobotProgram(two).is_end(FIRST_LINE));
    EXPECT_EQ(RobotProgram(two).line_length(FIRST_LINE), 0);
}

TEST(RobotProgram, LinesOfLength255AreWalkedBack) {
    // FF, a line of L = 255 (a 252-character comment), then WAIT 5, then 00.
    std::vector<uint8_t> bytes = {0xFF, 255, CMD_COMMENT, 253};
    // L covers the command, the size byte, the characters and the closing zero: 1 + 1 + 252 + 1 =
    // 255. The size byte 253 counts the characters and the zero, not itself.
    bytes.insert(bytes.end(), 252, 'x');
    bytes.push_back(0);
    bytes.push_back(255);
    std::vector<uint8_t> wait = hex_bytes("04 02 00 05 00 04");
    bytes.insert(bytes.end(), wait.begin(), wait.end());
    bytes.push_back(0);
    RobotProgram p(bytes);
    ASSERT_TRUE(check_program(bytes).ok());
    // 1 + 255 + 2 = 258, a step that would wrap if L + 2 were worked out in a single byte.
    EXPECT_EQ(p.next_line(1), 258u);
    EXPECT_EQ(p.previous_line(258), std::optional<size_t>(1));
    EXPECT_EQ(p.param(1, 1)->text.size(), 252u);
}

TEST(RobotProgram, ParametersByPositionAndKind) {
    // IF "a" >= -2 "b"
    std::vector<uint8_t> line = hex_bytes("0D 10 02 61 00 00 03 00 00 FE FF 02 62 00 0D");
    // A parameter is either a nonzero size byte with its text and a zero, or 00 with a 16-bit
    // value, low byte first. Four parameters of 3 bytes plus the command byte give L = 13, hex 0D.
    LineView v(line);
    EXPECT_TRUE(v.well_framed());
    EXPECT_TRUE(v.params_fill_line());
    ASSERT_TRUE(v.param(1));
    EXPECT_TRUE(v.param(1)->is_string);
    EXPECT_EQ(v.param(1)->text, "a");
    EXPECT_EQ(v.param(2)->value, 3);
    EXPECT_EQ(v.param(3)->value, 0xFFFE);
    EXPECT_EQ(v.param(4)->text, "b");
    EXPECT_FALSE(v.param(5));  // the closing length is not a parameter
    EXPECT_FALSE(v.param(0));

    // Keeps the names asked for, so the test can tell a counter that reads 0 from one that was not
    // looked up. An unknown name reads as 0, because operator[] adds it with that value.
    struct Counters : CounterSource {
        std::map<std::string, int> values{{"a", 7}};
        std::vector<std::string> asked;
        int counter_value(std::string_view name) override {
            asked.emplace_back(name);
            return values[std::string(name)];
        }
    } counters;
    // The bits FE FF are 65534; as a signed 16-bit number they are 65534 - 65536 = -2, while a
    // colour keeps them unsigned.
    EXPECT_EQ(param_value(*v.param(3), PARAM_NUMBER, counters), -2);
    EXPECT_EQ(param_value(*v.param(3), PARAM_COLOR, counters), 0xFFFE);
    EXPECT_TRUE(counters.asked.empty());
    // The counter-name rule holds for number, char and colour only.
    EXPECT_EQ(param_value(*v.param(1), PARAM_NUMBER, counters), 7);
    EXPECT_EQ(param_value(*v.param(1), PARAM_CHAR, counters), 7);
    EXPECT_EQ(param_value(*v.param(1), PARAM_COLOR, counters), 7);
    EXPECT_EQ(param_value(*v.param(1), PARAM_STRING, counters), 0);
    EXPECT_EQ(param_value(*v.param(1), PARAM_DIR, counters), 0);
    EXPECT_EQ(counters.asked.size(), 3u);
}

TEST(RobotProgram, BrokenLinesReadAsAbsentParameters) {
    // A string whose length runs past the line, and an immediate cut short.
    std::vector<uint8_t> a = hex_bytes("05 1D 09 78 00 00 05");
    EXPECT_FALSE(LineView(a).param(1));
    // Both length bytes are 05 and in their places, so the framing holds although the string
    // inside claims nine bytes. Only params_fill_line notices that.
    EXPECT_TRUE(LineView(a).well_framed());
    EXPECT_FALSE(LineView(a).params_fill_line());
    std::vector<uint8_t> b = hex_bytes("04 02 00 05");
    EXPECT_FALSE(LineView(b).param(1));
    EXPECT_FALSE(LineView(b).well_framed());
    // A string's text stops at its first 0.
    std::vector<uint8_t> c = hex_bytes("06 1D 04 61 00 62 00 06");
    EXPECT_EQ(LineView(c).param(1)->text, "a");
    // The size is the room taken in the line, one size byte plus four bytes, and not the length of
    // the shortened text.
    EXPECT_EQ(LineView(c).param(1)->size, 5u);
}

TEST(LineBuilder, FramesLines) {
    LineBuilder wait(2);
    wait.immediate(5);
    ASSERT_TRUE(wait.finish());
    EXPECT_EQ(to_hex(wait.bytes().data(), wait.size()), "04 02 00 05 00 04");

    LineBuilder set(10);
    set.string("a");
    set.immediate(0xFFFF);
    ASSERT_TRUE(set.finish());
    EXPECT_EQ(to_hex(set.bytes().data(), set.size()), "07 0A 02 61 00 00 FF FF 07");

    LineBuilder empty(103);
    empty.string("");
    ASSERT_TRUE(empty.finish());
    EXPECT_EQ(to_hex(empty.bytes().data(), empty.size()), "03 67 01 00 03");

    LineBuilder blank(CMD_BLANK);
    ASSERT_TRUE(blank.finish());
    EXPECT_EQ(to_hex(blank.bytes().data(), blank.size()), "01 2F 01");

    LineBuilder too_long(103);
    too_long.string(std::string(255, 'x'));
    EXPECT_FALSE(too_long.finish());

    // 252 characters make L = 255: the format allows it, a cap of 254 not.
    LineBuilder longest(103);
    longest.string(std::string(252, 'x'));
    EXPECT_FALSE(longest.finish(254));
    LineBuilder longest2(103);
    longest2.string(std::string(252, 'x'));
    EXPECT_TRUE(longest2.finish());
    EXPECT_EQ(longest2.size(), 257u);

    LineBuilder overflow(123);
    // An immediate takes 3 bytes, so 90 of them and the command need 271, more than a length byte
    // can hold. The failure shows in the result of finish().
    for (int i = 0; i < 90; ++i) overflow.immediate(1);
    EXPECT_FALSE(overflow.finish());
}

// The offset is that of the end marker on success and of the place where the walk broke off on a
// fault. A bad line is reported at its start, not at its closing length. Trailing bytes are
// reported at the end marker before them, and a missing end marker one past the last byte.
TEST(CheckProgram, FindsBrokenFraming) {
    struct Case {
        const char* bytes;
        ProgramFault fault;
        size_t offset;
    } cases[] = {
        {THREE_LINES, ProgramFault::NONE, 25},
        {"FF 00", ProgramFault::NONE, 1},
        // Numbers without a template are kept, whatever they carry.
        {"FF 01 0D 01 04 F9 00 05 00 04 00", ProgramFault::NONE, 10},
        {"FF", ProgramFault::TOO_SHORT, 0},
        {"", ProgramFault::TOO_SHORT, 0},
        {"00 00", ProgramFault::NO_START_MARKER, 0},
        {"FF 04 02 00 05 00", ProgramFault::LINE_OVERRUN, 1},
        {"FF 04 02 00 05 00 05 00", ProgramFault::LENGTH_MISMATCH, 1},
        {"FF 04 02 00 05 00 04", ProgramFault::NO_END_MARKER, 7},
        {"FF 04 02 00 05 00 04 00 00", ProgramFault::TRAILING_BYTES, 7},
        {"FF 01 2F 01 FF 00", ProgramFault::LINE_OVERRUN, 4},
    };
    for (const Case& c : cases) {
        ProgramCheck check = check_program(hex_bytes(c.bytes));
        EXPECT_EQ(check.fault, c.fault) << c.bytes;
        EXPECT_EQ(check.offset, c.offset) << c.bytes;
    }
    EXPECT_EQ(check_program(hex_bytes(THREE_LINES)).lines, 4);
}

// Walking arbitrary bytes stays inside them (the sanitizer build checks),
// and a program the check passes walks to its end marker both ways.
TEST(RobotProgram, ArbitraryBytesAreWalkedSafely) {
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round) {
        size_t n = rng() % 64;
        // An array of exactly n bytes, so that a read past the end leaves the allocation and a
        // sanitizer can see it.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n]);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(rng() % 12);
        if (n > 0) bytes[0] = PROGRAM_START;
        std::span<const uint8_t> span(bytes.get(), n);
        RobotProgram p(span);
        ProgramCheck check = check_program(span);
        int lines = 0;
        size_t pos = FIRST_LINE;
        // A framed line takes at least 3 bytes, so fewer than 64 bytes hold far fewer than 100
        // lines. The cap ends a walk that no longer moves on.
        for (; !p.is_end(pos) && lines < 100; pos = p.next_line(pos), ++lines) {
            LineView line = p.line(pos);
            for (int k = 1; k <= 4; ++k) (void)line.param(k);
        }
        (void)p.line_number(n);
        if (check.ok()) {
            EXPECT_EQ(lines, check.lines);
            EXPECT_EQ(pos, n - 1);
            int back = 0;
            std::optional<size_t> at = pos;
            while ((at = p.previous_line(*at))) ++back;
            EXPECT_EQ(back, lines);
        } else {
            // These offsets need not be line starts, and q = n lies one past the data. The results
            // are dropped, since only the reads matter.
            for (size_t q = 0; q <= n; ++q) (void)p.previous_line(q);
        }
    }
}

TEST(CommandTable, TemplatesAsTheLanguageHasThem) {
    // Template bytes: keywords, parameter kinds, filler codes (to = 23).
    EXPECT_EQ(command_template(10), std::string_view("SET \x03 \x17 \x01"));
    EXPECT_EQ(command_template(80), std::string_view("DIE \x10 \x0F ITEM"));
    EXPECT_EQ(command_template(108), std::string_view("| \x03"));
    EXPECT_EQ(command_info(123).param_count, 15);
    EXPECT_EQ(command_param_kind(123, 1), PARAM_CHAR);
    EXPECT_EQ(command_param_kind(123, 15), PARAM_NUMBER);
    EXPECT_EQ(command_param_kind(123, 16), 0);
    EXPECT_EQ(command_param_kind(26, 1), PARAM_DIR);
    EXPECT_EQ(command_param_kind(26, 5), PARAM_STRING);

    const int empty[] = {13,  14,  15,  17,  47,  64,  65,  158, 166, 167, 188, 189, 190,
                         191, 192, 207, 208, 209, 221, 223, 228, 234, 244, 248, 249, 250};
    int empties = 0;
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        const CommandInfo& info = command_info(static_cast<uint8_t>(c));
        if (info.text.empty()) {
            ++empties;
            // This shows that an empty template is a listed one. The count of 26 after the loop
            // shows the reverse, that no listed command has a template.
            EXPECT_NE(std::find(std::begin(empty), std::end(empty), c), std::end(empty)) << c;
            continue;
        }
        // Single spaces between tokens; no byte 0, 2, 6, 13 or THERE's 32 as a token.
        int params = 0;
        TemplateTokens tokens(info.text);
        for (std::string_view tok = tokens.next(); !tok.empty(); tok = tokens.next()) {
            // Where char is signed, a byte above 127 would be negative without the cast and pass
            // for a code below 32.
            uint8_t b = static_cast<uint8_t>(tok[0]);
            if (b < 32) {
                EXPECT_EQ(tok.size(), 1u) << c;
                EXPECT_TRUE(is_param_kind(b) || is_filler_code(b)) << c;
                if (is_param_kind(b)) {
                    EXPECT_EQ(info.kinds[params++], b) << c;
                }
            }
        }
        EXPECT_EQ(params, info.param_count) << c;
        EXPECT_EQ(info.text.find("  "), std::string_view::npos) << c;
    }
    EXPECT_EQ(empties, 26);
}

}  // namespace
}  // namespace kw
