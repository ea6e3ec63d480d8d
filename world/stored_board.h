// The stored form of a board: the shape, the overlay block when there is an
// overlay, the six cell layers run-length coded, the 220-byte settings block,
// then the robots with their programs, the scrolls with their texts and the
// sensors, each table up to its highest used slot. Packing reads the current
// board; unpacking fills it. Both make one pass over a byte sink or source.
//
// Unpacking treats its source as hostile: it is told the source's length and
// never reads past it, never writes outside the layers or the tables, and
// leaves a board whose records agree with robot memory whatever it was fed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "world/byte_stream.h"

namespace kw {

struct Board;
class RobotMemory;
struct World;

// A run of 127 cells is the longest a packed layer can code.
constexpr int MAX_RUN = 127;

enum UnpackResult : int {
    UNPACK_OK = 0,
    UNPACK_NO_ROBOT_MEMORY = 4,  // a program or text found no room in robot memory
    UNPACK_BAD_BOARD = 5,        // truncated, or sizes or counts the board cannot hold
};

// Appends one packed layer of width x height cells (row by row) as a stored
// board holds it: the size, then the runs.
void append_packed_layer(std::vector<uint8_t>& out, uint16_t width, uint16_t height,
                         std::span<const uint8_t> cells);

// Bytes of a layer of the current board in packed form (4 + the runs).
uint32_t packed_layer_size(const Board& board, const std::array<uint8_t, 10000>& layer);
// Bytes of the whole stored board.
uint32_t packed_board_size(const Board& board);

// Writes the current board; false when the sink refused a write.
[[nodiscard]] bool pack_board(World& world, RobotMemory& memory, ByteSink& sink);
// Reads a stored board of `length` bytes from the source into the current
// board; an UnpackResult. On a failure the failing object's slot is cleared
// and everything read before it stays in place.
[[nodiscard]] int unpack_board(World& world, RobotMemory& memory, ByteSource& source,
                               uint32_t length);
// Whether the bytes hold a stored board that unpack_board reads whole, found
// without writing anything: the layers fit their shape's arrays, the counts
// their tables, and nothing runs past the end. (Whether its programs find
// room in robot memory only unpacking can tell.)
[[nodiscard]] bool check_stored_board(std::span<const uint8_t> bytes);

}  // namespace kw
