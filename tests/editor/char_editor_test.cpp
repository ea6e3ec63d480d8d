// The character editor: the glyph after keys and clicks, as the character set
// holds it and as the display was sent it, and the pop-up as drawn.
#include "editor/char_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "data/builtin_charsets.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

using Glyph = std::array<uint8_t, GLYPH_ROWS>;

// Runs char_editor from key and click scripts on a headless toolkit and compares the outcome with
// glyphs worked out by hand or taken from the built-in sets. The small helpers bring a glyph from
// the character set, from a built-in table or from the display's font into one common form, so
// that the three can be compared directly. The tests cover drawing and transforming, moving
// between characters, what the caller's CharEditorMemory carries from one opening to the next, and
// the screen itself.
Glyph glyph_of(const Charset& charset, uint8_t ch) {
    Glyph g{};
    charset.get_glyph(ch, g);
    return g;
}

// Glyphs lie one after another, GLYPH_ROWS bytes apiece: with 14 rows, character 1 is bytes 14 to
// 27.
Glyph builtin_glyph(std::span<const uint8_t, CHARSET_SIZE> set, uint8_t ch) {
    Glyph g{};
    std::copy_n(set.begin() + ch * GLYPH_ROWS, GLYPH_ROWS, g.begin());
    return g;
}

Glyph display_glyph(const ToolkitDriver& d, uint8_t ch) {
    Glyph g{};
    std::copy_n(d.platform.display.state().font.begin() + ch * GLYPH_ROWS, GLYPH_ROWS, g.begin());
    return g;
}

// Rows not named stay zero. Bit 7 is the leftmost pixel, so column 3 is 0x10 and column 7 is 0x01.
Glyph rows(std::initializer_list<std::pair<int, uint8_t>> set) {
    Glyph g{};
    for (auto [row, bits] : set) g[row] = bits;
    return g;
}

struct Edit {
    DriverRun run;
    // Stays -1 unless char_editor returns, so an unfinished run cannot pass for character 0.
    int result = -1;
};

// The driver and the memory belong to the caller, so a second call can go on from what the first
// one left.
Edit edit(ToolkitDriver& d, CharEditorMemory& memory, const std::string& script) {
    Edit e;
    e.run = d.run(script, [&](Toolkit& tk) { e.result = char_editor(tk, d.charset, memory); });
    return e;
}

TEST(CharEditor, KeysChangeTheGlyphInTheSetAndOnTheDisplay) {
    const Glyph one = builtin_glyph(default_charset(), 1);
    struct Case {
        const char* name;
        // Clicks give screen cells. Pixels are two cells wide and start at (22, 5), so "click 37
        // 18" hits column (37 - 22) / 2 = 7, row 18 - 5 = 13, the bottom right pixel.
        std::string keys;
        Glyph expected;
    };
    // Tab steps the mode from off to set, clear, toggle and off again. In the first case the set
    // mode marks columns 3 to 6 of row 6: 0x10 + 0x08 + 0x04 + 0x02 = 0x1E.
    const Case cases[] = {
        // Tab's mode step marks the starting pixel (3, 6), each move one more.
        {"set mode draws a line", "press DELETE\npress TAB\npress RIGHT\npress RIGHT\npress RIGHT",
         rows({{6, 0x1E}})},
        {"clear mode rubs out", "press DELETE\npress N\npress TAB\npress TAB\npress DOWN",
         [] {
             Glyph g;
             g.fill(0xFF);
             // DELETE and N leave all pixels on. The first Tab sets one that is on already, the
             // second clears column 3 of row 6, and DOWN clears the one below: 0xFF without 0x10
             // is 0xEF.
             g[6] = g[7] = 0xEF;
             return g;
         }()},
        // Set, clear and toggle each act on the starting pixel as Tab picks
        // them; then toggle flips (2, 6) on and (3, 6) off again.
        {"toggle mode flips each pixel it enters",
         "press DELETE\npress TAB\npress TAB\npress TAB\npress LEFT\npress RIGHT",
         rows({{6, 0x20}})},
        {"off again after toggle moves without drawing",
         "press DELETE\npress TAB\npress TAB\npress TAB\npress TAB\npress UP", rows({{6, 0x10}})},
        // The cursor wraps: row 6 up seven times reaches 13, column 3 right
        // five times reaches 0.
        {"moves wrap at the edges",
         "press DELETE\npress TAB\n" +
             [] {
                 // In set mode the way up marks column 3 in rows 6 to 0 and then 13. The way right
                 // adds columns 4 to 7 and 0 there: 0x10 + 0x0F + 0x80 = 0x9F.
                 std::string s;
                 for (int i = 0; i < 7; ++i) s += "press UP\n";
                 for (int i = 0; i < 5; ++i) s += "press RIGHT\n";
                 return s;
             }(),
         rows({{0, 0x10},
               {1, 0x10},
               {2, 0x10},
               {3, 0x10},
               {4, 0x10},
               {5, 0x10},
               {6, 0x10},
               {13, 0x9F}})},
        {"space toggles whatever the mode", "press DELETE\npress SPACE\npress SPACE\npress SPACE",
         rows({{6, 0x10}})},
        {"M, F and N twice each and four rotations both ways change nothing",
         "press M\npress M\npress F\npress F\npress N\npress N\n"
         "press ALT+LEFT\npress ALT+LEFT\npress ALT+LEFT\npress ALT+LEFT\n"
         "press ALT+RIGHT\npress ALT+RIGHT\npress ALT+RIGHT\npress ALT+RIGHT",
         one},
        {"mirror swaps the bits of each row", "press DELETE\npress SPACE\npress M",
         rows({{6, 0x08}})},
        {"flip swaps the rows", "press DELETE\npress SPACE\npress F", rows({{7, 0x10}})},
        {"shift up takes the top row to the bottom", "press DELETE\npress SPACE\npress ALT+UP",
         rows({{5, 0x10}})},
        {"shift down wraps the bottom row to the top", "press DELETE\npress SPACE\npress ALT+DOWN",
         rows({{7, 0x10}})},
        {"rotate left wraps bit 7 to bit 0",
         "press DELETE\npress LEFT\npress LEFT\npress LEFT\npress SPACE\npress ALT+LEFT",
         rows({{6, 0x01}})},
        {"rotate right wraps bit 0 to bit 7",
         "press DELETE\npress RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress SPACE\n"
         "press ALT+RIGHT",
         rows({{6, 0x80}})},
        {"F3 before any F2 clears the glyph", "press F3", Glyph{}},
        {"F4 brings back the ASCII shape", "press DELETE\npress F4",
         builtin_glyph(ascii_charset(), 1)},
        {"F5 brings back the program's own shape", "press F4\npress F5", one},
        {"a click on a pixel moves there and toggles it", "click 37 18\nwait 1\nclick 22 5",
         rows({{0, 0x80 ^ one[0]},
               {1, one[1]},
               {2, one[2]},
               {3, one[3]},
               {4, one[4]},
               {5, one[5]},
               {6, one[6]},
               {7, one[7]},
               {8, one[8]},
               {9, one[9]},
               {10, one[10]},
               {11, one[11]},
               {12, one[12]},
               {13, 0x01 ^ one[13]}})},
        {"a click on a help line is its key", "click 45 10\nwait 1\nclick 45 11",
         [] {
             // The first click clears the glyph and the second inverts it, which turns all rows to
             // 0xFF; in the other order the glyph would end up empty.
             Glyph g;
             g.fill(0xFF);
             return g;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver and memory per case, so no glyph, buffer or mode is left over from the case
        // before.
        ToolkitDriver d;
        CharEditorMemory memory;
        const Edit e = edit(d, memory, c.keys + "\nwait 1\npress ESC");
        ASSERT_EQ(e.run.end, RunEnd::RETURNED);
        // A new memory starts at character 1, and none of these keys leaves it; the glyph checks
        // below count on that.
        EXPECT_EQ(e.result, 1);
        EXPECT_EQ(glyph_of(d.charset, 1), c.expected);
        // Checked apart from the set, because an edit that reached only the set would not show on
        // the screen.
        EXPECT_EQ(display_glyph(d, 1), c.expected);
        EXPECT_EQ(d.beeps, 0);
        // No other glyph moved.
        EXPECT_EQ(glyph_of(d.charset, 2), builtin_glyph(default_charset(), 2));
    }
}

TEST(CharEditor, ChangingTheCharacterAndTheClipboard) {
    struct Case {
        const char* name;
        int start;
        std::string keys;
        int result;
        // The exact number of refused inputs: the four clicks outside the keys give 4, while the
        // lines that merely do nothing give 0.
        int beeps;
    };
    // The strip has the current character at column 53 and its neighbours on both sides, modulo
    // 256. Column 43 is ten to the left, so from 5 it gives 5 - 10 + 256 = 251; column 63 is ten
    // to the right, so from 250 it gives 260 - 256 = 4.
    const Case cases[] = {
        {"plus on 255 wraps to 0", 255, "press EQUALS", 0, 0},
        {"minus on 0 wraps to 255", 0, "press MINUS", 255, 0},
        {"plus and minus with Shift", 10,
         "press SHIFT+EQUALS\npress SHIFT+EQUALS\npress SHIFT+MINUS", 11, 0},
        {"a click on the strip takes its character", 5, "click 43 5", 251, 0},
        {"a click on the strip's right end", 250, "click 63 5", 4, 0},
        {"Enter opens the chooser; Esc there keeps the character", 65, "press ENTER\npress ESC", 65,
         0},
        {"Enter and a choice", 65, "press ENTER\npress RIGHT\npress ENTER", 66, 0},
        {"a click on the current char line opens the chooser", 65,
         "click 45 4\nwait 1\npress LEFT\npress ENTER", 64, 0},
        {"the empty shift line and the arrows' lines do nothing", 7,
         "click 45 12\nwait 1\nclick 45 6\nwait 1\nclick 45 7", 7, 0},
        {"a click outside the keys beeps", 7,
         "click 39 5\nwait 1\nclick 16 10\nwait 1\nclick 70 10\nwait 1\nclick 45 20", 7, 4},
        {"a key without a use beeps", 7, "press X\npress HOME", 7, 2},
        {"q closes as Esc does", 9, "press Q", 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitDriver d;
        CharEditorMemory memory;
        memory.edit_char = static_cast<uint8_t>(c.start);
        // A script ending in Q has closed the editor already, so it gets no Esc; the others need
        // one to return.
        const std::string close = c.keys.back() == 'Q' ? "" : "\nwait 1\npress ESC";
        const Edit e = edit(d, memory, c.keys + close);
        ASSERT_EQ(e.run.end, RunEnd::RETURNED);
        EXPECT_EQ(e.result, c.result);
        // The returned character and the remembered one have to agree, also after wrapping past 0
        // or 255.
        EXPECT_EQ(memory.edit_char, c.result);
        EXPECT_EQ(d.beeps, c.beeps);
        // Moving between characters changes no glyph.
        EXPECT_TRUE(std::equal(d.charset.bytes().begin(), d.charset.bytes().end(),
                               default_charset().begin()));
    }
}

TEST(CharEditor, TheBufferAndTheCharacterOutliveTheEditor) {
    ToolkitDriver d;
    // Shared by both openings. With a new one the second opening would start at character 1, and
    // F3 would paste an empty glyph.
    CharEditorMemory memory;
    // F2 on character 1, then F3 on character 2 in a later opening.
    edit(d, memory, "press F2\npress EQUALS\npress ESC");
    EXPECT_EQ(memory.edit_char, 2);
    // F2 came before the step to character 2, so the buffer holds the shape of character 1.
    EXPECT_EQ(memory.glyph_buffer, builtin_glyph(default_charset(), 1));
    const Edit e = edit(d, memory, "press F3\npress ESC");
    EXPECT_EQ(e.result, 2);
    EXPECT_EQ(glyph_of(d.charset, 2), builtin_glyph(default_charset(), 1));
    EXPECT_EQ(display_glyph(d, 2), builtin_glyph(default_charset(), 1));
}

TEST(CharEditor, AsDrawn) {
    ToolkitDriver d;
    CharEditorMemory memory;
    memory.edit_char = 3;
    // Only the outer columns of the top row and the whole bottom row are lit, so a grid drawn
    // shifted or cut short would show.
    d.charset.set_glyph(3, rows({{0, 0x81}, {13, 0xFF}}));
    // No Esc here: the script runs out with the pop-up still open, and the dump shows it. Tab
    // turns on set mode and lights column 3 of row 6.
    const Edit e = edit(d, memory, "nomouse\npress TAB");
    ASSERT_EQ(e.run.end, RunEnd::SCRIPT_ENDED);
    const std::string& s = e.run.dump;
    // The numbers are screen row, first column and count of cells.
    EXPECT_EQ(dump_cells(s, 4, 40, 24), "Current char-     (#003)");
    EXPECT_EQ(dump_cells(s, 6, 40, 19), "↕↔      Move cursor");
    EXPECT_EQ(dump_cells(s, 12, 40, 18), "Alt+↕↔  Shift char");
    EXPECT_EQ(dump_cells(s, 19, 40, 21), "F5      Revert to KWT");
    EXPECT_EQ(dump_colors(s, 4, 40, 1), "8F");
    // The strip: 249..255 and 0..2 left of the current character.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(d.screen.cell(43 + i, 5, d.toolkit.page()).ch, (249 + i) % 256) << i;
    // Two hex digits per cell: the current character at column 53 is 8F, its neighbours are 80.
    EXPECT_EQ(dump_colors(s, 5, 52, 3), "808F80");
    // The grid, the row values and the mode.
    EXPECT_EQ(dump_cells(s, 5, 17, 21), "129 │██············██");
    EXPECT_EQ(dump_cells(s, 18, 17, 21), "255 │████████████████");
    // Glyph row 6 is screen row 5 + 6 = 11. Its value is 0x10, shown as 016, and its lit pixel
    // covers columns 28 and 29.
    EXPECT_EQ(dump_cells(s, 11, 17, 21), "016 │······██········");
    // The cursor's pixel has a colour of its own, across both of its cells; the pixel to its left
    // keeps the grid's.
    EXPECT_EQ(dump_colors(s, 11, 28, 2), "1B1B");
    EXPECT_EQ(dump_colors(s, 11, 26, 2), "8787");
    // The spaces after the word are part of the check: the mode field is eight cells wide.
    EXPECT_EQ(dump_cells(s, 17, 53, 8), "(set)   ");
    EXPECT_EQ(dump_colors(s, 17, 53, 1), "8F");
    // Closing puts the screen back.
    ToolkitDriver fresh;
    // Taken before the editor opens, as the picture that closing must bring back.
    const std::string blank = fresh.dump();
    const Edit closed = edit(fresh, memory, "nomouse\npress TAB\npress ESC");
    ASSERT_EQ(closed.run.end, RunEnd::RETURNED);
    EXPECT_EQ(closed.run.dump, blank);
}

}  // namespace
}  // namespace kw
