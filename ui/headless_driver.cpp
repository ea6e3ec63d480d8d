// The toolkit's headless driver; see headless_driver.h.
#include "ui/headless_driver.h"

#include <stdexcept>

#include "screen/text_dump.h"
#include "ui/windows.h"

namespace kw {

// Joins a toolkit to the headless platform and runs one function on it from a key script, turning
// a return, an exhausted script or a fatal exit into a result with a dump of the screen. run
// resets neither the screen nor the beep count, so both carry over between calls on one driver.
ToolkitDriver::ToolkitDriver(const HeadlessOptions& options) : platform(options) {
    toolkit.palette = &palette;
    toolkit.timer = &platform.timer;
    toolkit.reporter = &message_box;
    toolkit.beep = [this] { ++beeps; };
    mouse.set_error_beep(toolkit.beep);
    keyboard.install_keyboard(false);
    init_window_buffers(toolkit);
}

DriverRun ToolkitDriver::run(std::string_view script, const std::function<void(Toolkit&)>& fn) {
    ScriptParse parsed = parse_input_script(script);
    if (!parsed.ok)
        throw std::invalid_argument("script line " + std::to_string(parsed.error_line) + ": " +
                                    parsed.error);
    // Loaded before the mouse is tried, since the script can say that there is none.
    platform.input.load(std::move(parsed.script));
    if (!mouse.present()) mouse.install_mouse();
    DriverRun r;
    // Other exceptions pass through to the caller, and no dump is taken for them.
    try {
        fn(toolkit);
        r.end = RunEnd::RETURNED;
    } catch (const ScriptEnded&) {
        r.end = RunEnd::SCRIPT_ENDED;
    } catch (const FatalExit& e) {
        r.end = RunEnd::FATAL_EXIT;
        r.fatal_code = e.code;
    }
    r.dump = dump();
    return r;
}

std::string ToolkitDriver::dump() const {
    return text_dump(screen);
}

}  // namespace kw
