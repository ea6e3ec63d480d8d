// Projectiles: bullets of the player, of neutral shooters and of enemies,
// spat fire, seekers, missiles and lazer beams. Each is made in the cell in
// front of its shooter (or hits what is there at once) and then travels by
// itself, one cell per board update, until it hits something. The firing
// operations are used by the player, creatures, guns and robots; the update
// behaviours are called by the board update for the projectile's thing.
//
// What a projectile does to the player goes through the counter rules of
// HEALTH (invincibility, the board's restart after a hurt, PLAYERHURT), with
// sound 21 and "Ouch!". What it does to a robot is told through the engine's
// send_builtin_label hook.
#pragma once

#include <cstdint>

#include "game/engine.h"

namespace kw {

struct Context;

// Bullet parameter: direction in bits 0-1, owner in bits 2-3.
constexpr uint8_t bullet_param(int dir, BulletOwner owner) {
    return static_cast<uint8_t>(((owner & 3) << 2) | (dir & 3));
}

// A bullet of owner fired from (x, y) in dir: the cell in front receives it,
// or is hit by it. An enemy's bullet is a neutral one when the world lets
// enemies hurt each other.
void shoot_bullet(Context& ctx, int x, int y, int dir, BulletOwner owner);

// Spat fire: a ShootingFire in front, a hurt player, or SPITFIRE to a robot.
void spit_fire(Context& ctx, int x, int y, int dir);

// A Seeker in front, or a hurt player.
void shoot_seeker(Context& ctx, int x, int y, int dir);

// A Missile in front, or a hurt player.
void shoot_missile(Context& ctx, int x, int y, int dir);

// A beam of Lazer cells over every floor in front of (x, y) in dir, each
// living length updates (clamped to 1..31), in colour; it stops at the first
// thing that is no floor. A player it reaches is hurt and knocked back, a
// robot is told LAZER.
void fire_lazer(Context& ctx, int x, int y, int dir, int length, uint8_t color);

// The board update's behaviours, run with the thing's cell and parameter.
// Bullet, ShootingFire, Missile and Lazer act on every update; a Seeker only
// on slow ones (the engine's slow_toggle at 0), and a Lazer's animation steps
// only then.
void update_bullet(Context& ctx, int x, int y, uint8_t param);
void update_shooting_fire(Context& ctx, int x, int y, uint8_t param);
void update_seeker(Context& ctx, int x, int y, uint8_t param);
void update_missile(Context& ctx, int x, int y, uint8_t param);
void update_lazer(Context& ctx, int x, int y, uint8_t param);

}  // namespace kw
