// Robots in control of the player: the locks on his moves, stepping him,
// putting him at a cell, teleporting him to another board, the eight saved
// positions (with the copy of the robot left behind), and swapping the whole
// world for another world file.
#include <cctype>
#include <cstring>

#include "game/board_entry.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/find_player.h"
#include "game/game_cycle.h"
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/counters.h"
#include "robot/events.h"
#include "robot/program_format.h"
#include "robot/sensors.h"
#include "services/error_box.h"
#include "ui/password_prompt.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr uint8_t CMD_LOCKPLAYER = 56;
constexpr uint8_t CMD_UNLOCKPLAYER = 57;
constexpr uint8_t CMD_LOCKPLAYER_NS = 58;
constexpr uint8_t CMD_LOCKPLAYER_EW = 59;
constexpr uint8_t CMD_MOVE_PLAYER_ELSE = 62;
constexpr uint8_t CMD_PUT_PLAYER_DIR = 67;
constexpr uint8_t CMD_SAVE_POSITION = 150;
constexpr uint8_t CMD_EXCHANGE_POSITION = 152;
constexpr uint8_t CMD_SAVE_POSITION_TO = 168;
constexpr uint8_t CMD_EXCHANGE_POSITION_WITH = 170;
constexpr uint8_t CMD_RESTORE_AND_DUPLICATE = 171;
constexpr uint8_t CMD_EXCHANGE_AND_DUPLICATE = 172;

// Teleport targets are clamped to the largest board there may be, not to
// the board the robot stands on.
constexpr int LARGEST_BOARD_SIDE = 400;
constexpr uint16_t CODE_SWAP_FAILED = 0x2C01;

bool board_exists(Context& ctx, int board) {
    if (board < 0 || board >= BOARD_COUNT) return false;
    return board == ctx.world->current_board || (ctx.store && ctx.store->exists(board));
}

bool same_board_name(std::string_view a, const char (&field)[BOARD_NAME_FIELD]) {
    const std::string_view b(field, strnlen(field, BOARD_NAME_FIELD - 1));
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Puts the player at (x, y) on the board; see cmd_put_player.
Outcome put_player_at(CommandTurn& t, int x, int y) {
    t.end_turn_after = true;
    World& w = t.world;
    Board& b = w.board;
    const CellPos p = player_cell(t);
    if (p.x == x && p.y == y) return Outcome::FINISH;
    const int i = board_index(b, x, y);
    if (i < 0) return Outcome::FINISH;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    const uint8_t slot = b.level_param[static_cast<size_t>(i)];
    if (id == SENSOR && slot >= 1 && slot < SENSOR_SLOTS && b.sensors[slot].used) {
        sensor_event(t.ctx, slot, "SENSORON");
    }
    // The record of a robot, sign or scroll there is freed; a sensor goes
    // under the player and keeps its record.
    put_player(t.ctx, x, y);
    t.board_changed = true;
    return own_cell_holds_robot(t) ? Outcome::FINISH : Outcome::LEAVE;
}

// The slot a saved-position command names: 1 to 8, anything else slot 1.
SavedPosition& saved_slot(CommandTurn& t, bool numbered) {
    int n = numbered ? t.value(1) : 1;
    if (n < 1 || n > 8) n = 1;
    return t.world.game.saved_positions[static_cast<size_t>(n - 1)];
}

SavedPosition present_position(CommandTurn& t) {
    const CellPos p = player_cell(t);
    return SavedPosition{static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y),
                         t.world.current_board};
}

// Leaves a copy of the robot where the player stands and moves the player
// to the first walkable cell; the pending change then takes him away.
void leave_copy(CommandTurn& t) {
    World& w = t.world;
    Board& b = w.board;
    if (!t.ctx.memory) return;
    uint8_t id = ROBOT;
    uint8_t color = 7;
    if (t.board_robot) {
        const int own = board_index(b, t.x, t.y);
        if (own < 0) return;
        id = b.level_id[static_cast<size_t>(own)];
        color = b.level_color[static_cast<size_t>(own)];
    }
    const int slot = find_free_robot(b, true);
    if (slot < 1 || slot >= GLOBAL_ROBOT) return;
    if (t.ctx.memory->copy_robot(slot, t.slot) != 0) {
        clear_robot(w, *t.ctx.memory, slot);
        b.robots[static_cast<size_t>(slot)].used = 0;
        return;
    }
    RobotRecord& copy = b.robots[static_cast<size_t>(slot)];
    if (copy.program_position != 0) copy.program_position = 1;
    copy.command_progress = 0;
    find_player(w, *t.ctx.memory);
    const int px = w.game.player_x;
    const int py = w.game.player_y;
    copy.xpos = static_cast<int16_t>(px);
    copy.ypos = static_cast<int16_t>(py);
    place_thing(w, px, py, id, color, static_cast<uint8_t>(slot));
    t.board_changed = true;
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            const int i = board_index(b, x, y);
            if (i < 0 || !is_walkable(b.level_id[static_cast<size_t>(i)])) continue;
            place_thing(w, x, y, PLAYER, 0, 0);
            w.game.player_x = static_cast<uint16_t>(x);
            w.game.player_y = static_cast<uint16_t>(y);
            return;
        }
    }
    w.game.player_x = 0;
    w.game.player_y = 0;
}

// A world names the next world by a plain file name in the directory the
// game runs in; a name with a directory or a drive in it could make a world
// read files anywhere, and is refused like a file that is not there.
bool plain_file_name(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos;
}

// The password of a no-play world: the toolkit's prompt on screen, or the
// one the tools and tests answer.
class SwapPassword {
public:
    explicit SwapPassword(Context& ctx) {
        if (ctx.toolkit) {
            window_.emplace(*ctx.toolkit);
            hooks_.prompt = &*window_;
        } else {
            hooks_.prompt = ctx.password;
        }
    }
    WorldFileHooks& hooks() { return hooks_; }

private:
    std::optional<PasswordWindow> window_;
    WorldFileHooks hooks_;
};

}  // namespace

// 56..60 LOCKPLAYER, UNLOCKPLAYER and the single locks.
Outcome cmd_lock_player(CommandTurn& t) {
    BoardHeader& h = t.world.board.header;
    switch (t.command) {
        case CMD_LOCKPLAYER: h.player_lock_ns = h.player_lock_ew = h.player_lock_attack = 1; break;
        case CMD_UNLOCKPLAYER:
            h.player_lock_ns = h.player_lock_ew = h.player_lock_attack = 0;
            break;
        case CMD_LOCKPLAYER_NS: h.player_lock_ns = 1; break;
        case CMD_LOCKPLAYER_EW: h.player_lock_ew = 1; break;
        default: h.player_lock_attack = 1; break;
    }
    return Outcome::FINISH;
}

// 61 MOVE PLAYER TO dir, 62 with ELSE: the robot's command is complete
// before the player steps, since his step may touch, push or even remove the
// robot; the turn ends with it.
Outcome cmd_move_player(CommandTurn& t) {
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d) || !t.ctx.memory) return Outcome::FINISH;
    const CellPos before = player_cell(t);
    const uint8_t board = t.world.current_board;
    const int8_t mode = t.ctx.engine ? t.ctx.engine->cycle.pending.mode : int8_t{PENDING_DONE};
    const int16_t pending_board = t.ctx.engine ? t.ctx.engine->cycle.pending.board : -1;

    RobotRecord& r = t.robot;
    const RobotProgram program(t.ctx.memory->program_view(t.slot));
    const size_t next = program.next_line(t.start);
    r.program_position = program.is_end(next) ? 0 : static_cast<uint16_t>(next);
    r.command_progress = 0;
    r.cycle_count = 0;
    r.xpos = static_cast<int16_t>(t.x);
    r.ypos = static_cast<int16_t>(t.y);
    const int slot = t.slot;

    if (t.ctx.engine && t.ctx.engine->hooks.player_move) {
        t.ctx.engine->hooks.player_move(t.ctx, d - 1);
    }
    if (t.command != CMD_MOVE_PLAYER_ELSE) return Outcome::LEAVE;
    const World& w = t.world;
    const bool same_mode = !t.ctx.engine || (t.ctx.engine->cycle.pending.mode == mode &&
                                             t.ctx.engine->cycle.pending.board == pending_board);
    const bool stayed = w.game.player_x == before.x && w.game.player_y == before.y &&
                        w.current_board == board && same_mode;
    if (!stayed || !w.board.robots[static_cast<size_t>(slot)].used) return Outcome::LEAVE;
    // The advance is already made: the jump goes from there.
    t.jump(t.expanded(2).view());
    return Outcome::END_TURN;
}

// 63 PUT PLAYER AT x y, 67 PUT PLAYER TO dir.
Outcome cmd_put_player(CommandTurn& t) {
    const Board& b = t.world.board;
    if (t.command == CMD_PUT_PLAYER_DIR) {
        if (!t.board_robot) return Outcome::FINISH;
        const CellPos n = neighbour(b, t.x, t.y, turn_dir(t, 1));
        if (!n.on_board()) return Outcome::FINISH;
        return put_player_at(t, n.x, n.y);
    }
    const BoardPos at =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    return put_player_at(t, at.x, at.y);
}

// 66 IF PLAYER AT x y label.
Outcome cmd_if_player_at(CommandTurn& t) {
    const BoardPos at =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    const CellPos p = player_cell(t);
    if (p.x == at.x && p.y == at.y) t.jump(t.expanded(3).view());
    return Outcome::FINISH;
}

// 109 TELEPORT PLAYER TO board AT x y.
Outcome cmd_teleport(CommandTurn& t) {
    const ExpandedText name = t.expanded(1);
    int target = -1;
    for (int board = 0; board < BOARD_COUNT && target < 0; ++board) {
        if (board_exists(t.ctx, board) && same_board_name(name.view(), t.world.board_names[board]))
            target = board;
    }
    if (target < 0) return Outcome::FINISH;
    const BoardPos at =
        rel_transform_within(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(2), t.value(3), t.x,
                             t.y, LARGEST_BOARD_SIDE, LARGEST_BOARD_SIDE);
    set_pending_change(t.ctx, target, PENDING_AT_QUIET, at.x, at.y);
    return Outcome::END_TURN;
}

// 150..152 and 168..172: the saved positions.
Outcome cmd_player_position(CommandTurn& t) {
    const uint8_t c = t.command;
    const bool numbered = c >= CMD_SAVE_POSITION_TO;
    SavedPosition& slot = saved_slot(t, numbered);
    if (c == CMD_SAVE_POSITION || c == CMD_SAVE_POSITION_TO) {
        slot = present_position(t);
        return Outcome::FINISH;
    }
    // A saved board the world no longer has takes the player nowhere.
    if (!board_exists(t.ctx, slot.board)) return Outcome::FINISH;
    const SavedPosition to = slot;
    const bool exchange = c == CMD_EXCHANGE_POSITION || c == CMD_EXCHANGE_POSITION_WITH ||
                          c == CMD_EXCHANGE_AND_DUPLICATE;
    if (exchange) slot = present_position(t);
    set_pending_change(t.ctx, to.board, PENDING_AT, to.x, to.y);
    if (c == CMD_RESTORE_AND_DUPLICATE || c == CMD_EXCHANGE_AND_DUPLICATE) leave_copy(t);
    return Outcome::END_TURN;
}

// 226 SWAP TO WORLD file.
Outcome cmd_swap_world(CommandTurn& t) {
    Context& ctx = t.ctx;
    World& w = t.world;
    const ExpandedText name = t.expanded(1);
    const std::string file(name.view());
    if (!ctx.store || !ctx.reporter) return Outcome::FINISH;
    ctx.store->store_current();
    w.board.update_marks[0] |= MARK_REPLACED;

    SwapPassword password(ctx);
    bool loaded = false;
    for (;;) {
        if (plain_file_name(file) &&
            load_world(ctx, password.hooks(), file, PASSWORD_SWAP, false) == 0) {
            loaded = true;
            break;
        }
        const uint8_t answer =
            error_box(*ctx.reporter, "Error swapping to next world", BOX_ERROR,
                      OPT_FAIL | OPT_RETRY | OPT_EXIT | OPT_HELP, CODE_SWAP_FAILED);
        if (answer != OPT_RETRY) break;
    }
    // A world that did not load is still the one in memory, under its own name.
    if (loaded) w.file_name = file;
    make_board_current(ctx, w.header.first_board);
    w.board.update_marks[0] |= MARK_REPLACED;
    send_builtin_label(ctx, 0, EVENT_JUSTLOADED);
    set_pending_change(ctx, w.header.first_board, PENDING_DONE, w.game.player_x, w.game.player_y);
    return Outcome::LEAVE;
}

}  // namespace kw
