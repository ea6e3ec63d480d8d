#include "shell/editor_entry.h"

#include <filesystem>

#include "editor/robot_clipboard.h"
#include "editor/world_editor.h"
#include "help/scroll_view.h"
#include "world/context.h"

namespace kw {

namespace {
// The scroll view's type for editing the text in place.
constexpr int SCROLL_EDIT = 2;
}  // namespace

ProgramEditor::ProgramEditor(Toolkit& tk, const std::string& start_dir) : tk_(tk) {
    if (!start_dir.empty())
        robot_editor_.clipboard_path =
            (std::filesystem::path(start_dir) / CLIPBOARD_FILE_NAME).string();
}

void ProgramEditor::run_editor(Context& ctx) {
    Hooks hooks(tk_, ctx, robot_editor_);
    run_world_editor(ctx, tk_, &hooks);
}

bool ProgramEditor::Hooks::edit_scroll(int slot) {
    if (!ctx_.world || !ctx_.memory || !ctx_.reporter) return false;
    show_scroll(tk_, *ctx_.world, *ctx_.memory, *ctx_.reporter, slot, SCROLL_EDIT);
    return true;
}

bool ProgramEditor::Hooks::edit_robot(int slot) {
    if (!ctx_.world || !ctx_.memory || !ctx_.reporter) return false;
    kw::edit_robot(tk_, ctx_, *this, robot_editor_, slot);
    return true;
}

}  // namespace kw
