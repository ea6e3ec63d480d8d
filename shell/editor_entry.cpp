/*
 * Runs the world editor and lends it the play loop, the scroll view and the robot editor through a
 * Hooks object. That object is made anew for each visit and holds only references; the memories it
 * refers to belong to ProgramEditor and so outlast it. Each hook returns false, having done
 * nothing, when a Context pointer it needs is null.
 */
#include "shell/editor_entry.h"

#include <filesystem>

#include "editor/robot_clipboard.h"
#include "editor/world_editor.h"
#include "game/engine.h"
#include "game/game_start.h"
#include "game/play_loop.h"
#include "help/scroll_view.h"
#include "screen/charset_palette.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {

namespace {
// The scroll view's type for editing the text in place.
constexpr int SCROLL_EDIT = 2;
// While a world is tested the debugging keys work and games can be neither
// saved nor loaded.
constexpr int TEST_DEBUG_LEVEL = 5;
}  // namespace

ProgramEditor::ProgramEditor(Toolkit& tk, const std::string& start_dir) : tk_(tk) {
    if (!start_dir.empty())
        robot_editor_.clipboard_path =
            (std::filesystem::path(start_dir) / CLIPBOARD_FILE_NAME).string();
}

void ProgramEditor::run_editor(Context& ctx) {
    Hooks hooks(tk_, ctx, tool_memory_, robot_editor_);
    run_world_editor(ctx, tk_, &hooks);
}

bool ProgramEditor::Hooks::test_world() {
    if (!ctx_.world || !ctx_.engine || !ctx_.palette || !ctx_.toolkit) return false;
    PlaySession& session = ctx_.engine->session;
    const uint8_t level = session.debug_level;
    // Added to the level already set, for instance 0 becomes 5. The saved value is put back after
    // play, so repeated tests do not add up.
    session.debug_level = static_cast<uint8_t>(level + TEST_DEBUG_LEVEL);
    start_game_on_board(ctx_, ctx_.world->current_board);
    ctx_.palette->fade_out_now();
    bool first_frame = true;
    (void)play_loop(ctx_, first_frame);
    session.debug_level = level;
    return true;
}

bool ProgramEditor::Hooks::edit_scroll(int slot) {
    if (!ctx_.world || !ctx_.memory || !ctx_.reporter) return false;
    show_scroll(tk_, *ctx_.world, *ctx_.memory, *ctx_.reporter, slot, SCROLL_EDIT);
    return true;
}

bool ProgramEditor::Hooks::edit_robot(int slot) {
    if (!ctx_.world || !ctx_.memory || !ctx_.reporter) return false;
    // The kw:: is needed: inside this class the plain name finds the member function, which takes
    // only a slot.
    kw::edit_robot(tk_, ctx_, *this, robot_editor_, slot);
    return true;
}

}  // namespace kw
