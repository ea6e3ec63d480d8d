/*
 * Runs a modal form over local copies of the mode and password, and returns them as a new choice
 * on OK or nothing on any other result, so the caller's values are never written.
 */
#include "editor/protection_form.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ui/dialog.h"
#include "ui/key_input.h"

namespace kw {

namespace {
// The help topic of the password prompt, which the dialog shares.
constexpr uint16_t PROTECTION_HELP = 95;
}  // namespace

std::optional<ProtectionForm::Choice> ProtectionDialog::edit(const Choice& current) {
    std::string names;
    for (uint8_t m = 0; m < PROTECTION_MODES; ++m) {
        if (m != 0) names += '\n';
        names += PROTECTION_MODE_NAMES[m];
    }
    int16_t width = 0;
    for (const char* name : PROTECTION_MODE_NAMES)
        width = std::max<int16_t>(width, static_cast<int16_t>(std::strlen(name)));
    // A mode beyond the list is shown as the last one, so the radio list starts on an existing
    // entry.
    uint8_t mode = std::min<uint8_t>(current.protection_mode, PROTECTION_MODES - 1);
    std::array<char, PASSWORD_FIELD> password{};
    // At most PASSWORD_FIELD - 1 characters are copied into the zeroed array, which leaves a
    // terminating zero.
    std::memcpy(password.data(), current.password.data(),
                std::min<size_t>(current.password.size(), PASSWORD_FIELD - 1));
    // The elements refer to mode and password, which must outlive run_dialog.
    std::array<DialogElement, 4> elements{{
        {DE_RADIO, 3, 2, names, PROTECTION_MODES, width, &mode},
        {DE_INPUT, 3, 7, "Password: ", PASSWORD_FIELD - 1, 0, std::span<char>(password)},
        {DE_BUTTON, 12, 9, "OK", 0, 0, {}},
        {DE_BUTTON, 28, 9, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{15, 6, 64, 17, "Password protection", elements};
    push_help_context(tk_, PROTECTION_HELP);
    const int result = run_dialog(tk_, dialog, true, 0);
    pop_help_context(tk_);
    // 0 is the value given to the OK button.
    if (result != 0) return std::nullopt;
    return Choice{mode, std::string(password.data(), strnlen(password.data(), password.size()))};
}

}  // namespace kw
