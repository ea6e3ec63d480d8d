// The prompts of the player's touches on the toolkit: a chest's question is
// the toolkit's Yes/No box over the game screen, Esc counting as No. The text
// of a scroll or sign is the scroll reader's to show; until that reader is
// there the reading is noted (how many, and the last slot and kind), which is
// what tests and headless runs look at.
#pragma once

#include <string_view>

#include "game/player.h"

namespace kw {

class Toolkit;

class ToolkitPrompts : public PlayerPrompts {
public:
    explicit ToolkitPrompts(Toolkit& tk) : tk_(tk) {}

    bool ask_yes_no(Context& ctx, std::string_view question) override;
    void read_scroll(Context& ctx, int slot, bool sign) override;

    int scrolls_read = 0;
    int last_scroll = -1;
    bool last_was_sign = false;

private:
    Toolkit& tk_;
};

}  // namespace kw
