// The play loop: one game cycle after another on the current board, with the
// typed keys between cycles (the cycle itself reads the held ones): the game
// menu with its status window, quitting, saving and restoring games, the game
// settings, the bomb strength, the display reset, the screenshot, the debug
// window, the debugging keys, and the digit and letter keys robots wait for.
// The title screen runs it to play a world, the editor's test play to try
// one.
//
// Everything here draws and reads through the toolkit (ctx.toolkit must be
// there) and reaches the robots only through the engine's hooks. The state
// that outlives a game is the Engine's PlaySession (game/play_session.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kw {

struct Context;

// Why the play loop returned.
enum class PlayEnd {
    QUIT,         // Esc was confirmed: the palette is faded out
    LOAD_FAILED,  // a restore failed after the world was emptied: the world is
                  // new and empty, and the caller reloads its own
};

// Plays until the player quits or a load fails. The caller has made a board
// current, set TIME and sent the starting labels; first_frame is its fade-in
// request, passed to every cycle and set again after a restore.
PlayEnd play_loop(Context& ctx, bool& first_frame);

// The status window on the draw page: the inventory, the world's status
// counters, the score, the keys, the bomb strength and the potion timers.
void draw_status(Context& ctx);
// One counter line of the status window: the name at (x, y), its value at
// (x + 16, y); nothing when only_if_nonzero and the value is 0.
void draw_status_line(Context& ctx, std::string_view name, int x, int y, bool only_if_nonzero);

// The game settings dialog (speed, music, speaker effects, volumes); true
// when it ended with OK and the settings were taken over.
bool game_settings(Context& ctx);

// The file chooser of saved games ("*.SAV"); the chosen name, or none.
std::optional<std::string> choose_saved_game(Context& ctx);

enum class RestoreResult {
    RESTORED,  // the game is current, JUSTLOADED sent, quicksave_name set
    KEPT,      // the file was refused before anything changed: the game
               // goes on as it was
    EMPTIED,   // the load failed after the world was emptied: the world
               // is new and empty, its file name forgotten
};

// Restores a saved game: the current board stored and cleared, the file
// loaded, and on success its current board entered with its music,
// JUSTLOADED sent to all robots, quicksave_name := file, game_over cleared,
// the palette made dark at once and first_frame := not the stored faded
// flag. The title screen's restore and quickload and the play loop's F4 and
// F10 all come here.
RestoreResult restore_game(Context& ctx, std::string_view file, bool& first_frame);

}  // namespace kw
