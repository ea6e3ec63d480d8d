// Starting and resuming a game: the steps the title screen's Play, the
// editor's test, the title screen's restore and kwtool run share, so that a
// game starts the same way wherever it is started from.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// Starts a game on a board of the loaded world: the game state reset
// (start_game), the board entered (stored boards and music as a board change
// does, the player found), JUSTENTERED and then JUSTLOADED sent to all
// robots, TIME set from the board's time limit, and the restart position put
// where the player stands. Play starts on the world's first_board.
void start_game_on_board(Context& ctx, int board);

// Goes on with a saved game just loaded: its current board made current, or
// board 0 when the store holds no board of that number (a file may name a
// board it does not hold; board 0 is always there), the board's music
// started by name ("*" resumes the module that was playing), and JUSTLOADED
// sent to all robots.
void resume_saved_game(Context& ctx, uint8_t saved_current_board);

}  // namespace kw
