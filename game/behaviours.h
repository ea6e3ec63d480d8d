// The behaviours of the board update's things other than robots, rotators
// and projectiles: animations, fire, lit bombs and explosions, doors and
// gates, pushers and moving walls, creatures and guns. Each is one row of
// the board update's table (game/board_update.cpp), run with the thing's
// cell and parameter; the slow ones act only on the updates that leave the
// engine's slow_toggle at 0.
//
// Every random decision draws from ctx.random in the order the behaviour
// makes it, and only when its value is used, so that a run repeats from
// its seed. Any parameter byte is taken: each behaviour reads only its own
// bit fields, counters count within their bits, and nothing reaches off the
// board.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// Animations and elements.
void update_ice(Context& ctx, int x, int y, uint8_t param);
void update_lava(Context& ctx, int x, int y, uint8_t param);
void update_energizer(Context& ctx, int x, int y, uint8_t param);
void update_life(Context& ctx, int x, int y, uint8_t param);
void update_whirlpool(Context& ctx, int x, int y, uint8_t param);
void update_transport(Context& ctx, int x, int y, uint8_t param);
void update_mine(Context& ctx, int x, int y, uint8_t param);
void update_open_gate(Context& ctx, int x, int y, uint8_t param);
void update_fire(Context& ctx, int x, int y, uint8_t param);

// Lit bombs and explosions.
void update_lit_bomb(Context& ctx, int x, int y, uint8_t param);
void update_explosion(Context& ctx, int x, int y, uint8_t param);

// Doors, pushers and moving walls.
void update_open_door(Context& ctx, int x, int y, uint8_t param);
void update_pusher(Context& ctx, int x, int y, uint8_t param);
void update_moving_wall(Context& ctx, int x, int y, uint8_t param);

// Creatures.
void update_snake(Context& ctx, int x, int y, uint8_t param);
void update_eye(Context& ctx, int x, int y, uint8_t param);
void update_thief(Context& ctx, int x, int y, uint8_t param);
void update_slimeblob(Context& ctx, int x, int y, uint8_t param);
void update_runner(Context& ctx, int x, int y, uint8_t param);
void update_ghost(Context& ctx, int x, int y, uint8_t param);
void update_dragon(Context& ctx, int x, int y, uint8_t param);
void update_fish(Context& ctx, int x, int y, uint8_t param);
void update_shark(Context& ctx, int x, int y, uint8_t param);
void update_spitting_tiger(Context& ctx, int x, int y, uint8_t param);
void update_spider(Context& ctx, int x, int y, uint8_t param);
void update_goblin(Context& ctx, int x, int y, uint8_t param);
void update_bear(Context& ctx, int x, int y, uint8_t param);
void update_bear_cub(Context& ctx, int x, int y, uint8_t param);

// Guns.
void update_bullet_gun(Context& ctx, int x, int y, uint8_t param);
void update_spinning_gun(Context& ctx, int x, int y, uint8_t param);
void update_missile_gun(Context& ctx, int x, int y, uint8_t param);
void update_lazer_gun(Context& ctx, int x, int y, uint8_t param);

}  // namespace kw
