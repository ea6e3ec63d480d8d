#include "game/find_player.h"

#include "game/cell_ops.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

void find_player(World& world, RobotMemory& memory) {
    Board& b = world.board;
    int stride = b.header.array_width == 0 ? 100 : b.header.array_width;
    // The whole layer is searched, not only the board's used area.
    for (int i = 0; i < LAYER_SIZE; ++i) {
        if (b.level_id[i] == PLAYER) {
            world.game.player_x = static_cast<uint16_t>(i % stride);
            world.game.player_y = static_cast<uint16_t>(i / stride);
            return;
        }
    }
    // What the player replaces gives up its record; slot numbers outside the
    // board's ranges (the editor's buffers, the global robot) are never freed
    // on a stray parameter's word.
    uint8_t id = b.level_id[0];
    uint8_t slot = b.level_param[0];
    if ((id == ROBOT || id == PUSHABLE_ROBOT) && slot >= 1 && slot < GLOBAL_ROBOT)
        clear_robot(world, memory, slot);
    else if ((id == SIGN || id == SCROLL) && slot >= 1 && slot < SCROLL_SLOTS)
        clear_scroll(world, memory, slot);
    place_thing(world, 0, 0, PLAYER, 0, 0);
    world.game.player_x = 0;
    world.game.player_y = 0;
}

}  // namespace kw
