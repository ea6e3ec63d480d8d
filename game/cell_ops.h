// The operations through which every change to the cells of the current board
// goes: placing a thing over what is there, removing it so that what lay under
// it shows again, stepping a position, moving a thing one cell with the rules
// of what it may enter. They keep the level and under layers consistent (and
// the player's second level, under_player) and mark each changed cell so that
// the board update does not act twice in one cycle on a thing that has just
// moved. Finding the player is game/find_player.h.
#pragma once

#include <cstdint>

namespace kw {

struct Board;
struct Context;
struct World;

enum Direction : uint8_t {
    DIR_NORTH = 0,
    DIR_SOUTH = 1,
    DIR_EAST = 2,
    DIR_WEST = 3,  // any value above 3 counts as west too
};

// What a moving thing may do and enter.
enum MoveFlag : uint16_t {
    MF_PUSH = 0x0001,            // may push what blocks it
    MF_TRANSPORT = 0x0002,       // may pass through transports
    MF_LAVA = 0x0004,            // may enter Lava
    MF_FIRE = 0x0008,            // may enter Fire
    MF_WATER = 0x0010,           // may enter StillWater and the four currents
    MF_THIN_WEB = 0x0020,        // may enter only Web
    MF_THICK_WEB = 0x0040,       // may enter only ThickWeb; with MF_THIN_WEB either web
    MF_PLAYER = 0x0080,          // running into the player is reported, not blocked
    MF_WATER_ONLY = 0x0100,      // may enter only water
    MF_LAVA_GOOP_ONLY = 0x0200,  // may enter only Lava and Goop
    MF_GOOP = 0x0400,            // may enter Goop
    MF_TOUCH_ROBOTS = 0x0800,    // a robot that blocks it is told it was touched
};

enum MoveResult : uint8_t {
    MOVE_DONE = 0,
    MOVE_BLOCKED = 1,
    MOVE_HIT_PLAYER = 2,
    MOVE_OFF_BOARD = 3,
};

// update_marks bits. All of bits 1-7 in the first cell's byte at once say the
// interpreter replaced the board or the world under the running update.
constexpr uint8_t MARK_CHANGED = 0x01;
constexpr uint8_t MARK_ROTATED = 0x02;
constexpr uint8_t MARK_REPLACED = 0xFE;

// A position; -1 in a coordinate that left the board.
struct CellPos {
    int x = -1;
    int y = -1;
    bool on_board() const { return x >= 0 && y >= 0; }
};

// The layer index of (x, y) on the current board.
int cell_index(const Board& board, int x, int y);

// The neighbour of (x, y) in dir within the board's used area.
CellPos step(const Board& board, int x, int y, int dir);

// Puts a thing into the level layer over what is there (floors go under it).
void place_thing(World& world, int x, int y, uint8_t id, uint8_t color, uint8_t param);
void place_thing_at(World& world, int index, uint8_t id, uint8_t color, uint8_t param);

// Takes the thing out of the level layer; what lay under it shows again.
void remove_thing(World& world, int x, int y);
void remove_thing_at(World& world, int index);

// Level and under layer both (0, 7, 0).
void clear_cell(Board& board, int x, int y);
// Only the under layer (0, 7, 0).
void clear_under(Board& board, int x, int y);

// Moves the player to (x, y), clamped into the board: he leaves his cell (when
// it holds him), player_x and player_y become the target, and he is placed
// there. A Sensor at the target goes under him and keeps its record; the
// record of a robot, sign or scroll standing there is freed. When he already
// stands there nothing changes.
void put_player(Context& ctx, int x, int y);

// Moves the thing at (x, y) one cell in dir under the rules of flags; gives a
// MoveResult. Pushing, transports and the touch of robots go through the
// engine's hooks (game/engine.h).
int move_thing(Context& ctx, int x, int y, int dir, uint16_t flags);

}  // namespace kw
