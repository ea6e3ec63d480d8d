// The toolkit on the headless backend, for tests and tools: any screen of the
// toolkit runs from a key script (the written form of docs/input_scripts.md)
// and the screen is read back as a text dump (screen/text_dump.h).
//
//     ToolkitDriver d;
//     DriverRun r = d.run("press F", [](Toolkit& tk) {
//         MessageBox box(tk);
//         error_box(box, "No available sensors", BOX_ERROR, OPT_OK | OPT_HELP, 0x0801);
//     });
//
// The screen runs until it returns, ends the program (FatalExit) or waits for
// input the script no longer holds; the dump is taken at that moment, so a
// script that stops early shows the pop-up that waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace kw {

// Records the topics F1 asked for.
class RecordingHelp : public HelpOpener {
public:
    void context_help(uint16_t topic) override { topics.push_back(topic); }
    std::vector<uint16_t> topics;
};

enum class RunEnd : uint8_t {
    RETURNED,      // the screen returned
    SCRIPT_ENDED,  // it waited for input the script did not hold
    FATAL_EXIT,    // "E to Exit to Dos"
};

struct DriverRun {
    RunEnd end = RunEnd::RETURNED;
    uint16_t fatal_code = 0;
    std::string dump;  // the visible page when it ended
};

class ToolkitDriver {
public:
    explicit ToolkitDriver(const HeadlessOptions& options = {});
    ToolkitDriver(const ToolkitDriver&) = delete;
    ToolkitDriver& operator=(const ToolkitDriver&) = delete;

    // Loads the script (a script with an error is a failed precondition:
    // std::invalid_argument), installs the mouse unless it says "nomouse",
    // and runs the screen.
    DriverRun run(std::string_view script, const std::function<void(Toolkit&)>& screen);

    std::string dump() const;

    HeadlessPlatform platform;
    TextScreen screen{platform.display};
    Charset charset{platform.display};
    Palette palette{platform.display};
    Keyboard keyboard{platform.input};
    Mouse mouse{platform.input, screen};
    Toolkit toolkit{screen, platform.input, keyboard, mouse};
    MessageBox message_box{toolkit};
    RecordingHelp help;
    int beeps = 0;
};

}  // namespace kw
