// Reading scrolls and signs, and the scroll editor: the scroll's text in the
// text window (types 0 scroll, 1 sign, 2 editor), a line at a time, with the
// current line on row 12. Lines are plain characters in the base colour; the
// byte 5 leaves five columns blank. The editor edits the current line in a
// 64-character field, splits lines with Enter and joins them with Backspace
// at a line's start, growing and shrinking the text in robot memory.
#pragma once

#include "game/player_prompts.h"
#include "ui/text_frame.h"
#include "ui/toolkit.h"

namespace kw {

class Reporter;
class RobotMemory;
struct World;

constexpr int SCROLL_LINE_MAX = 64;

// Shows the text of scroll slot `slot`; nothing for a slot out of range or
// unused (slot 0, the editor's buffer, always counts as used).
void show_scroll(Toolkit& tk, World& world, RobotMemory& memory, Reporter& reporter, int slot,
                 int type);

// The player's prompts with the scroll reader: touching a scroll or sign
// shows its text.
class ScrollPrompts : public ToolkitPrompts {
public:
    explicit ScrollPrompts(Toolkit& tk) : ToolkitPrompts(tk), tk_(tk) {}
    // Reads with the context's world, robot memory and reporter.
    void read_scroll(Context& ctx, int slot, bool sign) override;

private:
    Toolkit& tk_;
};

}  // namespace kw
