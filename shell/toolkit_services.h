// Start-up's window services over the toolkit: the window buffers and the
// framed panels of the start-up screen, drawn by the toolkit's window routine,
// and the help.
#pragma once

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
    explicit ToolkitHelp(Toolkit& tk) : tk_(tk) {}
    void set_help_context(uint8_t topic) override;
    void context_help(uint8_t topic) override;

private:
    Toolkit& tk_;
};

}  // namespace kw
