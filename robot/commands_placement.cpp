// Things a robot puts on the board: PUT, LAYBOMB, its projectiles; and what
// it does to its neighbours: ROTATECW, ROTATECCW, SWITCH, PUSH.
#include "game/player.h"
#include "game/projectiles.h"
#include "game/push.h"
#include "game/rotators.h"
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "world/context.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr uint8_t CMD_PUT_DIR = 32;
constexpr uint8_t CMD_PUT_AT = 79;
constexpr uint8_t CMD_PUT_PLAYER = 100;
constexpr uint8_t CMD_LAYBOMB_HIGH = 74;
constexpr uint8_t CMD_SHOOTMISSILE = 75;
constexpr uint8_t CMD_SHOOTSEEKER = 76;
constexpr uint8_t CMD_ROTATECW = 69;
// Not one of the four real directions: it names the layer under a cell, so it is tested before a
// neighbour is looked up.
constexpr int LANG_BENEATH = 11;
constexpr uint8_t BOMB_COLOR = 8;
constexpr uint8_t HIGH_STRENGTH = 128;

// Writes a thing into the under layer at layer index i; a sensor whose
// record stood there is freed.
void put_under(CommandTurn& t, int i, uint8_t id, uint16_t color, uint8_t param) {
    Board& b = t.world.board;
    const size_t c = static_cast<size_t>(i);
    // The slot is checked against the range of sensor records first, so slot 0 or a param beyond
    // the table clears nothing.
    if (b.under_id[c] == SENSOR && b.under_param[c] >= 1 && b.under_param[c] < SENSOR_SLOTS) {
        clear_sensor(t.world, b.under_param[c]);
    }
    // The new color is merged with the one already in the under layer, so the old value has to be
    // read here before it is replaced.
    b.under_color[c] = merge_color(color, b.under_color[c]);
    b.under_id[c] = id;
    b.under_param[c] = param;
    b.update_marks[c] |= MARK_CHANGED;
    t.board_changed = true;
}

// Turns the result of place_common into an outcome: once the robot no longer stands in its cell,
// its turn must be left instead of finished, as when PUT AT names the robot's own cell.
Outcome placed(bool still_here) {
    return still_here ? Outcome::FINISH : Outcome::LEAVE;
}

}  // namespace

Outcome cmd_put(CommandTurn& t) {
    const uint16_t thing = t.raw(2);
    // The full 16-bit value is tested before it is narrowed to an id; otherwise 0x0105 would pass
    // as thing 5.
    if (put_refused(thing)) return Outcome::FINISH;
    const uint16_t color = static_cast<uint16_t>(t.value(1));
    const uint8_t param = static_cast<uint8_t>(t.raw(3) & 0xFF);
    const uint8_t id = static_cast<uint8_t>(thing);
    const Board& b = t.world.board;
    switch (t.command) {
        case CMD_PUT_DIR: {
            // The position is relative to the robot, so a robot that is not on the board has
            // nothing to measure from. The other two forms do without this test.
            if (!t.board_robot) return Outcome::FINISH;
            const CellPos n = neighbour(b, t.x, t.y, turn_dir(t, 4));
            if (!n.on_board()) return Outcome::FINISH;
            return placed(place_common(t, n.x, n.y, id, color, param));
        }
        case CMD_PUT_AT: {
            const BoardPos p = rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(4),
                                             t.value(5), t.x, t.y);
            return placed(place_common(t, p.x, p.y, id, color, param));
        }
        case CMD_PUT_PLAYER: {
            const int d = turn_dir(t, 4);
            const CellPos pc = player_cell(t);
            // The thing goes under the player, whose own cell is untouched, so the robot cannot
            // have been overwritten and no check for it follows.
            if (d == LANG_BENEATH) {
                const int i = board_index(b, pc.x, pc.y);
                if (i >= 0) put_under(t, i, id, color, param);
                return Outcome::FINISH;
            }
            const CellPos n = neighbour(b, pc.x, pc.y, d);
            if (!n.on_board()) return Outcome::FINISH;
            return placed(place_common(t, n.x, n.y, id, color, param));
        }
        default: return Outcome::FINISH;
    }
}

Outcome cmd_laybomb(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    // The strength travels as the bomb's param: 128 for the high form, 0 for the other.
    const uint8_t strength = t.command == CMD_LAYBOMB_HIGH ? HIGH_STRENGTH : 0;
    const Board& b = t.world.board;
    const int d = turn_dir(t, 1);
    if (d == LANG_BENEATH) {
        const int i = board_index(b, t.x, t.y);
        // The bomb lies under the robot, which stays on top and carries on with its program.
        if (i >= 0) put_under(t, i, LIT_BOMB, BOMB_COLOR, strength);
        return Outcome::FINISH;
    }
    const CellPos n = neighbour(b, t.x, t.y, d);
    if (!n.on_board()) return Outcome::FINISH;
    return placed(place_common(t, n.x, n.y, LIT_BOMB, BOMB_COLOR, strength));
}

Outcome cmd_shoot(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d)) return Outcome::FINISH;
    // A reference into the turn's own table, one entry per direction (d 1 to 4 at index 0 to 3),
    // so the change below lasts for later shots in the same turn.
    uint8_t& blocked = t.blocked[static_cast<size_t>(d - 1)];
    // One shot per turn toward a cell that was free.
    if (blocked & 2) return Outcome::FINISH;
    const uint8_t type = t.robot.bullet_type;
    // Type 0 shoots as the player, 2 as an enemy, and every other value as neutral.
    const BulletOwner owner = type == 0 ? OWNER_PLAYER : type == 2 ? OWNER_ENEMY : OWNER_NEUTRAL;
    shoot_bullet(t.ctx, t.x, t.y, d - 1, owner);
    // An entry of 0 becomes 3, whose bit 2 refuses the next shot that way this turn. An entry of 1
    // stays as it is, so shooting at a blocked cell may be repeated.
    if (blocked == 0) blocked = 3;
    return own_cell_holds_robot(t) ? Outcome::FINISH : Outcome::LEAVE;
}

// 75 SHOOTMISSILE, 76 SHOOTSEEKER, 77 SPITFIRE.
Outcome cmd_projectile(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d)) return Outcome::FINISH;
    if (t.command == CMD_SHOOTMISSILE) {
        shoot_missile(t.ctx, t.x, t.y, d - 1);
    } else if (t.command == CMD_SHOOTSEEKER) {
        shoot_seeker(t.ctx, t.x, t.y, d - 1);
    } else {
        spit_fire(t.ctx, t.x, t.y, d - 1);
    }
    t.board_changed = true;
    // The shot may have changed the robot's own cell, so the cell is looked at again before the
    // program goes on.
    return own_cell_holds_robot(t) ? Outcome::FINISH : Outcome::LEAVE;
}

Outcome cmd_lazerwall(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const int d = turn_dir(t, 1);
    const int own = board_index(t.world.board, t.x, t.y);
    if (!is_real_dir(d) || own < 0) return Outcome::FINISH;
    // The parameter is cut to a byte: 300 arrives as 44.
    const uint8_t n = static_cast<uint8_t>(t.value(2));
    // The wall takes its color from the robot's cell, which is why a valid own index is required
    // above.
    fire_lazer(t.ctx, t.x, t.y, d - 1, n, t.world.board.level_color[static_cast<size_t>(own)]);
    t.board_changed = true;
    return own_cell_holds_robot(t) ? Outcome::FINISH : Outcome::LEAVE;
}

Outcome cmd_rotate(CommandTurn& t) {
    if (!t.board_robot || board_index(t.world.board, t.x, t.y) < 0) return Outcome::FINISH;
    // The flag is true for ROTATECW; any other command sent here turns the opposite way.
    rotate(t.ctx, t.x, t.y, t.command == CMD_ROTATECW);
    t.board_changed = true;
    return Outcome::FINISH;
}

// The door or gate beside the robot is opened as the player's touch opens it
// (keys, locks, messages, the swing); the robot stands in for the player as
// a pushable robot, so that a door swinging into it pushes it aside.
Outcome cmd_open(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    Board& b = t.world.board;
    const int d = turn_dir(t, 1);
    const int own = board_index(b, t.x, t.y);
    if (!is_real_dir(d) || own < 0) return Outcome::FINISH;
    const CellPos n = neighbour(b, t.x, t.y, d);
    if (!n.on_board()) return Outcome::FINISH;
    const uint8_t target = b.level_id[static_cast<size_t>(board_index(b, n.x, n.y))];
    if (target != DOOR && target != GATE) return Outcome::FINISH;
    // The real id is kept so that a plain robot does not stay pushable. Any new return between
    // here and the restore at the end has to put it back while the robot is still on the board.
    const uint8_t own_id = b.level_id[static_cast<size_t>(own)];
    b.level_id[static_cast<size_t>(own)] = PUSHABLE_ROBOT;
    (void)touch_thing(t.ctx, n.x, n.y, d - 1);  // the door's own messages say how it went
    t.board_changed = true;
    // Where the robot is now: its own cell, or one of the four beside it if
    // the door pushed it there.
    const auto holds_self = [&](int x, int y) {
        // The slot is compared as well as the id, so another pushable robot standing next to the
        // door is not taken for this one.
        const int i = board_index(b, x, y);
        return i >= 0 && b.level_id[static_cast<size_t>(i)] == PUSHABLE_ROBOT &&
               b.level_param[static_cast<size_t>(i)] == t.slot;
    };
    if (!holds_self(t.x, t.y)) {
        bool found = false;
        for (int dir = 1; dir <= 4 && !found; ++dir) {
            const CellPos c = neighbour(b, t.x, t.y, dir);
            if (c.on_board() && holds_self(c.x, c.y)) {
                t.x = c.x;
                t.y = c.y;
                found = true;
            }
        }
        // The robot is in none of the five cells, so there is no cell to restore and the turn
        // cannot go on.
        if (!found) return Outcome::LEAVE;
    }
    // Uses t.x and t.y as updated by the search, so the id returns to the cell the robot ended up
    // in.
    b.level_id[static_cast<size_t>(board_index(b, t.x, t.y))] = own_id;
    return Outcome::FINISH;
}

Outcome cmd_switch(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    Board& b = t.world.board;
    const CellPos a = neighbour(b, t.x, t.y, turn_dir(t, 1));
    const CellPos c = neighbour(b, t.x, t.y, turn_dir(t, 2));
    if (!a.on_board() || !c.on_board()) return Outcome::FINISH;
    const int i = board_index(b, a.x, a.y);
    const int j = board_index(b, c.x, c.y);
    // Two equal directions name one cell, and there is nothing to swap.
    if (i < 0 || j < 0 || i == j) return Outcome::FINISH;
    const size_t u = static_cast<size_t>(i);
    const size_t v = static_cast<size_t>(j);
    // Id, color and param move together, since the param may be the slot of a record belonging to
    // that id. The under layer is not swapped: what lies beneath each cell stays there.
    std::swap(b.level_id[u], b.level_id[v]);
    std::swap(b.level_color[u], b.level_color[v]);
    std::swap(b.level_param[u], b.level_param[v]);
    b.update_marks[u] |= MARK_CHANGED;
    b.update_marks[v] |= MARK_CHANGED;
    // The player may have been switched away from where he is recorded.
    if (b.level_id[u] == PLAYER) {
        t.world.game.player_x = static_cast<uint16_t>(a.x);
        t.world.game.player_y = static_cast<uint16_t>(a.y);
    } else if (b.level_id[v] == PLAYER) {
        t.world.game.player_x = static_cast<uint16_t>(c.x);
        t.world.game.player_y = static_cast<uint16_t>(c.y);
    }
    t.board_changed = true;
    return Outcome::FINISH;
}

Outcome cmd_push(CommandTurn& t) {
    if (!t.board_robot) return Outcome::FINISH;
    const Board& b = t.world.board;
    const int d = turn_dir(t, 1);
    const CellPos n = neighbour(b, t.x, t.y, d);
    if (!n.on_board()) return Outcome::FINISH;
    const uint8_t id = b.level_id[static_cast<size_t>(board_index(b, n.x, n.y))];
    // The player and pushable robots are admitted by name; for the rest is_pushable decides by
    // direction too, so a thing may yield along one axis and not the other.
    if (id != PUSHABLE_ROBOT && id != PLAYER && !is_pushable(id, d - 1)) return Outcome::FINISH;
    // The robot's own cell is the pusher; the line starts at the neighbour.
    push_line(t.ctx, t.x, t.y, d - 1, false);
    t.board_changed = true;
    // What the push sets off may reach the robot itself, so its cell is checked before it
    // continues.
    return own_cell_holds_robot(t) ? Outcome::FINISH : Outcome::LEAVE;
}

}  // namespace kw
