// Entering a board: the store makes it current (world/board_store.h), then
// the board's music starts and the player is found on it. Everything that
// puts the player on another board (a board change in the cycle, starting
// a game, restoring one, the tools) goes through here, so the store itself
// keeps only the boards.
#pragma once

#include <string_view>

namespace kw {

struct Context;

// Makes the board current without storing the current one (after a load, or
// when the current board is being dropped) and enters it. True when the
// board became current now; false when it already was (nothing else
// happens) or after the store's report.
bool make_board_current(Context& ctx, int board);
// Stores the current board first, then as make_board_current.
bool switch_to_board(Context& ctx, int board);

// The music of the board just made current, against the module that was
// playing before: "*" keeps it; the same name (in any case) goes on; another
// name is loaded at the board's music volume; no name stops the music.
void start_board_music(Context& ctx, std::string_view playing);

}  // namespace kw
