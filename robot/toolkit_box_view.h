// The robots' message box on the window toolkit: the text window frame of
// the robot box in the world's scroll colours, the title and the block's
// lines, and the keys and clicks read through the toolkit.
#pragma once

#include <cstdint>

#include "robot/message_box.h"
#include "ui/toolkit.h"

namespace kw {

struct Context;

class ToolkitBoxView : public RobotBoxView {
public:
    // The colours are the world's at each drawing.
    ToolkitBoxView(Toolkit& tk, const Context& ctx) : tk_(tk), ctx_(ctx) {}
    void open() override;
    void show(const BoxPage& page) override;
    BoxInput next_input() override;
    void refuse() override;
    void close() override;

private:
    Toolkit& tk_;
    const Context& ctx_;
    uint8_t saved_key_mode_ = 0;  // the keyboard's mode before the box opened
};

}  // namespace kw
