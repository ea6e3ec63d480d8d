// The cells of a robot's turn.
#include "robot/robot_cells.h"

#include "game/cell_ops.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// Answers where a robot or the player stands and moves them, working directly on the board's level
// layer. A robot is known by its id together with its slot in level_param, so both must match
// before a cell counts as its own. Cell indexes are checked against LAYER_SIZE before they are
// used to read the level layer.
bool holds_robot(const Board& b, int i, int slot) {
    if (i < 0 || i >= LAYER_SIZE) return false;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    return (id == ROBOT || id == PUSHABLE_ROBOT) && b.level_param[static_cast<size_t>(i)] == slot;
}

}  // namespace

std::array<uint8_t, 4> blocked_around(const World& world, int x, int y) {
    const Board& b = world.board;
    std::array<uint8_t, 4> blocked{};
    for (int d = 0; d < 4; ++d) {
        const CellPos n = step(b, x, y, d);
        // Off the board the index becomes -1, and the test below then reports the direction as
        // blocked without reading level_id.
        const int i = n.on_board() ? cell_index(b, n.x, n.y) : -1;
        blocked[static_cast<size_t>(d)] =
            (i < 0 || i >= LAYER_SIZE || !is_walkable(b.level_id[static_cast<size_t>(i)])) ? 1 : 0;
    }
    return blocked;
}

int move_robot(Context& ctx, int x, int y, int dir, bool lavawalker) {
    uint16_t flags = MF_PUSH | MF_TRANSPORT | MF_FIRE | MF_WATER;
    if (lavawalker) flags |= MF_LAVA;
    return move_thing(ctx, x, y, dir, flags);
}

bool find_robot_cell(const World& world, int slot, int& x, int& y, int dir) {
    const Board& b = world.board;
    if (x >= 0 && y >= 0 && x < b.header.board_width && y < b.header.board_height &&
        holds_robot(b, cell_index(b, x, y), slot)) {
        return true;
    }
    // x and y still hold the old position here, so the step starts from where the robot last
    // stood.
    if (dir >= 0 && dir < 4) {
        const CellPos n = step(b, x, y, dir);
        if (n.on_board() && holds_robot(b, cell_index(b, n.x, n.y), slot)) {
            x = n.x;
            y = n.y;
            return true;
        }
    }
    // The slow search goes row by row and takes the first match; when it fails, x and y keep the
    // caller's values.
    for (int row = 0; row < b.header.board_height; ++row) {
        for (int col = 0; col < b.header.board_width; ++col) {
            if (holds_robot(b, cell_index(b, col, row), slot)) {
                x = col;
                y = row;
                return true;
            }
        }
    }
    return false;
}

void remove_cell_thing(World& world, int x, int y) {
    remove_thing(world, x, y);
}

void move_player_to(World& world, int x, int y) {
    GameState& g = world.game;
    // The old cell must be emptied before the recorded position changes, since that position is
    // what names it.
    remove_thing(world, g.player_x, g.player_y);
    place_thing(world, x, y, PLAYER, 0, 0);
    g.player_x = static_cast<uint16_t>(x);
    g.player_y = static_cast<uint16_t>(y);
}

bool player_in_place(const World& world) {
    const GameState& g = world.game;
    const int i = cell_index(world.board, g.player_x, g.player_y);
    return i >= 0 && i < LAYER_SIZE && world.board.level_id[static_cast<size_t>(i)] == PLAYER;
}

}  // namespace kw
