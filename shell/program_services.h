// The program's own services over a backend's platform: the text screen, the
// character set and palette, the keyboard and mouse, the toolkit with its
// message box, progress meter and windows, the help entry, the configuration
// step and the title screen. The program (shell/main.cpp, on the SDL backend)
// and `kwtool session` (on the headless one) both make one and hand its
// services() to run_program, so that they run the same program.
#pragma once

#include "help/scroll_view.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "shell/config_step.h"
#include "shell/editor_entry.h"
#include "shell/startup_services.h"
#include "shell/title_screen.h"
#include "shell/toolkit_services.h"
#include "ui/message_box.h"
#include "ui/meter_window.h"
#include "ui/toolkit.h"

namespace kw {

class ProgramServices {
public:
    // The platform must have its display, input and files.
    explicit ProgramServices(Platform& platform);
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    StartupServices services();

    Platform& platform;
    TextScreen screen;
    Charset charset;
    Palette palette;
    Keyboard keyboard;
    Mouse mouse;
    Toolkit toolkit;
    MessageBox message_box;
    MeterWindow meter;
    ToolkitWindows windows;
    ToolkitHelp help;
    ScrollPrompts prompts;
    ConfigFileStep configuration;
    TitleMenu title;
    ProgramEditor editor;
};

}  // namespace kw
