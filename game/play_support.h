// What the play loop's units share: the frame every pop-up of the loop runs
// in (the pointer shown, the keyboard in normal mode, a faded screen made
// visible while the window is up) and the pointer rule after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/key_input.h"

namespace kw {

struct Context;

// A help context pushed for as long as a screen of the loop runs, given
// back however it is left.
class HelpContextPushed {
public:
    HelpContextPushed(Toolkit& tk, uint16_t context) : tk_(tk) { push_help_context(tk, context); }
    ~HelpContextPushed() { pop_help_context(tk_); }
    HelpContextPushed(const HelpContextPushed&) = delete;
    HelpContextPushed& operator=(const HelpContextPushed&) = delete;

private:
    Toolkit& tk_;
};

// Hides the mouse pointer unless a robot asked for it (CURSORSTATE not 0).
void pointer_per_cursorstate(Context& ctx);

// The frame of a pop-up during play: made before it, undone when it goes.
class DialogFrame {
public:
    explicit DialogFrame(Context& ctx);
    ~DialogFrame();
    DialogFrame(const DialogFrame&) = delete;
    DialogFrame& operator=(const DialogFrame&) = delete;

    // Whether the palette was faded out when the frame was made.
    bool was_faded() const { return faded_; }
    // Leaves the frame as a failed load does: nothing is put back.
    void dismiss() { dismissed_ = true; }

private:
    Context& ctx_;
    bool faded_ = false;
    bool dismissed_ = false;
};

// The directory part of a path with its final "/", or nothing.
std::string_view directory_of(std::string_view path);
// The file name of a path.
std::string_view file_name_of(std::string_view path);

}  // namespace kw

namespace kw {

// The game menu over the game screen, with the status window beside it: the
// key chosen (by a key or a click on a line), 0 for none.
int game_menu(Context& ctx);

}  // namespace kw
