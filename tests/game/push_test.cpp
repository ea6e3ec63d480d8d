/*
 * Checks how a pusher moves a line of things one cell along, and how transports carry what enters
 * them. A test lays cells out on the fixture's board, calls push_line, transport or move_thing,
 * then reads back the level and under layers together with the recorded sounds, labels and sensor
 * events. push_line and transport answer 0 for success and 1 for refusal. Board and recordings
 * pile up within a test, so a loop over cases clears what it checks before the next case.
 */
#include "game/push.h"

#include <gtest/gtest.h>

#include <chrono>

#include "game/cell_ops.h"
#include "tests/game/board_fixture.h"

namespace kw {
namespace {

constexpr Cell FLOOR_CELL{FLOOR, 8, 0};
constexpr Cell WALL{NORMAL, 7, 0};

using Push = BoardFixture;

// DX and DY are indexed by the direction value itself, not by the position in DIRS, so they rely
// on north, south, east and west being 0 to 3 in that order. East, as 2, gives the step (1, 0); y
// grows southward.
constexpr int DIRS[] = {DIR_NORTH, DIR_SOUTH, DIR_EAST, DIR_WEST};
constexpr int DX[] = {0, 0, 1, -1};
constexpr int DY[] = {-1, 1, 0, 0};

// Every kind that goes along in a line, pushed one cell in each direction
// toward open floor, a wall, and each floor a pushed thing will not enter.
TEST_F(Push, EachKindEachDirectionEachEnd) {
    struct Kind {
        const char* what;
        Cell thing;
        bool ns, ew;
    };
    const Kind kinds[] = {
        {"boulder", {BOULDER, 7, 0}, true, true},
        {"gem", {GEM, 10, 0}, true, true},
        {"snake", {SNAKE, 2, 32}, true, true},
        {"slider ns", {SLIDER_NS, 7, 0}, true, false},
        {"slider ew", {SLIDER_EW, 7, 0}, false, true},
        {"pushable robot", {PUSHABLE_ROBOT, 15, 0}, true, true},
        {"sensor", {SENSOR, 9, 0}, true, true},
        {"the player", {PLAYER, 0, 0}, true, true},
        {"wall", {NORMAL, 7, 0}, false, false},
        {"robot", {ROBOT, 15, 0}, false, false},
        {"transport", {TRANSPORT, 7, 4}, false, false},
    };
    struct End {
        const char* what;
        Cell cell;
        bool takes;
    };
    const End ends[] = {
        {"floor", FLOOR_CELL, true},
        {"fire", {FIRE, 0, 0}, true},
        {"ice", {ICE, 0x3B, 0}, true},
        {"web", {WEB, 7, 0}, true},
        {"wall", WALL, false},
        {"still water", {STILL_WATER, 0x19, 0}, false},
        {"current", {E_WATER, 0x19, 0}, false},
        {"lava", {LAVA, 0x4C, 0}, false},
        {"goop", {GOOP, 0x18, 0}, false},
    };
    for (const Kind& k : kinds) {
        for (int d : DIRS) {
            for (const End& e : ends) {
                SCOPED_TRACE(std::string(k.what) + " toward " + e.what + " dir " +
                             std::to_string(d));
                // The cases share one board, and the one before left its things round (10, 10),
                // which could stand in the way of this push.
                clear_layers(board());
                labels.clear();
                const int px = 10, py = 10;
                const int tx = px + DX[d], ty = py + DY[d];
                const int ex = tx + DX[d], ey = ty + DY[d];
                Cell thing = k.thing;
                // A robot cell carries its robot's slot in param. Slot 1 is marked used so that
                // there is a robot to tell; otherwise the final check for no labels would prove
                // nothing.
                if (thing.id == PUSHABLE_ROBOT || thing.id == ROBOT) {
                    board().robots[1].used = 1;
                    thing.param = 1;
                }
                set(px, py, {PUSHER, 7, static_cast<uint8_t>(d)});
                set(tx, ty, thing);
                set(ex, ey, e.cell);
                if (thing.id == PLAYER) {
                    world().game.player_x = static_cast<uint16_t>(tx);
                    world().game.player_y = static_cast<uint16_t>(ty);
                }
                // Axis and end cell must both allow the push: a slider ns goes north onto fire,
                // but stays put when pushed east, or north against a wall.
                const bool along = (d == DIR_NORTH || d == DIR_SOUTH) ? k.ns : k.ew;
                const bool moves = along && e.takes;
                // With true as the last argument push_line only answers whether the line could
                // move; the real push below must give the same answer.
                EXPECT_EQ(push_line(ctx(), px, py, d, true), moves ? 0 : 1);
                EXPECT_EQ(level(tx, ty), thing) << "a check moves nothing";
                EXPECT_EQ(push_line(ctx(), px, py, d, false), moves ? 0 : 1);
                EXPECT_EQ(level(px, py).id, PUSHER) << "the pusher stays";
                if (moves) {
                    EXPECT_EQ(level(ex, ey), thing);
                    EXPECT_EQ(under(ex, ey), e.cell);
                    EXPECT_EQ(level(tx, ty), EMPTY_CELL);
                    if (thing.id == PLAYER) {
                        EXPECT_EQ(world().game.player_x, ex);
                        EXPECT_EQ(world().game.player_y, ey);
                    }
                } else {
                    EXPECT_EQ(level(tx, ty), thing);
                    EXPECT_EQ(level(ex, ey), e.cell);
                }
                // The first thing of a line is not told it was pushed.
                EXPECT_TRUE(labels.empty());
            }
        }
    }
}

// The boulders go from x 6, 7, 8 to 7, 8, 9, told apart by param. The under layer belongs to the
// cell, not to the boulder: boulder 1 leaves the carpet behind and comes to stand on the tiles.
TEST_F(Push, LineOfBouldersKeepsTheFloorsWhereTheyAre) {
    // Pusher, three boulders on carpet, tiles and floor, then open floor.
    set(5, 5, {PUSHER, 7, DIR_EAST});
    set(6, 5, {BOULDER, 7, 1});
    set_under(6, 5, {CARPET, 4, 0});
    set(7, 5, {BOULDER, 7, 2});
    set_under(7, 5, {TILES, 3, 0});
    set(8, 5, {BOULDER, 7, 3});
    set_under(8, 5, {FLOOR, 6, 0});
    set(9, 5, {FLOOR, 5, 0});

    ASSERT_EQ(push_line(ctx(), 5, 5, DIR_EAST, false), 0);
    EXPECT_EQ(level(6, 5), (Cell{CARPET, 4, 0})) << "what lay under the first shows";
    EXPECT_EQ(under(6, 5), EMPTY_CELL);
    EXPECT_EQ(level(7, 5), (Cell{BOULDER, 7, 1}));
    EXPECT_EQ(under(7, 5), (Cell{TILES, 3, 0}));
    EXPECT_EQ(level(8, 5), (Cell{BOULDER, 7, 2}));
    EXPECT_EQ(under(8, 5), (Cell{FLOOR, 6, 0}));
    EXPECT_EQ(level(9, 5), (Cell{BOULDER, 7, 3}));
    EXPECT_EQ(under(9, 5), (Cell{FLOOR, 5, 0}));
    // One sound for the whole line, not one for each boulder.
    EXPECT_EQ(sounds, std::vector<int>{26});
    for (int x = 6; x <= 9; ++x) EXPECT_TRUE(mark(x, 5) & MARK_CHANGED) << x;
}

TEST_F(Push, LineBeforeAWallChangesNothing) {
    set(5, 5, {PUSHER, 7, DIR_EAST});
    // Each crate has its x as param, so a shifted crate shows in level_param even where the ids
    // stay alike.
    for (int x = 6; x <= 9; ++x) set(x, 5, {CRATE, 6, static_cast<uint8_t>(x)});
    set(10, 5, WALL);
    const Board before = board();
    EXPECT_EQ(push_line(ctx(), 5, 5, DIR_EAST, false), 1);
    EXPECT_EQ(board().level_id, before.level_id);
    EXPECT_EQ(board().level_param, before.level_param);
    EXPECT_EQ(board().under_id, before.under_id);
    EXPECT_TRUE(sounds.empty());
}

// The second boulder stands in the last column, so the cell it would need is off the board.
TEST_F(Push, LineThatWouldLeaveTheBoardFails) {
    set(WIDTH - 3, 5, {PUSHER, 7, DIR_EAST});
    set(WIDTH - 2, 5, {BOULDER, 7, 0});
    set(WIDTH - 1, 5, {BOULDER, 7, 0});
    EXPECT_EQ(push_line(ctx(), WIDTH - 3, 5, DIR_EAST, false), 1);
    EXPECT_EQ(level(WIDTH - 1, 5).id, BOULDER);
}

// The line at x 3 to 6 moves to 4 to 7. Of its three robot cells only the middle one gives a
// label: the first heads the line, and the last names slot 150, which is not in use.
TEST_F(Push, PushableRobotsAreToldExceptTheFirst) {
    set(2, 5, {PUSHER, 7, DIR_EAST});
    const int first = add_robot(3, 5, PUSHABLE_ROBOT);
    set(4, 5, {BOULDER, 7, 0});
    const int second = add_robot(5, 5, PUSHABLE_ROBOT);
    // A pushable robot cell naming no used robot tells nobody.
    set(6, 5, {PUSHABLE_ROBOT, 15, 150});
    ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
    EXPECT_EQ(labels, (std::vector<Label>{{second, EVENT_PUSHED}}));
    EXPECT_EQ(level(4, 5), (Cell{PUSHABLE_ROBOT, 15, static_cast<uint8_t>(first)}));
    EXPECT_EQ(level(6, 5), (Cell{PUSHABLE_ROBOT, 15, static_cast<uint8_t>(second)}));
    EXPECT_EQ(level(7, 5), (Cell{PUSHABLE_ROBOT, 15, 150}));
}

// Unlike a robot, a sensor at the head of the line is told as well. The events are expected in
// line order, nearest the pusher first.
TEST_F(Push, SensorsInALineAreToldTheyWerePushed) {
    set(2, 5, {PUSHER, 7, DIR_EAST});
    const int a = add_sensor(3, 5);
    set(4, 5, {BOULDER, 7, 0});
    const int b = add_sensor(5, 5);
    ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
    EXPECT_EQ(sensor_events, (std::vector<SensorEvent>{{a, "SENSORPUSHED"}, {b, "SENSORPUSHED"}}));
    EXPECT_EQ(level(4, 5).id, SENSOR);
    EXPECT_EQ(level(6, 5).id, SENSOR);
}

// The sensor is not shoved on: it sinks under the player, and so the event is SENSORON and not
// SENSORPUSHED.
TEST_F(Push, PlayerPushedOntoASensorStandsOnIt) {
    // A pusher shoves a boulder and the player; the sensor beyond him is
    // where his part of the line ends.
    set(2, 5, {PUSHER, 7, DIR_EAST});
    set(3, 5, {BOULDER, 7, 0});
    put_player_at(4, 5);
    set_under(4, 5, {CARPET, 4, 0});
    const int s = add_sensor(5, 5);
    set_under(5, 5, {TILES, 3, 0});
    ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
    EXPECT_EQ(level(4, 5), (Cell{BOULDER, 7, 0}));
    EXPECT_EQ(under(4, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(level(5, 5).id, PLAYER);
    EXPECT_EQ(under(5, 5), (Cell{SENSOR, 9, static_cast<uint8_t>(s)}));
    // The player fills the level layer and the sensor the under layer, so the sensor's tiles need
    // a third place, under_player.
    EXPECT_EQ(under_player(), (Cell{TILES, 3, 0}));
    EXPECT_EQ(world().game.player_x, 5);
    EXPECT_EQ(sensor_events, (std::vector<SensorEvent>{{s, "SENSORON"}}));
}

// A player standing on a sensor moves together with it, whether the pusher touches him directly or
// through a boulder. He never steps off it, so SENSORPUSHED is sent and no SENSORON.
TEST_F(Push, PlayerTakesTheSensorHeStandsOnAlong) {
    struct Case {
        const char* what;
        bool first;  // the player is the first thing of the line
    };
    for (const Case& c : {Case{"first in the line", true}, Case{"inside the line", false}}) {
        SCOPED_TRACE(c.what);
        clear_layers(board());
        sensor_events.clear();
        set(2, 5, {PUSHER, 7, DIR_EAST});
        const int px = c.first ? 3 : 4;
        if (!c.first) set(3, 5, {BOULDER, 7, 0});
        put_player_at(px, 5);
        const int s = add_sensor(px, 5);
        // add_sensor puts the sensor on the level layer of the player's cell, so his id is written
        // back on top, the sensor goes under him and the carpet becomes the third layer in
        // under_player.
        board().level_id[idx(px, 5)] = PLAYER;
        set_under(px, 5, {SENSOR, 9, static_cast<uint8_t>(s)});
        world().game.under_player = {CARPET, 4, 0};
        set(px + 1, 5, {FLOOR, 6, 0});

        ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
        EXPECT_EQ(world().game.player_x, px + 1);
        EXPECT_EQ(level(px + 1, 5).id, PLAYER);
        EXPECT_EQ(under(px + 1, 5), (Cell{SENSOR, 9, static_cast<uint8_t>(s)}));
        EXPECT_EQ(under_player(), (Cell{FLOOR, 6, 0})) << "the floor he came onto is kept";
        // The carpet stays behind. With nothing following him it comes up to the level; with a
        // boulder moving in, it lies under that boulder.
        if (c.first) {
            EXPECT_EQ(level(px, 5), (Cell{CARPET, 4, 0}));
            EXPECT_EQ(under(px, 5), EMPTY_CELL);
        } else {
            EXPECT_EQ(level(px, 5), (Cell{BOULDER, 7, 0}));
            EXPECT_EQ(under(px, 5), (Cell{CARPET, 4, 0}));
        }
        EXPECT_EQ(sensor_events, (std::vector<SensorEvent>{{s, "SENSORPUSHED"}}));
        // The world outlives the case, so this sensor is removed before the next case adds its
        // own.
        clear_sensor(world(), s);
    }
}

TEST_F(Push, MoveThingPushesThroughTheHook) {
    // A pusher's own move: the line moves and the pusher steps after it.
    set(5, 5, {PUSHER, 7, DIR_SOUTH});
    set(5, 6, {BOX, 7, 0});
    // push_line alone leaves the pusher where it is. Here the box goes from (5, 6) to (5, 7) and
    // the pusher then takes the freed (5, 6).
    EXPECT_EQ(move_thing(ctx(), 5, 5, DIR_SOUTH, MF_PUSH), MOVE_DONE);
    EXPECT_EQ(level(5, 5), EMPTY_CELL);
    EXPECT_EQ(level(5, 6).id, PUSHER);
    EXPECT_EQ(level(5, 7).id, BOX);
}

// 200 is no direction and is taken as west, so the boulder goes from x 4 to 3. The direction comes
// from the argument, not from the pusher's param.
TEST_F(Push, ImpossibleDirectionCountsAsWest) {
    set(5, 5, {PUSHER, 7, 0});
    set(4, 5, {BOULDER, 7, 0});
    EXPECT_EQ(push_line(ctx(), 5, 5, 200, false), 0);
    EXPECT_EQ(level(3, 5).id, BOULDER);
}

using Transport = BoardFixture;

// Cells beyond the transport are tried in order: the wall at x 5, the gem at 6 that cannot give
// way, the wall at 7 and the goop at 8 all refuse, so the boulder lands at 9.
TEST_F(Transport, CarriesOverCellsThatCannotTakeIt) {
    // A boulder pushed into an east transport; two walls, a goop and then
    // floor lie beyond it.
    set(2, 5, {PUSHER, 7, DIR_EAST});
    set(3, 5, {BOULDER, 7, 0});
    set(4, 5, {TRANSPORT, 7, DIR_EAST});
    set(5, 5, WALL);
    set(6, 5, {GEM, 10, 0});  // pushable, but a wall stands behind it
    set(7, 5, WALL);
    set(8, 5, {GOOP, 0x18, 0});
    set(9, 5, FLOOR_CELL);
    ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
    EXPECT_EQ(level(3, 5), EMPTY_CELL);
    EXPECT_EQ(level(9, 5).id, BOULDER);
    EXPECT_EQ(under(9, 5), FLOOR_CELL);
    EXPECT_EQ(level(6, 5).id, GEM);
    // 27 is heard for the carrying and 26 for the push, the carrying first.
    EXPECT_EQ(sounds, (std::vector<int>{27, 26}));
}

// A param of 0 to 3 stands for one accepted direction, 4 accepts east as well as north, and 5 and
// 7 carry nothing. East with frame bits is 2 | 0x18 = 26, which still counts as 2.
TEST_F(Transport, DirectionsItAccepts) {
    struct Case {
        uint8_t param;
        int dir;
        bool carries;
    };
    const Case cases[] = {
        {DIR_NORTH, DIR_EAST, false},
        {DIR_EAST, DIR_EAST, true},
        {4, DIR_EAST, true},
        {4, DIR_NORTH, true},
        {5, DIR_EAST, false},
        {7, DIR_WEST, false},
        {DIR_EAST | 0x18, DIR_EAST, true},  // the frame bits do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.param));
        clear_layers(board());
        set(10, 10, {TRANSPORT, 7, c.param});
        const int dx = DX[c.dir], dy = DY[c.dir];
        EXPECT_EQ(transport(ctx(), 10, 10, c.dir, BOULDER, 0, 7, true), c.carries ? 0 : 1);
        EXPECT_EQ(level(10 + dx, 10 + dy).id, c.carries ? BOULDER : SPACE);
    }
}

TEST_F(Transport, OnlyTestingPlacesNothing) {
    set(10, 10, {TRANSPORT, 7, 4});
    // A traveller id of 0 asks only whether the way is open: the answer is 0, yet nothing is
    // placed and no sound is made.
    EXPECT_EQ(transport(ctx(), 10, 10, DIR_SOUTH, 0, 0, 0, true), 0);
    EXPECT_EQ(level(10, 11), EMPTY_CELL);
    EXPECT_TRUE(sounds.empty());
}

// The search for a landing cell stops at the edge of the board; with walls in the last two columns
// nothing is left to try.
TEST_F(Transport, NothingBeyondItOnTheBoardRefuses) {
    set(WIDTH - 3, 4, {TRANSPORT, 7, DIR_EAST});
    set(WIDTH - 2, 4, WALL);
    set(WIDTH - 1, 4, WALL);
    EXPECT_EQ(transport(ctx(), WIDTH - 3, 4, DIR_EAST, BOULDER, 0, 7, true), 1);
    // A transport at the edge, pointing off the board.
    set(0, 4, {TRANSPORT, 7, DIR_WEST});
    EXPECT_EQ(transport(ctx(), 0, 4, DIR_WEST, BOULDER, 0, 7, true), 1);
    // A cell that holds no transport carries nothing.
    EXPECT_EQ(transport(ctx(), 12, 12, DIR_WEST, BOULDER, 0, 7, true), 1);
    EXPECT_EQ(transport(ctx(), -1, 500, DIR_WEST, BOULDER, 0, 7, true), 1);
}

// The last argument says whether things beyond may be pushed. With false the crate at x 4 is
// passed over and the boulder lands at 5; with true the crate moves to 5 and the boulder takes 4,
// the nearest cell.
TEST_F(Transport, PushesALineOutOfTheWayOnlyWhenAllowed) {
    set(3, 5, {TRANSPORT, 7, DIR_EAST});
    set(4, 5, {CRATE, 6, 0});
    set(5, 5, FLOOR_CELL);
    EXPECT_EQ(transport(ctx(), 3, 5, DIR_EAST, BOULDER, 0, 7, false), 0);
    EXPECT_EQ(level(5, 5).id, BOULDER) << "without pushing the crate is jumped over";
    EXPECT_EQ(level(4, 5).id, CRATE);

    clear_layers(board());
    set(3, 5, {TRANSPORT, 7, DIR_EAST});
    set(4, 5, {CRATE, 6, 0});
    set(5, 5, FLOOR_CELL);
    EXPECT_EQ(transport(ctx(), 3, 5, DIR_EAST, BOULDER, 0, 7, true), 0);
    EXPECT_EQ(level(4, 5).id, BOULDER) << "with pushing the crate makes room";
    EXPECT_EQ(level(5, 5).id, CRATE);
}

TEST_F(Transport, ChainOfTransportsAndLines) {
    // B1 T1 B2 T2 . : B2 goes through T2 onto the floor, B1 through T1 into
    // B2's place.
    set(1, 5, {PUSHER, 7, DIR_EAST});
    set(2, 5, {BOULDER, 7, 1});
    set(3, 5, {TRANSPORT, 7, DIR_EAST});
    set(4, 5, {BOULDER, 7, 2});
    set(5, 5, {TRANSPORT, 7, 4});
    set(6, 5, FLOOR_CELL);
    // The far boulder has to leave before the near one can take its cell. The params show it: 1
    // goes from x 2 to 4 and 2 from x 4 to 6, while both transports stay.
    ASSERT_EQ(push_line(ctx(), 1, 5, DIR_EAST, false), 0);
    EXPECT_EQ(row(5, 1, 6), "Pusher Space Transport Boulder Transport Boulder");
    EXPECT_EQ(level(4, 5).param, 1);
    EXPECT_EQ(level(6, 5).param, 2);
}

// One move takes the player from x 2 past the transport to x 4, where the sensor goes under him
// instead of being pushed on.
TEST_F(Transport, PlayerCarriedOntoASensorSignalsIt) {
    put_player_at(2, 5);
    set(3, 5, {TRANSPORT, 7, DIR_EAST});
    const int s = add_sensor(4, 5);
    EXPECT_EQ(move_thing(ctx(), 2, 5, DIR_EAST, MF_TRANSPORT), MOVE_DONE);
    EXPECT_EQ(level(4, 5).id, PLAYER);
    EXPECT_EQ(under(4, 5).id, SENSOR);
    EXPECT_EQ(level(2, 5), EMPTY_CELL);
    EXPECT_EQ(world().game.player_x, 4);
    EXPECT_EQ(sensor_events, (std::vector<SensorEvent>{{s, "SENSORON"}}));
}

TEST_F(Transport, OtherTravellersPushASensorAside) {
    set(3, 5, {TRANSPORT, 7, DIR_EAST});
    const int s = add_sensor(4, 5);
    EXPECT_EQ(transport(ctx(), 3, 5, DIR_EAST, BOULDER, 0, 7, true), 0);
    EXPECT_EQ(level(4, 5).id, BOULDER);
    EXPECT_EQ(level(5, 5), (Cell{SENSOR, 9, static_cast<uint8_t>(s)}));
}

// No floor travels with the player. On leaving, his carpet and tiles each rise one layer; on
// landing, the floor and the web each sink one, the web into under_player.
TEST_F(Transport, PlayerPushedThroughATransport) {
    set(2, 5, {PUSHER, 7, DIR_EAST});
    put_player_at(3, 5);
    set_under(3, 5, {CARPET, 4, 0});
    world().game.under_player = {TILES, 3, 0};
    set(4, 5, {TRANSPORT, 7, DIR_EAST});
    set(5, 5, {FLOOR, 6, 0});
    set_under(5, 5, {WEB, 7, 0});
    ASSERT_EQ(push_line(ctx(), 2, 5, DIR_EAST, false), 0);
    EXPECT_EQ(world().game.player_x, 5);
    EXPECT_EQ(level(5, 5).id, PLAYER);
    EXPECT_EQ(under(5, 5), (Cell{FLOOR, 6, 0}));
    EXPECT_EQ(under_player(), (Cell{WEB, 7, 0}));
    // His old cell shows his floor with what lay under it.
    EXPECT_EQ(level(3, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(under(3, 5), (Cell{TILES, 3, 0}));
}

TEST_F(Transport, LongChainMovesEveryBoulderThrough) {
    // P B T B T ... B T . : each boulder goes through the transport after
    // it into the place of the next boulder; the last onto the floor.
    board().header.board_width = 100;
    set(0, 5, {PUSHER, 7, DIR_EAST});
    // Twenty boulders at odd x from 1 to 39, each with its x as param, and a transport after each.
    for (int x = 1; x <= 39; x += 2) {
        set(x, 5, {BOULDER, 7, static_cast<uint8_t>(x)});
        set(x + 1, 5, {TRANSPORT, 7, DIR_EAST});
    }
    ASSERT_EQ(push_line(ctx(), 0, 5, DIR_EAST, false), 0);
    EXPECT_EQ(level(1, 5), EMPTY_CELL);
    for (int x = 3; x <= 41; x += 2)
        EXPECT_EQ(level(x, 5), (Cell{BOULDER, 7, uint8_t(x - 2)})) << x;
    int carried = 0, pushed = 0;
    // The conditional yields the counter itself, so the chosen one is raised. Each boulder should
    // give one sound of both sorts.
    for (int s : sounds) (s == 27 ? carried : pushed) += 1;
    EXPECT_EQ(carried, 20);
    EXPECT_EQ(pushed, 20);
}

// A row of transports with pushable things between them and a wall at the
// end: every transport tries every cell beyond it, each with a push into the
// next transport. The work budget ends this long before it could hang.
TEST_F(Transport, ManyNestedTransportsEndQuickly) {
    board().header.board_width = 100;
    set(0, 5, {PUSHER, 7, DIR_EAST});
    // Boulders stand at odd x from 1 to 97 and transports at even x from 2 to 98, so the wall at
    // 99 leaves the last transport nowhere to carry to.
    for (int x = 1; x < 99; ++x) set(x, 5, x % 2 ? Cell{BOULDER, 7, 0} : Cell{TRANSPORT, 7, 4});
    set(99, 5, WALL);
    const Board before = board();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(push_line(ctx(), 0, 5, DIR_EAST, false), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A refused push must not leave some boulders moved and others not.
    EXPECT_EQ(board().level_id, before.level_id);
}

}  // namespace
}  // namespace kw
