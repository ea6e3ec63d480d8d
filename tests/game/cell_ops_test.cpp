/*
 * Exercises the operations on single cells: placing and removing a thing, clearing, stepping in a
 * direction, and moving a thing under a set of flags. A test writes cells straight into the level
 * and under layers, runs an operation and reads the layers back, along with the change marks and
 * the player's extra under level where these matter. Pushes, transports and messages to robots
 * leave move_thing through hooks on the engine, which the tests replace with lambdas that answer
 * or record. The table-driven tests reuse the same cells, so they reset them before each case.
 */
#include "game/cell_ops.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/engine.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// One cell of a layer, in the order id, colour, parameter. Equality covers the three fields, so a
// thing that arrives with the wrong colour or parameter fails a test too.
struct Cell {
    uint8_t id, color, param;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cell& c) {
    // The casts matter: a uint8_t sent to a stream prints as a character, not as a number.
    return os << "(" << int(c.id) << "," << int(c.color) << "," << int(c.param) << ")";
}

// A blank 100 x 50 board with the engine reachable through a context.
struct CellFixture : ::testing::Test {
    std::unique_ptr<World> world = std::make_unique<World>();
    Engine engine;
    Context ctx;

    // The marks are cleared along with the layers, so that a mark found later comes from the
    // operation under test. The context points at this fixture's own world and engine and must not
    // outlive it.
    CellFixture() {
        Board& b = world->board;
        clear_layers(b);
        b.update_marks.fill(0);
        ctx.world = world.get();
        ctx.engine = &engine;
    }

    // The row stride is array_width, not board_width, so cells keep their index when a test makes
    // the board smaller.
    int idx(int x, int y) const { return x + y * world->board.header.array_width; }
    Cell level(int x, int y) const {
        const Board& b = world->board;
        int i = idx(x, y);
        return {b.level_id[i], b.level_color[i], b.level_param[i]};
    }
    Cell under(int x, int y) const {
        const Board& b = world->board;
        int i = idx(x, y);
        return {b.under_id[i], b.under_color[i], b.under_param[i]};
    }
    // The third level, kept once for the whole game rather than per cell: what lies below the
    // thing the player is standing on.
    Cell under_player() const {
        const UnderPlayer& u = world->game.under_player;
        return {u.id, u.color, u.param};
    }
    // Writes the level layer alone. Unlike place_thing it leaves the under layer, the marks and
    // the player's position as they were, so a test has to set those itself.
    void set(int x, int y, Cell c) {
        Board& b = world->board;
        int i = idx(x, y);
        b.level_id[i] = c.id;
        b.level_color[i] = c.color;
        b.level_param[i] = c.param;
    }
    void set_under(int x, int y, Cell c) {
        Board& b = world->board;
        int i = idx(x, y);
        b.under_id[i] = c.id;
        b.under_color[i] = c.color;
        b.under_param[i] = c.param;
    }
    uint8_t mark(int x, int y) const { return world->board.update_marks[idx(x, y)]; }
};

// What a cleared cell holds: Space in colour 7, parameter 0.
constexpr Cell EMPTY{0, 7, 0};

using PlaceThing = CellFixture;

// When something that is no floor is placed, a floor in the level layer moves down into the under
// layer and replaces what was there. Other things, sensors included, are destroyed, and so is a
// floor when another floor is placed on it; the under layer then ends up empty.
TEST_F(PlaceThing, FloorRules) {
    struct Case {
        const char* what;
        Cell old;
        Cell old_under;
        Cell placed;
        Cell want_under;
    };
    const Case cases[] = {
        {"a boulder covers carpet", {CARPET, 4, 0}, EMPTY, {BOULDER, 7, 0}, {CARPET, 4, 0}},
        {"a boulder destroys a gem", {GEM, 10, 0}, EMPTY, {BOULDER, 7, 0}, EMPTY},
        {"floor over carpet destroys it", {CARPET, 4, 0}, EMPTY, {FLOOR, 6, 0}, EMPTY},
        {"what lay under a wall is lost", {NORMAL, 7, 0}, {CARPET, 4, 0}, {BOULDER, 7, 0}, EMPTY},
        {"a floor's own under layer is replaced",
         {TILES, 3, 0},
         {CARPET, 4, 0},
         {BOULDER, 7, 0},
         {TILES, 3, 0}},
        {"a boulder destroys a sensor", {SENSOR, 9, 3}, {CARPET, 4, 0}, {BOULDER, 7, 0}, EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(5, 5, c.old);
        set_under(5, 5, c.old_under);
        // The cases share one cell, so a mark left by the previous case would let a missing one
        // pass.
        world->board.update_marks[idx(5, 5)] = 0;
        place_thing(*world, 5, 5, c.placed.id, c.placed.color, c.placed.param);
        EXPECT_EQ(level(5, 5), c.placed);
        EXPECT_EQ(under(5, 5), c.want_under);
        EXPECT_EQ(mark(5, 5) & MARK_CHANGED, MARK_CHANGED);
        // The extra level belongs to the player, so placing other things must not touch it.
        EXPECT_EQ(under_player(), EMPTY);
    }
}

TEST_F(PlaceThing, RemovingShowsWhatLayUnder) {
    set(5, 5, {CARPET, 4, 0});
    place_thing(*world, 5, 5, BOULDER, 7, 0);
    // Removing lifts the under layer into the level layer and leaves Space below.
    remove_thing(*world, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(under(5, 5), EMPTY);
}

TEST_F(PlaceThing, PlayerOnSensorOverCarpetKeepsBothLevels) {
    // A sensor lying over carpet; the player steps on from the west.
    set(4, 5, {PLAYER, 27, 0});
    set(5, 5, {SENSOR, 9, 3});
    set_under(5, 5, {CARPET, 4, 0});
    // The old cell is emptied before the new one is filled, because there is a single
    // under_player: removing the player gives its contents back to the cell he leaves, and placing
    // him fills it from the cell he enters.
    remove_thing(*world, 4, 5);
    place_thing(*world, 5, 5, PLAYER, 27, 0);
    EXPECT_EQ(level(5, 5), (Cell{PLAYER, 27, 0}));
    // Both survive under the player, although a boulder placed on the same pair in FloorRules
    // destroys them: the sensor goes to the under layer and the carpet to under_player.
    EXPECT_EQ(under(5, 5), (Cell{SENSOR, 9, 3}));
    EXPECT_EQ(under_player(), (Cell{CARPET, 4, 0}));

    // He leaves again: the sensor is back with the carpet under it.
    remove_thing(*world, 5, 5);
    place_thing(*world, 6, 5, PLAYER, 27, 0);
    EXPECT_EQ(level(5, 5), (Cell{SENSOR, 9, 3}));
    EXPECT_EQ(under(5, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(under_player(), EMPTY);
}

TEST_F(PlaceThing, PlayerOnFloorOverFloorKeepsBoth) {
    set(5, 5, {FLOOR, 6, 0});
    set_under(5, 5, {CARPET, 4, 0});
    // A boulder placed on a floor over carpet would lose the carpet; for the player it is saved in
    // under_player and comes back when he is removed.
    place_thing(*world, 5, 5, PLAYER, 27, 0);
    EXPECT_EQ(under(5, 5), (Cell{FLOOR, 6, 0}));
    EXPECT_EQ(under_player(), (Cell{CARPET, 4, 0}));
    remove_thing(*world, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{FLOOR, 6, 0}));
    EXPECT_EQ(under(5, 5), (Cell{CARPET, 4, 0}));
}

TEST_F(PlaceThing, ClearAndIndexesOutsideTheLayers) {
    set(3, 3, {BOULDER, 7, 0});
    set_under(3, 3, {CARPET, 4, 0});
    // clear_under empties the lower layer and leaves the thing above it, while clear_cell further
    // down empties both.
    clear_under(world->board, 3, 3);
    EXPECT_EQ(level(3, 3), (Cell{BOULDER, 7, 0}));
    EXPECT_EQ(under(3, 3), EMPTY);
    set_under(3, 3, {CARPET, 4, 0});
    clear_cell(world->board, 3, 3);
    EXPECT_EQ(level(3, 3), EMPTY);
    EXPECT_EQ(under(3, 3), EMPTY);

    // The last of the 10000 cells is addressable; beyond it nothing is written.
    place_thing_at(*world, LAYER_SIZE - 1, GEM, 10, 0);
    EXPECT_EQ(world->board.level_id[LAYER_SIZE - 1], GEM);
    place_thing_at(*world, LAYER_SIZE, GEM, 10, 0);
    place_thing_at(*world, -1, GEM, 10, 0);
    remove_thing_at(*world, LAYER_SIZE);
    place_thing(*world, -1, -1, GEM, 10, 0);
    // Cell 0 is checked because a bad index clamped to the start of the layer would have put the
    // gem there.
    EXPECT_EQ(world->board.level_id[0], SPACE);
}

using Step = CellFixture;

// The coordinate that would leave the board becomes -1 and the other one is kept: south from (5,
// 49) gives (5, -1), not (5, 50). A caller therefore has to look at both coordinates. Direction 9,
// which is none of the four, gives x = -1 here.
TEST_F(Step, EdgesGiveMinusOne) {
    struct Case {
        int x, y, dir, want_x, want_y;
    };
    const Case cases[] = {
        {5, 0, DIR_NORTH, 5, -1}, {5, 49, DIR_SOUTH, 5, -1}, {99, 5, DIR_EAST, -1, 5},
        {0, 5, DIR_WEST, -1, 5},  {0, 5, 9, -1, 5},          {5, 5, DIR_NORTH, 5, 4},
        {5, 5, DIR_SOUTH, 5, 6},  {5, 5, DIR_EAST, 6, 5},    {5, 5, DIR_WEST, 4, 5},
    };
    for (const Case& c : cases) {
        CellPos p = step(world->board, c.x, c.y, c.dir);
        EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y << " dir " << c.dir;
        EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y << " dir " << c.dir;
    }
    // A smaller board ends at its own size, not the arrays'.
    world->board.header.board_width = 10;
    // With a width of 10, x = 9 is the last column, although the arrays go on beyond it.
    EXPECT_EQ(step(world->board, 9, 5, DIR_EAST).x, -1);
}

// Adds the records that the hook lambdas fill: pushes asked for, each packed into one number, and
// events sent to robots, each with its slot.
struct MoveThing : CellFixture {
    std::vector<int> pushes;
    std::vector<std::pair<int, BuiltinEvent>> events;
};

// Flags work in two ways. The ones for lava, fire, goop and water open cells that otherwise block.
// The web flags and the two ONLY flags also confine the mover: with MF_THIN_WEB even plain floor
// is blocked, and with MF_WATER_ONLY a mover may enter water without MF_WATER.
TEST_F(MoveThing, WhatEachFlagLetsInto) {
    struct Case {
        uint8_t target;
        uint16_t flags;
        int want;
    };
    const Case cases[] = {
        {FLOOR, 0, MOVE_DONE},
        {SPACE, 0, MOVE_DONE},
        {LAVA, 0, MOVE_BLOCKED},
        {LAVA, MF_LAVA, MOVE_DONE},
        {FIRE, 0, MOVE_BLOCKED},
        {FIRE, MF_FIRE, MOVE_DONE},
        {GOOP, 0, MOVE_BLOCKED},
        {GOOP, MF_GOOP, MOVE_DONE},
        {STILL_WATER, 0, MOVE_BLOCKED},
        {E_WATER, MF_WATER, MOVE_DONE},
        {WEB, 0, MOVE_DONE},
        {WEB, MF_THIN_WEB, MOVE_DONE},
        {THICK_WEB, MF_THIN_WEB, MOVE_BLOCKED},
        {FLOOR, MF_THIN_WEB, MOVE_BLOCKED},
        {THICK_WEB, MF_THICK_WEB, MOVE_DONE},
        {WEB, MF_THICK_WEB, MOVE_BLOCKED},
        {WEB, MF_THIN_WEB | MF_THICK_WEB, MOVE_DONE},
        {THICK_WEB, MF_THIN_WEB | MF_THICK_WEB, MOVE_DONE},
        // A fish cannot leave the water, whatever else it may enter.
        {STILL_WATER, MF_WATER | MF_WATER_ONLY, MOVE_DONE},
        {N_WATER, MF_WATER_ONLY, MOVE_DONE},
        {FLOOR, MF_WATER | MF_WATER_ONLY, MOVE_BLOCKED},
        // A shark moves only through lava and goop.
        {LAVA, MF_LAVA | MF_LAVA_GOOP_ONLY, MOVE_DONE},
        {GOOP, MF_LAVA_GOOP_ONLY, MOVE_DONE},
        {FLOOR, MF_LAVA_GOOP_ONLY, MOVE_BLOCKED},
        {STILL_WATER, MF_WATER | MF_LAVA_GOOP_ONLY, MOVE_BLOCKED},
        // The web restriction comes before the others.
        {WEB, MF_THIN_WEB | MF_WATER_ONLY, MOVE_DONE},
        // Not walkable and nothing to push: blocked.
        {NORMAL, 0xFFFF & ~MF_TOUCH_ROBOTS, MOVE_BLOCKED},
        {GEM, MF_PUSH, MOVE_BLOCKED},
        {PLAYER, 0, MOVE_BLOCKED},
        {PLAYER, MF_PLAYER, MOVE_HIT_PLAYER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << int(c.target) << " flags " << c.flags);
        set(10, 10, {BOULDER, 7, 0});
        set_under(10, 10, EMPTY);
        set(11, 10, {c.target, 3, 0});
        set_under(11, 10, EMPTY);
        // Two cases have the player as their target, so his extra level is put back to Space as
        // well.
        world->game.under_player = {0, 7, 0};
        EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, c.flags), c.want);
        if (c.want == MOVE_DONE) {
            EXPECT_EQ(level(11, 10), (Cell{BOULDER, 7, 0}));
            EXPECT_EQ(level(10, 10), EMPTY);
            EXPECT_EQ(under(11, 10), (Cell{c.target, 3, 0}));  // the floor went under it
        } else {
            // Hitting the player has its own result but moves nothing, so both cells stay as they
            // were, just as when blocked.
            EXPECT_EQ(level(10, 10), (Cell{BOULDER, 7, 0}));
            EXPECT_EQ(level(11, 10).id, c.target);
        }
    }
}

TEST_F(MoveThing, OffTheBoard) {
    set(0, 0, {BOULDER, 7, 0});
    // Leaving the board is reported apart from being blocked, and MF_PUSH makes no difference to
    // it.
    EXPECT_EQ(move_thing(ctx, 0, 0, DIR_NORTH, MF_PUSH), MOVE_OFF_BOARD);
    EXPECT_EQ(move_thing(ctx, 0, 0, DIR_WEST, MF_PUSH), MOVE_OFF_BOARD);
    EXPECT_EQ(level(0, 0), (Cell{BOULDER, 7, 0}));
}

TEST_F(MoveThing, MoverTakesItsUnderLayerWithItAndMarksBothCells) {
    set(10, 10, {BOULDER, 7, 0});
    set_under(10, 10, {CARPET, 4, 0});
    set(10, 11, {TILES, 2, 0});
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_SOUTH, 0), MOVE_DONE);
    // The carpet stays behind and shows again in the old cell, while the tiles the boulder enters
    // become its new under layer.
    EXPECT_EQ(level(10, 10), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(level(10, 11), (Cell{BOULDER, 7, 0}));
    EXPECT_EQ(under(10, 11), (Cell{TILES, 2, 0}));
    // The whole mark is compared, so a further bit set by the move would fail here.
    EXPECT_EQ(mark(10, 10), MARK_CHANGED);
    EXPECT_EQ(mark(10, 11), MARK_CHANGED);
}

TEST_F(MoveThing, PushingGoesThroughThePushHook) {
    // Without a push service, a push always fails.
    set(10, 10, {BULLET, 7, 0});
    set(10, 9, {BOULDER, 7, 0});
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_NORTH, MF_PUSH), MOVE_BLOCKED);

    int answer = 1;
    // The hook answers 0 when the line has moved and something else when it refuses.
    engine.hooks.push_line = [&](Context&, int x, int y, int dir, bool check_only) {
        EXPECT_FALSE(check_only);
        // Packs a call into one number: (10, 10) going north gives 100100 + DIR_NORTH. The
        // position is the mover's own cell, not that of the thing being pushed.
        pushes.push_back(x * 10000 + y * 10 + dir);
        if (answer == 0) {  // the line moved: the cell in front is free
            set(10, 8, {BOULDER, 7, 0});
            set(10, 9, {FLOOR, 1, 0});
        }
        return answer;
    };
    // Refused push: blocked, nothing moves.
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_NORTH, MF_PUSH), MOVE_BLOCKED);
    EXPECT_EQ(level(10, 10).id, BULLET);
    // No MF_PUSH: the hook is never asked.
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_NORTH, 0), MOVE_BLOCKED);
    EXPECT_EQ(pushes.size(), 1u);
    // A push that succeeds lets the mover enter the freed cell.
    answer = 0;
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_NORTH, MF_PUSH), MOVE_DONE);
    EXPECT_EQ(level(10, 9).id, BULLET);
    // The floor was put there by the hook during the call, so move_thing has to read the cell in
    // front again after a push instead of using what it saw before.
    EXPECT_EQ(under(10, 9), (Cell{FLOOR, 1, 0}));
    EXPECT_EQ(pushes.back(), 10 * 10000 + 10 * 10 + DIR_NORTH);

    // Either pushable bit pushes in any direction (a SliderNS pushed east is
    // offered to the push, which decides), and so do PUSH_SPECIAL things.
    for (uint8_t thing : {SLIDER_NS, SENSOR, PUSHABLE_ROBOT, PLAYER}) {
        answer = 1;
        pushes.clear();
        set(20, 20, {BOULDER, 7, 0});
        set(21, 20, {thing, 7, 0});
        EXPECT_EQ(move_thing(ctx, 20, 20, DIR_EAST, MF_PUSH), MOVE_BLOCKED);
        // The count shows that the thing was offered to the push once, and that the refusal was
        // not followed by another try.
        EXPECT_EQ(pushes.size(), 1u) << int(thing);
    }
}

TEST_F(MoveThing, TransportsGoThroughTheTransportHook) {
    set(10, 10, {BOULDER, 7, 5});
    set_under(10, 10, {CARPET, 4, 0});
    set(11, 10, {TRANSPORT, 7, 4});
    // No transport hook is set yet, so even with the flag the transport blocks.
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TRANSPORT), MOVE_BLOCKED);

    bool carries = false;
    bool may_push_seen = false;
    // The parameter comes before the colour here, the reverse of place_thing. The boulder's 5 and
    // 7 differ so that a swap would show. The position is the transport's cell, not the mover's as
    // in the push hook.
    engine.hooks.transport = [&](Context&, int x, int y, int dir, uint8_t id, uint8_t param,
                                 uint8_t color, bool may_push) {
        EXPECT_EQ(x, 11);
        EXPECT_EQ(y, 10);
        EXPECT_EQ(dir, DIR_EAST);
        EXPECT_EQ(id, BOULDER);
        EXPECT_EQ(param, 5);
        EXPECT_EQ(color, 7);
        may_push_seen = may_push;
        // The hook puts the thing down on the far side itself; on an answer of 0 move_thing has
        // just the old cell left to empty.
        if (carries) place_thing(*world, 13, 10, id, color, param);
        return carries ? 0 : 1;
    };
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TRANSPORT), MOVE_BLOCKED);
    EXPECT_EQ(level(10, 10).id, BOULDER);
    // Without MF_TRANSPORT a transport blocks like a wall.
    carries = true;
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_PUSH), MOVE_BLOCKED);
    // The hook would now carry the boulder, so an empty (13, 10) proves that it was not asked.
    EXPECT_EQ(level(13, 10).id, SPACE);
    // Carried: the mover now stands beyond, its old cell shows the carpet.
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TRANSPORT | MF_PUSH), MOVE_DONE);
    EXPECT_TRUE(may_push_seen);
    EXPECT_EQ(level(13, 10), (Cell{BOULDER, 7, 5}));
    EXPECT_EQ(level(10, 10), (Cell{CARPET, 4, 0}));
}

TEST_F(MoveThing, RobotsAreToldWhenTouched) {
    // Which event is sent depends on the mover: shooting fire gives EVENT_SPITFIRE and a bullet
    // EVENT_TOUCH. The move is blocked either way.
    engine.hooks.send_builtin_label = [&](Context&, int slot, BuiltinEvent e) {
        events.push_back({slot, e});
    };
    // The record must be in use, or the robot would not be told.
    world->board.robots[3].used = 1;
    set(11, 10, {ROBOT, 7, 3});
    set(10, 10, {SHOOTING_FIRE, 7, 0});
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TOUCH_ROBOTS), MOVE_BLOCKED);
    set(10, 10, {BULLET, 7, 0});
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TOUCH_ROBOTS), MOVE_BLOCKED);
    // Without the flag nobody is told.
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_PUSH), MOVE_BLOCKED);
    // Stops the test if the count is wrong, because the next lines index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(3, EVENT_SPITFIRE));
    EXPECT_EQ(events[1], std::make_pair(3, EVENT_TOUCH));

    // A robot cell naming no record (slot 0, the global robot, an unused
    // slot) has nobody to tell.
    events.clear();
    for (int slot : {0, 200, 7}) {
        set(11, 10, {PUSHABLE_ROBOT, 7, static_cast<uint8_t>(slot)});
        EXPECT_EQ(move_thing(ctx, 10, 10, DIR_EAST, MF_TOUCH_ROBOTS), MOVE_BLOCKED);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(MoveThing, ThePlayerMovedKeepsHisPositionAndSecondLevel) {
    set(10, 10, {PLAYER, 27, 0});
    set_under(10, 10, {SENSOR, 9, 2});
    world->game.under_player = {CARPET, 4, 0};
    world->game.player_x = 10;
    world->game.player_y = 10;
    set(10, 11, {FLOOR, 6, 0});
    EXPECT_EQ(move_thing(ctx, 10, 10, DIR_SOUTH, 0), MOVE_DONE);
    // move_thing updates the player's recorded position itself; the test does not write it after
    // the move.
    EXPECT_EQ(world->game.player_x, 10);
    EXPECT_EQ(world->game.player_y, 11);
    EXPECT_EQ(level(10, 10), (Cell{SENSOR, 9, 2}));
    // Leaving brings both stored levels back up: the sensor to the level layer and the carpet from
    // under_player to the under layer.
    EXPECT_EQ(under(10, 10), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(under(10, 11), (Cell{FLOOR, 6, 0}));
    // The floor he enters had Space below it, and that replaces the carpet in under_player.
    EXPECT_EQ(under_player(), EMPTY);
}

}  // namespace
}  // namespace kw
