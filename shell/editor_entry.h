// The title screen's way into the world editor, with what the editor reaches
// elsewhere in the program: the play loop for test play, the scroll editor of
// the help code for signs and scrolls, the robot editor, and what the
// editor's tools and the robot editor keep from one visit to the next
// (options, macros, the look editors' memories).
#pragma once

#include <string>

#include "editor/editor_hooks.h"
#include "editor/robot_editor.h"
#include "shell/startup_services.h"

namespace kw {

class Toolkit;

class ProgramEditor : public EditorEntry {
public:
    // start_dir is the directory the program started in, where the robot
    // editor's clipboard lives.
    explicit ProgramEditor(Toolkit& tk, const std::string& start_dir = {});
    void run_editor(Context& ctx) override;

private:
    class Hooks : public EditorHooks {
    public:
        Hooks(Toolkit& tk, Context& ctx, ToolMemory& memory, RobotEditorMemory& robot_editor)
            : tk_(tk), ctx_(ctx), memory_(memory), robot_editor_(robot_editor) {}
        bool test_world() override;
        bool edit_scroll(int slot) override;
        bool edit_robot(int slot) override;
        ToolMemory& tool_memory() override { return memory_; }

    private:
        Toolkit& tk_;
        Context& ctx_;
        ToolMemory& memory_;
        RobotEditorMemory& robot_editor_;
    };

    Toolkit& tk_;
    // What the editor's tools keep for the whole run of the program (the
    // character and palette editors' memories among them).
    ToolMemory tool_memory_;
    RobotEditorMemory robot_editor_;
};

}  // namespace kw
