/*
 * Checks that find_player takes the player's position from the cell arrays, and that on a board
 * without a player it puts one in cell 0, keeping a floor beneath it and releasing a robot that
 * stood there.
 */
#include "game/find_player.h"

#include <gtest/gtest.h>

#include "tests/support/test_context.h"
#include "world/things.h"

namespace kw {
namespace {

using FindPlayer = WorldFixture;

TEST_F(FindPlayer, TakesTheFirstPlayerCellInArrayOrder) {
    Board& b = board();
    set_board_shape(b.header, 3);  // rows of 200
    b.level_id[0] = SPACE;
    // In rows of 200, cell 450 is x = 450 - 2 x 200 = 50, y = 2.
    b.level_id[450] = PLAYER;
    b.level_id[9000] = PLAYER;  // beyond the used area, still searched, but later
    find_player(world(), t.memory);
    EXPECT_EQ(world().game.player_x, 50);
    EXPECT_EQ(world().game.player_y, 2);

    // With cell 450 empty the search goes on to cell 9000: row 45, column 0.
    b.level_id[450] = SPACE;
    find_player(world(), t.memory);
    EXPECT_EQ(world().game.player_x, 0);
    EXPECT_EQ(world().game.player_y, 45);
}

TEST_F(FindPlayer, ABoardWithoutAPlayerGetsOneAtTheOrigin) {
    Board& b = board();
    b.level_id[0] = ROBOT;
    b.level_param[0] = 3;
    b.robots[3].used = 1;
    // Gives robot 3 some memory, so that the free count below shows it was handed back.
    ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, 3, 300), 0);
    world().game.player_x = 9;
    find_player(world(), t.memory);
    EXPECT_EQ(b.level_id[0], PLAYER);
    EXPECT_EQ(b.level_color[0], 0);
    EXPECT_EQ(b.robots[3].used, 0);
    EXPECT_EQ(t.memory.free_count(), INITIAL_FREE);
    EXPECT_EQ(b.under_id[0], SPACE);
    EXPECT_EQ(world().game.player_x, 0);

    // A floor stays under the player.
    b.level_id[0] = CARPET;
    b.level_color[0] = 4;
    find_player(world(), t.memory);
    EXPECT_EQ(b.level_id[0], PLAYER);
    EXPECT_EQ(b.under_id[0], CARPET);
    EXPECT_EQ(b.under_color[0], 4);
}

TEST_F(FindPlayer, AStrayParameterNeverFreesTheGlobalRobot) {
    Board& b = board();
    b.level_id[0] = ROBOT;
    b.level_param[0] = GLOBAL_ROBOT;
    find_player(world(), t.memory);
    // Still in use, although the ROBOT cell naming it was overwritten.
    EXPECT_EQ(b.robots[GLOBAL_ROBOT].used, 1);
    EXPECT_EQ(b.level_id[0], PLAYER);
}

}  // namespace
}  // namespace kw
