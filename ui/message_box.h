// The message box on the screen: the Reporter of the running program. It
// draws the red box over the visible page (saving the screen under it), shows
// the message, the keys offered and the report code, and reads keys until one
// of the offered answers; F1 opens the help of the code's topic.
//
// error_box() (ui/error_box.h) is how callers reach it; the answer E comes
// back from here as OPT_EXIT, which error_box turns into the fatal exit.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/error_box.h"
#include "ui/toolkit.h"

namespace kw {

class MessageBox : public Reporter {
public:
    explicit MessageBox(Toolkit& tk) : tk_(tk) {}
    uint8_t show(std::string_view message, uint8_t kind, uint8_t options, uint16_t code) override;

private:
    Toolkit& tk_;
};

// The answer a key gives in a box offering `options`, or 0 when it gives none.
uint8_t box_answer(int key, uint8_t options);

}  // namespace kw
