// Start-up's window services over the toolkit: the window buffers and the
// framed panels of the start-up screen, drawn by the toolkit's window routine.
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

}  // namespace kw
