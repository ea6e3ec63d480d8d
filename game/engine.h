// The game engine's own owner: the state of the game cycle that lives beside
// the world's GameState (none of it is stored in worlds or saved games), and
// the hooks through which the cell operations and the cycle reach the units
// that act on the board in their own ways: pushing and transports, the board
// update, the player's moves, projectiles, robot turns and labels, sound
// effects.
//
// A hook is installed by the unit that provides the service, in
// install_engine_hooks (robot/engine_hooks.h), which the one assembly of the
// owners (shell/owners.h) calls for the program, kwtool and the tests alike. While a hook is empty,
// what asks for it goes on as if the service had refused or had nothing to do: a push fails, a
// transport does not carry, a label is not delivered, the board update and
// the robots' turns do not run, no sound plays. Tests install their own
// hooks to watch what the engine asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "game/play_session.h"

namespace kw {

struct Context;
class PlayerPrompts;

// How the player arrives on the board of a pending change.
enum PendingMode : int8_t {
    PENDING_AT = 0,         // at column a, row b
    PENDING_ENTRANCE = 1,   // at an entrance: a is the entrance's colour, b its id
    PENDING_AT_QUIET = -1,  // at column a, row b, without fades or the frame
    PENDING_DONE = -2,      // after a change has been carried out
};

struct PendingChange {
    int16_t board = -1;  // -1: no change pending
    int8_t mode = PENDING_DONE;
    int16_t a = -1;
    int16_t b = -1;
};

// The cycle's fields. game_speed runs 1 (fastest) to 9.
struct CycleState {
    uint8_t game_speed = 4;
    bool time_stopped = false;
    uint8_t shot_cooldown = 0;
    uint8_t bomb_type = 1;  // 0 low strength, 1 high strength (as the program starts)
    bool game_over = false;
    bool palette_dirty = false;
    bool player_was_moved = false;  // the counter rules moved the player (restart if hurt)
    uint8_t slow_toggle = 0;        // flipped by every board update; slow things act at 0
    PendingChange pending;
};

// The built-in events a robot can be told of.
enum BuiltinEvent : uint8_t {
    EVENT_TOUCH = 0,
    EVENT_BOMBED = 1,
    EVENT_INVINCO = 2,
    EVENT_PUSHED = 3,
    EVENT_PLAYERSHOT = 4,
    EVENT_NEUTRALSHOT = 5,
    EVENT_ENEMYSHOT = 6,
    EVENT_PLAYERHIT = 7,
    EVENT_LAZER = 8,
    EVENT_SPITFIRE = 9,
    EVENT_JUSTLOADED = 10,
    EVENT_JUSTENTERED = 11,
    EVENT_GOOPTOUCHED = 12,
    EVENT_PLAYERHURT = 13,
};

// Owners of projectiles.
enum BulletOwner : uint8_t {
    OWNER_PLAYER = 0,
    OWNER_NEUTRAL = 1,
    OWNER_ENEMY = 2,
};

struct EngineHooks {
    // Pushing: 0 the line moved (with check_only: could move), 1 it cannot.
    std::function<int(Context&, int x, int y, int dir, bool check_only)> push_line;
    // A transport at (x, y) carries a thing travelling in dir: 0 carried, 1 not.
    std::function<int(Context&, int x, int y, int dir, uint8_t id, uint8_t param, uint8_t color,
                      bool may_push)>
        transport;
    // Tells a robot (or, for the events sent to all, every robot) of an event;
    // the slot is ignored for the events sent to all.
    std::function<void(Context&, int slot, BuiltinEvent event)> send_builtin_label;
    // One turn of a robot's program; the global robot is run with (200, -1, -1).
    std::function<void(Context&, int slot, int x, int y)> run_robot;
    // Visits every cell of the board and lets each updated thing act.
    std::function<void(Context&)> update_board;
    // Told before each robot command runs (slot, program position): a
    // debugging aid for tools; nothing in the program installs it.
    std::function<void(Context&, int slot, int position)> robot_command;
    // The player steps in a direction: 0 moved (or left over an edge), 1 not.
    std::function<int(Context&, int dir)> player_move;
    // What the cell under the player does to him.
    std::function<void(Context&)> under_player_effects;
    // A bullet shot from (x, y) in dir.
    std::function<void(Context&, int x, int y, int dir, BulletOwner owner)> shoot_bullet;
    // The numbered sound effects, and emptying the queue.
    std::function<void(Context&, int effect)> play_sfx;
    std::function<void(Context&)> stop_sfx;
    // Tells the robots a sensor reports to of one of its events (SENSORON,
    // SENSORPUSHED); the slot is a used sensor slot of the board.
    std::function<void(Context&, int slot, std::string_view label)> sensor_event;
    // Sends a label to the robots of a name ("ALL": every robot), their locks
    // respected: the play loop's KEY1..KEYZ.
    std::function<void(Context&, std::string_view robots, std::string_view label)> send_label;
    // A counter's value by its name as robots read it, the built-in counters
    // included: the status window's lines.
    std::function<int16_t(Context&, std::string_view name)> get_counter;
};

struct Engine {
    CycleState cycle;
    EngineHooks hooks;
    // The questions and scroll reading of the player's touches
    // (game/player.h); none: every question is answered No.
    PlayerPrompts* prompts = nullptr;
    // What playing keeps from game to game (game/play_session.h).
    PlaySession session;
};

}  // namespace kw
