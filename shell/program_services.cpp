/*
 * Builds the display, input, toolkit and shell services over one platform and hands them out as a
 * StartupServices full of pointers. Those pointers lead into this object, so it must outlive the
 * run that uses them.
 */
#include "shell/program_services.h"

#include "platform/files.h"

namespace kw {

// Members are built in the order the header declares them, and later ones take references to
// earlier ones, so that order matters. The configuration path starts empty; Program::build_paths
// sets it.
ProgramServices::ProgramServices(Platform& p)
    : platform(p),
      screen(*p.display),
      charset(*p.display),
      palette(*p.display),
      keyboard(*p.input),
      mouse(*p.input, screen),
      toolkit(screen, *p.input, keyboard, mouse),
      message_box(toolkit),
      meter(toolkit),
      windows(toolkit),
      help(toolkit, p.files),
      prompts(toolkit),
      configuration(toolkit, *p.files, {}),
      title(toolkit, &meter),
      editor(toolkit, p.files->current_directory()) {
    toolkit.palette = &palette;
    toolkit.timer = p.timer;
    toolkit.reporter = &message_box;
    // A click that finds the mouse queue full is refused like any other.
    mouse.set_error_beep([this] { toolkit.error_beep(); });
}

// Sound and music are not set here; Program makes its own when it finds neither.
StartupServices ProgramServices::services() {
    StartupServices s;
    s.platform = &platform;
    s.screen = &screen;
    s.charset = &charset;
    s.palette = &palette;
    s.keyboard = &keyboard;
    s.mouse = &mouse;
    s.reporter = &message_box;
    s.progress = &meter;
    s.toolkit = &toolkit;
    s.windows = &windows;
    s.help = &help;
    s.prompts = &prompts;
    s.configuration = &configuration;
    s.title = &title;
    s.editor = &editor;
    return s;
}

}  // namespace kw
