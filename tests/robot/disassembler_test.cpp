#include "robot/disassembler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "robot/assembler.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

using test::hex_bytes;

struct BytesCase {
    const char* bytes;
    const char* text;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.bytes;
}

class DisassemblerCases : public ::testing::TestWithParam<BytesCase> {};

TEST_P(DisassemblerCases, PrintsTheText) {
    std::vector<uint8_t> line = hex_bytes(GetParam().bytes);
    EXPECT_EQ(disassemble_line(line), GetParam().text);
}

const BytesCase CASES[] = {
    {"07 0A 02 61 00 00 05 00 07", "set \"a\" to 5"},
    {"07 12 00 00 41 02 78 00 07", "if walking OPP NORTH \"x\""},
    {"0D 20 00 20 01 00 1C 00 00 00 01 00 03 00 0D", "put c?? Gem p?? to EAST"},
    {"04 67 02 61 00 04", "[ \"a\""},
    {"03 67 01 00 03", "[ \"\""},
    // No text: the blank line, empty templates, the end marker.
    {"01 2F 01", ""},
    {"01 0D 01", ""},
    {"04 FA 00 05 00 04", ""},
    {"00", ""},
    {"", ""},
    // Items: names, and INVALID for any other value.
    {"07 21 00 05 00 00 08 00 07", "give 5 COINS"},
    {"07 21 00 05 00 00 09 00 07", "give 5 INVALID"},
    // Numbers in base 10.
    {"04 02 00 00 80 04", "wait -32768"},
    {"04 02 00 FF 7F 04", "wait 32767"},
    {"04 02 00 00 00 04", "wait 0"},
    // A counter name where a number, char or colour may stand prints quoted.
    {"04 08 02 63 00 04", "color \"c\""},
    {"09 02 07 31 32 33 34 35 36 00 09", "wait \"123456\""},
    // Directions: modifier words in order, always upper case.
    {"04 05 00 31 00 04", "walk RANDP CW NORTH"},
    {"04 05 00 F0 00 04", "walk RANDP CW OPP RANDNOT IDLE"},
    {"04 05 00 0B 00 04", "walk BENEATH"},
    // Conditions: lower case, with their direction where they take one or where
    // the high byte holds one anyway.
    {"07 12 00 04 01 02 78 00 07", "if blocked NORTH \"x\""},
    {"07 12 00 04 00 02 78 00 07", "if blocked IDLE \"x\""},
    {"07 12 00 05 03 02 78 00 07", "if aligned EAST \"x\""},
    {"07 12 00 05 00 02 78 00 07", "if aligned \"x\""},
    {"07 13 00 11 00 02 78 00 07", "if not pcsfxon \"x\""},
    // Colours and params.
    {"04 08 00 1F 00 04", "color c1f"},
    {"04 08 00 0F 01 04", "color c?F"},
    {"04 08 00 1A 01 04", "color cA?"},
    {"04 08 00 20 01 04", "color c??"},
    {"0D 20 00 0E 00 00 1C 00 00 0A 00 00 03 00 0D", "put c0e Gem p0a to EAST"},
    // Chars, with the ones a text line cannot hold between quotes as numbers.
    {"04 07 00 41 00 04", "char 'A'"},
    {"04 07 00 20 00 04", "char ' '"},
    {"04 07 00 FF 00 04", "char '\xFF'"},
    {"04 07 00 00 00 04", "char 0"},
    {"04 07 00 0A 00 04", "char 10"},
    {"04 07 00 0D 00 04", "char 13"},
    {"04 07 00 22 00 04", "char 34"},
    {"04 07 00 27 00 04", "char 39"},
    {"04 07 00 2C 01 04", "char 300"},
    // Things by name, as the catalogue spells them; no name, a number.
    {"0D 20 00 20 01 00 7B 00 00 00 01 00 03 00 0D", "put c?? PushableRobot p?? to EAST"},
    {"0D 20 00 20 01 00 40 00 00 00 01 00 03 00 0D", "put c?? 64 p?? to EAST"},
    // The Player by name, except where PLAYER would read as another command's
    // keyword: IF ... at X Y would come back as IF {dir} of PLAYER is ....
    {"10 16 00 20 01 00 7F 00 00 00 01 00 01 00 02 78 00 10", "if c?? Player p?? to NORTH \"x\""},
    {"13 18 00 20 01 00 7F 00 00 00 01 00 03 00 00 04 00 02 78 00 13",
     "if c?? 127 p?? at 3 4 \"x\""},
    {"13 18 00 20 01 00 7E 00 00 00 01 00 03 00 00 04 00 02 78 00 13",
     "if c?? Scroll p?? at 3 4 \"x\""},
    {"0D 20 00 20 01 00 C8 00 00 00 01 00 03 00 0D", "put c?? 200 p?? to EAST"},
    // Values beyond their kind's range print as numbers.
    // A named thing beside such a colour or param prints as its number, as
    // its name would bring a default colour or param back with it.
    {"0D 20 00 21 01 00 1C 00 00 01 01 00 00 01 0D", "put 289 28 257 to 256"},
    {"0D 20 00 21 01 00 1C 00 00 00 01 00 03 00 0D", "put 289 28 p?? to EAST"},
    {"0D 20 00 20 01 00 1C 00 00 01 01 00 03 00 0D", "put c?? 28 257 to EAST"},
    {"0F 20 02 63 00 00 1C 00 00 01 01 00 03 00 0F", "put \"c\" 28 257 to EAST"},
    {"0D 10 02 61 00 00 06 00 00 03 00 02 62 00 0D", "if \"a\" 6 3 \"b\""},
    {"07 12 00 12 00 02 78 00 07", "if 18 \"x\""},
    // Equalities.
    {"0D 10 02 61 00 00 03 00 00 03 00 02 62 00 0D", "if \"a\" >= 3 \"b\""},
    {"0D 10 02 61 00 00 05 00 00 FD FF 02 62 00 0D", "if \"a\" != -3 \"b\""},
    // An immediate where a string belongs prints nothing.
    {"04 1D 00 05 00 04", "goto "},
    // Lines cut short print what is there.
    {"07 0A 02 61 00", "set \"a\" to "},
    {"07 0A 02 61", "set  to "},
    {"FF 0A 02 61 00 00 05 00", "set \"a\" to 5"},
};

INSTANTIATE_TEST_SUITE_P(Examples, DisassemblerCases, ::testing::ValuesIn(CASES));

TEST(Disassembler, OptionsChangeCaseAndBase) {
    DisplayOptions upper;
    upper.lowercase_keywords = false;
    EXPECT_EQ(disassemble_line(hex_bytes("07 0A 02 61 00 00 05 00 07"), upper), "SET \"a\" TO 5");
    EXPECT_EQ(disassemble_line(hex_bytes("07 12 00 00 41 02 78 00 07"), upper),
              "IF WALKING OPP NORTH \"x\"");
    EXPECT_EQ(disassemble_line(hex_bytes("0D 20 00 20 01 00 1C 00 00 00 01 00 03 00 0D"), upper),
              "PUT c?? Gem p?? TO EAST");

    DisplayOptions hex;
    hex.number_base = 16;
    struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"04 02 00 00 80 04", "wait $8000"},
        {"04 02 00 00 00 04", "wait $0"},
        {"04 02 00 FF FF 04", "wait $ffff"},
        {"04 02 00 AB 00 04", "wait $ab"},
        // Only numbers change base: chars, colours and params keep their form.
        {"04 07 00 41 00 04", "char 'A'"},
        {"04 08 00 1F 00 04", "color c1f"},
    };
    for (const auto& c : cases) EXPECT_EQ(disassemble_line(hex_bytes(c.bytes), hex), c.text);
}

TEST(Disassembler, ItemInvalidDoesNotAssembleBack) {
    std::string text = disassemble_line(hex_bytes("07 21 00 05 00 00 09 00 07"));
    AssembledLine line;
    EXPECT_FALSE(try_assemble_line(text, line)) << text;
}

// Arbitrary bytes, cut at every length: the disassembler must stay inside the
// bytes it is given (the sanitizer build checks the reads) and its text must
// stay within the documented bound.
TEST(Disassembler, HostileBytesStayInBounds) {
    std::mt19937 rng(12345);
    std::string text;
    DisplayOptions options[2];
    options[1].lowercase_keywords = false;
    options[1].number_base = 16;
    for (int round = 0; round < 20000; ++round) {
        size_t n = rng() % 260;
        // Copy into an exactly sized heap block so that any overrun is caught.
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) {
            uint32_t r = static_cast<uint32_t>(rng());
            // Small values are parameter framing bytes; make them common.
            b = static_cast<uint8_t>((r & 0x300) ? (r & 0xFF) : (r & 0x07));
        }
        if (n > 1 && (round & 1)) bytes[0] = static_cast<uint8_t>(n - 2);
        if (n > 1) bytes[1] = static_cast<uint8_t>(round % 256);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[n]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        disassemble_line({exact.get(), n}, options[round & 1], text);
        ASSERT_LT(text.size(), MAX_LINE_TEXT);
    }
}

}  // namespace
}  // namespace kw
