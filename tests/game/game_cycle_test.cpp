/*
 * Drives run_cycle, the timers, the arrival search and the message functions on a small prepared
 * world. Most tests set held keys, counters or timers by hand, run some cycles, and read what the
 * replaced engine hooks recorded together with the counters, message and board cells left behind.
 * Keys, counters and timers carry over from one cycle to the next, so the steps within a test
 * depend on their order. A second fixture adds a screen and palette, for the drawing and pacing
 * steps that have nothing to work on without them.
 */
#include "game/game_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/inventory.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "platform/platform.h"
#include "robot/counters.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/random.h"
#include "screen/text_screen.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// The order matters: the fixture copies name i into counter slot i, while the tests read slots by
// their COUNTER_ index and set INVINCO by its name.
constexpr const char* INVENTORY[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};

// A blank board with the player at (10, 10) and a game started: what the
// cycle does is watched through the engine's hooks. Nothing draws: there is
// no screen, so the cycle's frame and pacing steps have nothing to act on.
struct CycleTest : ::testing::Test {
    std::unique_ptr<World> world = std::make_unique<World>();
    Engine engine;
    HeadlessTimer timer;
    // Built from timer, as keyboard is built from input, so these three must stay declared in this
    // order.
    HeadlessInput input{timer};
    Keyboard keyboard{input};
    // A fixed seed, so that random draws such as the wind's repeat on each run.
    Random random{1234};
    Context ctx;

    // Directions given to the player_move hook, whether by a held arrow or by the wind.
    std::vector<int> moves;
    std::vector<int> shots;
    std::vector<int> sounds;
    std::vector<BuiltinEvent> events;
    int updates = 0;
    int robot_turns = 0;

    CycleTest() {
        Board& b = world->board;
        clear_layers(b);
        b.update_marks.fill(0);
        b.level_id[idx(10, 10)] = PLAYER;
        world->game.player_x = 10;
        world->game.player_y = 10;
        world->game.restart_x = 10;
        world->game.restart_y = 10;
        for (int i = 0; i < 9; ++i) std::strcpy(world->counters[i].name, INVENTORY[i]);
        // With health at 0 the first cycle would already cost a life, as the death tests show.
        world->counters[COUNTER_LIVES].value = 3;
        world->counters[COUNTER_HEALTH].value = 100;

        ctx.world = world.get();
        ctx.engine = &engine;
        ctx.keyboard = &keyboard;
        ctx.random = &random;
        // Speed 1 is the one that adds no waiting; see PacingByGameSpeed.
        engine.cycle.game_speed = 1;

        EngineHooks& h = engine.hooks;
        // Only records the direction. The player's cell and coordinates stay put, so an arrow can
        // be held for many cycles without the player running into anything.
        h.player_move = [this](Context&, int dir) {
            moves.push_back(dir);
            return 0;
        };
        h.shoot_bullet = [this](Context&, int, int, int dir, BulletOwner owner) {
            EXPECT_EQ(owner, OWNER_PLAYER);
            shots.push_back(dir);
        };
        h.play_sfx = [this](Context&, int n) { sounds.push_back(n); };
        h.send_builtin_label = [this](Context&, int, BuiltinEvent e) { events.push_back(e); };
        h.update_board = [this](Context&) { ++updates; };
        // The global robot stands on no cell, so its turn comes with -1, -1 in place of a
        // position.
        h.run_robot = [this](Context&, int slot, int x, int y) {
            EXPECT_EQ(slot, GLOBAL_ROBOT);
            EXPECT_EQ(x, -1);
            EXPECT_EQ(y, -1);
            ++robot_turns;
        };
    }

    int idx(int x, int y) const { return x + y * world->board.header.array_width; }
    // Each call passes a new false for first_frame, so tests of the first frame's fade call
    // run_cycle themselves.
    bool cycle(bool playing = true) {
        bool first_frame = false;
        return run_cycle(ctx, playing, first_frame);
    }
    int16_t value(int entry) const { return world->counters[entry].value; }
    std::string message() const { return world->board.header.bottom_message; }
};

TEST_F(CycleTest, AHeldArrowMovesOnCyclesOneFourAndFive) {
    keyboard.set_held_key(HELD_RIGHT, 1);  // went down just before cycle 1
    std::vector<size_t> after;
    for (int i = 0; i < 6; ++i) {
        cycle();
        after.push_back(moves.size());
    }
    // Running totals: a step in cycle 1, none in 2 and 3, then one in each of 4, 5 and 6. A short
    // press therefore gives a single step.
    EXPECT_EQ(after, (std::vector<size_t>{1, 1, 1, 2, 3, 4}));
    EXPECT_EQ(moves[0], DIR_EAST);
    // The high four bits hold the direction as it is; the low four, checked in the wind test, hold
    // it plus one.
    EXPECT_EQ(world->board.header.player_dirs >> 4, DIR_EAST);
    EXPECT_EQ(robot_turns, 6);
    EXPECT_EQ(updates, 6);
}

TEST_F(CycleTest, KeyOrderAndLocks) {
    // Up and down together walk up only.
    keyboard.set_held_key(HELD_UP, 1);
    keyboard.set_held_key(HELD_DOWN, 1);
    cycle();
    EXPECT_EQ(moves, (std::vector<int>{DIR_NORTH}));
    // Up acted first, so Down was not reached and its count did not advance.
    EXPECT_EQ(keyboard.held_key(HELD_DOWN), 1);

    // A lock on north-south skips those arrows; the next held one acts.
    moves.clear();
    keyboard.set_held_key(HELD_UP, 1);
    keyboard.set_held_key(HELD_LEFT, 1);
    // Down is still held from the first part, so the lock has to pass over both arrows before Left
    // acts.
    world->board.header.player_lock_ns = 1;
    cycle();
    EXPECT_EQ(moves, (std::vector<int>{DIR_WEST}));
    // A locked arrow is not counted either: it stays at 1, as if just pressed.
    EXPECT_EQ(keyboard.held_key(HELD_UP), 1);

    // Not playing, or after the game is over, the keys do nothing.
    moves.clear();
    world->board.header.player_lock_ns = 0;
    // Up at 1 with the lock off would step at once, so an empty list below shows that the keys
    // were ignored.
    keyboard.set_held_key(HELD_UP, 1);
    cycle(false);
    engine.cycle.game_over = true;
    cycle();
    EXPECT_TRUE(moves.empty());
}

TEST_F(CycleTest, ShootingEverySecondCycleWhileAmmoLasts) {
    world->counters[COUNTER_AMMO].value = 3;
    keyboard.set_held_key(HELD_SPACE, 1);
    keyboard.set_held_key(HELD_LEFT, 1);
    keyboard.set_held_key(HELD_RIGHT, 1);  // with left: shoots right
    std::vector<size_t> after;
    for (int i = 0; i < 8; ++i) {
        cycle();
        after.push_back(shots.size());
    }
    // Shots fall in cycles 1, 3 and 5 and use up the three rounds. A further attempt finds none
    // left and brings the message instead.
    EXPECT_EQ(after, (std::vector<size_t>{1, 1, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(shots, (std::vector<int>{DIR_EAST, DIR_EAST, DIR_EAST}));
    EXPECT_EQ(value(COUNTER_AMMO), 0);
    EXPECT_TRUE(moves.empty());  // the space bar held keeps the player still
    EXPECT_EQ(message(), "You are out of ammo!");
    // One sound 28 for each of the three shots; the attempt without ammo plays 30 instead.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 28), 3);
    EXPECT_EQ(sounds.back(), 30);

    // Space alone shoots nothing and says nothing.
    shots.clear();
    // Cleared by hand, since the message about the ammo would otherwise still be standing and hide
    // whether this cycle wrote one.
    world->board.header.bottom_message[0] = '\0';
    keyboard.set_held_key(HELD_LEFT, 0);
    keyboard.set_held_key(HELD_RIGHT, 0);
    cycle();
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(message(), "");

    keyboard.set_held_key(HELD_UP, 1);
    // Ammo is still 0, so the message below also shows that the board's ban is looked at before
    // the ammo.
    world->board.header.can_shoot = 0;
    cycle();
    EXPECT_EQ(message(), "Can't shoot here!");
}

TEST_F(CycleTest, LayingBombs) {
    Board& b = world->board;
    const int here = idx(10, 10);
    b.under_id[here] = CARPET;
    b.under_color[here] = 4;
    world->counters[COUNTER_HIBOMBS].value = 2;
    // Type 1 takes its bombs from HIBOMBS; type 0, used further down, is the low strength kind.
    engine.cycle.bomb_type = 1;
    keyboard.set_held_key(HELD_DELETE, 1);
    cycle();
    // The player occupies the top layer, so the bomb goes into the under layer. The carpet it
    // displaces is kept in game.under_player, or it would be lost.
    EXPECT_EQ(b.under_id[here], LIT_BOMB);
    EXPECT_EQ(b.under_color[here], 8);
    EXPECT_EQ(b.under_param[here], 128);
    EXPECT_EQ(world->game.under_player.id, CARPET);
    EXPECT_EQ(value(COUNTER_HIBOMBS), 1);
    EXPECT_EQ(sounds, (std::vector<int>{34}));
    // A lit bomb already under the player: nothing more.
    cycle();
    // Delete is still held, so without the look at what lies under the player each further cycle
    // would use up another bomb.
    EXPECT_EQ(value(COUNTER_HIBOMBS), 1);

    // Under an entrance nothing happens and nothing is said.
    sounds.clear();
    b.under_id[here] = STAIRS;
    cycle();
    EXPECT_EQ(b.under_id[here], STAIRS);
    EXPECT_EQ(value(COUNTER_HIBOMBS), 1);
    EXPECT_TRUE(sounds.empty());

    b.under_id[here] = FLOOR;
    engine.cycle.bomb_type = 0;
    cycle();
    EXPECT_EQ(message(), "You are out of low strength bombs!");
    EXPECT_EQ(sounds, (std::vector<int>{32}));
    // There are still no low strength bombs, so the new message shows that the board's ban comes
    // before the count.
    b.header.can_bomb = 0;
    cycle();
    EXPECT_EQ(message(), "Can't bomb here!");
}

TEST_F(CycleTest, TimeRunsOutEveryOtherCycle) {
    world->counters[COUNTER_TIME].value = 1;
    world->board.header.time_limit = 100;
    cycle();
    EXPECT_EQ(value(COUNTER_TIME), 1);
    cycle();
    // The second cycle takes the last unit, and within that cycle the counter is refilled from
    // time_limit: 1 to 0 to 100. Running out costs 10 health, 100 - 10 = 90, and sends the hurt
    // event checked below.
    EXPECT_EQ(value(COUNTER_TIME), 100);
    EXPECT_EQ(value(COUNTER_HEALTH), 90);
    EXPECT_EQ(message(), "Out of time!");
    // Shown before the timers count down in the same cycle.
    EXPECT_EQ(world->board.header.message_timer, MESSAGE_CYCLES - 1);
    EXPECT_EQ(sounds, (std::vector<int>{42}));
    EXPECT_EQ(events, (std::vector<BuiltinEvent>{EVENT_PLAYERHURT}));
}

TEST_F(CycleTest, FrozenAndSlowedTime) {
    world->counters[COUNTER_TIME].value = 50;
    world->game.freeze_timer = 4;
    const int8_t phase = world->board.header.lazer_phase;
    // The timer goes from 4 to 0 over these cycles, and the fourth is still frozen: no board
    // update, no time taken, no step of the lazer phase.
    for (int i = 0; i < 4; ++i) cycle();
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(value(COUNTER_TIME), 50);
    EXPECT_EQ(world->board.header.lazer_phase, phase);
    EXPECT_EQ(world->game.freeze_timer, 0);
    EXPECT_EQ(robot_turns, 4);  // the global robot still takes its turns

    world->game.slow_timer = 10;
    for (int i = 0; i < 6; ++i) cycle();
    // Slowed, the board is updated in every second cycle, so 6 cycles give 3 updates.
    EXPECT_EQ(updates, 3);
}

TEST_F(CycleTest, TheWindBlowsInFourOfNineCycles) {
    world->game.wind_timer = 200;
    // The cycles run as not playing, which shuts out the keys, so each move recorded here is the
    // wind's.
    for (int i = 0; i < 180; ++i) {
        const size_t before = moves.size();
        cycle(false);
        if (moves.size() > before) {
            // The direction blown is recorded as the last movement.
            EXPECT_EQ(world->board.header.player_dirs & 0x0F, moves.back() + 1);
        }
    }
    // One off per cycle: 200 - 180 = 20. The expected number of moves is 180 x 4 / 9 = 80, and the
    // bounds leave 30 on either side because the wind is drawn at random.
    EXPECT_EQ(world->game.wind_timer, 20);
    EXPECT_GT(moves.size(), 50u);
    EXPECT_LT(moves.size(), 110u);
    for (int d = 0; d < 4; ++d) EXPECT_NE(std::count(moves.begin(), moves.end(), d), 0);
}

TEST_F(CycleTest, TimersAndTheLazerClock) {
    GameState& g = world->game;
    g.blind_timer = 2;
    g.wind_timer = 0;
    g.scroll_flash_color = 15;
    world->board.header.message_timer = 1;
    world->board.header.lazer_phase = 7;
    update_timers(ctx, false);
    update_timers(ctx, false);
    EXPECT_EQ(g.blind_timer, 0);
    // Started at 1 and updated twice: it stops at 0 instead of going below.
    EXPECT_EQ(world->board.header.message_timer, 0);
    EXPECT_EQ(g.scroll_flash_color, 7);
    // The phase is signed and wraps to its negative end, not to 0: two steps take it from 7 to -6.
    EXPECT_EQ(world->board.header.lazer_phase, -6);
}

TEST_F(CycleTest, InvincibilityRunsOut) {
    // A reference into the table, so the last check reads the live colour and not a copy.
    uint8_t& color = world->things.id_chars[PLAYER_COLOR_ENTRY];
    color = 27;
    // Goes through set_counter, where other tests write the value directly, because setting it
    // this way is what saves the player's colour for restoring at the end.
    set_counter(ctx, "INVINCO", 3, 0);
    EXPECT_EQ(world->game.saved_player_color, 27);
    update_timers(ctx, false);
    update_timers(ctx, false);
    EXPECT_EQ(value(COUNTER_INVINCO), 1);
    update_timers(ctx, false);
    EXPECT_EQ(value(COUNTER_INVINCO), 0);
    EXPECT_EQ(color, 27);
    // The updates to 2 and 1 each play 17; the one that reaches 0 plays 18 and puts the colour
    // back.
    EXPECT_EQ(sounds, (std::vector<int>{17, 17, 18}));
}

TEST_F(CycleTest, DeathOnThisBoardByEachDeathBoardSetting) {
    // Makes death board 2 in the last case the board already being played, so no other board has
    // to be loaded.
    world->current_board = 2;
    world->header.death_x = 30;
    world->header.death_y = 5;
    world->header.starting_health = 80;
    struct Case {
        uint8_t death_board;
        int want_x, want_y;
    };
    const Case cases[] = {
        {254, 12, 12},  // stays where he is
        {255, 10, 10},  // back to where he entered the board
        {2, 30, 5},     // a teleport to the current board moves him
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.death_board));
        world->header.death_board = c.death_board;
        // The previous case may have moved the player. The restart position stays at (10, 10),
        // which the 255 case relies on.
        put_player(ctx, 12, 12);
        world->counters[COUNTER_LIVES].value = 3;
        world->counters[COUNTER_HEALTH].value = 0;
        sounds.clear();
        EXPECT_FALSE(cycle());
        EXPECT_EQ(value(COUNTER_LIVES), 2);
        EXPECT_EQ(value(COUNTER_HEALTH), 80);
        EXPECT_EQ(message(), "You have died...");
        EXPECT_EQ(sounds, (std::vector<int>{23}));
        EXPECT_EQ(world->game.player_x, c.want_x);
        EXPECT_EQ(world->game.player_y, c.want_y);
        EXPECT_EQ(world->board.level_id[idx(c.want_x, c.want_y)], PLAYER);
        // The cell left behind must be emptied: with two player cells on a board, find_player
        // takes the first in array order, which may be the wrong one.
        if (c.want_x != 12) {
            EXPECT_EQ(world->board.level_id[idx(12, 12)], SPACE);
        }
        EXPECT_FALSE(engine.cycle.game_over);
    }
}

TEST_F(CycleTest, TheEndgameTeleportHappensOnce) {
    world->current_board = 2;
    world->header.endgame_board = 2;
    world->header.endgame_x = 40;
    world->header.endgame_y = 3;
    world->header.game_over_sfx = 1;
    world->counters[COUNTER_LIVES].value = 1;
    world->counters[COUNTER_HEALTH].value = 0;
    // The last life goes, and in the same cycle the endgame takes over.
    cycle();
    EXPECT_EQ(world->game.player_x, 40);
    EXPECT_EQ(world->game.player_y, 3);
    // Using the endgame clears its board number, which is why it cannot happen twice. It also
    // hands back one life and one point of health, so play goes on.
    EXPECT_EQ(world->header.endgame_board, NO_BOARD);
    EXPECT_EQ(value(COUNTER_LIVES), 1);
    EXPECT_EQ(value(COUNTER_HEALTH), 1);
    EXPECT_FALSE(engine.cycle.game_over);

    sounds.clear();
    world->counters[COUNTER_HEALTH].value = 0;
    // The same death again, now without an endgame to go to: lives go from 1 to 0 and the game is
    // over. Sound 23 marks the lost life, 24 the end.
    cycle();
    EXPECT_EQ(value(COUNTER_LIVES), 0);
    EXPECT_TRUE(engine.cycle.game_over);
    EXPECT_EQ(message(), "Game over");
    EXPECT_EQ(world->board.header.message_row, 24);
    EXPECT_EQ(world->board.header.message_column, 255);
    EXPECT_EQ(sounds, (std::vector<int>{23, 24}));
}

TEST_F(CycleTest, ArrivalEntranceByClass) {
    // Entering by a blue (colour 1) Stairs. Each row of the table adds one
    // more candidate cell; the best class present wins, the last cell of a
    // class counting.
    struct Candidate {
        int x, y;
        uint8_t id, color;
    };
    const Candidate any_stairs{5, 5, STAIRS, 0x0C};          // class 4
    // The low four bits of a colour are the foreground, the high four the background: 0x21 shares
    // only its foreground with the wanted 0x01.
    const Candidate blue_fg_entrance{6, 5, CAVE, 0x21};      // class 3
    const Candidate blue_fg_stairs{7, 5, STAIRS, 0x31};      // class 2
    const Candidate blue_entrance{8, 5, WHIRLPOOL3, 0x01};   // class 1
    const Candidate blue_stairs{9, 5, STAIRS, 0x01};         // class 0
    // Row 20 comes after row 5 in array order. One case lists this cell first and it still wins,
    // so the place on the board decides, not the order of writing.
    const Candidate later_blue_stairs{9, 20, STAIRS, 0x01};  // class 0, later
    struct Case {
        std::vector<Candidate> board;
        int want_x, want_y;
    };
    const Case cases[] = {
        {{}, -1, -1},
        {{{4, 4, GEM, 0x01}}, -1, -1},
        {{any_stairs}, 5, 5},
        {{any_stairs, blue_fg_entrance}, 6, 5},
        {{any_stairs, blue_fg_entrance, blue_fg_stairs}, 7, 5},
        {{blue_fg_stairs, blue_entrance, any_stairs}, 8, 5},
        {{blue_fg_stairs, blue_entrance, blue_stairs}, 9, 5},
        {{later_blue_stairs, blue_stairs, any_stairs}, 9, 20},
        // Another entrance in exactly the wanted colour is class 1.
        {{{3, 3, CAVE, 0x01}, any_stairs}, 3, 3},
    };
    for (const Case& c : cases) {
        Board& b = world->board;
        // Removes the player and the cells of the case before; one better entrance left over would
        // decide the next result.
        b.level_id.fill(0);
        b.level_color.fill(7);
        for (const Candidate& k : c.board) {
            b.level_id[idx(k.x, k.y)] = k.id;
            b.level_color[idx(k.x, k.y)] = k.color;
        }
        const CellPos p = find_arrival_entrance(b, 0x01, STAIRS);
        EXPECT_EQ(p.x, c.want_x) << "case with " << c.board.size() << " cells";
        EXPECT_EQ(p.y, c.want_y) << "case with " << c.board.size() << " cells";
    }
    // Whirlpools of every stage are one kind, in the cells and in the wish.
    Board& b = world->board;
    // The colours of the last case may remain, but an empty cell is no candidate whatever its
    // colour.
    b.level_id.fill(0);
    b.level_id[idx(2, 2)] = WHIRLPOOL4;
    b.level_color[idx(2, 2)] = 0x0E;
    const CellPos p = find_arrival_entrance(b, 0x0E, WHIRLPOOL2);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 2);
}

// The same with a screen, a palette and the headless clock.
struct CycleFrameTest : CycleTest {
    HeadlessDisplay display;
    TextScreen screen{display};
    Charset charset{display};
    Palette palette{display};
    Platform platform;

    CycleFrameTest() {
        platform.display = &display;
        platform.input = &input;
        // The base fixture's own timer, so the clock the pacing test reads is the one the cycle
        // waits on.
        platform.timer = &timer;
        ctx.platform = &platform;
        ctx.screen = &screen;
        ctx.charset = &charset;
        ctx.palette = &palette;
        // Fills the tables that give things their characters, which the frame test needs to find
        // the player's on the screen.
        reset_thing_tables(world->things);
    }
};

TEST_F(CycleFrameTest, TheFrameIsDrawnOnTheHiddenPageAndShown) {
    bool first_frame = true;
    // Starts from a dark palette, so that the first frame has something to fade in.
    palette.fade_out_now();
    EXPECT_EQ(screen.visible_page(), 0);
    run_cycle(ctx, true, first_frame);
    EXPECT_FALSE(first_frame);
    EXPECT_FALSE(palette.palette_faded());
    EXPECT_EQ(screen.visible_page(), 1);
    // The viewport starts at (3, 2) and the board at its top-left: the
    // player at (10, 10) shows at (13, 12), the smiley.
    EXPECT_EQ(screen.cell(13, 12, 1).ch, 2);
    // The two pages take turns: the first frame showed page 1, so this one shows page 0.
    run_cycle(ctx, true, first_frame);
    EXPECT_EQ(screen.visible_page(), 0);

    // A change pending without fades or the frame (a robot's teleport)
    // leaves the pages as they are.
    set_pending_change(ctx, 0, PENDING_AT_QUIET, 3, 3);
    run_cycle(ctx, true, first_frame);
    // A frame drawn as usual would have switched to page 1.
    EXPECT_EQ(screen.visible_page(), 0);
}

TEST_F(CycleFrameTest, PacingByGameSpeed) {
    struct Case {
        uint8_t speed;
        uint64_t min_ticks, max_ticks;
    };
    // Speed 1 does not wait; the others wait out (speed - 1) x 8 ticks, and
    // a retrace first.
    const Case cases[] = {{1, 0, 0}, {2, 8, 16}, {4, 24, 32}, {9, 64, 72}};
    for (const Case& c : cases) {
        engine.cycle.game_speed = c.speed;
        const uint64_t before = timer.ticks();
        cycle();
        // For speed 4 the wait is 3 x 8 = 24 ticks. The upper limit of 32 leaves 8 more for the
        // retrace.
        const uint64_t took = timer.ticks() - before;
        EXPECT_GE(took, c.min_ticks) << int(c.speed);
        EXPECT_LE(took, c.max_ticks) << int(c.speed);
    }
}

TEST(Messages, CutToEightyCharacters) {
    auto world = std::make_unique<World>();
    show_message(*world, std::string(100, 'x'));
    EXPECT_EQ(std::string(world->board.header.bottom_message), std::string(80, 'x'));
    EXPECT_EQ(world->board.header.message_timer, MESSAGE_CYCLES);
    show_message_number(*world, "Inside the chest you find ", 25, " coins.");
    EXPECT_STREQ(world->board.header.bottom_message, "Inside the chest you find 25 coins.");
    // With empty texts on both sides only the number is left, its sign included.
    show_message_number(*world, "", -3, "");
    EXPECT_STREQ(world->board.header.bottom_message, "-3");
}

}  // namespace
}  // namespace kw
