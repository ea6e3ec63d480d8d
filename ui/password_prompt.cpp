// The password prompt; see password_prompt.h.
#include "ui/password_prompt.h"

#include <array>

#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "ui/windows.h"

namespace kw {

// Asks for a password in a pop-up window and returns what was typed, or no value on Esc. Enter on
// an empty field still returns a string, an empty one. The help context and the screen are put
// back on both paths.
std::optional<std::string> PasswordWindow::ask() {
    constexpr uint16_t PASSWORD_HELP = 95;
    push_help_context(tk_, PASSWORD_HELP);
    std::array<char, PASSWORD_FIELD> typed{};
    int key;
    {
        PointerHidden hidden(tk_);
        save_screen(tk_);
        draw_frame(tk_.screen, tk_.page(), 16, 12, 44, 14, {143, 128, 135}, true, true);
        draw_clipped(tk_.screen, tk_.page(), "Password:", 18, 13, 143, 0, 79);
        EntryField field;
        field.buffer = typed;
        // The last byte stays zero, which ends the string built from typed.data().
        field.max_length = PASSWORD_FIELD - 1;
        field.x = 28;
        field.y = 13;
        field.color = 142;
        field.mode = ENTRY_ENTER_ESC;
        tk_.mouse.show_pointer();
        key = text_entry(tk_, field);
        tk_.mouse.hide_pointer();
        restore_screen(tk_);
    }
    pop_help_context(tk_);
    if (key == KEY_ESC) return std::nullopt;
    return std::string(typed.data());
}

}  // namespace kw
