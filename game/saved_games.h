// Saving and restoring games during play: F3 (the save dialog), F9 (quick
// save), F4 (the chooser) and F10 (quick load). The restore itself, which the
// title screen shares, is restore_game (game/play_loop.h).
#pragma once

#include <string>
#include <string_view>

namespace kw {

struct Context;

// Whether a game may be saved now: not after the game ended, not while the
// debugging level forbids it, and as the board's save mode allows (1 never,
// 2 only while the player stands on a Sensor).
bool may_save_game(const Context& ctx);

// The name a save dialog's answer gives: without an extension the name is
// cut to 8 characters and ".SAV" added.
std::string saved_game_name(std::string_view typed);

// The "Save Game" dialog over a copy of the name; 0 OK, 1 Cancel, -1 Esc.
int save_game_dialog(Context& ctx, std::string& name);

// F3 and F9; nothing happens when saving is refused.
void save_game(Context& ctx);
void quick_save(Context& ctx);

// F4 and F10: false when the load failed after the world was emptied (the
// play loop then ends), true otherwise.
bool restore_game_dialog(Context& ctx, bool& first_frame);
bool quick_load(Context& ctx, bool& first_frame);

}  // namespace kw
