// The text dump: its shape, the character of every byte, the colours in
// upper-case hexadecimal, the mouse pointer's inverted cell and no cursor.
#include "screen/text_dump.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "screen/mouse.h"

namespace kw {
namespace {

std::vector<std::string> lines(const std::string& dump) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = dump.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(dump.substr(start, nl - start));
    EXPECT_EQ(start, dump.size()) << "the last line ends with a line feed";
    return out;
}

// The number of UTF-8 characters in a line.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(TextDump, ShapeAndEveryByte) {
    HeadlessDisplay display;
    TextScreen screen(display);
    // Every byte once, in order, in the first 256 cells, each colour too.
    for (int i = 0; i < 256; ++i)
        screen.put_cell(static_cast<uint8_t>(i), static_cast<uint8_t>(i), i % 80, i / 80, 0);
    const std::vector<std::string> l = lines(text_dump(screen));
    ASSERT_EQ(l.size(), 51u);
    for (int row = 0; row < 25; ++row) EXPECT_EQ(characters(l[row]), 80u) << row;
    EXPECT_EQ(l[25], "");
    for (int row = 26; row < 51; ++row) EXPECT_EQ(l[row].size(), 160u) << row;

    // Each byte its own character: 256 different ones.
    std::set<char32_t> seen;
    for (int i = 0; i < 256; ++i) seen.insert(dump_char(static_cast<uint8_t>(i)));
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(dump_char(0), U'\u2400');
    EXPECT_EQ(dump_char(1), U'\u263A');
    EXPECT_EQ(dump_char(31), U'\u25BC');
    EXPECT_EQ(dump_char(32), U' ');
    EXPECT_EQ(dump_char('A'), U'A');
    EXPECT_EQ(dump_char(127), U'\u2302');
    EXPECT_EQ(dump_char(176), U'\u2591');
    EXPECT_EQ(dump_char(255), U'\u00A0');
    EXPECT_EQ(l[0].substr(0, 6), "\u2400\u263A");
    EXPECT_EQ(l[1].substr(0, 2), "PQ");
    // Colours in upper case, two digits a cell.
    EXPECT_EQ(l[26].substr(0, 8), "00010203");
    EXPECT_EQ(l[29].substr(18, 6), "F9FAFB");  // bytes 249..251 at row 3, columns 9..11
    // The rest of the page: blanks in 0x07.
    EXPECT_EQ(l[4], std::string(80, ' '));
    std::string grey;
    for (int i = 0; i < 80; ++i) grey += "07";
    EXPECT_EQ(l[30], grey);
}

TEST(TextDump, TheVisiblePageWithThePointerAndWithoutTheCursor) {
    HeadlessDisplay display;
    HeadlessTimer timer;
    HeadlessInput input(timer);
    TextScreen screen(display);
    Mouse mouse(input, screen);
    ASSERT_TRUE(input.load_text("move 5 2"));
    ASSERT_TRUE(mouse.install_mouse());
    input.poll();
    screen.put_cell('X', 0x1E, 0, 0, 1);
    screen.move_cursor(10, 10);
    std::vector<std::string> l = lines(text_dump(screen));
    // Page 0 is on show: the pointer's cell inverted (0x07 becomes 0xF8).
    EXPECT_EQ(l[0].substr(0, 1), " ");
    EXPECT_EQ(l[26 + 2].substr(10, 2), "F8");
    EXPECT_EQ(l[26 + 10].substr(20, 2), "07");
    screen.show_page(1);
    mouse.set_pointer_page(1);
    l = lines(text_dump(screen));
    EXPECT_EQ(l[0].substr(0, 1), "X");
    EXPECT_EQ(l[26].substr(0, 2), "1E");
    EXPECT_EQ(l[28].substr(10, 2), "F8");
}

}  // namespace
}  // namespace kw
