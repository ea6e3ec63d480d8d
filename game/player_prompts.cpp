// The player's prompts on the toolkit.
#include "game/player_prompts.h"

#include "ui/dialog.h"

namespace kw {

bool ToolkitPrompts::ask_yes_no(Context&, std::string_view question) {
    return kw::ask_yes_no(tk_, question) == 0;
}

void ToolkitPrompts::read_scroll(Context&, int slot, bool sign) {
    ++scrolls_read;
    last_scroll = slot;
    last_was_sign = sign;
}

}  // namespace kw
