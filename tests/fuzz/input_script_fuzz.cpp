// An input script (kwtool run --keys) from outside: parsing refuses what it
// cannot read, and a script that parses plays to its end against the
// keyboard and the mouse, whatever its times.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kw::HeadlessPlatform platform;
    kw::TextScreen screen(platform.display);
    kw::Keyboard keyboard(platform.input);
    kw::Mouse mouse(platform.input, screen);
    if (!platform.input.load_text(text)) return 0;
    keyboard.install_keyboard(false);
    (void)mouse.install_mouse();  // a script may say there is no mouse
    try {
        // Each wait delivers at least one event or makes room for one by
        // reading a key, so the script ends within a bounded number of waits.
        const size_t most = 4 * platform.input.events_left() + 16;
        for (size_t waits = 0; waits < most; ++waits) {
            platform.input.wait();
            while (keyboard.key_available()) (void)keyboard.read_key();
            while (mouse.mouse_event_pending()) (void)mouse.next_mouse_event();
        }
    } catch (const kw::ScriptEnded&) {
    }
    return 0;
}
