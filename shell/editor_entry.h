// The title screen's way into the world editor, with what the editor reaches
// elsewhere in the program: the scroll editor of the help code for signs and
// scrolls, and the robot editor, whose options, macros and clipboard last for
// the whole run. Test play is not there yet, so the editor refuses it with
// its beep.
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
        Hooks(Toolkit& tk, Context& ctx, RobotEditorMemory& robot_editor)
            : tk_(tk), ctx_(ctx), robot_editor_(robot_editor) {}
        bool edit_scroll(int slot) override;
        bool edit_robot(int slot) override;

    private:
        Toolkit& tk_;
        Context& ctx_;
        RobotEditorMemory& robot_editor_;
    };

    Toolkit& tk_;
    RobotEditorMemory robot_editor_;
};

}  // namespace kw
