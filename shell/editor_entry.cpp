#include "shell/editor_entry.h"

#include "editor/world_editor.h"
#include "help/scroll_view.h"
#include "world/context.h"

namespace kw {

namespace {
// The scroll view's type for editing the text in place.
constexpr int SCROLL_EDIT = 2;
}  // namespace

void ProgramEditor::run_editor(Context& ctx) {
    Hooks hooks(tk_, ctx, tool_memory_);
    run_world_editor(ctx, tk_, &hooks);
}

bool ProgramEditor::Hooks::edit_scroll(int slot) {
    if (!ctx_.world || !ctx_.memory || !ctx_.reporter) return false;
    show_scroll(tk_, *ctx_.world, *ctx_.memory, *ctx_.reporter, slot, SCROLL_EDIT);
    return true;
}

}  // namespace kw
