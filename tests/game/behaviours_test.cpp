// The behaviours of the board update's things, each on a small board with a
// fixed seed: the edge cases that show a wrong bit, a wrong order or a
// wrong rate, and a table of every creature blocked, free and next to the
// player.
#include "game/behaviours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/board_update.h"
#include "tests/game/board_fixture.h"

namespace kw {
namespace {

struct Behaviours : BoardFixture {
    // Whole board updates, as the cycle runs them.
    void updates(int n) {
        for (int k = 0; k < n; ++k) update_board(ctx());
    }
    void fill(int x0, int y0, int x1, int y1, Cell c) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) set(x, y, c);
        }
    }
    void box_in(int x, int y) {
        for (int dir = 0; dir < 4; ++dir) {
            const CellPos n = step(board(), x, y, dir);
            set(n.x, n.y, {NORMAL, 14, 0});
        }
    }
};

TEST_F(Behaviours, AnimationsStepThroughTheirFrames) {
    set(1, 1, {ICE, 7, 1});
    set(2, 1, {ENERGIZER, 7, 7});
    set(3, 1, {LIFE, 7, 3});
    set(4, 1, {WHIRLPOOL4, 7, 9});
    set(5, 1, {TRANSPORT, 7, 0x1A});
    set(6, 1, {MINE, 7, 0x3E});
    run(update_ice, 1, 1);
    run(update_energizer, 2, 1);
    run(update_life, 3, 1);
    run(update_whirlpool, 4, 1);
    run(update_transport, 5, 1);
    run(update_mine, 6, 1);
    EXPECT_EQ(level(1, 1).param, 2);
    EXPECT_EQ(level(2, 1).param, 0);
    EXPECT_EQ(level(3, 1).param, 0);
    EXPECT_EQ(level(4, 1), (Cell{WHIRLPOOL, 7, 9}));
    EXPECT_EQ(level(5, 1).param, 0x02);  // the frame wraps, the direction stays
    EXPECT_EQ(level(6, 1).param, 0x31);  // the counter cleared, the frame flipped
    // Slow ones wait on the other updates.
    run(update_life, 3, 1, false);
    EXPECT_EQ(level(3, 1).param, 0);
}

TEST_F(Behaviours, AThingThatMovesAheadActsOnceAnUpdate) {
    // Runners east and south, and an explosion growing east: each goes one
    // cell, though the cells they reach are still to be visited.
    set(3, 3, {RUNNER, 12, DIR_EAST});
    set(3, 6, {RUNNER, 12, DIR_SOUTH});
    set(3, 12, {EXPLOSION, 0, 0x50});
    update_board(ctx());
    EXPECT_EQ(level(4, 3).id, RUNNER);
    EXPECT_EQ(level(3, 7).id, RUNNER);
    EXPECT_EQ(level(4, 12), (Cell{EXPLOSION, 0, 0x40}));
    EXPECT_EQ(level(5, 12), EMPTY_CELL);
}

TEST_F(Behaviours, AnOpenGateClosesWithItsSound) {
    set(3, 3, {OPEN_GATE, 9, 2});
    run(update_open_gate, 3, 3);
    EXPECT_EQ(level(3, 3), (Cell{OPEN_GATE, 9, 1}));
    run(update_open_gate, 3, 3);
    EXPECT_EQ(level(3, 3), (Cell{GATE, 9, 0}));
    EXPECT_EQ(sounds, std::vector<int>{25});
}

TEST_F(Behaviours, FireOverIceMeltsItAndGoesOut) {
    set_under(4, 4, {ICE, 7, 0});
    set(4, 4, {FIRE, 0, 0});
    run(update_fire, 4, 4);
    EXPECT_EQ(level(4, 4), (Cell{STILL_WATER, 0x19, 0}));
}

TEST_F(Behaviours, FireTakesSpaceOnlyWhenTheBoardSaysSo) {
    for (const int burns : {0, 1}) {
        SCOPED_TRACE(int(burns));
        clear_layers(board());
        put_player_at(WIDTH - 1, HEIGHT - 1);
        board().header.fire_burns_space = static_cast<uint8_t>(burns);
        board().header.fire_burns_forever = 1;
        set(10, 10, {FIRE, 0, 0});
        random.seed(3);
        for (int k = 0; k < 200; ++k) run(update_fire, 10, 10);
        EXPECT_EQ(level(9, 10).id == FIRE, burns == 1);
        EXPECT_EQ(level(10, 10).id, FIRE);  // burns for ever
    }
}

TEST_F(Behaviours, WhatFireTakesByTheBoardsSettings) {
    struct Case {
        Cell neighbour;
        uint8_t BoardHeader::*setting;
        uint8_t value;
        bool burns;
    };
    const Case cases[] = {
        {{TREE, 2, 0}, &BoardHeader::fire_burns_trees, 1, true},
        {{TREE, 2, 0}, &BoardHeader::fire_burns_trees, 0, false},
        {{NORMAL, 6, 0}, &BoardHeader::fire_burns_brown, 1, true},
        {{NORMAL, 6, 0}, &BoardHeader::fire_burns_brown, 0, false},
        {{NORMAL, 7, 0}, &BoardHeader::fire_burns_brown, 1, false},
        {{CARPET, 2, 0}, &BoardHeader::fire_burns_fakes, 1, true},
        {{WEB, 7, 0}, &BoardHeader::fire_burns_fakes, 0, false},
        {{STILL_WATER, 0x19, 0}, &BoardHeader::fire_burns_fakes, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.neighbour) + " " + std::to_string(c.value));
        clear_layers(board());
        put_player_at(WIDTH - 1, HEIGHT - 1);
        board().header.fire_burns_forever = 1;
        board().header.fire_burns_trees = 0;
        board().header.fire_burns_brown = 0;
        board().header.fire_burns_fakes = 0;
        board().header.*c.setting = c.value;
        set(10, 10, {FIRE, 0, 0});
        set(10, 9, c.neighbour);
        random.seed(8);
        for (int k = 0; k < 200; ++k) run(update_fire, 10, 10);
        EXPECT_EQ(level(10, 9).id == FIRE, c.burns);
    }
}

TEST_F(Behaviours, FireBurnsOutToAshAndHurtsTheNeighbouringPlayer) {
    put_player_at(11, 10);
    set(10, 10, {FIRE, 0, 0});
    const int16_t before = health();
    random.seed(1);
    int k = 0;
    while (level(10, 10).id == FIRE && k++ < 2000) run(update_fire, 10, 10);
    EXPECT_EQ(level(10, 10), (Cell{FLOOR, 8, 0}));
    EXPECT_LT(health(), before);
    EXPECT_STREQ(message(), "Ouch!");
}

TEST_F(Behaviours, ALaidBombExplodesOnItsSeventhSlowUpdate) {
    set(5, 5, {LIT_BOMB, 8, 0x80});
    for (int k = 1; k <= 6; ++k) {
        run(update_lit_bomb, 5, 5, false);  // other updates change nothing
        run(update_lit_bomb, 5, 5);
        EXPECT_EQ(level(5, 5), (Cell{LIT_BOMB, 8, static_cast<uint8_t>(0x80 + k)})) << k;
    }
    run(update_lit_bomb, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{EXPLOSION, 0, 0x40}));
    EXPECT_EQ(sounds, std::vector<int>{36});
}

TEST_F(Behaviours, ASizeTwoExplosionCoversADiamondAndLeavesAsh) {
    board().header.explosions_leave = 1;
    set(10, 10, {EXPLOSION, 0, 0x20});
    std::set<std::pair<int, int>> reached;
    for (int k = 0; k < 8; ++k) {
        update_board(ctx());
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (level(x, y).id == EXPLOSION) reached.insert({x, y});
            }
        }
    }
    std::set<std::pair<int, int>> diamond;
    for (int y = 8; y <= 12; ++y) {
        for (int x = 8; x <= 12; ++x) {
            if (std::abs(x - 10) + std::abs(y - 10) <= 2) diamond.insert({x, y});
        }
    }
    EXPECT_EQ(reached, diamond);
    for (auto [x, y] : diamond) EXPECT_EQ(level(x, y), (Cell{FLOOR, 8, 0})) << x << "," << y;
    EXPECT_EQ(level(13, 10), EMPTY_CELL);
}

TEST_F(Behaviours, WhatAnExplosionReaches) {
    const int slot = add_robot(9, 5);
    set(11, 5, {DRAGON, 4, 0x20});  // one hit point left
    set(10, 6, {MINE, 7, 0x30});
    set(10, 4, {BOMB, 8, 0});
    set(10, 5, {EXPLOSION, 0, 0x20});
    run(update_explosion, 10, 5);
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_BOMBED}}));
    EXPECT_EQ(level(11, 5), (Cell{DRAGON, 4, 0}));        // it loses one and stays
    EXPECT_EQ(level(12, 5), EMPTY_CELL);                  // nor does the blast pass it
    EXPECT_EQ(level(10, 6), (Cell{EXPLOSION, 0, 0x30}));  // the mine's own size
    EXPECT_EQ(level(10, 4), (Cell{EXPLOSION, 0, 0x40}));  // a bomb goes off at size 4
    EXPECT_EQ(level(10, 5), (Cell{EXPLOSION, 0, 0x21}));
    // A dragon without hit points is destroyed and the blast goes on there.
    set(11, 5, {DRAGON, 4, 0x00});
    set(10, 5, {EXPLOSION, 0, 0x20});
    run(update_explosion, 10, 5);
    EXPECT_EQ(level(11, 5), (Cell{EXPLOSION, 0, 0x10}));
}

TEST_F(Behaviours, WhatABlastDoesToEachNeighbour) {
    struct Case {
        Cell before;
        Cell after;
    };
    const Case cases[] = {
        {{BOULDER, 7, 0}, {EXPLOSION, 0, 0x10}},       // destroyed, the blast goes on
        {{WEB, 7, 0}, {EXPLOSION, 0, 0x10}},           // blastable before walkable
        {{GOOP, 7, 0}, {EXPLOSION, 0, 0x10}},          // covered, shows again later
        {{MISSILE, 8, 0}, {EXPLOSION, 0, 0x40}},       // detonates
        {{EYE, 15, 0x3F}, {EXPLOSION, 0, 0x40}},       // detonates
        {{SLIMEBLOB, 2, 0x80}, {SLIMEBLOB, 2, 0x80}},  // invincible
        {{SLIMEBLOB, 2, 0x40}, {EXPLOSION, 0, 0x10}},
        {{GHOST, 7, 0x08}, {GHOST, 7, 0x08}},  // invincible
        {{GHOST, 7, 0x07}, {EXPLOSION, 0, 0x10}},
        {{NORMAL, 14, 0}, {NORMAL, 14, 0}},  // stops the blast
        {{SENSOR, 9, 0}, {SENSOR, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        clear_layers(board());
        put_player_at(WIDTH - 1, HEIGHT - 1);
        set(11, 5, c.before);
        set(10, 5, {EXPLOSION, 0, 0x20});
        run(update_explosion, 10, 5);
        EXPECT_EQ(level(11, 5), c.after);
        if (c.before.id == GOOP) {
            EXPECT_EQ(under(11, 5).id, GOOP);
        }
    }
}

TEST_F(Behaviours, AnExplosionOverWaterOrAnEntranceShowsItAgain) {
    board().header.explosions_leave = 2;
    set_under(3, 3, {STILL_WATER, 0x19, 0});
    set(3, 3, {EXPLOSION, 0, 0x03});
    set(5, 3, {EXPLOSION, 0, 0x03});
    run(update_explosion, 3, 3);
    run(update_explosion, 5, 3);
    EXPECT_EQ(level(3, 3), (Cell{STILL_WATER, 0x19, 0}));
    EXPECT_EQ(level(5, 3), (Cell{FIRE, 0, 0}));
}

TEST_F(Behaviours, AnOpenDoorThatCannotSlideBackRetries) {
    // Phase 3 of a door with bits 0: it moves south back into its place.
    set(5, 5, {OPEN_DOOR, 6, 0x18 | 0x20});
    set(5, 6, {NORMAL, 14, 0});
    run(update_open_door, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{OPEN_DOOR, 6, 0x38}));
    set(5, 6, EMPTY_CELL);
    run(update_open_door, 5, 5);
    EXPECT_EQ(level(5, 6), (Cell{DOOR, 6, 0}));
    EXPECT_EQ(level(5, 5), EMPTY_CELL);
    // A door holding open counts its timer.
    set(8, 8, {OPEN_DOOR, 6, 0x08});
    run(update_open_door, 8, 8);
    EXPECT_EQ(level(8, 8).param, 0x28);
}

TEST_F(Behaviours, MovingWallsTurnBackAndPushersWait) {
    set(5, 5, {E_MOVING_WALL, 11, 0xB2});
    set(6, 5, {NORMAL, 14, 0});
    run(update_moving_wall, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{W_MOVING_WALL, 11, 0xB2}));
    run(update_moving_wall, 5, 5);
    EXPECT_EQ(level(4, 5), (Cell{W_MOVING_WALL, 11, 0xB2}));
    set(10, 10, {PUSHER, 7, DIR_NORTH});
    set(10, 9, {BOULDER, 7, 0});
    run(update_pusher, 10, 10, false);
    EXPECT_EQ(level(10, 10).id, PUSHER);
    run(update_pusher, 10, 10);
    EXPECT_EQ(level(10, 8).id, BOULDER);
    EXPECT_EQ(level(10, 9).id, PUSHER);
}

TEST_F(Behaviours, ASlimeblobSpreadsOrTurnsToBreakaway) {
    set(5, 5, {SLIMEBLOB, 2, 0x40});
    box_in(5, 5);
    run(update_slimeblob, 5, 5);
    EXPECT_EQ(level(5, 5), (Cell{BREAKAWAY, 2, 0}));
    EXPECT_EQ(level(5, 4).id, NORMAL);
    // In the open: four new blobs with their counters cleared.
    set(10, 10, {SLIMEBLOB, 2, 0x45 | (3 << 2)});
    run(update_slimeblob, 10, 10);
    EXPECT_EQ(level(10, 10).id, BREAKAWAY);
    EXPECT_EQ(level(10, 9), (Cell{SLIMEBLOB, 2, 0x41}));
    EXPECT_EQ(level(11, 10), (Cell{SLIMEBLOB, 2, 0x41}));
    // Below its threshold it only counts.
    run(update_slimeblob, 10, 9);
    EXPECT_EQ(level(10, 9), (Cell{SLIMEBLOB, 2, 0x45}));
}

TEST_F(Behaviours, AThiefTakesOneOrTwoGemsAndStays) {
    for (const int bit7 : {0x00, 0x80}) {
        put_player_at(6, 5);
        set_counter(ctx(), "GEMS", 5, 0);
        set(5, 5, {THIEF, 13, static_cast<uint8_t>(bit7 | 7)});
        box_in(5, 5);
        set(6, 5, {PLAYER, 0, 0});
        random.seed(2);
        for (int k = 0; k < 30 && get_counter(ctx(), "GEMS", 0) == 5; ++k) run(update_thief, 5, 5);
        EXPECT_EQ(get_counter(ctx(), "GEMS", 0), bit7 ? 3 : 4);
        EXPECT_EQ(level(5, 5).id, THIEF);
        EXPECT_EQ(sounds.back(), 44);
    }
}

TEST_F(Behaviours, ASmartSnakeFacingAWallTurnsTowardThePlayerMostly) {
    put_player_at(5, 15);
    int toward = 0;
    random.seed(17);
    for (int k = 0; k < 800; ++k) {
        set(5, 5, {SNAKE, 10, 0x70 | DIR_EAST});
        set(6, 5, {NORMAL, 14, 0});
        run(update_snake, 5, 5);
        ASSERT_EQ(level(5, 5).id, SNAKE);
        toward += (level(5, 5).param & 3) == DIR_SOUTH;
    }
    // 7/8 by the test, and a quarter of the random eighth.
    EXPECT_NEAR(toward / 800.0, 7.0 / 8 + 1.0 / 32, 0.04);
}

TEST_F(Behaviours, BulletGunsFireByTheirIntelligence) {
    // Intelligence 4 fires only while the player is in line.
    for (const bool in_line : {true, false}) {
        put_player_at(in_line ? 20 : 5, in_line ? 5 : 15);
        int shots = 0;
        random.seed(23);
        for (int k = 0; k < 200; ++k) {
            set(5, 5, {BULLET_GUN, 15, 0x67 | (DIR_EAST << 3)});
            set(6, 5, EMPTY_CELL);
            run(update_bullet_gun, 5, 5);
            shots += level(6, 5).id == BULLET;
        }
        EXPECT_EQ(shots > 0, in_line);
    }
}

TEST_F(Behaviours, AGunDrawsItsRateThenItsIntelligence) {
    // Intelligence 1 (bits 5-6 clear): the test passes only when the drawn
    // bits 5-6 are 0, and the gun fires when the test and the aim agree. A
    // copy of the generator says what each update must do, which checks the
    // order of the draws as well. The player shares the gun's row or column,
    // so that the aim draws nothing.
    for (const bool in_line : {true, false}) {
        put_player_at(in_line ? 20 : 5, in_line ? 5 : 15);
        random.seed(29);
        Random shadow = random;
        int shots = 0;
        for (int k = 0; k < 400; ++k) {
            set(5, 5, {BULLET_GUN, 15, 0x03 | (DIR_EAST << 3)});
            set(6, 5, EMPTY_CELL);
            bool fires = false;
            if ((shadow.random() & 15) <= 3) fires = ((shadow.random() & 0x60) == 0) == in_line;
            run(update_bullet_gun, 5, 5);
            ASSERT_EQ(level(6, 5).id == BULLET, fires) << k;
            shots += fires;
        }
        EXPECT_GT(shots, 0);
    }
}

TEST_F(Behaviours, AOneShotMissileGunIsGoneAfterItsMissile) {
    put_player_at(5, 15);
    set(5, 5, {MISSILE_GUN, 9, 0x07 | (DIR_SOUTH << 3)});
    run(update_missile_gun, 5, 5);
    EXPECT_EQ(level(5, 6).id, MISSILE);
    EXPECT_EQ(level(5, 5), EMPTY_CELL);
}

TEST_F(Behaviours, ADragonWithTheLowestRateNeverSpits) {
    put_player_at(15, 5);
    set(5, 5, {DRAGON, 4, 0x00});
    for (int k = 0; k < 300; ++k) run(update_dragon, 5, 5);
    EXPECT_EQ(level(6, 5), EMPTY_CELL);
    EXPECT_TRUE(sounds.empty());
    set(5, 5, {DRAGON, 4, 0x03});
    for (int k = 0; k < 40 && level(6, 5).id == SPACE; ++k) run(update_dragon, 5, 5);
    EXPECT_EQ(level(6, 5).id, SHOOTING_FIRE);
}

TEST_F(Behaviours, ALazerGunFiresOnItsStartTime) {
    set(3, 3, {LAZER_GUN, 10, (2 << 5) | (5 << 2) | DIR_EAST});
    board().header.lazer_phase = 4;
    run(update_lazer_gun, 3, 3);
    EXPECT_EQ(level(4, 3), EMPTY_CELL);
    board().header.lazer_phase = 5;
    run(update_lazer_gun, 3, 3);
    EXPECT_EQ(level(4, 3).id, LAZER);
    EXPECT_EQ(level(4, 3).color, 10);
}

// Every creature in the open, boxed in, and boxed in with the player on one
// side: it moves, it stays, and it hurts (or steals, or explodes) as its
// row says.
struct CreatureCase {
    uint8_t id;
    uint8_t param;
    uint8_t ground;  // what it may move over
    enum { DIES, STAYS, STEALS, EXPLODES } touch;
};

class CreatureTable : public Behaviours, public ::testing::WithParamInterface<CreatureCase> {};

TEST_P(CreatureTable, FreeBlockedAndNextToThePlayer) {
    const CreatureCase c = GetParam();
    const Cell creature{c.id, 12, c.param};
    const int16_t full = health();

    // Free: within sight of the player, it leaves its cell.
    put_player_at(14, 10);
    fill(2, 2, 24, 16, {c.ground, 7, 0});
    set(14, 10, {PLAYER, 0, 0});
    set(10, 10, creature);
    random.seed(5);
    int k = 0;
    for (; k < 40 && level(10, 10) == creature; ++k) update_board(ctx());
    EXPECT_LT(k, 40) << "it never moved";

    // Blocked: it stays where it is.
    clear_layers(board());
    put_player_at(14, 10);
    set(10, 10, creature);
    box_in(10, 10);
    updates(40);
    EXPECT_EQ(level(10, 10).id, c.id);
    EXPECT_EQ(health(), full);

    // Next to the player.
    clear_layers(board());
    put_player_at(11, 10);
    set_counter(ctx(), "GEMS", 5, 0);
    set(10, 10, creature);
    box_in(10, 10);
    set(11, 10, {PLAYER, 0, 0});
    for (k = 0; k < 60 && level(10, 10).id == c.id && health() == full &&
                get_counter(ctx(), "GEMS", 0) == 5;
         ++k) {
        update_board(ctx());
    }
    switch (c.touch) {
        case CreatureCase::DIES:
            EXPECT_LT(health(), full);
            EXPECT_EQ(level(10, 10), EMPTY_CELL);
            break;
        case CreatureCase::STAYS:
            EXPECT_LT(health(), full);
            EXPECT_EQ(level(10, 10).id, c.id);
            break;
        case CreatureCase::STEALS:
            EXPECT_EQ(get_counter(ctx(), "GEMS", 0), 4);
            EXPECT_EQ(level(10, 10).id, c.id);
            break;
        case CreatureCase::EXPLODES: EXPECT_EQ(level(10, 10).id, EXPLOSION); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCreature, CreatureTable,
    ::testing::Values(CreatureCase{SNAKE, 0x70 | DIR_EAST, SPACE, CreatureCase::DIES},
                      CreatureCase{EYE, 0x07, SPACE, CreatureCase::EXPLODES},
                      CreatureCase{THIEF, 0x07, SPACE, CreatureCase::STEALS},
                      CreatureCase{RUNNER, DIR_EAST, SPACE, CreatureCase::DIES},
                      CreatureCase{GHOST, 0x07, SPACE, CreatureCase::DIES},
                      CreatureCase{GHOST, 0x0F, SPACE, CreatureCase::STAYS},
                      CreatureCase{DRAGON, 0x04, SPACE, CreatureCase::STAYS},
                      CreatureCase{FISH, 0x47, STILL_WATER, CreatureCase::DIES},
                      CreatureCase{SHARK, 0x1F, LAVA, CreatureCase::DIES},
                      CreatureCase{SPIDER, 0x1F, SPACE, CreatureCase::DIES},
                      CreatureCase{SPIDER, 0x07, WEB, CreatureCase::DIES},
                      CreatureCase{GOBLIN, 0xC0, SPACE, CreatureCase::DIES},
                      CreatureCase{SPITTING_TIGER, 0x1F, SPACE, CreatureCase::DIES},
                      CreatureCase{BEAR, 0x07, SPACE, CreatureCase::DIES},
                      CreatureCase{BEAR_CUB, 0x0F, SPACE, CreatureCase::DIES}),
    [](const ::testing::TestParamInfo<CreatureCase>& param_info) {
        return std::string(thing_name(param_info.param.id)) + std::to_string(param_info.index);
    });

}  // namespace
}  // namespace kw
