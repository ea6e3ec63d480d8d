// The command families that act on the board, each a set of handlers the
// interpreter's table names by command number. Every handler ends in one of
// the interpreter's outcomes; those needing a board position finish without
// effect for the global robot.
#pragma once

#include "robot/command_turn.h"

namespace kw {

// robot/commands_movement.cpp: WALK, GO, TRY, movement strings, GOTOXY.
Outcome cmd_walk(CommandTurn& t);
Outcome cmd_go(CommandTurn& t);
Outcome cmd_try(CommandTurn& t);
Outcome cmd_move_string(CommandTurn& t);
Outcome cmd_gotoxy(CommandTurn& t);

// robot/commands_self.cpp: the robot's own cell and fields.
Outcome cmd_become(CommandTurn& t);
Outcome cmd_char(CommandTurn& t);
Outcome cmd_color(CommandTurn& t);
Outcome cmd_become_kind(CommandTurn& t);
Outcome cmd_explode(CommandTurn& t);

// robot/commands_placement.cpp: PUT, LAYBOMB, the projectiles, the
// neighbours (OPEN, ROTATE, SWITCH, PUSH).
Outcome cmd_put(CommandTurn& t);
Outcome cmd_laybomb(CommandTurn& t);
Outcome cmd_shoot(CommandTurn& t);
Outcome cmd_projectile(CommandTurn& t);
Outcome cmd_lazerwall(CommandTurn& t);
Outcome cmd_open(CommandTurn& t);
Outcome cmd_rotate(CommandTurn& t);
Outcome cmd_open(CommandTurn& t);
Outcome cmd_switch(CommandTurn& t);
Outcome cmd_push(CommandTurn& t);

// robot/commands_copy.cpp: COPYROBOT and DUPLICATE SELF.
Outcome cmd_copyrobot(CommandTurn& t);
Outcome cmd_duplicate(CommandTurn& t);

// robot/commands_board_tests.cpp: the IF commands on cells and robots, and
// the SEND commands aimed at a cell.
Outcome cmd_if_any(CommandTurn& t);
Outcome cmd_if_dir(CommandTurn& t);
Outcome cmd_if_at(CommandTurn& t);
Outcome cmd_if_self_at(CommandTurn& t);
Outcome cmd_if_player_dir(CommandTurn& t);
Outcome cmd_if_aligned(CommandTurn& t);
Outcome cmd_send_cell(CommandTurn& t);

// robot/commands_counters.cpp: counter arithmetic and comparison.
struct Context;
// a when a = b, else a value from the smaller to the larger, both included.
int16_t random_between(Context& ctx, int16_t a, int16_t b);
Outcome cmd_counter_random(CommandTurn& t);
Outcome cmd_double_half(CommandTurn& t);
Outcome cmd_arithmetic(CommandTurn& t);
Outcome cmd_if_compare(CommandTurn& t);

// robot/commands_conditions.cpp: IF condition and IF NOT condition.
Outcome cmd_if_condition(CommandTurn& t);

// robot/commands_items.cpp: items, keys, health, the player's and the
// projectiles' looks, potions, the status counters.
Outcome cmd_give(CommandTurn& t);
Outcome cmd_take(CommandTurn& t);
Outcome cmd_trade(CommandTurn& t);
Outcome cmd_key(CommandTurn& t);
Outcome cmd_end_life(CommandTurn& t);
Outcome cmd_fill_health(CommandTurn& t);
Outcome cmd_max_health(CommandTurn& t);
Outcome cmd_player_char(CommandTurn& t);
Outcome cmd_player_color(CommandTurn& t);
Outcome cmd_projectile_color(CommandTurn& t);
Outcome cmd_bullet_char(CommandTurn& t);
Outcome cmd_arrow_char(CommandTurn& t);
Outcome cmd_change_char_of_id(CommandTurn& t);
Outcome cmd_potion(CommandTurn& t);
Outcome cmd_status_counter(CommandTurn& t);

// robot/commands_player.cpp: the player's locks, moves, teleports, saved
// positions, and swapping the world.
Outcome cmd_lock_player(CommandTurn& t);
Outcome cmd_move_player(CommandTurn& t);
Outcome cmd_put_player(CommandTurn& t);
Outcome cmd_if_player_at(CommandTurn& t);
Outcome cmd_teleport(CommandTurn& t);
Outcome cmd_player_position(CommandTurn& t);
Outcome cmd_swap_world(CommandTurn& t);

}  // namespace kw
