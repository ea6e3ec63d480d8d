// Cells of the board command families.
#include "robot/command_cells.h"

#include "game/find_player.h"
#include "robot/robot_cells.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world_ops.h"

namespace kw {

// Gives the board commands checked access to cells and one shared way to put a thing down.
// place_common finds the cell through board_index, frees the old record, places the thing and
// reports whether the running robot still stands in its cell.
int board_index(const Board& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.header.board_width || y >= b.header.board_height) return -1;
    const int i = cell_index(b, x, y);
    return (i >= 0 && i < LAYER_SIZE) ? i : -1;
}

int turn_dir(CommandTurn& t, int k) {
    return resolve_dir(t.ctx, t.raw(k), t.x, t.y, t.robot.walk_dir, t.blocked);
}

CellPos neighbour(const Board& b, int x, int y, int dir) {
    // step takes the engine's direction, one less than the language's, so only 1 to 4 may reach
    // it.
    if (!is_real_dir(dir) || board_index(b, x, y) < 0) return CellPos{};
    return step(b, x, y, dir - 1);
}

CellPos player_cell(CommandTurn& t) {
    if (!player_in_place(t.world) && t.ctx.memory) find_player(t.world, *t.ctx.memory);
    return CellPos{t.world.game.player_x, t.world.game.player_y};
}

void free_record_at(CommandTurn& t, int i) {
    if (i < 0) return;
    Board& b = t.world.board;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    const uint8_t p = b.level_param[static_cast<size_t>(i)];
    if (!t.ctx.memory) return;
    // Slot 0 and the global robot's slot are left alone.
    if ((id == ROBOT || id == PUSHABLE_ROBOT) && p >= 1 && p < GLOBAL_ROBOT) {
        clear_robot(t.world, *t.ctx.memory, p);
    } else if ((id == SCROLL || id == SIGN) && p >= 1 && p < SCROLL_SLOTS) {
        clear_scroll(t.world, *t.ctx.memory, p);
    } else if (id == SENSOR && p >= 1 && p < SENSOR_SLOTS) {
        clear_sensor(t.world, p);
    }
}

bool own_cell_holds_robot(CommandTurn& t) {
    // A robot without a place on the board has no cell to lose.
    if (!t.board_robot) return true;
    const Board& b = t.world.board;
    const int i = board_index(b, t.x, t.y);
    if (i < 0) return false;
    const uint8_t id = b.level_id[static_cast<size_t>(i)];
    // The param must match too, as another robot may now stand there.
    return (id == ROBOT || id == PUSHABLE_ROBOT) && b.level_param[static_cast<size_t>(i)] == t.slot;
}

bool place_common(CommandTurn& t, int x, int y, uint8_t id, uint16_t color, uint8_t param) {
    Board& b = t.world.board;
    const int i = board_index(b, x, y);
    // Nothing was changed, so the robot may carry on.
    if (i < 0 || b.level_id[static_cast<size_t>(i)] == PLAYER) return true;
    // Must come before the placing, while the cell's id and param still name the old record.
    free_record_at(t, i);
    place_thing(t.world, x, y, id, merge_color(color, b.level_color[static_cast<size_t>(i)]),
                param);
    t.board_changed = true;
    return own_cell_holds_robot(t);
}

}  // namespace kw
