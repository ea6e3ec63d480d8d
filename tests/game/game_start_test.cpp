// Starting a game on a board and going on with a saved one, as the title
// screen and kwtool run do.
#include "game/game_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine.h"
#include "robot/counters.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// Records the built-in labels the engine sends.
struct Labels {
    std::vector<int> sent;
    explicit Labels(Engine& engine) {
        engine.hooks.send_builtin_label = [this](Context&, int slot, BuiltinEvent event) {
            EXPECT_EQ(slot, 0);  // to all robots
            sent.push_back(event);
        };
    }
};

// A world of boards 0 and 3: board 3 with its own music, a time limit and the
// player at (6, 2); board 0 with the player at (1, 1).
void make_boards(FileSide& s) {
    s.board().level_id[0] = SPACE;
    s.board().level_id[1 + 1 * 100] = PLAYER;
    std::strcpy(s.board().header.mod_name, "TITLE.MOD");
    s.t.store.store_current();
    s.t.store.new_board(3, false);
    s.board().level_id[0] = SPACE;
    s.board().level_id[6 + 2 * 100] = PLAYER;
    s.board().header.time_limit = 42;
    std::strcpy(s.board().header.mod_name, "THREE.MOD");
    s.t.store.store_current();
}

TEST(GameStart, StartingAGameEntersTheBoardAndTellsTheRobots) {
    FileSide s;
    make_boards(s);
    Labels labels(*s.ctx().engine);
    s.world().game.score = 99;
    s.t.music.calls.clear();
    start_game_on_board(s.ctx(), 3);
    EXPECT_EQ(s.world().current_board, 3);
    EXPECT_EQ(s.world().game.score, 0u);  // the game state was reset
    EXPECT_EQ(s.world().game.player_x, 6);
    EXPECT_EQ(s.world().game.player_y, 2);
    EXPECT_EQ(s.world().game.restart_x, 6);
    EXPECT_EQ(s.world().game.restart_y, 2);
    EXPECT_EQ(get_counter(s.ctx(), "TIME", 0), 42);
    EXPECT_EQ(labels.sent, (std::vector<int>{EVENT_JUSTENTERED, EVENT_JUSTLOADED}));
    EXPECT_EQ(s.t.music.calls, (std::vector<std::string>{"load THREE.MOD", "volume 255"}));
}

// A saved game goes on on its current board, or on board 0 when the file
// names a board it does not hold: such a file loads.
TEST(GameStart, ASavedGameGoesOnOnItsBoardOrOnBoard0) {
    struct Case {
        uint8_t saved_board;
        int goes_on_on;
        const char* music;
    } cases[] = {
        {3, 3, "load THREE.MOD"},
        {7, 0, "load TITLE.MOD"},    // in the table's range, not stored
        {200, 0, "load TITLE.MOD"},  // past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.saved_board});
        FileSide a;
        make_boards(a);
        a.world().current_board = c.saved_board;
        ASSERT_EQ(a.save("GAME.SAV", true), 0);

        FileSide b;
        std::filesystem::copy_file(a.path("GAME.SAV"), b.path("GAME.SAV"));
        LoadDetails details;
        ASSERT_EQ(b.load("GAME.SAV", PASSWORD_PLAY, true, &details), 0)
            << (b.t.reporter.reports().empty() ? "" : b.t.reporter.reports()[0].message);
        EXPECT_TRUE(b.t.reporter.reports().empty());
        EXPECT_EQ(details.current_board, c.saved_board);

        Labels labels(*b.ctx().engine);
        b.t.music.calls.clear();
        resume_saved_game(b.ctx(), details.current_board);
        EXPECT_EQ(b.world().current_board, c.goes_on_on);
        EXPECT_EQ(b.world().game.player_x, c.goes_on_on == 3 ? 6 : 1);
        ASSERT_FALSE(b.t.music.calls.empty());
        EXPECT_EQ(b.t.music.calls.back(), c.music);
        EXPECT_EQ(labels.sent, (std::vector<int>{EVENT_JUSTLOADED}));
    }
}

}  // namespace
}  // namespace kw::test
