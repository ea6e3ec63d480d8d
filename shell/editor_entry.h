// The title screen's way into the world editor, with what the editor reaches
// elsewhere in the program: the play loop for test play, and the scroll
// editor of the help code for signs and scrolls. The robot editor is not
// there yet, so the editor refuses it with its beep.
#pragma once

#include "editor/editor_hooks.h"
#include "shell/startup_services.h"

namespace kw {

class Toolkit;

class ProgramEditor : public EditorEntry {
public:
    explicit ProgramEditor(Toolkit& tk) : tk_(tk) {}
    void run_editor(Context& ctx) override;

private:
    class Hooks : public EditorHooks {
    public:
        Hooks(Toolkit& tk, Context& ctx) : tk_(tk), ctx_(ctx) {}
        bool test_world() override;
        bool edit_scroll(int slot) override;

    private:
        Toolkit& tk_;
        Context& ctx_;
    };

    Toolkit& tk_;
};

}  // namespace kw
