// Start-up's window services over the toolkit: the window buffers and the
// framed panels of the start-up screen, drawn by the toolkit's window routine,
// and the help.
#pragma once

#include "help/help_printer.h"
#include "help/help_viewer.h"
#include "shell/startup_services.h"
#include "ui/toolkit.h"

namespace kw {

class ToolkitWindows : public WindowServices {
public:
    explicit ToolkitWindows(Toolkit& tk) : tk_(tk) {}
    bool init_window_buffers() override;
    void free_window_buffers() override;
    bool draw_window(int x1, int y1, int x2, int y2, WindowColors colors, bool shadow,
                     bool fill) override;

private:
    Toolkit& tk_;
};

// Start-up's help over the toolkit: the topic F1 opens is the toolkit's, and
// help is shown by whatever help viewer the toolkit has; without one, asking
// for help shows nothing.
class ToolkitHelp : public HelpServices {
public:
    // Without files there is no help file: F1 does nothing.
    ToolkitHelp(Toolkit& tk, Files* files);
    void set_help_context(uint8_t topic) override;
    void context_help(uint8_t topic) override;
    // Makes the help file's opener the toolkit's (F1 opens it from then on)
    // and Alt+P print to the printer file of the current directory; the
    // window takes the scroll colours of the world, when there is one.
    void set_help_file(const std::string& path, World* world) override;

private:
    Toolkit& tk_;
    std::unique_ptr<FilePrinter> printer_;
    std::unique_ptr<HelpFileOpener> opener_;
    Files* files_;
};

}  // namespace kw
