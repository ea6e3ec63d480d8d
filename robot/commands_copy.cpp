// Copying robots: COPYROBOT by name, at a cell or beside the robot, and
// DUPLICATE SELF with the slot it takes.
#include <cstring>

#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/counters.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Overwrites the running robot with another one, or clones it into a free slot; both go through
// copy_robot, destination slot first. Slot 0 stands for no robot found. cmd_duplicate settles
// everything that can refuse the clone's cell before it claims a slot, then copies, restarts and
// places the clone in that order.
constexpr uint8_t CMD_COPYROBOT_NAME = 82;
constexpr uint8_t CMD_COPYROBOT_AT = 83;
constexpr uint8_t CMD_DUPLICATE_DIR = 85;

// A view into the record itself, bounded by the field, so it must not be kept once the record is
// overwritten.
std::string_view robot_name(const RobotRecord& r) {
    return {r.name, strnlen(r.name, NAME_FIELD - 1)};
}

// The slot of the robot in the cell, or 0.
int robot_in_cell(const Board& b, int x, int y) {
    const int i = board_index(b, x, y);
    if (i < 0) return 0;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    const uint8_t p = b.level_param[static_cast<size_t>(i)];
    // The param is a slot only for the two robot things, and its range is checked before it
    // indexes robots.
    if ((id != ROBOT && id != PUSHABLE_ROBOT) || p < 1 || p >= GLOBAL_ROBOT) return 0;
    return b.robots[p].used ? p : 0;
}

// A copied program starts again from its first line.
void restart(RobotRecord& r) {
    // Position 0 is kept as 0; any other, say 57, becomes 1. Progress is cleared so that the first
    // command does not inherit the count of the one that was under way.
    if (r.program_position != 0) r.program_position = 1;
    r.command_progress = 0;
}

}  // namespace

Outcome cmd_copyrobot(CommandTurn& t) {
    Board& b = t.world.board;
    int source = 0;
    if (t.command == CMD_COPYROBOT_NAME) {
        const ExpandedText name = t.expanded(1);
        // The lowest matching slot wins. If that is the running robot itself, the search still
        // ends there and nothing is copied, even when a later robot shares the name.
        for (int s = 1; s < ROBOT_SLOTS; ++s) {
            const RobotRecord& r = b.robots[static_cast<size_t>(s)];
            if (r.used && counter_name_equal(robot_name(r), name.view())) {
                source = s;
                break;
            }
        }
    } else if (t.command == CMD_COPYROBOT_AT) {
        const BoardPos p =
            rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
        source = robot_in_cell(b, p.x, p.y);
    } else {
        // A direction needs a cell to start from, which the global robot lacks.
        if (!t.board_robot) return Outcome::FINISH;
        const CellPos n = neighbour(b, t.x, t.y, turn_dir(t, 1));
        if (n.on_board()) source = robot_in_cell(b, n.x, n.y);
    }
    if (source == 0 || source == t.slot || !t.ctx.memory) return Outcome::FINISH;
    // Out of memory leaves the robot as it was, restarting all the same.
    (void)t.ctx.memory->copy_robot(t.slot, source);
    restart(t.robot);
    // The one path that answers STAY: restart has already set the program position.
    return Outcome::STAY;
}

Outcome cmd_duplicate(CommandTurn& t) {
    Board& b = t.world.board;
    BoardPos target;
    if (t.command == CMD_DUPLICATE_DIR) {
        if (!t.board_robot) return Outcome::FINISH;
        const CellPos n = neighbour(b, t.x, t.y, turn_dir(t, 1));
        if (!n.on_board()) return Outcome::FINISH;
        target = BoardPos{n.x, n.y};
    } else {
        target =
            rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    }
    const int ti = board_index(b, target.x, target.y);
    // The target is tested before a slot is taken: the player refuses it.
    if (ti < 0 || b.level_id[static_cast<size_t>(ti)] == PLAYER || !t.ctx.memory) {
        return Outcome::FINISH;
    }
    // Used when the running robot has no cell of its own; otherwise the clone takes the thing and
    // colour found there, so a pushable robot yields a pushable one.
    uint8_t id = ROBOT;
    uint8_t color = 7;
    if (t.board_robot) {
        const int own = board_index(b, t.x, t.y);
        if (own < 0) return Outcome::FINISH;
        id = b.level_id[static_cast<size_t>(own)];
        color = b.level_color[static_cast<size_t>(own)];
    }
    const int slot = find_free_robot(b, true);
    if (slot < 1 || slot >= GLOBAL_ROBOT) return Outcome::FINISH;
    // On failure the claimed slot is cleared and marked unused, or it would stay taken by a robot
    // that stands nowhere.
    if (t.ctx.memory->copy_robot(slot, t.slot) != 0) {
        clear_robot(t.world, *t.ctx.memory, slot);
        b.robots[static_cast<size_t>(slot)].used = 0;
        return Outcome::FINISH;
    }
    RobotRecord& copy = b.robots[static_cast<size_t>(slot)];
    // Has to follow the copy, which would otherwise bring back the running robot's place in the
    // program.
    restart(copy);
    copy.xpos = static_cast<int16_t>(target.x);
    copy.ypos = static_cast<int16_t>(target.y);
    // The target may be the running robot's own cell, since only the player and cells off the
    // board were refused; a false answer here ends the turn with LEAVE.
    const bool still_here =
        place_common(t, target.x, target.y, id, color, static_cast<uint8_t>(slot));
    return still_here ? Outcome::FINISH : Outcome::LEAVE;
}

}  // namespace kw
