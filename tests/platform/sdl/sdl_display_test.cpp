// The SDL window, run under a virtual X display (xvfb-run, see
// tests/CMakeLists.txt). Pixels are read back from the window's renderer.
#include "platform/sdl/sdl_display.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kw {
namespace {

class SdlDisplayTest : public ::testing::Test {
protected:
    std::optional<SdlDisplay> display;
    std::array<ScreenCell, PAGE_CELLS> page{};

    void SetUp() override {
        try {
            display.emplace("Kwarthel test", 800, 600);
        } catch (const SdlDisplayError& e) {
            GTEST_SKIP() << e.what();
        }
        // A test page: blue background, a white full block at the top-left,
        // a red one at the bottom-right, a yellow line of text in the middle.
        page.fill(ScreenCell{' ', 0x10});
        page[0] = ScreenCell{219, 0x0F};
        page[PAGE_CELLS - 1] = ScreenCell{219, 0x0C};
        std::string text = "Kwarthel: 80 x 25 cells, 640 x 350 pixels, shown as 4:3";
        for (size_t i = 0; i < text.size(); ++i) {
            page[12 * 80 + 10 + i] = ScreenCell{static_cast<uint8_t>(text[i]), 0x1E};
        }
        display->show_page(page);
        display->set_blink(false);
        display->set_cursor_shape(CURSOR_HIDDEN);
    }

    // Lets the window system catch up, then composes a frame to read back.
    void settle() {
        for (int i = 0; i < 10; ++i) display->wait_retrace();
        display->compose_frame();
    }

    uint32_t read_pixel(int x, int y) {
        SDL_Renderer* r = SDL_GetRenderer(display->window());
        uint32_t p = 0;
        SDL_Rect at{x, y, 1, 1};
        SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return p & 0xFFFFFF;
    }
    void output_size(int& w, int& h) {
        SDL_GetRendererOutputSize(SDL_GetRenderer(display->window()), &w, &h);
    }
    void expect_letterboxed(bool read_back = true) {
        int w = 0;
        int h = 0;
        output_size(w, h);
        SDL_Rect d = display->picture_rect();
        // 4:3 within a pixel, centred, touching two opposite edges.
        EXPECT_NEAR(d.w * 3, d.h * 4, 4) << d.w << "x" << d.h;
        EXPECT_TRUE(d.w == w || d.h == h) << d.w << "x" << d.h << " in " << w << "x" << h;
        EXPECT_NEAR(d.x * 2 + d.w, w, 1);
        EXPECT_NEAR(d.y * 2 + d.h, h, 1);
        if (!read_back) return;
        // Inside the picture: its corners' colours; outside: black bars.
        EXPECT_EQ(read_pixel(d.x + 2, d.y + 2), 0xFFFFFFu);
        EXPECT_EQ(read_pixel(d.x + d.w - 3, d.y + d.h - 3), 0xFF5555u);
        EXPECT_EQ(read_pixel(d.x + d.w / 2, d.y + 2), 0x0000AAu);
        if (d.x > 1) {
            EXPECT_EQ(read_pixel(d.x / 2, h / 2), 0u);
        }
        if (d.y > 1) {
            EXPECT_EQ(read_pixel(w / 2, d.y / 2), 0u);
        }
    }
};

TEST_F(SdlDisplayTest, ShowsThePageLetterboxedAtFourToThree) {
    settle();
    expect_letterboxed();
    // 800 x 600 is 4:3 already: the picture fills it.
    SDL_Rect d = display->picture_rect();
    EXPECT_EQ(d.w, 800);
    EXPECT_EQ(d.h, 600);
    // The mouse maps back into the 640 x 350 picture.
    SDL_Point p = display->window_to_picture(400, 300);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 175);
}

TEST_F(SdlDisplayTest, KeepsTheShapeWhenResized) {
    SDL_SetWindowSize(display->window(), 1200, 500);
    settle();
    expect_letterboxed();
    SDL_SetWindowSize(display->window(), 500, 900);
    settle();
    expect_letterboxed();
}

// Whether the window really fills the screen is the window manager's to do
// (a bare virtual display has none): here the switch and the letterbox
// geometry are checked; docs/screen.md tells the check by eye.
TEST_F(SdlDisplayTest, F11TogglesTheFullScreen) {
    auto press_f11 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&e);
    };
    EXPECT_FALSE(display->events().fullscreen());
    press_f11();
    settle();
    EXPECT_TRUE(display->events().fullscreen());
    expect_letterboxed(false);
    press_f11();
    settle();
    EXPECT_FALSE(display->events().fullscreen());
    expect_letterboxed(false);
}

// Pacing is checked from below: however fast the machine, 35 retraces cannot
// come sooner than half a second, and a display that stops waiting is caught
// on any machine. A loaded machine only makes them later (a sanitized build
// under a virtual display may take 30 ms to draw a frame), so the bound from
// above is generous: it catches a display that waits whole fractions of a
// second per frame (a quarter of a second would take 9 s), or in the wrong
// unit, without failing on a busy machine.
TEST_F(SdlDisplayTest, PacesRetracesAtSeventyFramesASecond) {
    using Clock = std::chrono::steady_clock;
    display->wait_retrace();
    uint64_t start_frames = display->frames();
    auto start = Clock::now();
    for (int i = 0; i < 35; ++i) display->wait_retrace();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(display->frames(), start_frames + 35);
    // Half a second, less the few frames a late start may catch up.
    EXPECT_GE(took.count(), (35 - 3) * 1000 / FRAMES_PER_SECOND);
    EXPECT_LT(took.count(), 8000);
}

// After a stall (a slow disk, a debugger) the display draws at most a few
// frames at once to catch up, then paces again: 14 retraces after a stall of
// a fifth of a second still take at least 11 frame times. The bound holds on
// any machine, since a slower one only takes longer; where drawing a frame
// takes longer than a frame time (a sanitized build) it holds trivially, and
// the Release builds' runs of the test are the ones that catch a burst.
TEST_F(SdlDisplayTest, CatchesUpOnlyAFewFramesAfterAStall) {
    using Clock = std::chrono::steady_clock;
    display->wait_retrace();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint64_t start_frames = display->frames();
    auto start = Clock::now();
    for (int i = 0; i < 14; ++i) display->wait_retrace();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(display->frames(), start_frames + 14);
    EXPECT_GE(took.count(), (14 - 3) * 1000 / FRAMES_PER_SECOND);
}

}  // namespace
}  // namespace kw
