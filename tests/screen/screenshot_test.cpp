/*
 * Checks pictures made from a text page: the PCX bytes in memory, the choice of a file name, and
 * the files written to disk. A page is filled through the text screen, combined with the charset
 * and palette, and then either compared byte by byte or saved in a fresh temporary directory. The
 * byte tests count run codes, so their expected sizes depend on the rest of the page being blank.
 * A second fixture lets ImageMagick decode the saved PCX and PNG files and compares single pixels,
 * and it skips its tests when that tool is missing.
 */
#include "screen/screenshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/headless/headless_display.h"
#include "screen/charset_palette.h"
#include "screen/text_screen.h"
#include "world/little_endian.h"

namespace kw {
namespace {

constexpr size_t PLANE_LINE = 80;
// Size of a picture in which no byte needs a run code: 350 pixel lines of 4 planes, 80 bytes each,
// come to 112000 bytes after the header. A lone byte of 192 or more costs one extra byte, which
// the tests add to this.
constexpr size_t BLANK_PCX_SIZE = PCX_HEADER_SIZE + 350 * 4 * PLANE_LINE;
constexpr uint8_t FULL_BLOCK = 219;

class ScreenshotTest : public ::testing::Test {
protected:
    HeadlessDisplay display;
    TextScreen screen{display};
    Charset charset{display};
    Palette palette{display};

    // Spaces on background 0 give zero in every plane, the baseline that the size checks start
    // from.
    void SetUp() override { screen.clear_page(' ', 0x07, 0); }

    Files files;

    // A fresh directory, made the files' current one.
    std::filesystem::path temp_dir() {
        // The test's name keeps the directories of different tests apart. Whatever an earlier run
        // left there is removed first, since the name tests depend on which files exist.
        auto dir = std::filesystem::temp_directory_path() /
                   ("kw_shot_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(files.set_current_directory(dir.string()));
        return dir;
    }
};

TEST_F(ScreenshotTest, HeaderHoldsTheLayoutAndThePaletteTimesFour) {
    palette.set_rgb(3, 1, 2, 63);
    palette.set_intensity(3, 10);  // intensities are not applied
    auto pcx = pcx_picture(screen, 0, charset, palette);
    ASSERT_EQ(pcx.size(), BLANK_PCX_SIZE);
    ByteReader r(pcx);
    EXPECT_EQ(r.u8(), 10);
    EXPECT_EQ(r.u8(), 5);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u16(), 0);
    EXPECT_EQ(r.u16(), 0);
    EXPECT_EQ(r.u16(), 639);
    EXPECT_EQ(r.u16(), 349);
    EXPECT_EQ(r.u16(), 300);
    EXPECT_EQ(r.u16(), 300);
    std::array<uint8_t, 48> colors{};
    r.bytes(colors.data(), colors.size());
    // Colour 3 starts at byte 3 x 3 = 9. Its levels 1, 2 and 63 are stored times four as 4, 8 and
    // 252, and the intensity of 10 set above does not dim them.
    EXPECT_EQ(colors[9], 4);
    EXPECT_EQ(colors[10], 8);
    EXPECT_EQ(colors[11], 252);
    EXPECT_EQ(colors[45], 252);        // colour 15, white
    EXPECT_EQ(colors[3 * 6 + 1], 84);  // colour 6's green, 21 x 4
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.u8(), 4);
    EXPECT_EQ(r.u16(), 80);
    EXPECT_EQ(r.u16(), 1);
    EXPECT_EQ(r.u16(), 640);
    EXPECT_EQ(r.u16(), 350);
    // The reader now stands after the last field checked. What remains of the header, and the
    // whole blank picture, must be zero.
    for (size_t i = r.position(); i < BLANK_PCX_SIZE; ++i) ASSERT_EQ(pcx[i], 0) << i;
}

TEST_F(ScreenshotTest, PlaneBytesAndTheirRunCodes) {
    std::array<uint8_t, GLYPH_ROWS> bars{};
    // 0x3C is 60 and is stored as it is. Its complement 0xC3 is 195, which could be taken for a
    // run code, so it has to follow a 193, a run of one.
    bars.fill(0x3C);  // below 192, its complement above
    charset.set_glyph(1, bars);
    screen.put_cell(FULL_BLOCK, 0x0F, 0, 0, 0);  // glyph rows of 255 in white
    screen.put_cell(' ', 0x80, 1, 0, 0);         // bright background: plane 3 only
    screen.put_cell(1, 0x21, 2, 0, 0);           // foreground 1 in plane 0, background 2 in plane 1
    auto pcx = pcx_picture(screen, 0, charset, palette);
    // Run codes in each pixel line of row 0: the block in every plane, the
    // bright background in plane 3, the complemented bars in plane 1.
    const size_t line = 4 * PLANE_LINE + 6;
    // Row 0 covers 14 pixel lines with six run codes each: four for the block, one for the bright
    // background and one for the complemented bars, 84 bytes in total.
    ASSERT_EQ(pcx.size(), BLANK_PCX_SIZE + 14 * 6);

    size_t at = PCX_HEADER_SIZE + 5 * line;
    // Each call moves `at` past the plane it returns, so the calls must follow plane order and
    // pass the right number of run codes.
    auto plane_line = [&](size_t runs) {
        std::vector<uint8_t> bytes(pcx.begin() + at, pcx.begin() + at + PLANE_LINE + runs);
        at += PLANE_LINE + runs;
        return bytes;
    };
    using Bytes = std::vector<uint8_t>;
    auto p0 = plane_line(1);
    auto p1 = plane_line(2);
    auto p2 = plane_line(1);
    auto p3 = plane_line(2);
    EXPECT_EQ(Bytes(p0.begin(), p0.begin() + 4), (Bytes{193, 255, 0, 0x3C}));
    // Background 2 sets plane 1 where the glyph has no pixel, so cell 2 holds the complement 0xC3
    // here, while plane 0 holds the glyph's own 0x3C.
    EXPECT_EQ(Bytes(p1.begin(), p1.begin() + 5), (Bytes{193, 255, 0, 193, 0xC3}));
    EXPECT_EQ(Bytes(p2.begin(), p2.begin() + 4), (Bytes{193, 255, 0, 0}));
    EXPECT_EQ(Bytes(p3.begin(), p3.begin() + 5), (Bytes{193, 255, 193, 255, 0}));
    for (const auto* p : {&p0, &p2}) {
        for (size_t i = 4; i < p->size(); ++i) EXPECT_EQ((*p)[i], 0);
    }
    // The next row of cells starts a plain line of zeros.
    at = PCX_HEADER_SIZE + 14 * line;
    EXPECT_EQ(plane_line(0), Bytes(PLANE_LINE, 0));
}

TEST(ScreenshotName, TakesTheSmallestFreeDigit) {
    std::set<std::string> present = {"screen0.pcx", "screen2.pcx"};
    auto exists = [&](const std::string& n) { return present.count(n) > 0; };
    EXPECT_EQ(screenshot_digit(exists), 1);
    // With all ten names taken the answer stays at the last digit, 9.
    for (int d = 0; d < 10; ++d) present.insert("screen" + std::to_string(d) + ".pcx");
    EXPECT_EQ(screenshot_digit(exists), 9);
}

TEST_F(ScreenshotTest, SavingFindsTheNextNameInAnyCase) {
    auto dir = temp_dir();
    std::ofstream(dir / "SCREEN0.PCX") << "x";
    std::ofstream(dir / "screen2.pcx") << "x";
    // Page 0 stays blank, so the four run codes on each of 14 lines in the size below can only
    // come from the block on page 1.
    screen.set_draw_page(1);
    screen.put_cell(FULL_BLOCK, 0x0F, 0, 0, 1);
    save_screenshot(files, screen, charset, palette);
    ASSERT_TRUE(std::filesystem::exists(dir / "screen1.pcx"));
    // The picture is of the draw page.
    EXPECT_EQ(std::filesystem::file_size(dir / "screen1.pcx"), BLANK_PCX_SIZE + 14 * 4);
    std::filesystem::remove_all(dir);
}

TEST_F(ScreenshotTest, AFullDiskLeavesNothing) {
    auto dir = temp_dir();
    // Far less than the 112000 bytes of picture data, so the write fails, and no partial file may
    // stay behind.
    files.set_space_left(1000);
    save_screenshot(files, screen, charset, palette);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

// Returns what the command prints on standard output, or an empty string when the pipe cannot be
// opened. The unique_ptr closes the pipe with pclose on either path.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

// ImageMagick reads our pictures as any reader would.
class IndependentReader : public ScreenshotTest {
protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the page has to be cleared by calling it
        // before the cells are drawn.
        ScreenshotTest::SetUp();
        // The shell prints a path when the tool is found and nothing otherwise. Skipping in SetUp
        // also keeps the test body from running.
        if (run("command -v identify").empty()) GTEST_SKIP() << "ImageMagick is not installed";
        // All 16 colours as backgrounds in row 0; a red full block at (20, 5);
        // a yellow 'A' on blue at (40, 10).
        for (int c = 0; c < 16; ++c) screen.put_cell(' ', static_cast<uint8_t>(c << 4), c, 0, 0);
        screen.put_cell(FULL_BLOCK, 0x0C, 20, 5, 0);
        screen.put_cell('A', 0x1E, 40, 10, 0);
    }
    std::string pixel(const std::filesystem::path& file, int x, int y) {
        return run("convert '" + file.string() + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}]' info:");
    }
};

TEST_F(IndependentReader, ReadsTheScreenshot) {
    auto dir = temp_dir();
    save_screenshot(files, screen, charset, palette);
    auto file = dir / "screen0.pcx";
    EXPECT_EQ(run("identify -format '%m %w %h %k' '" + file.string() + "'"), "PCX 640 350 16");
    // Pixel (163, 76) lies inside the block at cell (20, 5). Light red has levels 63, 21, 21, and
    // times four that is 252, 84, 84.
    EXPECT_EQ(pixel(file, 20 * 8 + 3, 5 * 14 + 6), "srgb(252,84,84)");
    // The top right pixel of the 'A' cell shows background: blue level 42 x 4 = 168.
    EXPECT_EQ(pixel(file, 40 * 8 + 7, 10 * 14 + 0), "srgb(0,0,168)");
    EXPECT_EQ(pixel(file, 15 * 8 + 4, 7), "srgb(252,252,252)");
    EXPECT_EQ(pixel(file, 8 * 8, 0), "srgb(84,84,84)");
    std::filesystem::remove_all(dir);
}

TEST_F(IndependentReader, ReadsThePng) {
    auto dir = temp_dir();
    auto file = dir / "page.png";
    ASSERT_TRUE(write_png(files, render_page(screen, 0, charset, palette), "page.png"));
    EXPECT_EQ(run("identify -format '%m %w %h' '" + file.string() + "'"), "PNG 640 350");
    // 6-bit levels become 8-bit as c x 255 / 63, rounded: 63 -> 255, 21 -> 85.
    EXPECT_EQ(pixel(file, 20 * 8 + 3, 5 * 14 + 6), "srgb(255,85,85)");
    // Blue level 42 becomes 42 x 255 / 63 = 170 here, where the PCX has 168.
    EXPECT_EQ(pixel(file, 40 * 8 + 7, 10 * 14 + 0), "srgb(0,0,170)");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kw
