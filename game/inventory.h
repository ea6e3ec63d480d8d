// The counter rules the engine itself needs, with their side effects: the
// engine reads and changes the player's inventory, health, lives, time and
// score by name through these, and the robots' counter dispatch
// (robot/counters.h) hands every name that is not one of its built-ins to
// them too, so that both paths keep the same rules:
// - HEALTH is clamped to 0..maximum_health (signed: below 0 gives 0, so the
//   player dies), LIVES to 0..maximum_lives;
// - INVINCO: starting it keeps the player's colour, ending it stops the sound
//   queue, plays sound 18 and gives the colour back;
// - lowering HEALTH by a positive amount hurts the player: nothing at all
//   while invincible, else PLAYERHURT to every robot and, on a board that
//   restarts after a hurt, the player goes back to the restart position;
// - SCORE is the 32-bit score, saturating at both ends; other counters
//   saturate at -32768..32767.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

struct Context;

// The id_chars entry that holds the player's colour.
constexpr int PLAYER_COLOR_ENTRY = 322;

// The table's value of a name (SCORE: the score's low 16 bits).
int16_t engine_counter(Context& ctx, std::string_view name);
// Writes through the HEALTH, LIVES and INVINCO rules into the table; SCORE
// sets the score to the value sign-extended.
void set_engine_counter(Context& ctx, std::string_view name, int16_t value);
void inc_engine_counter(Context& ctx, std::string_view name, int16_t amount);
void dec_engine_counter(Context& ctx, std::string_view name, int16_t amount);

// The table write with the HEALTH and LIVES clamps and INVINCO's side
// effects, for a name already known not to be SCORE.
// entry is the name's lowest table entry when the caller has looked it up
// (-1: none), else NOT_LOOKED_UP.
constexpr int NOT_LOOKED_UP = -2;
void store_counter(Context& ctx, std::string_view name, int16_t value, int entry = NOT_LOOKED_UP);
// The hurt of lowering HEALTH by a positive amount: false when the player is
// invincible, so the lowering is skipped; else the label and the restart.
bool hurt_player(Context& ctx);

}  // namespace kw
