// Counters: named signed 16-bit values, the single path by which the engine
// and robots read and change the player's inventory, health, lives, time and
// score.
//
// What is here so far is what the game engine needs: the counter table with
// its lookup and free-entry rules, the 32-bit SCORE, the robot's own LOCAL and
// LOOPCOUNT, the clamps of HEALTH and LIVES, the side effects of INVINCO, the
// saturating arithmetic, and the hurt rules of lowering HEALTH (invincibility,
// PLAYERHURT, the board's restart after a hurt). The other built-in names
// (BULLETTYPE, the mouse, the view, the player's position and distances, the
// text input, KEY, TIMERESET, the player's directions, CURSORSTATE) are still
// read and written as ordinary table counters, and expanding counter
// references in texts is not here yet.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

struct Context;
struct World;

// Entries 0..8 of the table: the player's inventory, named by start_game.
enum InventoryCounter : uint8_t {
    COUNTER_GEMS = 0,
    COUNTER_AMMO = 1,
    COUNTER_LOBOMBS = 2,
    COUNTER_HIBOMBS = 3,
    COUNTER_COINS = 4,
    COUNTER_LIVES = 5,
    COUNTER_HEALTH = 6,
    COUNTER_TIME = 7,
    COUNTER_INVINCO = 8,
};
constexpr int INVENTORY_COUNTERS = 9;

// The id_chars entry that holds the player's colour.
constexpr int PLAYER_COLOR_ENTRY = 322;

// Names compare regardless of the case of a..z and must match in full; only
// the first 14 characters of a name count. robot is the slot (0..200) on
// whose behalf the counter is used; the engine passes 0.
int16_t get_counter(Context& ctx, std::string_view name, int robot);
void set_counter(Context& ctx, std::string_view name, int16_t value, int robot);
void inc_counter(Context& ctx, std::string_view name, int16_t amount, int robot);
void dec_counter(Context& ctx, std::string_view name, int16_t amount, int robot);

// Whether two counter names are the same name.
bool counter_name_equal(std::string_view a, std::string_view b);

}  // namespace kw
