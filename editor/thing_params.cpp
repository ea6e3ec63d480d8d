#include "editor/thing_params.h"

#include <span>

#include "editor/editor_hooks.h"
#include "screen/thing_catalogue.h"
#include "ui/key_input.h"
#include "ui/selectors.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

namespace {

constexpr FrameColors PROMPT_FRAME{0x4C, 0x40, 0x46};
constexpr uint16_t ROBOT_EDITOR_HELP = 87;

int edit_robot_param(Toolkit& tk, Context& ctx, EditorHooks& hooks, int slot) {
    RobotRecord& robot = ctx.world->board.robots[static_cast<size_t>(slot)];
    int key = 0;
    {
        PointerHidden hidden(tk);
        save_screen(tk);
        draw_window(tk, 16, 12, 50, 14, PROMPT_FRAME, true, true);
        tk.screen.draw_text("Name for robot:", 18, 13, 0x4E, tk.page(), false);
    }
    EntryField field;
    field.buffer = std::span<char>(robot.name, NAME_FIELD);
    field.max_length = NAME_FIELD - 1;
    field.x = 34;
    field.y = 13;
    field.color = 0x0F;
    field.mode = ENTRY_ENTER_ESC;
    key = text_entry(tk, field);
    restore_screen(tk);
    // What was typed before Esc stays in the name.
    if (key == KEY_ESC) return -1;
    int ch = choose_char(tk, robot.robot_char);
    if (ch < 0) return slot == 0 ? -1 : slot;
    robot.robot_char = static_cast<uint8_t>(ch);
    push_help_context(tk, ROBOT_EDITOR_HELP);
    hooks.edit_robot(slot);
    pop_help_context(tk);
    return slot;
}

}  // namespace

int edit_parameter(Toolkit& tk, Context& ctx, EditorHooks& hooks, uint8_t id, int param) {
    const EditorParam& kind = editor_entry(id).editor_param;
    bool fresh = param < 0;
    switch (kind.kind) {
        case EditorParamKind::NONE: return fresh ? 0 : param;
        case EditorParamKind::CHAR: return choose_char(tk, fresh ? 177 : param);
        case EditorParamKind::BOARD:
            return choose_board(tk, ctx, fresh ? 0 : param, "Choose destination board", false);
        case EditorParamKind::VALUE: break;
    }
    int p = fresh ? kind.value : param & 0xFF;
    switch (thing_index(id)) {
        case ROBOT:
        case PUSHABLE_ROBOT:
            if (p >= ROBOT_SLOTS - 1) return -1;
            return edit_robot_param(tk, ctx, hooks, p);
        case SIGN:
        case SCROLL:
            if (p >= SCROLL_SLOTS) return -1;
            hooks.edit_scroll(p);
            return p;
        default: return p;
    }
}

}  // namespace kw
