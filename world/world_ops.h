// The operations of the world model: board shapes, clearing the current
// board, emptying the world, resetting the game, and the slot searches and
// clears of the robot, scroll and sensor tables. Clearing a robot or a scroll
// also shrinks its program or text to the cleared form in robot memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

struct Board;
struct BoardHeader;
struct Context;
class RobotMemory;
struct World;

// Array stride and row count of a board shape; codes above 4 count as 2.
struct ShapeSize {
    uint16_t width;
    uint16_t height;
};
ShapeSize shape_size(uint8_t shape);
// The editor's label of a shape ("Max size 100x100").
std::string_view shape_label(uint8_t shape);

// Sets the shape (codes above 4 become 2) and derives the array size.
void set_board_shape(BoardHeader& header, uint8_t shape);

// Sets every cell of the eight layers to its cleared value.
void clear_layers(Board& board);
// Resets the current board. With keep_settings the shape, size, viewport,
// board flags and music stay as they were.
void clear_board(Context& ctx, bool keep_settings);
// Empties the world: every board dropped, one cleared board 0 current, the
// default character set and palette loaded (through ctx.look, when the
// context has a screen side; tools may go without).
void new_world(Context& ctx, bool forget_file_name);
// Resets the game state and the counters for a new game; the palette
// intensities go to 100 percent.
void start_game(Context& ctx);

// The lowest unused slot of 1..199 (robots), 1..49 (scrolls) or 1..19
// (sensors), marked used when `mark` is set; 0 when all are used.
int find_free_robot(Board& board, bool mark);
int find_free_scroll(Board& board, bool mark);
int find_free_sensor(Board& board, bool mark);
// The highest used slot of those ranges; 0 when none is used.
int highest_used_robot(const Board& board);
int highest_used_scroll(const Board& board);
int highest_used_sensor(const Board& board);

// Put a slot back to its cleared values; programs and texts shrink to the
// empty program (255, 0) and the one empty line (1, 10, 0).
void clear_robot(World& world, RobotMemory& memory, int slot);
void clear_scroll(World& world, RobotMemory& memory, int slot);
void clear_sensor(World& world, int slot);

}  // namespace kw
