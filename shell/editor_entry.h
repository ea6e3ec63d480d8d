// The title screen's way into the world editor, with what the editor reaches
// elsewhere in the program: the play loop for test play, the scroll editor of
// the help code for signs and scrolls, and the memory of the editor's tools,
// which lasts from one visit to the next. The robot editor is not there yet,
// so the editor refuses it with its beep.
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
        Hooks(Toolkit& tk, Context& ctx, ToolMemory& memory)
            : tk_(tk), ctx_(ctx), memory_(memory) {}
        bool test_world() override;
        bool edit_scroll(int slot) override;
        ToolMemory& tool_memory() override { return memory_; }

    private:
        Toolkit& tk_;
        Context& ctx_;
        ToolMemory& memory_;
    };

    Toolkit& tk_;
    // What the editor's tools keep for the whole run of the program (the
    // character and palette editors' memories among them).
    ToolMemory tool_memory_;
};

}  // namespace kw
