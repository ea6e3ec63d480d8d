// The protection dialog on the screen: "Password protection", the four
// modes as a radio list and the password field, over copies of the world's
// values that are handed back only on OK. set_protection (world/protection.h)
// runs it after the password prompt.
#pragma once

#include <optional>

#include "ui/toolkit.h"
#include "world/protection.h"

namespace kw {

class ProtectionDialog : public ProtectionForm {
public:
    explicit ProtectionDialog(Toolkit& tk) : tk_(tk) {}
    std::optional<Choice> edit(const Choice& current) override;

private:
    Toolkit& tk_;
};

}  // namespace kw
