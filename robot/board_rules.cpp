// Directions, REL frames and colour values of the robot commands.
#include "robot/board_rules.h"

#include <algorithm>

#include "game/find_player.h"
#include "robot/command_table.h"
#include "robot/counters.h"
#include "robot/robot_cells.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Turns the direction, coordinate and colour values of robot commands into ones the board can use.
// resolve_dir works in two stages: the low nibble picks a direction, then the modifier bits turn
// it if it is a real one. rel_transform passes the current board's size to rel_transform_within,
// which adds an origin chosen by mode and pair kind. merge_color and color_matches divide the
// value range at the same wildcard bounds, one to write a colour, the other to test it.
int draw(Context& ctx, int n) {
    // Without a generator the result is 0, which selects the first alternative. n must not be 0.
    return ctx.random ? ctx.random->random() % n : 0;
}

// Indexed by direction, with a filler at 0, so d must already be a real direction.
constexpr int clockwise(int d) {
    // north -> east -> south -> west -> north
    constexpr int next[5] = {0, DIR_EAST, DIR_WEST, DIR_SOUTH, DIR_NORTH};
    return next[d];
}

constexpr int opposite(int d) {
    constexpr int opp[5] = {0, DIR_SOUTH, DIR_NORTH, DIR_WEST, DIR_EAST};
    return opp[d];
}

// The (r + 1)-th direction whose entry is not 0, in the order north, south,
// east, west.
int nth_set(const std::array<int, 4>& v, int r) {
    // r counts set entries from 0: with v = {0, 1, 1, 0} and r = 1, south is passed over and 3,
    // east, is returned.
    int count = 0;
    for (int d = 0; d < 4; ++d) {
        if (v[static_cast<size_t>(d)] == 0) continue;
        if (count == r) return d + 1;
        ++count;
    }
    return DIR_NODIR;
}

}  // namespace

int resolve_dir(Context& ctx, uint16_t value, int x, int y, uint8_t walk_dir,
                const std::array<uint8_t, 4>& blocked) {
    const int d = value & 15;
    int dir = d;
    switch (d) {
        case DIR_IDLE:
        case DIR_BENEATH:
        case DIR_ANYDIR:
        // Returning here drops any modifier bits.
        case DIR_NODIR: return d;
        case DIR_RANDNS: dir = draw(ctx, 2) == 0 ? DIR_NORTH : DIR_SOUTH; break;
        case DIR_RANDEW: dir = draw(ctx, 2) == 0 ? DIR_EAST : DIR_WEST; break;
        case DIR_RANDNE: dir = draw(ctx, 2) == 0 ? DIR_NORTH : DIR_EAST; break;
        case DIR_RANDNB:
        case DIR_RANDB: {
            // An entry counts as blocked when it is not 0 (3: shot at).
            std::array<int, 4> v{};
            int s = 0;
            for (size_t i = 0; i < 4; ++i) {
                const int b = blocked[i] != 0 ? 1 : 0;
                v[i] = d == DIR_RANDNB ? 1 - b : b;
                s += v[i];
            }
            // Must come before the draw, which would otherwise take a remainder by 0.
            if (s == 0) return DIR_NODIR;
            dir = nth_set(v, draw(ctx, s));
            break;
        }
        case DIR_SEEK: {
            const GameState& g = ctx.world->game;
            const int px = g.player_x;
            const int py = g.player_y;
            // Chance decides the axis only when both coordinates differ, since a step along an
            // axis already lined up brings the robot no closer. On the player's own cell the
            // result is east.
            if (y == py || (x != px && draw(ctx, 2) == 0)) {
                dir = px >= x ? DIR_EAST : DIR_WEST;
            } else {
                dir = py >= y ? DIR_SOUTH : DIR_NORTH;
            }
            break;
        }
        case DIR_RANDANY: dir = draw(ctx, 4) + 1; break;
        case DIR_FLOW: dir = walk_dir; break;
        default: break;
    }
    // Modifiers turn real directions only.
    if (!is_real_dir(dir)) return dir;
    // The turns add up in this order: north with CW and OPP becomes east, then west.
    if (value & DIR_CW) dir = clockwise(dir);
    if (value & DIR_OPP) dir = opposite(dir);
    // Picks one of the two directions at right angles. When both random bits are set, RANDNOT is
    // ignored.
    if (value & DIR_RANDP) {
        const bool ns = dir == DIR_NORTH || dir == DIR_SOUTH;
        const int side = draw(ctx, 2);
        dir = ns ? (side == 0 ? DIR_EAST : DIR_WEST) : (side == 0 ? DIR_NORTH : DIR_SOUTH);
    } else if (value & DIR_RANDNOT) {
        const int r = draw(ctx, 3) + 1;
        // Gives each of the other three directions one draw: for south (2), draws 1, 2 and 3 yield
        // north, west and east.
        dir = r == dir ? DIR_WEST : r;
    }
    return dir;
}

BoardPos rel_transform(Context& ctx, PairKind kind, uint8_t mode, int x, int y, int self_x,
                       int self_y) {
    const BoardHeader& h = ctx.world->board.header;
    return rel_transform_within(ctx, kind, mode, x, y, self_x, self_y, h.board_width,
                                h.board_height);
}

BoardPos rel_transform_within(Context& ctx, PairKind kind, uint8_t mode, int x, int y, int self_x,
                              int self_y, int board_width, int board_height) {
    World& w = *ctx.world;
    int ox = 0;
    int oy = 0;
    const bool middle = kind == PairKind::MIDDLE;
    auto player = [&] {
        if (!player_in_place(w) && ctx.memory) find_player(w, *ctx.memory);
        ox = w.game.player_x;
        oy = w.game.player_y;
    };
    auto counters = [&](std::string_view cx, std::string_view cy) {
        ox = get_counter(ctx, cx, 0);
        oy = get_counter(ctx, cy, 0);
    };
    // Modes 1 to 3 give each kind of pair an origin, while 5 to 7 leave the middle pair absolute.
    // Other modes add nothing.
    switch (mode) {
        case 1:
            ox = self_x;
            oy = self_y;
            break;
        case 5:
            if (!middle) {
                ox = self_x;
                oy = self_y;
            }
            break;
        case 2: player(); break;
        case 6:
            if (!middle) player();
            break;
        case 3:
            if (kind == PairKind::FIRST) counters("FIRSTXPOS", "FIRSTYPOS");
            if (middle) counters("XPOS", "YPOS");
            if (kind == PairKind::LAST) counters("LASTXPOS", "LASTYPOS");
            break;
        case 7:
            if (!middle) counters("XPOS", "YPOS");
            break;
        default: break;
    }
    // A size of 0 would put the upper bound at -1, below the lower one, which std::clamp does not
    // allow.
    const int width = std::max(board_width, 1);
    const int height = std::max(board_height, 1);
    return BoardPos{std::clamp(x + ox, 0, width - 1), std::clamp(y + oy, 0, height - 1)};
}

uint8_t merge_color(uint16_t value, uint8_t old) {
    if (value < COLOR_ANY_BACKGROUND) return static_cast<uint8_t>(value);
    // 0x10C over 0x1F keeps background 1 and gives 0x1C.
    if (value < COLOR_ANY_FOREGROUND) return static_cast<uint8_t>((old & 0xF0) | (value & 0x0F));
    // 0x114 over 0x1F keeps foreground 15 and gives 0x4F.
    if (value < COLOR_ANY) return static_cast<uint8_t>(((value & 0x0F) << 4) | (old & 0x0F));
    return old;
}

bool color_matches(uint16_t value, uint8_t color) {
    if (value < COLOR_ANY_BACKGROUND) return value == color;
    if (value < COLOR_ANY_FOREGROUND) return (value & 0x0F) == (color & 0x0F);
    if (value < COLOR_ANY) return (value & 0x0F) == (color >> 4);
    return true;
}

}  // namespace kw
