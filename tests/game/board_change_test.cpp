// The board change at the end of a cycle, with a real board store: boards 0
// and 1, the player on board 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/game_cycle.h"
#include "robot/counters.h"
#include "tests/support/test_context.h"
#include "world/things.h"

namespace kw {
namespace {

// Construction ends with board 1 loaded, so a test first puts its things there and then calls
// enter_board_zero, which makes board 0 current again. Calling put after that would write to board
// 0. A change requested with set_pending_change takes effect inside the next run_cycle.
struct BoardChange : WorldFixture {
    Engine engine;
    std::vector<BuiltinEvent> events;

    BoardChange() {
        ctx().engine = &engine;
        engine.cycle.game_speed = 1;
        engine.hooks.send_builtin_label = [this](Context&, int, BuiltinEvent e) {
            events.push_back(e);
        };
        start_game(ctx());
        world().counters[COUNTER_LIVES].value = 3;
        world().counters[COUNTER_HEALTH].value = 100;
        // Board 1: 60 x 30, a time limit, and what tests put on it.
        t.store.store_current();
        // The world holds one working board, so board 0 is stored before new_board makes board 1
        // the current one; the header fields set below belong to board 1.
        t.store.new_board(1, false);
        board().header.board_width = 60;
        board().header.board_height = 30;
        board().header.time_limit = 250;
        board().header.player_dirs = 0x01;
    }

    // Rows are array_width apart, which need not equal the board's width, so an index holds for
    // the board that is current when it is computed.
    int idx(int x, int y) { return x + y * world().board.header.array_width; }
    void put(int x, int y, uint8_t id, uint8_t color) {
        board().level_id[idx(x, y)] = id;
        board().level_color[idx(x, y)] = color;
    }
    // Back to board 0 with the player at (10, 10) facing west.
    void enter_board_zero() {
        t.store.switch_board(0);
        // His old cell is emptied before he is put down again, so that board 0 does not hold two
        // player cells. The switch comes first because both calls act on the current board.
        remove_thing(world(), world().game.player_x, world().game.player_y);
        put_player(ctx(), 10, 10);
        world().game.player_x = 10;
        world().game.player_y = 10;
        // The high four bits hold the facing direction and the low four the last movement. The 2
        // differs from board 1's 1, so a test can tell which board that half came from.
        board().header.player_dirs = (DIR_WEST << 4) | 2;
    }
    // In these tests the result is true when the cycle ended in a board change and false when the
    // player stayed on his board.
    bool cycle() {
        bool first_frame = false;
        return run_cycle(ctx(), true, first_frame);
    }
};

TEST_F(BoardChange, ByAnEntranceToTheBestMatch) {
    // The candidates separate the rules: these Stairs have the right kind but the wrong colour,
    // the Cave has the wanted colour 0x01, and the Stairs in 0x31 share just the low four bits
    // with it. The Cave wins, so a full colour match outranks the kind.
    put(5, 5, STAIRS, 0x0C);
    put(20, 7, CAVE, 0x01);
    put(30, 2, STAIRS, 0x31);
    enter_board_zero();
    set_pending_change(ctx(), 1, PENDING_ENTRANCE, 0x01, STAIRS);
    EXPECT_TRUE(cycle());
    EXPECT_EQ(world().current_board, 1);
    // No blue Stairs, but another blue entrance.
    EXPECT_EQ(world().game.player_x, 20);
    EXPECT_EQ(world().game.player_y, 7);
    EXPECT_EQ(board().level_id[idx(20, 7)], PLAYER);
    EXPECT_EQ(board().under_id[idx(20, 7)], CAVE);
    // Where he started on the board (0, 0) holds him no more.
    EXPECT_NE(board().level_id[idx(0, 0)], PLAYER);
    EXPECT_EQ(world().counters[COUNTER_TIME].value, 250);
    EXPECT_EQ(world().game.restart_x, 20);
    EXPECT_EQ(world().game.restart_y, 7);
    // The facing direction comes along; the last movement is the board's.
    EXPECT_EQ(board().header.player_dirs, (DIR_WEST << 4) | 1);
    EXPECT_EQ(events, (std::vector<BuiltinEvent>{EVENT_JUSTENTERED}));
    EXPECT_EQ(engine.cycle.pending.board, -1);
    EXPECT_EQ(engine.cycle.pending.mode, PENDING_DONE);
    // The Cave itself is in the under layer; what lay below it was Space, and that is what goes to
    // under_player.
    EXPECT_EQ(world().game.under_player.id, SPACE);
}

TEST_F(BoardChange, WithNoEntranceThePlayerStaysWhereTheBoardKeptHim) {
    // The gem has the wanted colour but is no entrance, so colour alone does not attract the
    // player.
    put(3, 3, GEM, 0x01);
    enter_board_zero();
    set_pending_change(ctx(), 1, PENDING_ENTRANCE, 0x01, STAIRS);
    EXPECT_TRUE(cycle());
    EXPECT_EQ(world().game.player_x, 0);
    EXPECT_EQ(world().game.player_y, 0);
    EXPECT_EQ(board().level_id[0], PLAYER);
}

TEST_F(BoardChange, ToAPositionClampedIntoTheBoard) {
    // With a width of 60 the column 399 becomes 59, while row 12 is inside the height of 30 and
    // stays.
    put(59, 12, SENSOR, 0x09);
    board().level_param[idx(59, 12)] = 2;
    enter_board_zero();
    // Leaving west: the column 399 is the new board's last column.
    set_pending_change(ctx(), 1, PENDING_AT, 399, 12);
    EXPECT_TRUE(cycle());
    EXPECT_EQ(world().game.player_x, 59);
    EXPECT_EQ(world().game.player_y, 12);
    EXPECT_EQ(board().level_id[idx(59, 12)], PLAYER);
    // A sensor there goes under him.
    EXPECT_EQ(board().under_id[idx(59, 12)], SENSOR);
    EXPECT_EQ(board().under_param[idx(59, 12)], 2);
    EXPECT_EQ(board().level_id[0], SPACE);
}

// The parameter of these cells names a record: robots sit in one array, scrolls and signs together
// in another. Covering the cell has to free that record, because the under layer keeps Space and
// no longer refers to it.
TEST_F(BoardChange, PuttingThePlayerFreesTheRecordsHeCovers) {
    enter_board_zero();
    struct Case {
        uint8_t id;
        uint8_t slot;
    };
    for (const Case& c :
         {Case{ROBOT, 4}, Case{PUSHABLE_ROBOT, 5}, Case{SCROLL, 6}, Case{SIGN, 7}}) {
        SCOPED_TRACE(int(c.id));
        const bool robot = c.id == ROBOT || c.id == PUSHABLE_ROBOT;
        if (robot) {
            board().robots[c.slot].used = 1;
        } else {
            board().scrolls[c.slot].used = 1;
        }
        put(20, 20, c.id, 7);
        board().level_param[idx(20, 20)] = c.slot;
        put_player(ctx(), 20, 20);
        EXPECT_EQ(robot ? board().robots[c.slot].used : board().scrolls[c.slot].used, 0);
        EXPECT_EQ(board().level_id[idx(20, 20)], PLAYER);
        EXPECT_EQ(board().under_id[idx(20, 20)], SPACE);
        // He steps away again so that the next case does not write its thing over the player's
        // cell.
        put_player(ctx(), 10, 10);
    }
}

TEST_F(BoardChange, ArrivingOnIceKeepsTheSlide) {
    put(4, 4, ICE, 0x3B);
    enter_board_zero();
    set_pending_change(ctx(), 1, PENDING_AT, 4, 4);
    EXPECT_TRUE(cycle());
    // The last movement is still the 2 from board 0; on the Cave of the first test it became board
    // 1's 1.
    EXPECT_EQ(board().header.player_dirs, (DIR_WEST << 4) | 2);
}

TEST_F(BoardChange, DeathTeleportToAnotherBoard) {
    enter_board_zero();
    world().header.death_board = 1;
    world().header.death_x = 7;
    world().header.death_y = 8;
    // Zero health costs one life, 3 to 2, and the same cycle carries him to the death position
    // without a change requested by the test.
    world().counters[COUNTER_HEALTH].value = 0;
    EXPECT_TRUE(cycle());
    EXPECT_EQ(world().current_board, 1);
    EXPECT_EQ(world().game.player_x, 7);
    EXPECT_EQ(world().game.player_y, 8);
    EXPECT_EQ(world().counters[COUNTER_LIVES].value, 2);
}

TEST_F(BoardChange, AChangeToAMissingBoardIsDropped) {
    enter_board_zero();
    set_pending_change(ctx(), 9, PENDING_AT, 1, 1);
    EXPECT_FALSE(cycle());
    EXPECT_EQ(world().current_board, 0);
    // The request is cleared although it failed, so the next cycle does not try it again.
    EXPECT_EQ(engine.cycle.pending.board, -1);
    EXPECT_TRUE(t.reporter.reports().empty());
}

TEST_F(BoardChange, ARobotMovingThePlayerOntoAnEntranceTakesHimThrough) {
    put(6, 6, STAIRS, 0x01);
    enter_board_zero();
    // A Cave on board 0 leading to board 1; the global robot's turn moves the
    // player onto it.
    board().level_id[idx(11, 10)] = CAVE;
    board().level_color[idx(11, 10)] = 0x01;
    board().level_param[idx(11, 10)] = 1;
    std::vector<int> sounds;
    engine.hooks.play_sfx = [&](Context&, int n) { sounds.push_back(n); };
    // He starts the cycle at (10, 10) and is moved while it runs, so the entrance has to be
    // noticed after the robot's turn, in the same cycle.
    engine.hooks.run_robot = [&](Context& c, int, int, int) { put_player(c, 11, 10); };
    EXPECT_TRUE(cycle());
    EXPECT_EQ(sounds, (std::vector<int>{37}));
    EXPECT_EQ(world().current_board, 1);
    // A Cave wanted, none there: another entrance of the colour.
    EXPECT_EQ(world().game.player_x, 6);
    EXPECT_EQ(world().game.player_y, 6);
}

TEST_F(BoardChange, OnlyANewlyReachedEntranceTakesHimThrough) {
    enter_board_zero();
    board().level_id[idx(5, 5)] = STAIRS;
    board().level_color[idx(5, 5)] = 0x01;
    board().level_param[idx(5, 5)] = 1;
    std::vector<int> sounds;
    engine.hooks.play_sfx = [&](Context&, int n) { sounds.push_back(n); };

    // The restart after a hurt puts him on the Stairs: that is no way in.
    world().game.restart_x = 5;
    world().game.restart_y = 5;
    board().header.restart_if_hurt = 1;
    // Losing 10 health during the board update triggers the restart, which moves him to (5, 5)
    // within this cycle.
    engine.hooks.update_board = [](Context& c) { dec_counter(c, "HEALTH", 10, 0); };
    EXPECT_FALSE(cycle());
    EXPECT_EQ(world().current_board, 0);
    EXPECT_EQ(world().game.player_x, 5);
    EXPECT_EQ(board().under_id[idx(5, 5)], STAIRS);
    EXPECT_TRUE(sounds.empty());

    // Standing on it already, he does not go through either.
    engine.hooks.update_board = nullptr;
    // With the hook gone he is not hurt again, so this cycle begins and ends with him on the
    // Stairs.
    EXPECT_FALSE(cycle());
    EXPECT_EQ(world().current_board, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BoardChange, TheScreenGoesDarkAndTheNextCycleFadesIn) {
    enter_board_zero();
    t.palette.init_palette();
    t.palette.set_rgb(0, 10, 20, 30);
    struct Case {
        int mode;
        bool faded_before;
        bool want_first_frame, want_faded;
    };
    const Case cases[] = {
        {PENDING_AT, false, true, true},          // dark now, faded in by the next cycle
        {PENDING_AT, true, false, true},          // a robot faded out: it stays dark
        {PENDING_AT_QUIET, false, false, false},  // no fades at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.faded_before) t.palette.fade_out_now();
        // The destination alternates between boards 1 and 0, so that each case is a change to the
        // other board.
        set_pending_change(ctx(), world().current_board == 0 ? 1 : 0, c.mode, 2, 2);
        bool first_frame = false;
        EXPECT_TRUE(run_cycle(ctx(), true, first_frame));
        EXPECT_EQ(first_frame, c.want_first_frame);
        EXPECT_EQ(t.palette.palette_faded(), c.want_faded);
        // A fade leaves the stored colour alone, so the same values come back even while the
        // screen is dark.
        EXPECT_EQ(t.palette.get_rgb(0), (Rgb6{10, 20, 30}));
        if (first_frame) {
            // The flag set by the change is handed to the next cycle, which fades in and clears
            // it.
            run_cycle(ctx(), true, first_frame);
            EXPECT_FALSE(first_frame);
            EXPECT_FALSE(t.palette.palette_faded());
        }
        t.palette.fade_in_now();
    }
}

TEST_F(BoardChange, TheMusicFadeStopsAtItsTarget) {
    enter_board_zero();
    BoardHeader& h = board().header;
    h.music_volume = 20;
    h.volume_step = -8;
    h.volume_target = 5;
    t.music.calls.clear();
    for (int i = 0; i < 4; ++i) cycle();
    // The volume goes from 20 to 12; the next step would give 4, past the target, so it stops at
    // 5. The step is then zero, and the last two of the four cycles make no call.
    EXPECT_EQ(t.music.calls, (std::vector<std::string>{"volume 12", "volume 5"}));
    EXPECT_EQ(h.music_volume, 5);
    EXPECT_EQ(h.volume_step, 0);

    // A fade in never runs past full volume.
    h.music_volume = 250;
    h.volume_step = 8;
    h.volume_target = 255;
    cycle();
    // 250 + 8 is 258, which would wrap to 2 in a byte; the result has to stop at 255.
    EXPECT_EQ(h.music_volume, 255);
    EXPECT_EQ(h.volume_step, 0);
}

}  // namespace
}  // namespace kw
