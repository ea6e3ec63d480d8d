// What the character and palette editors change is the world's own look: a
// world saved after the edits holds the new glyph and colour, and loading it
// brings them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/char_editor.h"
#include "editor/palette_editor.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/world_file.h"

namespace kw {
namespace {

TEST(LookEditors, TheEditsAreSavedWithTheWorld) {
    ToolkitDriver d;
    TestContext t;
    t.palette.init_palette();
    CharEditorMemory chars;
    chars.edit_char = 65;
    PaletteEditorMemory colors;
    // Character 65 cleared but for its top-left pixel; colour 1 made (3, 0, 40).
    DriverRun r = d.run(
        "nomouse\npress DELETE\npress UP\npress UP\npress UP\npress UP\n"
        "press UP\npress UP\npress LEFT\npress LEFT\npress LEFT\npress SPACE\n"
        "press ESC",
        [&](Toolkit& tk) { char_editor(tk, t.charset, chars); });
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    r = d.run("nomouse\npress RIGHT\npress R\npress R\npress R\npress ALT+B\npress ALT+B\npress Q",
              [&](Toolkit& tk) { palette_editor(tk, t.palette, colors); });
    ASSERT_EQ(r.end, RunEnd::RETURNED);

    WorldFileHooks hooks;
    t.store.store_current();
    ASSERT_EQ(save_world(t.ctx, hooks, "LOOK.KWT", false), 0);
    load_default_charset_and_palette(t.charset, t.palette);
    ASSERT_NE(t.charset.get_char_row(65, 0), 0x80);
    ASSERT_EQ(load_world(t.ctx, hooks, "LOOK.KWT", PASSWORD_NONE, false), 0);

    std::array<uint8_t, GLYPH_ROWS> expected{};
    expected[0] = 0x80;
    std::array<uint8_t, GLYPH_ROWS> glyph{};
    t.charset.get_glyph(65, glyph);
    EXPECT_EQ(glyph, expected);
    EXPECT_EQ(t.palette.get_rgb(1), (Rgb6{3, 0, 40}));
    EXPECT_EQ(t.palette.get_rgb(2), DEFAULT_PALETTE[2]);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// F1 in each editor opens its own topic, and closing gives the caller's
// context back.
TEST(LookEditors, HelpTopics) {
    ToolkitDriver d;
    d.toolkit.help_opener = &d.help;
    d.toolkit.help.context = 72;
    CharEditorMemory chars;
    PaletteEditorMemory colors;
    DriverRun r = d.run("nomouse\npress F1\npress ESC",
                        [&](Toolkit& tk) { char_editor(tk, d.charset, chars); });
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    r = d.run("nomouse\npress F1\npress ESC",
              [&](Toolkit& tk) { palette_editor(tk, d.palette, colors); });
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(d.help.topics, (std::vector<uint16_t>{CHAR_EDITOR_HELP, PALETTE_EDITOR_HELP}));
    EXPECT_EQ(d.toolkit.help.context, 72);
    EXPECT_EQ(d.toolkit.help.depth, 0);
    EXPECT_EQ(d.beeps, 0);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Random keys and clicks anywhere, the character selector included: each
// editor closes on Esc with the screen, the window stack and the help
// contexts as they were, and the palette stays within its levels.
std::string random_script(uint32_t seed) {
    static const char* const KEYS[] = {
        "UP",       "DOWN",     "LEFT",      "RIGHT", "SPACE", "TAB",   "EQUALS",
        "MINUS",    "ENTER",    "DELETE",    "N",     "M",     "F",     "ALT+UP",
        "ALT+DOWN", "ALT+LEFT", "ALT+RIGHT", "F2",    "F3",    "F4",    "F5",
        "R",        "G",        "B",         "A",     "ALT+R", "ALT+G", "ALT+B",
        "ALT+A",    "ALT+D",    "0",         "X",     "HOME",  "PGDN",  "SHIFT+EQUALS"};
    std::mt19937 rng(seed);
    std::string s = "nomouse\n";
    for (int i = 0; i < 400; ++i) {
        if (rng() % 3 == 0) {
            s += "click " + std::to_string(rng() % 80) + " " + std::to_string(rng() % 25) + "\n";
        } else {
            s += "press ";
            s += KEYS[rng() % std::size(KEYS)];
            s += "\n";
        }
        s += "wait 20\n";
    }
    return s + "press ESC\nwait 20\npress ESC\nwait 20\npress ESC\n";
}

TEST(LookEditors, RandomKeysAndClicksLeaveTheScreenAsItWas) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        ToolkitDriver d;
        d.palette.init_palette();
        const std::string blank = d.dump();
        CharEditorMemory chars;
        PaletteEditorMemory colors;
        DriverRun r =
            d.run(random_script(seed), [&](Toolkit& tk) { char_editor(tk, d.charset, chars); });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(r.dump, blank);
        // The keys reached the editor: some glyph has changed.
        std::array<uint8_t, CHARSET_SIZE> fresh{};
        Charset untouched(d.platform.display);
        std::copy(untouched.bytes().begin(), untouched.bytes().end(), fresh.begin());
        EXPECT_FALSE(std::equal(fresh.begin(), fresh.end(), d.charset.bytes().begin()));
        r = d.run(random_script(seed + 100),
                  [&](Toolkit& tk) { palette_editor(tk, d.palette, colors); });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(r.dump, blank);
        EXPECT_EQ(d.toolkit.windows.depth, 0);
        EXPECT_EQ(d.toolkit.help.depth, 0);
        for (int c = 0; c < TEXT_COLORS; ++c) {
            const Rgb6 rgb = d.palette.get_rgb(c);
            EXPECT_LE(std::max({rgb.r, rgb.g, rgb.b}), 63);
        }
    }
}

}  // namespace
}  // namespace kw
