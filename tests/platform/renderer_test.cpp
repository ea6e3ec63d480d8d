/*
 * Draws text pages with the software renderer and checks single pixels against the colours that
 * attributes, blinking, the cursor and the colour registers should give. The fixture shows one
 * page on a headless display, and tests then change the page or the display state and render
 * again. Later tests go through the display's own picture, where waiting for retraces moves the
 * blinking on.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <array>

#include "data/builtin_charsets.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_platform.h"

namespace kw {
namespace {

// Every pixel of this glyph is foreground, so any point in its cell shows the text colour.
constexpr uint8_t FULL_BLOCK = 219;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t BLUE = 0x0000AA;
constexpr uint32_t LIGHT_GREY = 0xAAAAAA;
constexpr uint32_t DARK_GREY = 0x555555;
constexpr uint32_t YELLOW = 0xFFFF55;

class RendererTest : public ::testing::Test {
protected:
    HeadlessDisplay display;
    std::array<ScreenCell, PAGE_CELLS> page{};

    void SetUp() override {
        page.fill(ScreenCell{' ', 0x07});
        // Shown once, yet later changes to page appear in the picture, so the display reads this
        // array and does not copy it.
        display.show_page(page);
    }
    // Renders the whole picture afresh for each pixel asked for, so every call sees the current
    // state. The default phase has the cursor showing.
    uint32_t pixel(int x, int y, BlinkPhase phase = {}) const {
        std::vector<uint32_t> pixels(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
        render_picture(display.state(), phase, pixels.data(), PICTURE_WIDTH);
        return pixels[static_cast<size_t>(y) * PICTURE_WIDTH + x];
    }
};

// Rounding 32 * 255 / 63 = 129.5 gives 130. Shifting left by two would give 128, and full level 63
// would reach only 252.
TEST(Renderer, SixBitLevelsBecomeEightBitRounded) {
    struct Case {
        uint8_t six;
        uint32_t eight;
    } cases[] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (const auto& c : cases) EXPECT_EQ(expand_component(c.six), c.eight) << int(c.six);
    EXPECT_EQ(pixel_of(Rgb6{63, 21, 0}), 0xFF5500u);
}

TEST_F(RendererTest, GlyphPixelsTakeForegroundAndBackground) {
    // Attribute 0x1E is foreground 14, yellow, on background 1, blue.
    page[0] = ScreenCell{'A', 0x1E};
    const uint8_t row = ascii_charset()['A' * GLYPH_ROWS + 5];
    // The highest bit of a glyph row is its leftmost pixel.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pixel(i, 5), (row & (0x80 >> i)) ? YELLOW : BLUE) << i;
    }
    EXPECT_EQ(pixel(8, 5), BLACK);  // the next cell's background
}

TEST_F(RendererTest, BitSevenIsBrightBackgroundOrBlink) {
    page[0] = ScreenCell{FULL_BLOCK, 0xF1};  // blue block on bright white, or blinking
    page[1] = ScreenCell{' ', 0x87};
    display.set_blink(false);
    EXPECT_EQ(pixel(9, 3), DARK_GREY);  // background 8
    EXPECT_EQ(pixel(0, 3), BLUE);
    display.set_blink(true);
    EXPECT_EQ(pixel(9, 3), BLACK);  // only bits 4-6: background 0
    EXPECT_EQ(pixel(0, 3, BlinkPhase{true, true}), BLUE);
    EXPECT_EQ(pixel(0, 3, BlinkPhase{false, true}), LIGHT_GREY);  // background 7 shows through
    EXPECT_TRUE(blink_phase_at(0).text_on);
    // Text is on for 16 frames and off for 16. The cursor turns over twice as fast and is already
    // off at frame 8.
    EXPECT_FALSE(blink_phase_at(16).text_on);
    EXPECT_TRUE(blink_phase_at(32).text_on);
    EXPECT_FALSE(blink_phase_at(8).cursor_on);
}

TEST_F(RendererTest, CursorShapes) {
    page[3 + 2 * 80] = ScreenCell{' ', 0x1E};
    display.move_cursor(3, 2);
    const int x = 3 * 8 + 4;
    const int top = 2 * GLYPH_ROWS;
    display.set_cursor_shape(CURSOR_UNDERLINE);
    EXPECT_EQ(pixel(x, top + 11), BLUE);
    EXPECT_EQ(pixel(x, top + 12), YELLOW);  // the two lowest scan lines, in the foreground
    EXPECT_EQ(pixel(x, top + 13), YELLOW);
    EXPECT_EQ(pixel(x, top + 12, BlinkPhase{true, false}), BLUE);
    display.set_cursor_shape(CURSOR_BLOCK);
    EXPECT_EQ(pixel(x, top), YELLOW);
    display.set_cursor_shape(CURSOR_HIDDEN);
    EXPECT_EQ(pixel(x, top + 13), BLUE);
    display.set_cursor_shape(CURSOR_BLOCK);
    // Column 80 of row 2 would be cell 2 * 80 + 80 = 240, the first of row 3, so the pixel checked
    // next is where a missing bounds test would draw.
    display.move_cursor(80, 2);  // off the page: not drawn, nothing written outside
    EXPECT_EQ(pixel(0, top + 14), BLACK);
}

TEST_F(RendererTest, ColoursGoThroughBothRegisters) {
    page[0] = ScreenCell{FULL_BLOCK, 0x06};
    EXPECT_EQ(pixel(0, 0), 0xAA5500u);  // colour 6 is register 20, brown
    display.set_color_register(20, Rgb6{0, 63, 0});
    EXPECT_EQ(pixel(0, 0), 0x00FF00u);
    // The attribute's colour picks a palette register, whose value picks the colour register: 6
    // now leads to 63, white, instead of 20.
    display.set_palette_register(6, 0x3F);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    // Palette registers run from 0 to 15 and colour registers from 0 to 63, so both numbers are
    // one past the end.
    display.set_palette_register(16, 1);  // no such register: ignored
    display.set_color_register(64, Rgb6{1, 1, 1});

    display.set_text_mode(350);  // the mode set puts the card's own state back
    EXPECT_EQ(pixel(0, 0), 0xAA5500u);
    EXPECT_TRUE(display.state().blink);
    // Bits 0 to 2 add 42 to blue, green and red, and bits 3 to 5 add 21. 0x14 sets bits 2 and 4,
    // which gives red 42 and green 21.
    EXPECT_EQ(ega_register_color(0x14), (Rgb6{42, 21, 0}));
    EXPECT_EQ(ega_register_color(0x38), (Rgb6{21, 21, 21}));
}

TEST(Renderer, NoPageIsBlack) {
    HeadlessDisplay display;
    Picture p = display.picture();
    ASSERT_EQ(p.pixels.size(), static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
    EXPECT_EQ(p.at(639, 349), BLACK);
}

TEST_F(RendererTest, ThePictureFollowsTheVirtualFrames) {
    display.set_blink(true);
    // White on black with the blink bit set: white at frame 0, and after 16 frames only the black
    // background is left.
    page[0] = ScreenCell{FULL_BLOCK, 0x8F};
    EXPECT_EQ(display.picture().at(0, 0), 0xFFFFFFu);
    for (int i = 0; i < 16; ++i) display.wait_retrace();
    EXPECT_EQ(display.picture().at(0, 0), BLACK);
}

TEST(HeadlessPlatform, ARetraceIsOneFrameOfVirtualTime) {
    HeadlessPlatform platform;
    for (int i = 0; i < FRAMES_PER_SECOND; ++i) platform.services.display->wait_retrace();
    EXPECT_EQ(platform.timer.now_us(), 1'000'000u);
    EXPECT_EQ(platform.display.frames(), static_cast<uint64_t>(FRAMES_PER_SECOND));
}

}  // namespace
}  // namespace kw
