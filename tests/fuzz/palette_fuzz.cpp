// Palette bytes from outside: a world file's 48 colour bytes and 16
// intensities go to the palette owner as they are (values of any size), and
// the colours it shows, fades and sends must stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/headless/headless_display.h"
#include "screen/charset_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kw::HeadlessDisplay display;
    kw::Palette palette(display);
    palette.init_palette();
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    for (int c = 0; c < kw::TEXT_COLORS; ++c) {
        int r = next(), g = next(), b = next();
        palette.set_rgb(c, r, g, b);
    }
    for (int c = 0; c < kw::TEXT_COLORS; ++c) palette.set_intensity(c, next());
    // The rest drives the operations a robot or the menus reach, with
    // colour numbers of any size.
    while (at < size) {
        int op = next(), color = static_cast<int8_t>(next()), value = next();
        switch (op % 6) {
            case 0: palette.set_intensity(color, value); break;
            case 1: palette.set_all_intensity(value); break;
            case 2: palette.set_rgb(color, value, next(), next()); break;
            case 3: palette.fade_out_now(); break;
            case 4: palette.fade_in_now(); break;
            default: palette.send_palette(false); break;
        }
    }
    for (int c = 0; c < kw::TEXT_COLORS; ++c) {
        kw::Rgb6 shown = palette.shown_color(c);
        if (shown.r > 63 || shown.g > 63 || shown.b > 63) std::abort();
        if (palette.get_intensity(c) < 0 || palette.get_intensity(c) > 100) std::abort();
    }
    palette.send_palette(false);
    return 0;
}
