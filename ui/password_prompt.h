// The password prompt on the screen: a small window with "Password:" and a
// field of 15 characters, over whatever the screen shows, under help topic
// 95. Esc gives no answer.
#pragma once

#include <optional>
#include <string>

#include "ui/toolkit.h"
#include "world/protection.h"

namespace kw {

class PasswordWindow : public PasswordPrompt {
public:
    explicit PasswordWindow(Toolkit& tk) : tk_(tk) {}
    std::optional<std::string> ask() override;

private:
    Toolkit& tk_;
};

}  // namespace kw
