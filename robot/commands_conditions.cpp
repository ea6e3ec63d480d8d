// IF condition and IF NOT condition: the robot's walking, what it stands in,
// the player beside or in line with it, what is blocked around it (or around
// the player, or a cell the counters name), the directions it was last shot
// or touched from, the held keys, and the music and speaker switches.
// Conditions about the robot's cell are false for the global robot.
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/counters.h"
#include "robot/robot_cells.h"
#include "screen/keyboard.h"
#include "services/music.h"
#include "sound/speaker.h"
#include "world/context.h"

namespace kw {
namespace {

constexpr uint8_t CMD_IF_NOT_CONDITION = 19;

// The conditions by number (the command table's names meet the cell
// operations' directions in no unit).
enum Condition : uint8_t {
    COND_WALKING = 0,
    COND_SWIMMING = 1,
    COND_FIREWALKING = 2,
    COND_TOUCHING = 3,
    COND_BLOCKED = 4,
    COND_ALIGNED = 5,
    COND_ALIGNEDNS = 6,
    COND_ALIGNEDEW = 7,
    COND_LASTSHOT = 8,
    COND_LASTTOUCH = 9,
    COND_RIGHTPRESSED = 10,
    COND_LEFTPRESSED = 11,
    COND_UPPRESSED = 12,
    COND_DOWNPRESSED = 13,
    COND_SPACEPRESSED = 14,
    COND_DELPRESSED = 15,
    COND_MUSICON = 16,
    COND_PCSFXON = 17,
};

constexpr bool condition_takes_direction(uint8_t c) {
    return c == COND_WALKING || c == COND_TOUCHING || c == COND_BLOCKED || c == COND_LASTSHOT ||
           c == COND_LASTTOUCH;
}
constexpr int LANG_IDLE = 0;
constexpr int LANG_NODIR = 14;

bool idle_or_nodir(int d) {
    return d == LANG_IDLE || d == LANG_NODIR;
}

// The answer for a direction from four per-direction answers: a real
// direction its own, otherwise any of the four, inverted for IDLE and NODIR.
bool by_dir(int d, const std::array<bool, 4>& any) {
    if (is_real_dir(d)) return any[static_cast<size_t>(d - 1)];
    const bool one = any[0] || any[1] || any[2] || any[3];
    return idle_or_nodir(d) ? !one : one;
}

std::array<bool, 4> as_bools(const std::array<uint8_t, 4>& blocked) {
    return {blocked[0] != 0, blocked[1] != 0, blocked[2] != 0, blocked[3] != 0};
}

// The blocked values around a centre that may lie off the board, where
// every direction is blocked.
std::array<uint8_t, 4> blocked_at(CommandTurn& t, int x, int y) {
    if (board_index(t.world.board, x, y) < 0) return {1, 1, 1, 1};
    return blocked_around(t.world, x, y);
}

bool blocked(CommandTurn& t, int d) {
    std::array<uint8_t, 4> values{};
    if (t.rel_middle == REL_PLAYER || t.rel_middle == REL_COUNTERS) {
        if (t.rel_middle == REL_PLAYER) {
            const CellPos p = player_cell(t);
            values = blocked_at(t, p.x, p.y);
        } else {
            const int cx = get_counter(t.ctx, "THISX", t.slot, t.rel_middle);
            const int cy = get_counter(t.ctx, "THISY", t.slot, t.rel_middle);
            values = blocked_at(t, cx, cy);
        }
        // The robot's own values of the turn are taken afresh after them.
        if (t.board_robot) t.blocked = blocked_around(t.world, t.x, t.y);
    } else {
        if (!t.board_robot) return false;
        values = t.blocked;
    }
    return by_dir(d, as_bools(values));
}

bool touching(CommandTurn& t, int d) {
    if (!t.board_robot) return false;
    const CellPos p = player_cell(t);
    const Board& b = t.world.board;
    std::array<bool, 4> next{};
    for (int k = 1; k <= 4; ++k) {
        const CellPos n = neighbour(b, t.x, t.y, k);
        next[static_cast<size_t>(k - 1)] = n.on_board() && n.x == p.x && n.y == p.y;
    }
    return by_dir(d, next);
}

uint8_t under_id(CommandTurn& t) {
    const int i = board_index(t.world.board, t.x, t.y);
    return i < 0 ? uint8_t{SPACE} : t.world.board.under_id[static_cast<size_t>(i)];
}

bool held(CommandTurn& t, HeldKey key) {
    return t.ctx.keyboard && t.ctx.keyboard->held_key(key) != 0;
}

bool condition(CommandTurn& t, uint8_t which, int d) {
    const RobotRecord& r = t.robot;
    switch (which) {
        case COND_WALKING:
            if (is_real_dir(d)) return r.walk_dir == d;
            if (idle_or_nodir(d)) return r.walk_dir == 0;
            return r.walk_dir != 0;
        case COND_SWIMMING: {
            if (!t.board_robot) return false;
            const uint8_t u = under_id(t);
            return u == STILL_WATER || u == N_WATER || u == S_WATER || u == E_WATER || u == W_WATER;
        }
        case COND_FIREWALKING: {
            if (!t.board_robot) return false;
            const uint8_t u = under_id(t);
            return u == LAVA || u == FIRE;
        }
        case COND_TOUCHING: return touching(t, d);
        case COND_BLOCKED: return blocked(t, d);
        case COND_ALIGNED:
        case COND_ALIGNEDNS:
        case COND_ALIGNEDEW: {
            if (!t.board_robot) return false;
            const CellPos p = player_cell(t);
            const bool column = p.x == t.x;
            const bool row = p.y == t.y;
            if (which == COND_ALIGNEDNS) return column;
            if (which == COND_ALIGNEDEW) return row;
            return column || row;
        }
        case COND_LASTSHOT: return t.board_robot && is_real_dir(d) && r.last_shot_dir == d;
        case COND_LASTTOUCH: return t.board_robot && is_real_dir(d) && r.last_touch_dir == d;
        case COND_RIGHTPRESSED: return held(t, HELD_RIGHT);
        case COND_LEFTPRESSED: return held(t, HELD_LEFT);
        case COND_UPPRESSED: return held(t, HELD_UP);
        case COND_DOWNPRESSED: return held(t, HELD_DOWN);
        case COND_SPACEPRESSED: return held(t, HELD_SPACE);
        case COND_DELPRESSED: return held(t, HELD_DELETE);
        case COND_MUSICON: return t.ctx.music && t.ctx.music->music_on();
        case COND_PCSFXON: return t.ctx.speaker && t.ctx.speaker->sound_on();
        default: return false;
    }
}

}  // namespace

// 18 IF condition label, 19 IF NOT condition label.
Outcome cmd_if_condition(CommandTurn& t) {
    const uint16_t value = t.raw(1);
    const uint8_t which = static_cast<uint8_t>(value & 0xFF);
    const int d = condition_takes_direction(which)
                      ? resolve_dir(t.ctx, static_cast<uint16_t>(value >> 8), t.x, t.y,
                                    t.robot.walk_dir, t.blocked)
                      : LANG_IDLE;
    bool result = condition(t, which, d);
    if (t.command == CMD_IF_NOT_CONDITION) result = !result;
    if (result) t.jump(t.expanded(2).view());
    return Outcome::FINISH;
}

}  // namespace kw
