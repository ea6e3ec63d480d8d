#include "robot/assembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "services/error_box.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

using test::hex_bytes;
using test::to_hex;

std::string assemble_hex(std::string_view text) {
    AssembledLine line;
    if (!try_assemble_line(text, line)) return "rejected";
    return to_hex(line.bytes.data(), line.size);
}

struct TextCase {
    const char* text;
    const char* bytes;  // "rejected" when the line must not assemble
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class AssemblerCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(AssemblerCases, AssemblesToTheBytes) {
    const TextCase& c = GetParam();
    std::string want = std::string(c.bytes) == "rejected"
                           ? "rejected"
                           : to_hex(hex_bytes(c.bytes).data(), hex_bytes(c.bytes).size());
    EXPECT_EQ(assemble_hex(c.text), want) << c.text;
}

const TextCase CASES[] = {
    // The byte-form examples.
    {"WAIT 5", "04 02 00 05 00 04"},
    {"GOTO \"x\"", "04 1D 02 78 00 04"},
    {"SET \"a\" TO -1", "07 0A 02 61 00 00 FF FF 07"},
    {"IF WALKING NORTH \"l\"", "07 12 00 00 01 02 6C 00 07"},
    {"PUT c?? Gem p?? TO EAST", "0D 20 00 20 01 00 1C 00 00 00 01 00 03 00 0D"},
    {"end", "01 00 01"},
    // Blank lines: nothing, blanks, commas.
    {"", "01 2F 01"},
    {"     ", "01 2F 01"},
    {",,,", "01 2F 01"},
    {" ;, ,", "01 2F 01"},
    // Special first characters take the rest of the line as one string.
    {"[Hello, world", "0F 67 0D 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 00 0F"},
    {"* \"Hi\" there", "05 66 03 48 69 00 05"},
    {"* \"Hi", "05 66 03 48 69 00 05"},
    {". say \"hi\"", "0B 6B 09 73 61 79 20 27 68 69 27 00 0B"},
    {":", "03 6A 01 00 03"},
    {":  ,touch", "08 6A 06 74 6F 75 63 68 00 08"},
    {"|zapped", "09 6C 07 7A 61 70 70 65 64 00 09"},
    // Loose separators, case and filler words.
    {"set \"X\" to 5", "07 0A 02 58 00 00 05 00 07"},
    {"SET \"X\" 5", "07 0A 02 58 00 00 05 00 07"},
    {"SET,\"X\";5", "07 0A 02 58 00 00 05 00 07"},
    {"set the \"X\" to the 5 then", "07 0A 02 58 00 00 05 00 07"},
    {"SET A TO 5", "rejected"},
    {"SET \"A\" TO 5", "07 0A 02 41 00 00 05 00 07"},
    {"set gems to 5", "rejected"},  // GEMS is an item word, not a string
    {"set \"gems\" to 5", "0A 0A 05 67 65 6D 73 00 00 05 00 0A"},
    // Directions and their synonyms and modifiers.
    {"GO N 3", "07 04 00 01 00 00 03 00 07"},
    {"GO NORTH 3", "07 04 00 01 00 00 03 00 07"},
    {"GO UP 3", "07 04 00 01 00 00 03 00 07"},
    {"go under 3", "07 04 00 0B 00 00 03 00 07"},
    {"GO RANDP NORTH 1", "07 04 00 11 00 00 01 00 07"},
    {"walk RANDP CW NORTH", "04 05 00 31 00 04"},
    {"walk opp", "rejected"},  // a modifier without a direction is lost
    // Things give a default colour and param; p words replace the param.
    {"PUT Gem TO EAST", "0D 20 00 20 01 00 1C 00 00 00 01 00 03 00 0D"},
    {"PUT c0e Gem p05 TO EAST", "0D 20 00 0E 00 00 1C 00 00 05 00 00 03 00 0D"},
    {"put gem p5 e", "0D 20 00 20 01 00 1C 00 00 05 00 00 03 00 0D"},
    {"PUT \"col\" Gem to east", "0F 20 04 63 6F 6C 00 00 1C 00 00 00 01 00 03 00 0F"},
    {"PUT 15 Gem p00 TO EAST", "rejected"},
    {"GO Gem 5", "rejected"},
    {"IF ANY Gem \"x\"", "0D 14 00 20 01 00 1C 00 00 00 01 02 78 00 0D"},
    // Each thing brings its own defaults.
    {"change from Gem to Boulder",
     "13 87 00 20 01 00 1C 00 00 00 01 00 20 01 00 08 00 00 00 01 13"},
    {"change c01 Gem p02 there c03 Boulder",
     "13 87 00 01 00 00 1C 00 00 02 00 00 03 00 00 08 00 00 00 01 13"},
    // A thing named like a keyword is the keyword, except in a thing slot.
    {"if c?? Player p?? to NORTH \"x\"", "10 16 00 20 01 00 7F 00 00 00 01 00 01 00 02 78 00 10"},
    {"if c?? Scroll p?? to NORTH \"x\"", "10 16 00 20 01 00 7E 00 00 00 01 00 01 00 02 78 00 10"},
    {"put Player to east", "04 43 00 03 00 04"},  // PUT PLAYER to {dir}
    // Conditions take the direction that follows into their high byte.
    {"IF BLOCKED \"x\"", "07 12 00 04 00 02 78 00 07"},
    {"if walking OPP NORTH \"x\"", "07 12 00 00 41 02 78 00 07"},
    {"if not touching s \"x\"", "07 13 00 03 02 02 78 00 07"},
    // Colours, params, numbers and chars by their own form.
    {"COLOR c1f", "04 08 00 1F 00 04"},
    {"color C?F", "04 08 00 0F 01 04"},
    {"color cA?", "04 08 00 1A 01 04"},
    {"color c??", "04 08 00 20 01 04"},
    {"color c5", "04 08 00 05 00 04"},
    {"color c?", "04 08 00 20 01 04"},
    {"color \"c\"", "04 08 02 63 00 04"},
    {"WAIT $FF", "04 02 00 FF 00 04"},
    {"wait $fFfF", "04 02 00 FF FF 04"},
    {"WAIT 32768", "04 02 00 00 80 04"},
    {"WAIT 99999", "04 02 00 9F 86 04"},
    {"WAIT -32768", "04 02 00 00 80 04"},
    {"WAIT 123456", "09 02 07 31 32 33 34 35 36 00 09"},
    {"WAIT $12345", "09 02 07 24 31 32 33 34 35 00 09"},
    {"CHAR 'A'", "04 07 00 41 00 04"},
    {"char 65", "04 07 00 41 00 04"},
    {"BULLETN is ' '", "04 57 00 20 00 04"},
    {"char 'AB'", "07 07 05 27 41 42 27 00 07"},  // not a char: a counter name
    {"GIVE 5 GEMS", "07 21 00 05 00 00 00 00 07"},
    {"TAKE 5 gems else \"x\"", "0A 23 00 05 00 00 00 00 02 78 00 0A"},
    // Equalities are operator tokens, also written against their neighbours.
    {"IF \"a\" >= 3 \"b\"", "0D 10 02 61 00 00 03 00 00 03 00 02 62 00 0D"},
    {"if \"a\"=>3 \"b\"", "0D 10 02 61 00 00 03 00 00 03 00 02 62 00 0D"},
    {"if \"a\" <> 3 \"b\"", "0D 10 02 61 00 00 05 00 00 03 00 02 62 00 0D"},
    {"if \"a\" =! 3 \"b\"", "rejected"},
    // Lines the language does not have.
    {"CLONEROBOT \"x\"", "rejected"},
    {"foo bar", "rejected"},
    {"5", "rejected"},
    {"? \"a\" \"b\"", "07 68 02 61 00 02 62 00 07"},
};

INSTANTIATE_TEST_SUITE_P(Examples, AssemblerCases, ::testing::ValuesIn(CASES));

TEST(Assembler, StringsAndLinesStayWithinTheirLimits) {
    // A string of 251 characters gives L = 254, the longest line made.
    AssembledLine line;
    ASSERT_TRUE(try_assemble_line("[" + std::string(251, 'x'), line));
    EXPECT_EQ(line.size, 256u);
    EXPECT_EQ(line.bytes[0], 254);
    EXPECT_EQ(line.bytes[255], 254);
    // One more character would need the length byte 255.
    EXPECT_FALSE(try_assemble_line("[" + std::string(252, 'x'), line));
    EXPECT_FALSE(try_assemble_line("[" + std::string(300, 'x'), line));
    EXPECT_FALSE(try_assemble_line("goto \"" + std::string(255, 'x') + "\"", line));
    // Many parameters that add up past the line's size.
    std::string many = "char edit 'a'";
    for (int i = 0; i < 100; ++i) many += " 1";
    EXPECT_FALSE(try_assemble_line(many, line));
    // A huge line of keywords is refused, not overrun.
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "if ";
    EXPECT_FALSE(try_assemble_line(words, line));
}

TEST(Assembler, RejectionShowsBadRobotCommand) {
    RecordingReporter r;
    AssembledLine line;
    EXPECT_EQ(assemble_line(r, "foo bar", line), 1);
    ASSERT_EQ(r.reports().size(), 1u);
    EXPECT_EQ(r.reports()[0].message, "Bad robot command");
    EXPECT_EQ(r.reports()[0].kind, BOX_ERROR);
    EXPECT_EQ(r.reports()[0].options, OPT_OK | OPT_HELP);
    EXPECT_EQ(r.reports()[0].code, 0x2401);
    EXPECT_EQ(assemble_line(r, "wait 5", line), 0);
    EXPECT_EQ(r.reports().size(), 1u);
    EXPECT_EQ(to_hex(line.bytes.data(), line.size), "04 02 00 05 00 04");
}

// Arbitrary text never reads or writes out of bounds (the sanitizer build
// checks), and whatever it accepts is one well-framed line.
TEST(Assembler, ArbitraryTextIsSafe) {
    std::mt19937 rng(99);
    static constexpr char POOL[] = "  ,;\"\"''!=<>$-?cCpP0123456789abefAZ[]:.|%&*/gemGEMtoTOifIF";
    AssembledLine line;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        size_t n = rng() % 300;
        for (size_t i = 0; i < n; ++i) {
            uint32_t r = static_cast<uint32_t>(rng());
            text += (r & 7) == 0 ? static_cast<char>(r >> 8) : POOL[(r >> 8) % (sizeof POOL - 1)];
        }
        if (!try_assemble_line(text, line)) continue;
        ++accepted;
        ASSERT_GE(line.size, 3u);
        ASSERT_LE(line.bytes[0], MAX_ASSEMBLED_LENGTH);
        ASSERT_EQ(line.size, size_t{line.bytes[0]} + 2);
        ASSERT_EQ(line.bytes[line.size - 1], line.bytes[0]);
        ASSERT_TRUE(LineView(line.span()).params_fill_line()) << text;
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace kw
