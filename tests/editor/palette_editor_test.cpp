// The palette editor: the palette after keys, clicks and a held button, as
// stored and as sent to the display, and the pop-up as drawn.
#include "editor/palette_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

// One expected change: a colour number and the value it must end with. Colours without an entry
// must keep their default.
struct Entry {
    int color;
    Rgb6 rgb;
};

// Runs one editor session on the driver's own palette. The memory comes from the caller, so two
// calls with the same one share the stored colour.
DriverRun edit(ToolkitDriver& d, PaletteEditorMemory& memory, const std::string& script) {
    return d.run(script, [&](Toolkit& tk) { palette_editor(tk, d.palette, memory); });
}

// Every copy ends in a line break, so the next key can be appended straight after it, as in
// repeat("press RIGHT", 4) + "press F2".
std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
}

TEST(PaletteEditor, KeysAndClicksChangeThePaletteAndTheDisplay) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<Entry> expected;  // colours that differ from the default
        int beeps;
    };
    // In the click cases the strip starts at column 19 with two columns for each colour: column 33
    // gives (33 - 19) / 2 = 7, and column 32 gives 6. Column 18 is just left of the strip and
    // beeps. In the copy case, four steps right reach colour 4 for F2 and five more reach colour 9
    // for F3.
    const Case cases[] = {
        {"R, G and B raise colour 0", "press R\npress G\npress G\npress B", {{0, {1, 2, 1}}}, 0},
        {"Alt lowers and stops at 0",
         "press ALT+R\npress R\npress R\npress ALT+R",
         {{0, {1, 0, 0}}},
         0},
        {"the arrows stop at 15 and do not wrap",
         repeat("press RIGHT", 17) + "press ALT+A",
         {{15, {62, 62, 62}}},
         0},
        {"left stops at 0",
         "press RIGHT\npress LEFT\npress LEFT\npress MINUS\npress A",
         {{0, {1, 1, 1}}},
         0},
        {"plus and equals select the next colour",
         "press SHIFT+EQUALS\npress EQUALS\npress A",
         {{2, {1, 43, 1}}},
         0},
        {"A stops each component at 63",
         "press RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\n"
         "press RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress "
         "RIGHT\n"
         "press RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress A\npress A",
         {},
         0},
        {"0 blackens",
         "press RIGHT\npress RIGHT\npress RIGHT\npress RIGHT\npress 0",
         {{4, {0, 0, 0}}},
         0},
        {"F3 before any F2 does nothing", "press RIGHT\npress F3", {}, 0},
        {"F2 on colour 4 and F3 on colour 9 copy it",
         repeat("press RIGHT", 4) + "press F2\n" + repeat("press RIGHT", 5) + "press F3",
         {{9, {42, 0, 0}}},
         0},
        {"Alt+D puts back every colour at once",
         "press R\npress RIGHT\npress 0\npress RIGHT\npress B\npress ALT+D",
         {},
         0},
        {"a key without a use beeps", "press X\npress F5", {}, 2},
        // Clicks: the help lines' halves, the strip and the component lines.
        {"a click on a help line is its key",
         "click 20 12\nwait 20\nclick 40 15\nwait 20\nclick 20 15",
         {{0, {1, 1, 1}}},
         0},
        {"a click on the strip selects the colour",
         "click 32 6\nwait 20\nclick 20 14",
         {{6, {42, 21, 1}}},
         0},
        {"the component lines step by 21",
         "click 33 5\nwait 20\nclick 60 6\nwait 20\nclick 60 6\nwait 20\n"
         "click 53 7\nwait 20\nclick 61 8",
         {{7, {63, 21, 63}}},
         0},
        {"a click elsewhere beeps",
         "click 18 5\nwait 20\nclick 52 5\nwait 20\nclick 62 7\nwait 20\nclick 5 5",
         {},
         4},
        {"the empty half of the first help line does nothing", "click 25 11", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitDriver d;
        d.palette.init_palette();
        PaletteEditorMemory memory;
        // The pause gives a change from the last key or click time to reach the display before Esc
        // closes the editor.
        const DriverRun r = edit(d, memory, c.keys + "\nwait 20\npress ESC");
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        // All the colours are compared, not just the listed ones, so a key that also changes a
        // neighbouring colour fails the case.
        for (int color = 0; color < TEXT_COLORS; ++color) {
            Rgb6 want = DEFAULT_PALETTE[color];
            for (const Entry& e : c.expected)
                if (e.color == color) want = e.rgb;
            EXPECT_EQ(d.palette.get_rgb(color), want) << "colour " << color;
            // The display numbers its registers differently from the palette, so the colour goes
            // through COLOR_REGISTER before the lookup. This catches a change that is stored but
            // not sent.
            EXPECT_EQ(d.platform.display.state().color_registers[COLOR_REGISTER[color]], want)
                << "colour " << color << " on the display";
        }
        // The count must match exactly: keys that have a use must stay silent too.
        EXPECT_EQ(d.beeps, c.beeps);
    }
}

TEST(PaletteEditor, TheStoredColourOutlivesTheEditor) {
    ToolkitDriver d;
    d.palette.init_palette();
    PaletteEditorMemory memory;
    EXPECT_FALSE(memory.holds_color());
    // Twelve steps right select colour 12, F2 stores it and Q leaves.
    edit(d, memory, repeat("press RIGHT", 12) + "press F2\npress Q");
    EXPECT_EQ(memory.color_buffer, (Rgb6{63, 21, 21}));
    // The second session begins on colour 0 again, so F3 with no arrow before it must write the
    // stored value there.
    edit(d, memory, "press F3\npress ESC");
    EXPECT_EQ(d.palette.get_rgb(0), (Rgb6{63, 21, 21}));
}

TEST(PaletteEditor, HoldingTheButtonRepeats) {
    struct Case {
        const char* name;
        std::string keys;
        int red;
    };
    // Holding for 2000 ticks is ample for the top: the 62 changes after the first take under 900
    // ticks at 12 each, and red then has to stay at 63. In the strip case column 19 is colour 0,
    // so a repeat that carried over from the help line would raise the same red again.
    const Case cases[] = {
        // One at the press, one more after 100 ticks, then one every 5; each
        // change also waits for the display's next frame (7 ticks here), so
        // a repeat comes every 12 ticks.
        {"released before the delay", "move 20 12\nmouse down left\nwait 50\nmouse up left", 1},
        {"released during the repeat", "move 20 12\nmouse down left\nwait 152\nmouse up left", 5},
        {"held until the top", "move 20 12\nmouse down left\nwait 2000\nmouse up left", 63},
        {"the strip does not repeat",
         "move 20 12\nmouse down left\nwait 20\nmouse up left\nwait 200\n"
         "move 19 5\nmouse down left\nwait 500\nmouse up left",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolkitDriver d;
        d.palette.init_palette();
        PaletteEditorMemory memory;
        const DriverRun r = edit(d, memory, c.keys + "\nwait 20\npress ESC");
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(d.palette.get_rgb(0).r, c.red);
    }
}

TEST(PaletteEditor, AsDrawn) {
    ToolkitDriver d;
    d.palette.init_palette();
    PaletteEditorMemory memory;
    // The script has no Esc, so the run ends with the pop-up still open and the dump shows it.
    const DriverRun r = edit(d, memory, "nomouse\npress RIGHT\npress RIGHT\npress RIGHT\npress R");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    const std::string& s = r.dump;
    EXPECT_EQ(dump_cells(s, 5, 52, 10), "Color #03-");
    EXPECT_EQ(dump_cells(s, 6, 52, 10), " Red 01/63");
    EXPECT_EQ(dump_cells(s, 7, 52, 10), " Grn 42/63");
    EXPECT_EQ(dump_cells(s, 8, 52, 10), " Blu 42/63");
    EXPECT_EQ(dump_cells(s, 11, 19, 40), "↔- Select color   Alt+D- Default palette");
    EXPECT_EQ(dump_cells(s, 16, 19, 36), "0- Blacken color     F2- Store color");
    EXPECT_EQ(dump_cells(s, 17, 19, 39), "Q- Quit editing      F3- Retrieve color");
    // The strip: colour 3's block with its digit in white, colour 12's "1"
    // and "2" in black; the mark under colour 3.
    EXPECT_EQ(dump_colors(s, 5, 25, 2), "3030");
    EXPECT_EQ(dump_cells(s, 7, 26, 1), "3");
    // A cell's colour is two hex digits, background first: 3F is white on colour 3, and C0 below
    // is black on colour 12.
    EXPECT_EQ(dump_colors(s, 7, 26, 1), "3F");
    EXPECT_EQ(dump_cells(s, 6, 44, 1), "1");
    EXPECT_EQ(dump_cells(s, 7, 44, 1), "2");
    EXPECT_EQ(dump_colors(s, 6, 44, 1), "C0");
    // Colour 3's block covers columns 25 and 26 (19 + 2 * 3), so in the six cells from column 23
    // the mark sits in the middle two.
    EXPECT_EQ(dump_cells(s, 9, 23, 6), "  ▲▲  ");
    EXPECT_EQ(dump_colors(s, 9, 25, 2), "8F8F");
    // A second driver gives a screen that no editor has drawn on, so the dump after Esc can be
    // compared with a blank one.
    ToolkitDriver fresh;
    const std::string blank = fresh.dump();
    const DriverRun closed = edit(fresh, memory, "nomouse\npress R\npress ESC");
    ASSERT_EQ(closed.end, RunEnd::RETURNED);
    EXPECT_EQ(closed.dump, blank);
}

}  // namespace
}  // namespace kw
