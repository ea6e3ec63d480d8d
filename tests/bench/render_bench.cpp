// The picture of one frame: a full page of mixed chars and colours rendered
// into 640 x 350 pixels, and the screenshot's PCX bytes of the same page.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/renderer.h"
#include "screen/charset_palette.h"
#include "screen/screenshot.h"
#include "screen/text_screen.h"
#include "tests/bench/bench_check.h"

namespace kw {
namespace {

// Both multipliers are odd, so each cast byte takes all 256 values before it repeats: at i = 7,
// 259 wraps to 3 and the other byte is 91.
void fill_busy_page(TextScreen& screen) {
    for (int i = 0; i < PAGE_CELLS; ++i) {
        screen.put_cell(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 13),
                        i % SCREEN_COLUMNS, i / SCREEN_COLUMNS, 0);
    }
}

void BM_RenderPicture(benchmark::State& state) {
    HeadlessDisplay display;
    TextScreen screen(display);
    Charset charset(display);
    bench::must(charset.init_charset() == 0, "the character set");
    fill_busy_page(screen);
    screen.move_cursor(10, 10);
    // Allocated once, outside the timing; the rows lie without gaps, so the pitch passed below
    // must stay PICTURE_WIDTH or the last rows would run past the end.
    std::vector<uint32_t> pixels(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
    for (auto _ : state) {
        render_picture(display.state(), BlinkPhase{}, pixels.data(), PICTURE_WIDTH);
        benchmark::DoNotOptimize(pixels.data());
        // With the pointer escaped above, this makes the compiler finish the pixel writes in every
        // pass.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderPicture);

void BM_ScreenshotBytes(benchmark::State& state) {
    HeadlessDisplay display;
    TextScreen screen(display);
    Charset charset(display);
    Palette palette(display);
    fill_busy_page(screen);
    for (auto _ : state) {
        // Page 0 is the one fill_busy_page wrote; the result is created and destroyed within each
        // pass, so that cost is timed too.
        auto bytes = pcx_picture(screen, 0, charset, palette);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ScreenshotBytes);

}  // namespace
}  // namespace kw
