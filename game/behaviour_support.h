// What the behaviours of game/behaviours.h share: the slow updates, random
// numbers, sounds and labels through the engine's hooks, the player's hurt,
// a thing becoming another in its cell, and the creatures' common rules
// (seeking the player, the intelligence test, speed and alternation).
#pragma once

#include <cstdint>

#include "game/engine.h"

namespace kw {

struct Board;
struct Context;
struct World;

namespace behaviour {

// On the updates that leave slow_toggle at 0.
bool slow_update(const Context& ctx);

// The next 16-bit random number (0 when the context has no generator).
int random16(Context& ctx);
int random_byte(Context& ctx);

void play(Context& ctx, int effect);
void tell(Context& ctx, int slot, BuiltinEvent event);

// The layer index of (x, y) when it lies on the board's used area, else -1.
int index_on_board(const Board& b, int x, int y);

// The thing of cell i becomes another where it stands; what lies under it
// stays and the cell is marked.
void become(Board& b, int i, uint8_t id, uint8_t color, uint8_t param);

// The player is hurt by a thing of this id: HEALTH lowered by its damage
// through the counter rules, sound 21 and "Ouch!".
void hurt_by(Context& ctx, uint8_t id);

// Hurt-and-die: the hurt, then the creature at i removed when it is still
// there (the restart after a hurt may have put the player in its cell).
void hurt_and_die(Context& ctx, int i, uint8_t id);

// The direction from (x, y) toward the player; a random bit decides when he
// is in neither its row nor its column.
int seek_direction(Context& ctx, int x, int y);

// (random & mask) < field: the seek direction, else a random one.
int intelligent_direction(Context& ctx, int x, int y, int field, int mask = 7);

// The speed rule for a wait counter of `bits` bits at `shift` against a
// speed field: true when the creature acts (its counter reset), else the
// counter goes up; the new parameter is left in param.
bool speed_allows(uint8_t& param, int speed, int shift, int bits);

// The slow bit and its alternation bit: true when the creature acts; the
// toggled alternation is left in param.
bool alternation_allows(uint8_t& param, uint8_t slow_bit, uint8_t alt_bit);

}  // namespace behaviour
}  // namespace kw
