/*
 * Checks how a rotator turns the eight cells round it by one place, through rotate itself and
 * through the two update functions. Tests put numbered boulders on the ring, turn it and look
 * where they went. Cells that received something are marked, and what stands on them is not turned
 * again until the marks are cleared, so clear_marks plays the start of the next update.
 */
#include "game/rotators.h"

#include <gtest/gtest.h>

#include "tests/game/board_fixture.h"

namespace kw {
namespace {

using Rotator = BoardFixture;

constexpr Cell WALL{NORMAL, 7, 0};

Cell boulder(int n) {
    return {BOULDER, 7, static_cast<uint8_t>(n)};
}

// The ring of (10, 10) clockwise from the north-west corner.
constexpr int RX[] = {9, 10, 11, 11, 11, 10, 9, 9};
constexpr int RY[] = {9, 9, 9, 10, 11, 11, 11, 10};

// Things follow into the cells freed ahead of them: 1 goes from north-west to north, 2 from west
// to north-west and 3 from south-west to west, which leaves south-west empty.
TEST_F(Rotator, ClockwiseCarriesThingsIntoFreeCells) {
    set(10, 10, {CW_ROTATE, 7, 0});
    set(9, 9, boulder(1));
    set(9, 10, boulder(2));
    set(9, 11, boulder(3));
    rotate(ctx(), 10, 10, true);
    EXPECT_EQ(level(10, 9), boulder(1));
    EXPECT_EQ(level(9, 9), boulder(2));
    EXPECT_EQ(level(9, 10), boulder(3));
    EXPECT_EQ(level(9, 11), EMPTY_CELL);
    for (auto [x, y] : {std::pair{10, 9}, {9, 9}, {9, 10}}) {
        EXPECT_EQ(mark(x, y) & (MARK_CHANGED | MARK_ROTATED), MARK_CHANGED | MARK_ROTATED);
    }

    // Again on the next update: one more step round.
    clear_marks();
    rotate(ctx(), 10, 10, true);
    EXPECT_EQ(level(11, 9), boulder(1));
    EXPECT_EQ(level(10, 9), boulder(2));
    EXPECT_EQ(level(9, 9), boulder(3));
}

TEST_F(Rotator, CounterClockwiseTurnsTheOtherWay) {
    set(10, 10, {CCW_ROTATE, 7, 0});
    set(9, 9, boulder(1));
    set(9, 10, boulder(2));
    rotate(ctx(), 10, 10, false);
    EXPECT_EQ(level(9, 10), boulder(1));
    EXPECT_EQ(level(9, 11), boulder(2));
    EXPECT_EQ(level(9, 9), EMPTY_CELL);
}

// No cell is free here, so the ring can only turn as a whole. The under colours number the cells
// and must stay.
TEST_F(Rotator, WholeRingTurnsWhenEveryCellHoldsAMovableThing) {
    set(10, 10, {CW_ROTATE, 7, 0});
    for (int p = 0; p < 8; ++p) {
        set(RX[p], RY[p], boulder(p));
        set_under(RX[p], RY[p], {FLOOR, static_cast<uint8_t>(p), 0});
    }
    // The clockwise ring runs NW, W, SW, S, SE, E, NE, N: each thing goes
    // one place on round the rotator.
    rotate(ctx(), 10, 10, true);
    for (int p = 0; p < 8; ++p) {
        // Boulder 0 goes from (9, 9) to (10, 9); boulder 7 at (9, 10) wraps round to index 0, (9,
        // 9).
        const int next = (p + 1) % 8;
        EXPECT_EQ(level(RX[next], RY[next]), boulder(p)) << p;
        EXPECT_EQ(under(RX[p], RY[p]).color, p) << "under layers stay";
        EXPECT_TRUE(mark(RX[p], RY[p]) & MARK_ROTATED);
    }
}

TEST_F(Rotator, FullRingWithAWallStaysPut) {
    set(10, 10, {CW_ROTATE, 7, 0});
    // With the wall at index 5, (10, 11), there is neither a free cell to move into nor a full
    // ring of movable things.
    for (int p = 0; p < 8; ++p) set(RX[p], RY[p], p == 5 ? WALL : boulder(p));
    rotate(ctx(), 10, 10, true);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(level(RX[p], RY[p]), p == 5 ? WALL : boulder(p));
}

TEST_F(Rotator, WallsAndGoopHoldTheirCells) {
    // Goop is a floor but no free cell; the wall is not movable.
    set(10, 10, {CW_ROTATE, 7, 0});
    set(9, 10, boulder(1));
    set(9, 9, {GOOP, 0x18, 0});
    set(10, 9, WALL);
    rotate(ctx(), 10, 10, true);
    EXPECT_EQ(level(9, 10), boulder(1)) << "its way on is goop";
    EXPECT_EQ(level(9, 9).id, GOOP);
    EXPECT_EQ(level(10, 9), WALL);
}

TEST_F(Rotator, SharedNeighbourMovesOncePerUpdate) {
    set(10, 10, {CW_ROTATE, 7, 0});
    set(12, 10, {CW_ROTATE, 7, 0});
    set(11, 10, boulder(1));
    // (11, 10) lies on both rings. This call takes the boulder down to (11, 11), the second
    // rotator's south-west; without its mark the next call would carry it back up to (11, 10).
    rotate(ctx(), 10, 10, true);
    ASSERT_EQ(level(11, 11), boulder(1));
    rotate(ctx(), 12, 10, true);
    EXPECT_EQ(level(11, 11), boulder(1));
    EXPECT_EQ(level(11, 10), EMPTY_CELL);
}

TEST_F(Rotator, OnTheEdgeNothingTurns) {
    for (auto [x, y] : {std::pair{0, 5}, {5, 0}, {WIDTH - 1, 5}, {5, HEIGHT - 1}, {-3, 400}}) {
        SCOPED_TRACE(x);
        clear_layers(board());
        // Puts a boulder diagonally inward, (1, 4) for the centre (0, 5), so that there is
        // something to turn.
        if (x >= 0 && x < WIDTH) set(x == 0 ? 1 : x - 1, y == 0 ? 1 : y - 1, boulder(1));
        const Board before = board();
        rotate(ctx(), x, y, true);
        EXPECT_EQ(board().level_id, before.level_id);
    }
}

TEST_F(Rotator, CarriesThePlayerAndAllSpecialThings) {
    set(10, 10, {CW_ROTATE, 7, 0});
    put_player_at(9, 11);
    set_under(9, 11, {CARPET, 4, 0});
    set(9, 10, {TRANSPORT, 7, 4});
    const int slot = add_robot(9, 9, PUSHABLE_ROBOT);
    // The robot keeps its slot in param on the way, and the player's coordinates in the game state
    // must follow his cell.
    rotate(ctx(), 10, 10, true);
    EXPECT_EQ(level(10, 9).id, PUSHABLE_ROBOT);
    EXPECT_EQ(level(10, 9).param, slot);
    EXPECT_EQ(level(9, 9).id, TRANSPORT);
    EXPECT_EQ(level(9, 10).id, PLAYER);
    EXPECT_EQ(world().game.player_x, 9);
    EXPECT_EQ(world().game.player_y, 10);
    EXPECT_EQ(level(9, 11), (Cell{CARPET, 4, 0}));
    EXPECT_TRUE(labels.empty()) << "a turned robot is not told";
}

TEST_F(Rotator, PlayerTakesHisSensorRound) {
    set(10, 10, {CW_ROTATE, 7, 0});
    put_player_at(9, 10);
    const int s = add_sensor(9, 10);
    board().level_id[idx(9, 10)] = PLAYER;
    set_under(9, 10, {SENSOR, 9, static_cast<uint8_t>(s)});
    world().game.under_player = {CARPET, 4, 0};
    set(9, 9, {TILES, 3, 0});
    // The sensor goes along under the player. The tiles he comes onto go to under_player, and the
    // carpet kept there comes up at his old cell.
    rotate(ctx(), 10, 10, true);
    EXPECT_EQ(level(9, 9).id, PLAYER);
    EXPECT_EQ(under(9, 9), (Cell{SENSOR, 9, static_cast<uint8_t>(s)}));
    EXPECT_EQ(under_player(), (Cell{TILES, 3, 0}));
    EXPECT_EQ(level(9, 10), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(world().game.player_y, 9);
}

TEST_F(Rotator, UpdateStepsTheFrameAndTurns) {
    set(10, 10, {CCW_ROTATE, 7, 3});
    set(9, 9, boulder(1));
    // With false as the last argument neither frame nor ring moves; the plain call below steps
    // frame 3 round to 0 and turns the ring.
    run(update_ccw_rotate, 10, 10, false);
    EXPECT_EQ(level(10, 10).param, 3) << "not on an update that is not slow";
    EXPECT_EQ(level(9, 9), boulder(1));
    run(update_ccw_rotate, 10, 10);
    EXPECT_EQ(level(10, 10).param, 0);
    EXPECT_EQ(level(9, 10), boulder(1));
    set(10, 10, {CW_ROTATE, 7, 255});
    clear_marks();
    // The frame in 255 is 3 as well, so it also steps to 0. The marks had to go first, or the
    // boulder just turned would stay.
    run(update_cw_rotate, 10, 10);
    EXPECT_EQ(level(10, 10).param, 0) << "only the frame bits are read";
    EXPECT_EQ(level(9, 9), boulder(1));
}

}  // namespace
}  // namespace kw
