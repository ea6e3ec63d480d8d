/*
 * Exercises the drawing calls of the text screen and reads the results back from its cells. The
 * calls differ in what they do at an edge: colour strings clamp their start and stay on the last
 * row, plain text wraps under its start column and stops below the page, and fills run on from row
 * to row. The tests draw on page 0 unless they are about pages, and blank cells hold a space in
 * colour 7. The last tests follow the link to the display, which reads the screen's own page
 * memory and must be released when the screen goes away.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_display.h"

namespace kw {
namespace {

// The screen is built on the display, so the display is declared first and outlives it.
class TextScreenTest : public ::testing::Test {
protected:
    HeadlessDisplay display;
    TextScreen screen{display};

    // The chars of row y from column x, n of them.
    std::string row_text(int y, int x = 0, int n = SCREEN_COLUMNS) const {
        std::string s;
        for (int i = x; i < x + n; ++i) s += static_cast<char>(screen.cell(i, y, 0).ch);
        return s;
    }
    uint8_t color_at(int x, int y) const { return screen.cell(x, y, 0).color; }
};

// The alphabet repeats every 26 letters. As 80 is not a multiple of 26, a row drawn from the wrong
// offset does not match the expected text.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

TEST_F(TextScreenTest, ColorStringEscapes) {
    // Starting from 0x17, "~f" gives 0x1F for the y and "@2" then gives 0x2F for the z. The
    // doubled escapes each draw one char, so 14 chars of text fill 7 columns.
    screen.draw_color_string("~Gx~fy@2z~~@@w", 0, 0, 0x17, 0);
    EXPECT_EQ(row_text(0, 0, 7), "Gxyz~@w");
    EXPECT_EQ(color_at(0, 0), 0x17);  // "~G" draws a G in the colour of the moment
    EXPECT_EQ(color_at(1, 0), 0x17);
    EXPECT_EQ(color_at(2, 0), 0x1F);  // "~f" sets the foreground only
    EXPECT_EQ(color_at(3, 0), 0x2F);  // "@2" sets the background only
    EXPECT_EQ(color_at(4, 0), 0x2F);
    EXPECT_EQ(row_text(0, 7, 1), " ");
}

TEST_F(TextScreenTest, ColorStringEndsAtNulAndAtATrailingEscape) {
    // The explicit length of 5 carries the NUL and the "cd" into the view, so it is the drawing
    // code that has to stop at the NUL.
    screen.draw_color_string(std::string_view("ab\0cd", 5), 0, 0, 7, 0);
    screen.draw_color_string("xy~", 0, 1, 7, 0);
    screen.draw_color_string("pq@", 0, 2, 7, 0);
    EXPECT_EQ(row_text(0, 0, 4), "ab  ");
    EXPECT_EQ(row_text(1, 0, 3), "xy ");
    EXPECT_EQ(row_text(2, 0, 3), "pq ");
}

TEST_F(TextScreenTest, ColorStringWrapsUnderItsOwnStart) {
    std::string text = letters(100);
    screen.draw_color_string(text, 0, 0, 7, 0);
    EXPECT_EQ(row_text(0), text.substr(0, 80));
    EXPECT_EQ(row_text(1, 0, 20), text.substr(80, 20));

    screen.clear_page(' ', 7, 0);
    screen.draw_color_string(text, 70, 3, 7, 0);
    EXPECT_EQ(row_text(3, 70, 10), text.substr(0, 10));
    EXPECT_EQ(row_text(4, 70, 10), text.substr(10, 10));  // the 11th char at column 70
    EXPECT_EQ(row_text(4, 0, 70), std::string(70, ' '));
    // From column 70 ten chars fit on a row, so 100 chars take rows 3 to 12 and the last ten end
    // up on row 12.
    EXPECT_EQ(row_text(12, 70, 10), text.substr(90, 10));
}

TEST_F(TextScreenTest, ColorStringOnTheLastRowOverwritesIt) {
    screen.draw_color_string("one\ntwo\nsix\nab", 5, 24, 7, 0);
    // Each newline goes back to column 5 on the same row. "two" and "six" overwrite what was
    // there, then "ab" covers the first two letters of "six" and leaves its x.
    EXPECT_EQ(row_text(24, 5, 3), "abx");
    EXPECT_EQ(row_text(23, 5, 3), "   ");
    // Wrapping at column 79 on the last row stays on it too.
    screen.draw_color_string("wxyz", 78, 24, 7, 0);
    EXPECT_EQ(row_text(24, 78, 2), "yz");
}

TEST_F(TextScreenTest, ColorStringNeverStartsOutsideThePage) {
    // Negative coordinates are clamped to (0, 0), and (200, 40) becomes (79, 24).
    screen.draw_color_string("ab", -3, -1, 7, 0);
    screen.draw_color_string("cd", 200, 40, 7, 0);
    EXPECT_EQ(row_text(0, 0, 2), "ab");
    EXPECT_EQ(row_text(24, 79, 1), "d");  // wrapped onto itself: last row, column 79
    EXPECT_EQ(row_text(24, 0, 1), " ");
}

// The length has to agree with what draw_color_string() draws, apart from the newline and the skip
// byte, which are counted as 1 and 5. "~G" names no colour, so its G is drawn and "~Gz" has length
// 2.
TEST(ColorStringLength, CountsColumnsDrawn) {
    struct Case {
        std::string_view text;
        int length;
    } cases[] = {
        {"", 0},
        {"~1ab@2c", 3},  // colour changes take no column
        {"a~", 1},       // a final escape ends the string
        {"~~x@@", 3},    // doubled escapes draw one char
        {"~Gz", 2},
        {"\x05", 5},  // the skip byte
        {"a\nb", 3},  // a newline counts as a column
        {std::string_view("ab\0cd", 5), 2},
        {std::string_view("a~\0cd", 5), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(color_string_length(c.text), c.length) << c.text;
}

TEST_F(TextScreenTest, DrawTextWrapsNewlinesAndStopsBelowTheLastRow) {
    // A newline returns to the start column 78, not to column 0.
    screen.draw_text("a\ncd", 78, 0, 0x1E, 0, false);
    EXPECT_EQ(row_text(0, 78, 2), "a ");
    EXPECT_EQ(row_text(1, 78, 2), "cd");
    EXPECT_EQ(color_at(79, 1), 0x1E);

    screen.draw_text(letters(6), 77, 2, 7, 0, false);
    EXPECT_EQ(row_text(2, 77, 3), "ABC");
    EXPECT_EQ(row_text(3, 77, 3), "DEF");

    screen.draw_text("top\nrow\nlost", 0, 23, 7, 0, false);
    EXPECT_EQ(row_text(23, 0, 3), "top");
    EXPECT_EQ(row_text(24, 0, 3), "row");
    EXPECT_EQ(row_text(0, 0, 4), "    ");  // nothing comes back at the top

    // Unlike a colour string, plain text that starts beyond column 79 is not clamped: nothing is
    // drawn, on this row or at the start of the next.
    screen.draw_text("x", 80, 5, 7, 0, false);
    EXPECT_EQ(row_text(5), std::string(80, ' '));
    EXPECT_EQ(row_text(6, 0, 1), " ");
}

TEST_F(TextScreenTest, SkipByteLeavesFiveCells) {
    // Stars fill the row beforehand, so cells that the skip passes over can be told from cells
    // written with spaces.
    screen.fill_cells(80, 0, 0, '*', 7, 0);
    screen.draw_text("a\x05z", 0, 0, 7, 0, true);
    // The a takes column 0, the skip passes columns 1 to 5 and the z lands in column 6.
    EXPECT_EQ(row_text(0, 0, 8), "a*****z*");

    // Without the flag the byte 5 is a char like any other.
    screen.draw_text("a\x05z", 0, 1, 7, 0, false);
    EXPECT_EQ(row_text(1, 0, 3), "a\x05z");

    // A skip that reaches column 80 continues at the start column below.
    screen.draw_text("ab\x05q", 74, 2, 7, 0, true);
    // After a and b the next column is 76. Five more make 81, past the edge, so the q starts the
    // next row at column 74.
    EXPECT_EQ(row_text(2, 74, 2), "ab");
    EXPECT_EQ(row_text(3, 74, 1), "q");
}

TEST_F(TextScreenTest, DrawTextLineStaysOnItsRow) {
    screen.draw_text_line("ab\ncd", 0, 0, 7, 0, false);
    EXPECT_EQ(row_text(0, 0, 4), "ab  ");
    EXPECT_EQ(row_text(1, 0, 2), "  ");

    // D, E and F fall beyond column 79 and are dropped instead of wrapping.
    screen.draw_text_line(letters(6), 77, 2, 7, 0, false);
    EXPECT_EQ(row_text(2, 77, 3), "ABC");
    EXPECT_EQ(row_text(3, 0, 80), std::string(80, ' '));

    // The same skip that wraps in draw_text() ends the line here, so the q is not drawn.
    screen.draw_text_line("ab\x05q", 74, 4, 7, 0, true);
    EXPECT_EQ(row_text(4, 74, 6), "ab    ");
    EXPECT_EQ(row_text(5, 74, 1), " ");
}

TEST_F(TextScreenTest, FillsRunOnAndStopAtThePageEnd) {
    screen.draw_text("hello", 78, 0, 7, 0, false);
    // A fill counts cells along the page: columns 78 and 79 of row 0, then 0 and 1 of row 1. The
    // text above wrapped to column 78 instead, so its "ll" keeps colour 7.
    screen.fill_colors(4, 78, 0, 0x4F, 0);
    EXPECT_EQ(row_text(0, 78, 2), "he");
    EXPECT_EQ(row_text(1, 78, 2), "ll");
    EXPECT_EQ(color_at(79, 0), 0x4F);
    EXPECT_EQ(color_at(0, 1), 0x4F);
    EXPECT_EQ(color_at(1, 1), 0x4F);
    EXPECT_EQ(color_at(2, 1), 7);
    EXPECT_EQ(color_at(78, 1), 7);

    screen.fill_colors(0, 0, 5, 0x11, 0);
    EXPECT_EQ(color_at(0, 5), 7);

    // Only ten cells are left from column 70 of the last row; the other 490 are dropped.
    screen.fill_cells(500, 70, 24, '#', 0x22, 0);
    EXPECT_EQ(row_text(24, 70, 10), std::string(10, '#'));
    screen.fill_cells(3, 0, 30, '!', 7, 0);
    // The negative column is clamped to 0 and the count is not shortened, so three cells are still
    // written.
    screen.fill_cells(3, -4, 3, '+', 7, 0);
    EXPECT_EQ(row_text(3, 0, 4), "+++ ");
}

TEST_F(TextScreenTest, PutCellOutsideThePageChangesNothing) {
    // The whole page is compared, because a column of 80 or -1 used unchecked in an index would
    // land in a neighbouring row.
    Page before = screen.page(0);
    screen.put_cell('x', 0x1F, 80, 0, 0);
    screen.put_cell('x', 0x1F, -1, 3, 0);
    screen.put_cell('x', 0x1F, 3, 25, 0);
    EXPECT_EQ(screen.page(0), before);
    screen.put_cell('x', 0x1F, 79, 24, 0);
    EXPECT_EQ(screen.cell(79, 24, 0), (ScreenCell{'x', 0x1F}));
}

TEST_F(TextScreenTest, PagesAndTheDisplay) {
    // The display holds a pointer to the page's cells, so later writes to the page need no extra
    // call to reach it.
    EXPECT_EQ(display.state().page, screen.page(0).data());
    screen.set_draw_page(1);
    screen.put_cell('q', 7, 0, 0, screen.draw_page());
    EXPECT_EQ(screen.cell(0, 0, 0).ch, ' ');
    screen.show_page(1);
    EXPECT_EQ(screen.visible_page(), 1);
    EXPECT_EQ(display.state().page, screen.page(1).data());

    screen.set_cursor_shape(CURSOR_BLOCK);
    EXPECT_EQ(display.state().cursor_shape, CURSOR_BLOCK);
    // A shape number that is not known is stored as the hidden cursor.
    screen.set_cursor_shape(7);
    EXPECT_EQ(screen.cursor_shape(), CURSOR_HIDDEN);
    screen.move_cursor(12, 4);
    EXPECT_EQ(display.state().cursor_x, 12);
    EXPECT_EQ(display.state().cursor_y, 4);
    screen.set_blink(false);
    EXPECT_FALSE(display.state().blink);

    screen.wait_retrace();
    screen.wait_retrace();
    EXPECT_EQ(display.frames(), 2u);
}

TEST(TextScreenLifetime, TheDisplayLetsGoOfThePages) {
    HeadlessDisplay display;
    {
        // The inner scope destroys the screen while the display lives on. The display must then
        // hold no pointer to the freed pages, and its picture reads as black.
        TextScreen screen(display);
        screen.fill_cells(PAGE_CELLS, 0, 0, 219, 0x0F, 0);
        EXPECT_EQ(display.picture().at(0, 0), 0xFFFFFFu);
    }
    EXPECT_EQ(display.state().page, nullptr);
    EXPECT_EQ(display.picture().at(0, 0), 0u);
}

}  // namespace
}  // namespace kw
