// The board update's visit order, watched through the run_robot hook: the
// first pass in row order over updated things, robots meeting their turns,
// marked cells skipped, the stop when the board was replaced, and the second
// pass backwards for every robot once.
#include "game/board_update.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "tests/support/robot_world.h"
#include "world/things.h"

namespace kw {
namespace {

struct BoardUpdate : ::testing::Test {
    test::RobotWorld rw{10, 4};
    std::vector<std::tuple<int, int, int>> turns;  // slot, x, y
    std::function<void(int slot)> on_turn;

    BoardUpdate() {
        rw.engine.hooks.run_robot = [this](Context&, int slot, int x, int y) {
            turns.emplace_back(slot, x, y);
            if (on_turn) on_turn(slot);
        };
    }
    int robot(int x, int y, uint8_t id = ROBOT) { return rw.add_robot(x, y, "end", {}, id); }
    Board& board() { return rw.world->board; }
};

// Every thing the catalogue marks as updated has its behaviour; a missing row
// would make it silently do nothing. A thing that is updated but does
// nothing would be listed here with the reason; there is none. A row for a
// thing that is not updated would never run.
TEST_F(BoardUpdate, EveryUpdatedThingHasItsBehaviour) {
    const std::map<int, std::string> does_nothing_when_updated = {};
    for (int id = 0; id < THING_COUNT; ++id) {
        SCOPED_TRACE(std::string(thing_name(static_cast<uint8_t>(id))));
        const bool has_row = thing_behaviour(static_cast<uint8_t>(id)) != nullptr;
        if (is_updated(static_cast<uint8_t>(id))) {
            EXPECT_TRUE(has_row || does_nothing_when_updated.count(id) == 1) << id;
        } else {
            EXPECT_FALSE(has_row) << id;
        }
    }
}

TEST_F(BoardUpdate, BothPassesInTheirOrder) {
    const int a = robot(7, 0);
    const int b = robot(2, 1, PUSHABLE_ROBOT);
    const int c = robot(1, 0);
    // A robot cell naming a slot that is not in use has no turn.
    board().level_id[5 + 2 * board().header.array_width] = ROBOT;
    board().level_param[5 + 2 * board().header.array_width] = 77;
    for (int s = 0; s < GLOBAL_ROBOT; ++s) rw.robot(s).status = 2;
    const uint8_t toggle = rw.engine.cycle.slow_toggle;
    update_board(rw.ctx);
    EXPECT_EQ(rw.engine.cycle.slow_toggle, toggle ^ 1);
    using T = std::tuple<int, int, int>;
    EXPECT_EQ(turns, (std::vector<T>{
                         {c, 1, 0}, {a, 7, 0}, {b, 2, 1}, {-b, 2, 1}, {-a, 7, 0}, {-c, 1, 0}}));
    // Every status was cleared at the start.
    EXPECT_EQ(rw.robot(a).status, 0);
}

TEST_F(BoardUpdate, AThingMovedAheadIsNotVisitedAgain) {
    const int a = robot(1, 0);
    const int b = robot(6, 0);
    on_turn = [&](int slot) {
        if (slot == a) move_thing(rw.ctx, 1, 0, DIR_EAST, 0);
    };
    update_board(rw.ctx);
    int first_pass_turns_of_a = 0;
    for (auto [slot, x, y] : turns) first_pass_turns_of_a += slot == a;
    EXPECT_EQ(first_pass_turns_of_a, 1);
    EXPECT_EQ(std::get<0>(turns[1]), b);
    // Its second turn comes in its new cell, once.
    EXPECT_EQ(turns.back(), std::make_tuple(-a, 2, 0));
}

TEST_F(BoardUpdate, AReplacedBoardEndsTheUpdateAtOnce) {
    const int a = robot(1, 0);
    robot(3, 0);
    on_turn = [&](int slot) {
        if (slot == a) board().update_marks[0] |= MARK_REPLACED;
    };
    update_board(rw.ctx);
    EXPECT_EQ(turns.size(), 1u);
}

}  // namespace
}  // namespace kw
