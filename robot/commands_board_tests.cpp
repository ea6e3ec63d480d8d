// Tests of the board: IF ANY, IF NO, a thing beside the robot or the player
// or at a cell, the robot's own position, robots aligned with it; and the
// SEND commands aimed at the robot in a cell.
#include <cstring>

#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/counters.h"
#include "robot/events.h"
#include "world/context.h"

namespace kw {
namespace {

constexpr uint8_t CMD_IF_NO = 21;
constexpr uint8_t CMD_IF_NOT_DIR = 23;
constexpr uint8_t CMD_SEND_DIR = 53;
constexpr uint8_t CMD_SEND_AT = 81;
constexpr int LANG_BENEATH = 11;

struct Pattern {
    uint16_t color;
    uint16_t thing;
    uint16_t param;
    bool matches(uint8_t id, uint8_t c, uint8_t p) const {
        return thing == id && color_matches(color, c) && param_matches(param, p);
    }
};

// The colour, thing and param of a test from parameter k on.
Pattern pattern_at(CommandTurn& t, int k) {
    return Pattern{static_cast<uint16_t>(t.value(k)), t.raw(k + 1), t.raw(k + 2)};
}

bool level_matches(const Board& b, int i, const Pattern& p) {
    if (i < 0) return false;
    const size_t c = static_cast<size_t>(i);
    return p.matches(b.level_id[c], b.level_color[c], b.level_param[c]);
}

bool under_matches(const Board& b, int i, const Pattern& p) {
    if (i < 0) return false;
    const size_t c = static_cast<size_t>(i);
    return p.matches(b.under_id[c], b.under_color[c], b.under_param[c]);
}

// The test of a pattern in a direction from (x, y): BENEATH the under layer
// there, a real direction the neighbour's level cell, anything else no match.
bool dir_matches(CommandTurn& t, int x, int y, int dir, const Pattern& p) {
    const Board& b = t.world.board;
    if (dir == LANG_BENEATH) return under_matches(b, board_index(b, x, y), p);
    const CellPos n = neighbour(b, x, y, dir);
    return n.on_board() && level_matches(b, board_index(b, n.x, n.y), p);
}

Outcome jump_if(CommandTurn& t, bool condition, int label) {
    if (condition) t.jump(t.expanded(label).view());
    return Outcome::FINISH;
}

}  // namespace

// 20 IF ANY, 21 IF NO: the whole level layer, the cells beyond the used area
// too.
Outcome cmd_if_any(CommandTurn& t) {
    const Pattern p = pattern_at(t, 1);
    const Board& b = t.world.board;
    bool any = false;
    for (int i = 0; i < LAYER_SIZE && !any; ++i) any = level_matches(b, i, p);
    return jump_if(t, t.command == CMD_IF_NO ? !any : any, 4);
}

// 22 IF ... TO dir, 23 IF NOT ... TO dir.
Outcome cmd_if_dir(CommandTurn& t) {
    const Pattern p = pattern_at(t, 1);
    const bool match = t.board_robot && dir_matches(t, t.x, t.y, turn_dir(t, 4), p);
    return jump_if(t, t.command == CMD_IF_NOT_DIR ? !match : match, 5);
}

Outcome cmd_if_at(CommandTurn& t) {
    const Pattern p = pattern_at(t, 1);
    const BoardPos at =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(4), t.value(5), t.x, t.y);
    const Board& b = t.world.board;
    return jump_if(t, level_matches(b, board_index(b, at.x, at.y), p), 6);
}

Outcome cmd_if_self_at(CommandTurn& t) {
    const BoardPos at =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    return jump_if(t, t.board_robot && at.x == t.x && at.y == t.y, 3);
}

Outcome cmd_if_player_dir(CommandTurn& t) {
    const Pattern p = pattern_at(t, 2);
    const int dir = turn_dir(t, 1);
    const CellPos pc = player_cell(t);
    return jump_if(t, dir_matches(t, pc.x, pc.y, dir, p), 5);
}

Outcome cmd_if_aligned(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const ExpandedText name = t.expanded(1);
    const Board& b = t.world.board;
    bool aligned = false;
    for (int s = 1; s < GLOBAL_ROBOT && !aligned; ++s) {
        const RobotRecord& r = b.robots[static_cast<size_t>(s)];
        if (!r.used) continue;
        const std::string_view n(r.name, strnlen(r.name, NAME_FIELD - 1));
        if (!counter_name_equal(n, name.view())) continue;
        // The robot itself stands at the turn position.
        const int rx = s == t.slot ? t.x : r.xpos;
        const int ry = s == t.slot ? t.y : r.ypos;
        aligned = rx == t.x || ry == t.y;
    }
    return jump_if(t, aligned, 2);
}

// 53 SEND TO dir, 81 SEND AT x y, 99 SEND TO dir OF PLAYER.
Outcome cmd_send_cell(CommandTurn& t) {
    const Board& b = t.world.board;
    CellPos cell;
    int label = 2;
    if (t.command == CMD_SEND_DIR) {
        if (!t.board_robot) return Outcome::FINISH;
        cell = neighbour(b, t.x, t.y, turn_dir(t, 1));
    } else if (t.command == CMD_SEND_AT) {
        const BoardPos at =
            rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
        cell = CellPos{at.x, at.y};
        label = 3;
    } else {
        const int dir = turn_dir(t, 1);
        const CellPos pc = player_cell(t);
        cell = neighbour(b, pc.x, pc.y, dir);
    }
    const int i = cell.on_board() ? board_index(b, cell.x, cell.y) : -1;
    if (i < 0) return Outcome::FINISH;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    const uint8_t slot = b.level_param[static_cast<size_t>(i)];
    if ((id != ROBOT && id != PUSHABLE_ROBOT) || slot < 1 || slot >= GLOBAL_ROBOT) {
        return Outcome::FINISH;
    }
    const ExpandedText text = t.expanded(label);
    send_label(t.ctx, slot, text.view(), false);
    return Outcome::FINISH;
}

}  // namespace kw
