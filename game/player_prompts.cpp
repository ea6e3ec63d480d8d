// The player's prompts on the toolkit.
#include "game/player_prompts.h"

#include "game/play_support.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "ui/dialog.h"
#include "world/context.h"

namespace kw {

// The question comes in the middle of a cycle; afterwards the game goes on as
// after any pop-up of the play loop: dark again if it was, the keyboard in
// game mode and the pointer as the robots want it.
bool ToolkitPrompts::ask_yes_no(Context& ctx, std::string_view question) {
    const bool faded = ctx.palette && ctx.palette->palette_faded();
    const bool yes = kw::ask_yes_no(tk_, question) == 0;
    if (faded) ctx.palette->fade_out_now();
    if (ctx.keyboard) ctx.keyboard->set_key_mode(0);
    pointer_per_cursorstate(ctx);
    return yes;
}

void ToolkitPrompts::read_scroll(Context&, int slot, bool sign) {
    ++scrolls_read;
    last_scroll = slot;
    last_was_sign = sign;
}

}  // namespace kw
