// The board's and world's settings a program may change: the edge colour,
// the exits to other boards, whether the game may be saved here, and how the
// overlay shows.
#include <cstring>
#include <string_view>

#include "robot/command_cells.h"
#include "robot/commands_board_edit.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/counter_table.h"

namespace kw {
namespace {

enum SettingCommand : uint8_t {
    CMD_EDGE_COLOR = 120,
    CMD_BOARD_EXIT = 121,
    CMD_BOARD_EXIT_NONE = 122,
    CMD_ENABLE_SAVING = 235,
    CMD_DISABLE_SAVING = 236,
    CMD_SENSORONLY_SAVING = 237,
    CMD_OVERLAY_ON = 239,
    CMD_OVERLAY_STATIC = 240,
    CMD_OVERLAY_TRANSPARENT = 241,
};

bool board_exists(const CommandTurn& t, int board) {
    return board == t.world.current_board || (t.ctx.store && t.ctx.store->exists(board));
}

// The first existing board of that name, any case; -1 when none bears it.
int board_named(const CommandTurn& t, std::string_view name) {
    for (int n = 0; n < BOARD_COUNT; ++n) {
        const char* field = t.world.board_names[n];
        if (!board_exists(t, n)) continue;
        if (counter_name_equal({field, strnlen(field, BOARD_NAME_FIELD)}, name)) return n;
    }
    return -1;
}

void set_exit(CommandTurn& t, bool none) {
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d)) return;
    uint8_t& exit = t.world.board.header.board_exits[d - 1];
    if (none) {
        exit = NO_BOARD;
        return;
    }
    const ExpandedText name = t.expanded(2);
    const int board = board_named(t, name.view());
    if (board >= 0) exit = static_cast<uint8_t>(board);
}

}  // namespace

Outcome cmd_board_setting(CommandTurn& t) {
    BoardHeader& h = t.world.board.header;
    switch (t.command) {
        case CMD_EDGE_COLOR: t.world.header.edging_color = static_cast<uint8_t>(t.value(1)); break;
        case CMD_BOARD_EXIT: set_exit(t, false); break;
        case CMD_BOARD_EXIT_NONE: set_exit(t, true); break;
        case CMD_ENABLE_SAVING: h.save_mode = 0; break;
        case CMD_DISABLE_SAVING: h.save_mode = 1; break;
        case CMD_SENSORONLY_SAVING: h.save_mode = 2; break;
        case CMD_OVERLAY_ON: h.overlay_mode = 1; break;
        case CMD_OVERLAY_STATIC: h.overlay_mode = 2; break;
        case CMD_OVERLAY_TRANSPARENT: h.overlay_mode = 3; break;
        default: break;
    }
    return Outcome::FINISH;
}

}  // namespace kw
