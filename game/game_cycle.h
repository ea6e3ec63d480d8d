// The game cycle: one call of run_cycle reads the held keys and moves or arms
// the player, counts the timers down, runs the global robot, updates every
// thing on the board, handles the player's death, draws one frame on the
// hidden page and shows it, waits out the rest of the cycle's time, and then
// carries out a pending change of board. The play loop calls it once per
// iteration; the title screen calls it with playing false to run the title
// board as a demonstration.
//
// The cycle's own fields (speed, cooldowns, the pending change...) live in the
// Engine (game/engine.h); the board update, the player's moves, projectiles,
// robot turns and sounds are reached through the engine's hooks.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/cell_ops.h"

namespace kw {

struct Context;
struct Board;
struct World;

// The number of cycles a message stays on the message row.
constexpr uint8_t MESSAGE_CYCLES = 160;

// One cycle; true when it carried out a board change. first_frame is the
// caller's flag that this is the first cycle on a board: the frame is then
// faded in, and the flag is cleared.
bool run_cycle(Context& ctx, bool playing, bool& first_frame);

// The counting part of a cycle: the slow-time toggle, TIME, the potion and
// message timers, invincibility and the lazer clock.
void update_timers(Context& ctx, bool time_stopped);

// Shows a message on the message row for MESSAGE_CYCLES cycles; a text longer
// than 80 characters shows its first 80.
void show_message(World& world, std::string_view text);
// Shows before, the number in decimal and after, as one message.
void show_message_number(World& world, std::string_view before, int number, std::string_view after);

// Where a player who came by an entrance of this colour and id arrives on the
// current board: the last cell of the lowest of five classes (the same id and
// colour; another entrance of that colour; the same id and foreground; another
// entrance of that foreground on another background; the same id in another
// foreground), Whirlpools of every stage counting as one. Off the board (-1)
// when there is none.
CellPos find_arrival_entrance(const Board& board, uint8_t color, uint8_t id);

// Sets a board change pending: the cycle carries it out at its end.
void set_pending_change(Context& ctx, int board, int mode, int a, int b);

}  // namespace kw
