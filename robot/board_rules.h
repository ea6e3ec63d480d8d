// The rules the robot commands that act on the board share: turning a
// direction value of the language (a direction with its modifier bits) into
// a real direction, the coordinate frames of REL, and the colour and param
// values with their wildcards.
#pragma once

#include <array>
#include <cstdint>

namespace kw {

struct Context;

// Language directions: 1 north, 2 south, 3 east, 4 west; the engine's
// direction is one less.
constexpr bool is_real_dir(int d) {
    return d >= 1 && d <= 4;
}

// The direction a value names for a robot at (x, y) with its walk_dir and
// its turn's `blocked`: a real direction 1..4, or 0 IDLE, 11 BENEATH,
// 12 ANYDIR, 14 NODIR. Random choices draw from the engine's generator.
int resolve_dir(Context& ctx, uint16_t value, int x, int y, uint8_t walk_dir,
                const std::array<uint8_t, 4>& blocked);

// Which pair of a command a coordinate pair is: the source of a copy, the
// single position of most commands, or the destination of a copy.
enum class PairKind : uint8_t { FIRST, MIDDLE, LAST };

struct BoardPos {
    int x = 0;
    int y = 0;
};

// (x, y) given by a program, in board coordinates: the origin of the pair's
// REL mode added, then clamped into the board. (self_x, self_y) is the
// robot's turn position.
BoardPos rel_transform(Context& ctx, PairKind kind, uint8_t mode, int x, int y, int self_x,
                       int self_y);
// The same clamped into width × height instead of the current board (for a
// position on another board).
BoardPos rel_transform_within(Context& ctx, PairKind kind, uint8_t mode, int x, int y, int self_x,
                              int self_y, int width, int height);

// The colour byte written when a colour value is applied over `old`.
uint8_t merge_color(uint16_t value, uint8_t old);

// Whether a colour value (exact or a wildcard) matches a cell colour.
bool color_matches(uint16_t value, uint8_t color);

// Whether a param value matches a cell param (256 and above: any).
constexpr bool param_matches(uint16_t value, uint8_t param) {
    return value >= 256 || value == param;
}

}  // namespace kw
