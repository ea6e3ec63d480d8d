// Moving the robot: WALK, GO, TRY, the movement strings and GOTOXY.
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/robot_cells.h"
#include "world/context.h"

namespace kw {
namespace {

// One step of the robot's cell in a real language direction; true when it
// moved (the turn position follows it).
bool step_robot(CommandTurn& t, int dir) {
    // Language directions count from 1 (N, S, E, W), while the board calls take the same order
    // from 0, hence dir - 1 below.
    if (!t.board_robot || !is_real_dir(dir)) return false;
    const int result = move_robot(t.ctx, t.x, t.y, dir - 1, t.robot.lavawalker != 0);
    if (result != MOVE_DONE) return false;
    const CellPos n = step(t.world.board, t.x, t.y, dir - 1);
    t.x = n.x;
    t.y = n.y;
    t.board_changed = true;
    return true;
}

// Gives 1 to 4 for a step, 0 for an idle turn and -1 for any other character, which ends the
// string early.
int string_dir(char c) {
    switch (c) {
        case 'n':
        case 'N': return 1;
        case 's':
        case 'S': return 2;
        case 'e':
        case 'E': return 3;
        case 'w':
        case 'W': return 4;
        case 'i':
        case 'I': return 0;
        default: return -1;
    }
}

}  // namespace

Outcome cmd_walk(CommandTurn& t) {
    const int d = turn_dir(t, 1);
    // A direction that is not real stores 0, so the same command also stops a walk.
    t.robot.walk_dir = static_cast<uint8_t>(is_real_dir(d) ? d : 0);
    return Outcome::FINISH;
}

// Takes one step per call and counts calls in command_progress. With a count of 3, progress goes
// 0, 1, 2, 3 and the fourth call finishes; a blocked step still uses up its count.
Outcome cmd_go(CommandTurn& t) {
    const uint8_t n = static_cast<uint8_t>(t.value(2));
    if (t.robot.command_progress == n) return Outcome::FINISH;
    ++t.robot.command_progress;
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d)) return Outcome::FINISH;
    step_robot(t, d);
    return Outcome::STAY;
}

Outcome cmd_try(CommandTurn& t) {
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d) || !t.board_robot) return Outcome::FINISH;
    // A step made ends the turn; a blocked one jumps to the label in parameter 2. An unreal
    // direction finishes above without jumping.
    if (step_robot(t, d)) return Outcome::END_TURN;
    t.jump(t.expanded(2).view());
    return Outcome::FINISH;
}

// 101 and 232: one character of the string per turn.
Outcome cmd_move_string(CommandTurn& t) {
    constexpr uint8_t PERSISTENT_GO = 232;
    const std::string_view s = t.string_param(1);
    const size_t at = ++t.robot.command_progress;
    if (at == 0 || at > s.size()) return Outcome::FINISH;
    const int d = string_dir(s[at - 1]);
    if (d < 0) return Outcome::FINISH;
    if (d == 0) return Outcome::STAY;
    // Taking the count back makes the next turn try the same character again. For "NE" with north
    // blocked, progress returns from 1 to 0 and N is read again; command 101 would go on to E.
    if (!step_robot(t, d) && t.command == PERSISTENT_GO) --t.robot.command_progress;
    return Outcome::STAY;
}

Outcome cmd_gotoxy(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const BoardPos p =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    // Set before the checks below, so a jump that goes nowhere still costs the rest of the turn.
    t.end_turn_after = true;
    if (p.x == t.x && p.y == t.y) return Outcome::FINISH;
    Board& b = t.world.board;
    const int target = board_index(b, p.x, p.y);
    const int own = board_index(b, t.x, t.y);
    if (target < 0 || own < 0 || b.level_id[static_cast<size_t>(target)] == PLAYER) {
        return Outcome::FINISH;
    }
    // Id and color are read before anything is written, since the robot must look the same in its
    // new cell.
    const uint8_t id = b.level_id[static_cast<size_t>(own)];
    const uint8_t color = b.level_color[static_cast<size_t>(own)];
    free_record_at(t, target);
    place_thing(t.world, p.x, p.y, id, color, static_cast<uint8_t>(t.slot));
    // The old cell is cleared while t.x and t.y still name it; they follow afterwards.
    remove_thing(t.world, t.x, t.y);
    t.x = p.x;
    t.y = p.y;
    t.board_changed = true;
    return Outcome::FINISH;
}

}  // namespace kw
