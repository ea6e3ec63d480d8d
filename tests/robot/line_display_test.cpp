#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "robot/color_swatch.h"
#include "robot/disassembler.h"
#include "screen/text_screen.h"
#include "tests/robot/robot_test_util.h"

namespace kw {
namespace {

using test::hex_bytes;

struct LineDisplay : ::testing::Test {
    HeadlessDisplay display;
    TextScreen screen{display};

    std::string row_text(int row, int from, int to) {
        std::string s;
        for (int x = from; x <= to; ++x) s += static_cast<char>(screen.cell(x, row, 0).ch);
        return s;
    }
    uint8_t color_at(int x, int row) { return screen.cell(x, row, 0).color; }
};

TEST_F(LineDisplay, HighlightsTokenByToken) {
    // put c?? Gem p0a to RANDP EAST, with colours shown as text.
    std::vector<uint8_t> line = hex_bytes("0D 20 00 20 01 00 1C 00 00 0A 00 00 13 00 0D");
    DisplayOptions opt;
    opt.show_colors = false;
    screen.put_cell('#', 0x07, 0, 5, 0);
    screen.put_cell('#', 0x07, 79, 5, 0);
    draw_program_line(screen, line, 5, HIGHLIGHT, opt, 0);
    const std::string text = "put c?? Gem p0a to RANDP EAST";
    EXPECT_EQ(row_text(5, 2, 1 + static_cast<int>(text.size())), text);
    EXPECT_EQ(screen.cell(0, 5, 0).ch, '#');  // columns 0 and 79 are the caller's
    EXPECT_EQ(screen.cell(79, 5, 0).ch, '#');
    struct {
        int column;
        uint8_t color;
    } expect[] = {
        {1, 0x8F},   // cleared
        {2, 0x8F},   // put
        {5, 0x8F},   // the space between tokens keeps the row's colour
        {6, 0x82},   // c??
        {10, 0x8B},  // Gem
        {14, 0x82},  // p0a
        {18, 0x87},  // to
        {21, 0x83},  // RANDP EAST
        {27, 0x83}, {40, 0x8F}, {78, 0x8F},
    };
    for (const auto& e : expect) EXPECT_EQ(color_at(e.column, 5), e.color) << e.column;
}

TEST_F(LineDisplay, TokenColoursOfEveryKind) {
    struct Case {
        const char* bytes;
        int column;  // a cell of the token, counted from the text's start
        uint8_t color;
    } cases[] = {
        {"0D 10 02 61 00 00 03 00 00 05 00 02 62 00 0D", 3, 0x8E},   // if "a" >= 5 "b": string
        {"0D 10 02 61 00 00 03 00 00 05 00 02 62 00 0D", 7, 0x80},   // >=
        {"0D 10 02 61 00 00 03 00 00 05 00 02 62 00 0D", 10, 0x8A},  // 5
        {"07 21 00 05 00 00 09 00 07", 7, 0x8B},                     // give 5 INVALID
        {"07 12 00 04 01 02 78 00 07", 3, 0x8F},                     // if blocked NORTH: condition
        {"07 12 00 04 01 02 78 00 07", 11, 0x83},                    // its direction
        {"04 07 00 41 00 04", 5, 0x8E},                              // char 'A'
    };
    DisplayOptions opt;
    for (const Case& c : cases) {
        draw_program_line(screen, hex_bytes(c.bytes), 3, HIGHLIGHT, opt, 0);
        EXPECT_EQ(color_at(2 + c.column, 3), c.color) << c.bytes << " at " << c.column;
    }
}

TEST_F(LineDisplay, OneColourAndColourSamples) {
    // color c1f, color c?F, color cA?, color c?? and a colour held as a counter.
    std::vector<uint8_t> plain = hex_bytes("04 08 00 1F 00 04");
    DisplayOptions opt;  // show_colors on
    draw_program_line(screen, plain, 7, 0x70, opt, 0);
    EXPECT_EQ(row_text(7, 2, 10), "color  \xFE ");
    EXPECT_EQ(color_at(2, 7), 0x70);
    EXPECT_EQ(color_at(8, 7), 0x1F);
    EXPECT_EQ(color_at(10, 7), 0x1F);
    EXPECT_EQ(color_at(11, 7), 0x70);
    EXPECT_EQ(color_at(78, 7), 0x70);

    draw_program_line(screen, hex_bytes("04 08 00 0F 01 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(row_text(7, 8, 10), "?\xFE?");
    EXPECT_EQ(color_at(8, 7), 0x0F);
    draw_program_line(screen, hex_bytes("04 08 00 00 01 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(color_at(9, 7), 0x80);  // foreground 0 on any background
    draw_program_line(screen, hex_bytes("04 08 00 1A 01 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(row_text(7, 8, 10), "???");
    EXPECT_EQ(color_at(8, 7), 0xA0);
    draw_program_line(screen, hex_bytes("04 08 00 20 01 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(color_at(8, 7), 0x08);
    EXPECT_EQ(color_at(9, 7), 0x87);
    EXPECT_EQ(color_at(10, 7), 0x7F);
    // A counter name stays text, and so does a colour beyond the wildcards.
    draw_program_line(screen, hex_bytes("04 08 02 63 00 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(row_text(7, 2, 10), "color \"c\"");
    draw_program_line(screen, hex_bytes("04 08 00 21 01 04"), 7, HIGHLIGHT, opt, 0);
    EXPECT_EQ(row_text(7, 2, 10), "color 289");
}

TEST_F(LineDisplay, LongLinesAreCutAtTheEdge) {
    // A message of 200 characters, from the last row.
    std::vector<uint8_t> line = {203, 102, 201};
    line.insert(line.end(), 200, 'm');
    line.push_back(0);
    line.push_back(203);
    screen.put_cell('#', 0x07, 0, 0, 0);  // nothing wraps onto the page's first cell
    draw_program_line(screen, line, 24, 0x1E, {}, 0);
    EXPECT_EQ(row_text(24, 2, 4), "* \"");
    EXPECT_EQ(screen.cell(77, 24, 0).ch, 'm');
    EXPECT_EQ(screen.cell(78, 24, 0).ch, ' ');  // the closing blank
    EXPECT_EQ(screen.cell(79, 24, 0).ch, 'm');
    EXPECT_EQ(screen.cell(0, 0, 0).ch, '#');
    // Rows outside the page draw nothing.
    draw_program_line(screen, line, 25, HIGHLIGHT, {}, 0);
    draw_program_line(screen, line, -1, HIGHLIGHT, {}, 0);
}

TEST_F(LineDisplay, BlankLineIsAClearedRow) {
    draw_program_line(screen, hex_bytes("01 2F 01"), 2, HIGHLIGHT, {}, 0);
    EXPECT_EQ(row_text(2, 1, 78), std::string(78, ' '));
    EXPECT_EQ(color_at(1, 2), 0x8F);
    EXPECT_EQ(color_at(78, 2), 0x8F);
}

}  // namespace
}  // namespace kw
