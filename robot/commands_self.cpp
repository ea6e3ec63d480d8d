// The robot's own cell and fields: BECOME, CHAR, COLOR, the pushable and
// lavawalker kinds, EXPLODE.
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr uint8_t CMD_BECOME_PUSHABLE = 124;
constexpr uint8_t CMD_BECOME_NONPUSHABLE = 125;
constexpr uint8_t CMD_BECOME_LAVAWALKER = 133;

// The robot's record goes; for the global robot, the slot stays in use.
void clear_self(CommandTurn& t) {
    if (t.ctx.memory) clear_robot(t.world, *t.ctx.memory, t.slot);
    if (t.slot == GLOBAL_ROBOT) t.robot.used = 1;
}

Outcome die(CommandTurn& t) {
    if (t.board_robot) remove_thing(t.world, t.x, t.y);
    clear_self(t);
    return Outcome::LEAVE;
}

}  // namespace

Outcome cmd_become(CommandTurn& t) {
    if (!t.board_robot) return die(t);
    Board& b = t.world.board;
    const int i = board_index(b, t.x, t.y);
    if (i < 0) return Outcome::FINISH;
    const size_t c = static_cast<size_t>(i);
    const uint16_t thing = t.raw(2);
    // An id outside the catalogue changes nothing.
    if (thing > PLAYER) return Outcome::FINISH;
    if (thing == SENSOR || thing == SIGN || thing == SCROLL || thing == PLAYER) {
        // These need a record or a player the robot does not give: the robot
        // goes and what lay under it shows (the player is never doubled).
        clear_self(t);
        remove_thing(t.world, t.x, t.y);
        t.board_changed = true;
        return Outcome::LEAVE;
    }
    b.level_color[c] = merge_color(static_cast<uint16_t>(t.value(1)), b.level_color[c]);
    b.level_id[c] = static_cast<uint8_t>(thing);
    b.update_marks[c] |= MARK_CHANGED;
    t.board_changed = true;
    if (thing == ROBOT || thing == PUSHABLE_ROBOT) return Outcome::FINISH;
    b.level_param[c] = static_cast<uint8_t>(t.raw(3) & 0xFF);
    clear_self(t);
    // A floor cannot lie on another floor.
    if (is_walkable(static_cast<uint8_t>(thing))) clear_under(b, t.x, t.y);
    return Outcome::LEAVE;
}

Outcome cmd_char(CommandTurn& t) {
    t.robot.robot_char = static_cast<uint8_t>(t.value(1));
    return Outcome::FINISH;
}

Outcome cmd_color(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    Board& b = t.world.board;
    const int i = board_index(b, t.x, t.y);
    if (i < 0) return Outcome::FINISH;
    const size_t c = static_cast<size_t>(i);
    b.level_color[c] = merge_color(static_cast<uint16_t>(t.value(1)), b.level_color[c]);
    return Outcome::FINISH;
}

Outcome cmd_become_kind(CommandTurn& t) {
    if (t.command == CMD_BECOME_LAVAWALKER || t.command == CMD_BECOME_LAVAWALKER + 1) {
        t.robot.lavawalker = t.command == CMD_BECOME_LAVAWALKER ? 1 : 0;
        return Outcome::FINISH;
    }
    if (!t.board_robot) return Outcome::FINISH;
    Board& b = t.world.board;
    const int i = board_index(b, t.x, t.y);
    if (i < 0) return Outcome::FINISH;
    if (t.command == CMD_BECOME_PUSHABLE) b.level_id[static_cast<size_t>(i)] = PUSHABLE_ROBOT;
    if (t.command == CMD_BECOME_NONPUSHABLE) b.level_id[static_cast<size_t>(i)] = ROBOT;
    return Outcome::FINISH;
}

Outcome cmd_explode(CommandTurn& t) {
    if (!t.board_robot) return die(t);
    Board& b = t.world.board;
    const int i = board_index(b, t.x, t.y);
    if (i < 0) return Outcome::FINISH;
    const size_t c = static_cast<size_t>(i);
    const int n = t.value(1);
    b.level_id[c] = EXPLOSION;
    b.level_param[c] = static_cast<uint8_t>(((n - 1) & 0x0F) << 4);
    b.update_marks[c] |= MARK_CHANGED;
    clear_self(t);
    return Outcome::LEAVE;
}

}  // namespace kw
