/*
 * Checks the palette and the character set by what the headless display holds afterwards. Both
 * keep their own copy of the data: setters change that copy, and a separate send or upload passes
 * it on, except for the calls that do both at once. Fading belongs to the palette and leaves the
 * chosen intensities untouched. The later tests cover reading and writing character set files, the
 * two built-in sets and the look given to new worlds.
 */
#include "screen/charset_palette.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/builtin_charsets.h"
#include "platform/files.h"
#include "platform/headless/headless_display.h"

namespace kw {
namespace {

// The colour register colour 15 goes through on a VGA.
constexpr int WHITE_REGISTER = 63;

class PaletteTest : public ::testing::Test {
protected:
    // Must be declared before the palette, which is given it when it is built.
    HeadlessDisplay display;
    Palette palette{display};

    void SetUp() override { palette.init_palette(); }
    // Takes a colour register's number, not a colour's. Colour 6 goes through register 20 and
    // colours 8 and 15 through 56 and 63.
    Rgb6 register_color(int r) const { return display.state().color_registers[r]; }
};

// The argument is cut to its low byte, read as signed and then clamped to 0..100. So 150 is 0x96,
// or -106, and gives 0, while 300 is 0x12C, whose low byte 0x2C is 44.
TEST_F(PaletteTest, IntensityTakesTheSignedLowByteAndClamps) {
    struct Case {
        int argument;
        int intensity;
    } cases[] = {{150, 0}, {120, 100}, {300, 44}, {-5, 0}, {50, 50}, {0x164, 100}, {100, 100}};
    for (const auto& c : cases) {
        palette.set_intensity(3, c.argument);
        EXPECT_EQ(palette.get_intensity(3), c.intensity) << c.argument;
    }
}

// Components go through the same signed byte before they are clamped to 0..63: 256 + 7 leaves 7.
// The shown colour is component * intensity / 100 without the fraction, so 63 at 33 gives 20.79,
// shown as 20.
TEST_F(PaletteTest, ComponentsClampAndShownColoursRoundDown) {
    palette.set_rgb(1, 70, -5, 63);
    EXPECT_EQ(palette.get_rgb(1), (Rgb6{63, 0, 63}));
    palette.set_rgb(1, 200, 256 + 7, 63);  // 200 is -56 as a signed byte
    EXPECT_EQ(palette.get_rgb(1), (Rgb6{0, 7, 63}));

    palette.set_rgb(15, 63, 63, 63);
    palette.set_intensity(15, 33);
    EXPECT_EQ(palette.shown_color(15), (Rgb6{20, 20, 20}));
    // A new colour is shown at the intensity already set.
    palette.set_rgb(15, 10, 30, 62);
    EXPECT_EQ(palette.shown_color(15), (Rgb6{3, 9, 20}));
    // Sending is a separate step.
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{63, 63, 63}));
    // Up to here the register still held the white from init_palette, for set_rgb and
    // set_intensity change the palette's own copy alone.
    palette.send_palette(false);
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{3, 9, 20}));
}

// The sixteen colours do not use registers 0 to 15 in a row. Register 6 is one of the unused ones,
// because colour 6 goes through 20, and it gets colour 0 like the others in the list.
TEST_F(PaletteTest, SendingFillsTheUnusedRegistersWithColourZero) {
    palette.set_rgb(0, 1, 2, 3);
    palette.set_rgb(6, 40, 20, 0);
    uint64_t before = display.frames();
    palette.send_palette(true);
    // Sending with true takes one frame.
    EXPECT_EQ(display.frames(), before + 1);
    EXPECT_EQ(register_color(20), (Rgb6{40, 20, 0}));
    for (int r : {6, 8, 19, 21, 55}) EXPECT_EQ(register_color(r), (Rgb6{1, 2, 3})) << r;
    EXPECT_EQ(register_color(56), (Rgb6{21, 21, 21}));
    EXPECT_EQ(display.state().palette_registers[6], 20);
}

// While faded, shown_color gives black but get_intensity still answers with the value to return
// to. A second fade-out has to do nothing, or it would take the black screen's intensities for the
// ones to restore.
TEST_F(PaletteTest, FadeOutTakesTenFramesAndFadesOnce) {
    palette.set_intensity(4, 55);
    uint64_t before = display.frames();
    palette.fade_out();
    EXPECT_EQ(display.frames(), before + 10);
    EXPECT_TRUE(palette.palette_faded());
    EXPECT_EQ(palette.shown_color(15), (Rgb6{}));
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{}));

    palette.fade_out();  // keeps the intensities to come back to
    EXPECT_EQ(display.frames(), before + 10);
    EXPECT_EQ(palette.get_intensity(4), 55);
    EXPECT_EQ(palette.get_intensity(5), 100);

    palette.fade_in();
    EXPECT_FALSE(palette.palette_faded());
    EXPECT_EQ(display.frames(), before + 20);
    EXPECT_EQ(palette.get_intensity(4), 55);
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{63, 63, 63}));

    palette.fade_in();  // not faded: nothing
    EXPECT_EQ(display.frames(), before + 20);
}

// Setting an intensity while faded changes the value the fade-in ends at, not the screen, which
// stays black until then.
TEST_F(PaletteTest, IntensitiesSetWhileFadedComeBackWithTheFadeIn) {
    palette.fade_out();
    palette.set_all_intensity(50);
    EXPECT_EQ(palette.get_intensity(3), 50);
    palette.send_palette(true);  // nothing is sent while faded
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{}));

    // What colour 15 looked like at each frame of the fade-in: five steps up
    // to half, then five that change nothing.
    std::vector<int> seen;
    // The hook runs on each frame and writes to a local vector, so no frame may pass once the
    // vector is gone.
    display.on_frame([&] { seen.push_back(display.state().color_registers[WHITE_REGISTER].r); });
    palette.fade_in();
    // The fade goes up in steps of 10 percent and stops at the colour's own 50: 63 * 10 / 100 = 6,
    // then 12, 18, 25 and 31. The list starts with 0 because a frame is seen before that step's
    // colours are sent.
    EXPECT_EQ(seen, (std::vector<int>{0, 6, 12, 18, 25, 31, 31, 31, 31, 31}));
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{31, 31, 31}));
    EXPECT_EQ(palette.get_intensity(9), 50);
}

// The second call finds the palette already faded and costs no frame. The intensity of 20 set in
// between takes effect with the fade-in: 63 * 20 / 100 = 12.
TEST_F(PaletteTest, InstantFadesTakeOneFrame) {
    uint64_t before = display.frames();
    palette.fade_out_now();
    palette.fade_out_now();
    EXPECT_EQ(display.frames(), before + 1);
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{}));
    palette.set_intensity(15, 20);
    palette.fade_in_now();
    EXPECT_EQ(display.frames(), before + 2);
    EXPECT_EQ(register_color(WHITE_REGISTER), (Rgb6{12, 12, 12}));
}

// Each component falls into one of four levels, 16 values wide, so 15 is level 0 and 16 is level
// 1. In the result one bit per component adds two thirds and another adds one third. For (40, 20,
// 0) red is level 2, bit 0x04, and green level 1, bit 0x10, which makes 0x14.
TEST_F(PaletteTest, EgaDisplaysGetTheNearestOfTheFixedColours) {
    struct Case {
        Rgb6 color;
        uint8_t ega;
    } cases[] = {
        {{40, 20, 0}, 0x14},  {{15, 15, 15}, 0x00}, {{16, 31, 0}, 0x30}, {{32, 47, 48}, 0x0F},
        {{63, 63, 63}, 0x3F}, {{0, 0, 20}, 0x08},   {{48, 0, 0}, 0x24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ega_color(c.color), c.ega)
            << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
    }

    // From here on the palette registers hold EGA colour numbers picked by ega_color, in place of
    // the fixed register numbers that a VGA uses.
    palette.force_ega();
    palette.set_rgb(2, 40, 20, 0);
    palette.send_palette(false);
    EXPECT_EQ(display.state().palette_registers[2], 0x14);
    EXPECT_EQ(display.state().palette_registers[15], 0x3F);
    // The card shows the fixed EGA colour of that register.
    EXPECT_EQ(register_color(0x14), (Rgb6{42, 21, 0}));
}

// The three answers are tried in order, and -1 stands for no answer. The second counts when the
// first is -1, and the third when both are. CGA, plain monochrome and no display at all are
// refused.
TEST(DisplayClass, MapsWhatTheCardAnswers) {
    struct Case {
        DisplayProbe probe;
        uint8_t display_class;
        bool accepted;
    } cases[] = {
        {{8, -1, -1}, DISPLAY_VGA, true},         {{7, -1, -1}, DISPLAY_VGA_MONO, true},
        {{4, -1, -1}, DISPLAY_EGA, true},         {{5, -1, -1}, DISPLAY_EGA_MONO, true},
        {{10, -1, -1}, DISPLAY_MCGA, true},       {{11, -1, -1}, DISPLAY_MCGA_MONO, true},
        {{12, -1, -1}, DISPLAY_MCGA, true},       {{3, -1, -1}, DISPLAY_CGA, false},
        {{13, -1, -1}, DISPLAY_CGA, false},       {{0, -1, -1}, DISPLAY_NONE, false},
        {{-1, 1, -1}, DISPLAY_EGA_MONO, true},    {{-1, 0, -1}, DISPLAY_EGA, true},
        {{-1, -1, 2}, DISPLAY_MONOCHROME, false}, {{-1, -1, 1}, DISPLAY_CGA, false},
        {{-1, -1, 0}, DISPLAY_NONE, false},
    };
    for (const auto& c : cases) {
        HeadlessDisplay display;
        display.set_probe(c.probe);
        Palette palette(display);
        EXPECT_EQ(palette.classify_display(), c.accepted) << c.probe.combination;
        EXPECT_EQ(palette.display_class(), c.display_class) << c.probe.combination;
        // Relies on the order of the class constants: those above DISPLAY_EGA are the ones with
        // VGA colours.
        EXPECT_EQ(palette.vga_colors(), c.display_class > DISPLAY_EGA) << c.probe.combination;
    }
    EXPECT_EQ(display_class_name(DISPLAY_VGA), "VGA+");
    EXPECT_EQ(display_class_name(DISPLAY_EGA_MONO), "EGA mono");
}

class CharsetTest : public ::testing::Test {
protected:
    HeadlessDisplay display;
    Charset charset{display};
    // Reads the font as the display holds it, with GLYPH_ROWS bytes per char, so that a test can
    // compare it with the charset's own copy.
    uint8_t shown_row(int ch, int row) const { return display.state().font[ch * GLYPH_ROWS + row]; }
};

// A changed row marks the set dirty and stays off the display until the upload. Rows run from 0 to
// 13: writing row 14 is ignored and reading it gives 0. set_glyph_now and set_ascii_charset need
// no upload after them.
TEST_F(CharsetTest, ChangesReachTheDisplayWhenSent) {
    EXPECT_EQ(charset.init_charset(), 0);
    EXPECT_EQ(shown_row('_', 10), default_charset()['_' * GLYPH_ROWS + 10]);
    charset.set_char_row('A', 3, 0x81);
    charset.set_char_row('A', 14, 0xFF);  // no such row
    EXPECT_TRUE(charset.charset_dirty());
    EXPECT_EQ(charset.get_char_row('A', 3), 0x81);
    EXPECT_EQ(charset.get_char_row('A', 14), 0);
    EXPECT_NE(shown_row('A', 3), 0x81);
    charset.upload_charset_if_dirty();
    EXPECT_FALSE(charset.charset_dirty());
    EXPECT_EQ(shown_row('A', 3), 0x81);

    std::array<uint8_t, GLYPH_ROWS> glyph{};
    glyph.fill(0x3C);
    charset.set_glyph_now(200, glyph);
    EXPECT_FALSE(charset.charset_dirty());
    EXPECT_EQ(shown_row(200, 13), 0x3C);
    std::array<uint8_t, GLYPH_ROWS> out{};
    charset.get_glyph(200, out);
    EXPECT_EQ(out, glyph);

    charset.set_ascii_charset();
    EXPECT_EQ(shown_row('A', 3), ascii_charset()['A' * GLYPH_ROWS + 3]);
}

// At 14 bytes per glyph, 1400 bytes hold chars 0 to 99, so char 100 must still be the default one.
// Of the 5000 bytes further down just the first 256 * 14 = 3584 have a place, and the rest are
// dropped.
TEST_F(CharsetTest, AShortFileReplacesOnlyTheGlyphsItHolds) {
    EXPECT_EQ(charset.init_charset(), 0);
    std::vector<uint8_t> file(1400, 0xAA);
    charset.read_charset_bytes(file);
    EXPECT_TRUE(charset.charset_dirty());
    EXPECT_EQ(charset.get_char_row(99, 13), 0xAA);
    EXPECT_EQ(charset.get_char_row(100, 0), default_charset()[100 * GLYPH_ROWS]);

    std::vector<uint8_t> big(5000, 0x55);
    charset.read_charset_bytes(big);
    EXPECT_EQ(charset.get_char_row(255, 13), 0x55);
}

TEST_F(CharsetTest, CharacterSetFiles) {
    auto dir = std::filesystem::temp_directory_path() /
               ("kw_chr_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Files files;
    // Has to succeed before anything is saved, since the file names below are relative to this
    // directory.
    ASSERT_TRUE(files.set_current_directory(dir.string()));

    // This row marks the saved set. init_charset below brings back the default glyphs, so finding
    // 0x99 again later proves that it came from the file.
    charset.set_char_row('x', 4, 0x99);
    EXPECT_EQ(charset.save_charset_file(files, "MINE.CHR"), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "MINE.CHR"), 3584u);

    std::ofstream(dir / "short.chr", std::ios::binary) << std::string(1400, '\x11');
    EXPECT_EQ(charset.init_charset(), 0);
    EXPECT_EQ(charset.read_charset_file(files, "SHORT.CHR"), 0);  // any letter case
    EXPECT_EQ(charset.get_char_row(99, 13), 0x11);
    EXPECT_EQ(charset.get_char_row(100, 0), default_charset()[100 * GLYPH_ROWS]);
    EXPECT_NE(shown_row(99, 13), 0x11);  // read, not sent

    // Unlike read_charset_file, loading also sends the set to the display, which leaves nothing
    // dirty.
    EXPECT_EQ(charset.load_charset_file(files, "mine.chr"), 0);
    EXPECT_EQ(shown_row('x', 4), 0x99);
    EXPECT_FALSE(charset.charset_dirty());

    // A missing file changes nothing.
    EXPECT_EQ(charset.load_charset_file(files, "none.chr"), 255);
    EXPECT_EQ(charset.get_char_row('x', 4), 0x99);
    EXPECT_FALSE(charset.charset_dirty());

    // The file needs 3584 bytes, so with room for 100 the save fails and returns 255.
    files.set_space_left(100);
    EXPECT_EQ(charset.save_charset_file(files, "full.chr"), 255);
    // Lifts the limit first, so that the next failure can come from the missing directory alone.
    files.set_space_left(std::nullopt);
    EXPECT_EQ(charset.save_charset_file(files, "nodir/x.chr"), 255);
    std::filesystem::remove_all(dir);
}

// Spot checks on shapes known from the PC font: chars 0 and 32 are blank, 219 is the full block
// and the underscore fills row 12.
TEST(BuiltinCharsets, TheAsciiSetIsThePcFont) {
    auto ascii = ascii_charset();
    for (int r = 0; r < GLYPH_ROWS; ++r) {
        EXPECT_EQ(ascii[0 * GLYPH_ROWS + r], 0);
        EXPECT_EQ(ascii[32 * GLYPH_ROWS + r], 0);
        EXPECT_EQ(ascii[219 * GLYPH_ROWS + r], 0xFF);
    }
    EXPECT_EQ(ascii['_' * GLYPH_ROWS + 12], 0xFF);
}

TEST(BuiltinCharsets, TheDefaultSetRedrawsOnlyTheThingChars) {
    // The chars the default set draws for the game's things.
    std::array<bool, 256> redrawn{};
    auto mark = [&](int first, int last) {
        for (int c = first; c <= last; ++c) redrawn[c] = true;
    };
    mark(1, 6), mark(10, 13), mark(15, 15), mark(19, 23), mark(26, 28), mark(30, 31);
    mark(95, 95), mark(127, 173), mark(180, 184), mark(189, 199), mark(207, 218);
    mark(224, 248), mark(250, 253), mark(255, 255);
    int count = 0;
    for (bool b : redrawn) count += b;
    // Guards the ranges above against slips: a wrong bound would excuse a char from the comparison
    // that follows.
    ASSERT_EQ(count, 127);

    auto ascii = ascii_charset();
    auto def = default_charset();
    int differing = 0;
    for (int c = 0; c < 256; ++c) {
        bool same = std::equal(ascii.begin() + c * GLYPH_ROWS, ascii.begin() + (c + 1) * GLYPH_ROWS,
                               def.begin() + c * GLYPH_ROWS);
        // The check goes one way. A char outside the list must match the ASCII set, but one inside
        // may happen to look the same, which is why the total below is a lower bound and not 127.
        if (!redrawn[c]) {
            EXPECT_TRUE(same) << "char " << c << " keeps its usual shape";
        }
        differing += !same;
    }
    EXPECT_GE(differing, 60);
    // The underscore sits on row 10.
    EXPECT_EQ(def['_' * GLYPH_ROWS + 10], 0xFF);
    EXPECT_EQ(def['_' * GLYPH_ROWS + 12], 0x00);
}

// Starts from a different set and a changed colour 7, so that both must really be replaced. The
// registers and the font are checked too, as the call also sends what it loads.
TEST(DefaultLook, NewWorldsGetTheDefaultSetAndPalette) {
    HeadlessDisplay display;
    Charset charset(display);
    Palette palette(display);
    palette.init_palette();
    charset.set_ascii_charset();
    palette.set_rgb(7, 1, 1, 1);
    load_default_charset_and_palette(charset, palette);
    EXPECT_EQ(palette.get_rgb(7), (Rgb6{42, 42, 42}));
    EXPECT_EQ(display.state().color_registers[7], (Rgb6{42, 42, 42}));
    EXPECT_TRUE(std::equal(display.state().font.begin(), display.state().font.end(),
                           default_charset().begin()));
}

}  // namespace
}  // namespace kw
