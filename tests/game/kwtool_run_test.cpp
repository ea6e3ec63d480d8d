// kwtool run, as a user runs it, on worlds written by the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

// The state a run wrote; an empty object when it is not JSON.
nlohmann::json state_of(const std::vector<uint8_t>& bytes) {
    nlohmann::json state = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return state.is_discarded() ? nlohmann::json::object() : state;
}

// A world whose first board is board 0, 60 x 20, with a time limit of 3, the
// player at (4, 6) and a message-free start.
struct RunTool : ::testing::Test {
    FileSide s;
    RunTool() {
        s.board().header.board_width = 60;
        s.board().header.board_height = 20;
        s.board().header.time_limit = 3;
        s.board().level_id[0] = SPACE;
        s.board().level_id[4 + 6 * 100] = PLAYER;
        std::strcpy(s.world().board_names[0], "Start \x02");
        s.t.store.store_current();  // a world is saved from its stored boards
    }
};

TEST_F(RunTool, PlaysTheCyclesAndWritesTheState) {
    ASSERT_EQ(s.save("TIMED.KWT"), 0);
    // TIME goes down every other cycle: 3, 2, 1, then out of time on cycle 6.
    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 7 --state out.json --screen out.png"), 0)
        << text_of(s.read("stderr.txt"));
    const std::string json = text_of(s.read("out.json"));
    // Compared parsed, so that the kind of each value counts (a number, not
    // its text; false, not 0) and the spacing does not.
    EXPECT_EQ(state_of(s.read("out.json")), nlohmann::json::parse(R"({
        "cycles": 7, "board": 0, "board_name": "Start \u263b", "player": {"x": 4, "y": 6},
        "counters": {"GEMS": 0, "AMMO": 0, "LOBOMBS": 0, "HIBOMBS": 0, "COINS": 0, "LIVES": 7,
                     "HEALTH": 90, "TIME": 3, "INVINCO": 0, "SCORE": 0},
        "message": "Out of time!", "message_timer": 158, "game_over": false,
        "all_counters": [["GEMS", 0], ["AMMO", 0], ["LOBOMBS", 0], ["HIBOMBS", 0], ["COINS", 0],
                         ["LIVES", 7], ["HEALTH", 90], ["TIME", 3], ["INVINCO", 0]],
        "robots": [{"slot": 200, "name": "", "x": -1, "y": -1, "status": 0, "position": 1,
                    "cycle": 1, "locked": 0, "local": 0, "loop_count": 0}],
        "score": 0})"))
        << json;

    // "-" prints the same state on standard output.
    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 7 --state -"), 0);
    EXPECT_EQ(text_of(s.read("stdout.txt")), json);

    const std::vector<uint8_t> png = s.read("out.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(text_of({png.begin() + 1, png.begin() + 4}), "PNG");

    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 2 --screen shot.pcx"), 0);
    const std::vector<uint8_t> pcx = s.read("shot.pcx");
    ASSERT_GT(pcx.size(), 128u);
    EXPECT_EQ(pcx[0], 10);  // the PCX maker byte
}

TEST_F(RunTool, KeysComeFromTheScript) {
    s.t.store.make_current(0);
    s.board().header.time_limit = 0;
    s.t.store.store_current();
    ASSERT_EQ(s.save("KEYS.KWT"), 0);
    // The space bar and an arrow held from tick 300 on (the first cycle's
    // fade-in takes its frames, then each cycle is one frame): a shot with no
    // ammo.
    const std::string script = "at 300 down SPACE\ndown RIGHT\n";
    s.write("keys.txt", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_EQ(kwtool(s.t.dir.path, "run KEYS.KWT --cycles 2 --keys keys.txt --state a.json"), 0);
    EXPECT_EQ(state_of(s.read("a.json"))["message"], "") << text_of(s.read("a.json"));
    ASSERT_EQ(kwtool(s.t.dir.path, "run KEYS.KWT --cycles 60 --keys keys.txt --state b.json"), 0)
        << text_of(s.read("stderr.txt"));
    EXPECT_EQ(state_of(s.read("b.json"))["message"], "You are out of ammo!")
        << text_of(s.read("b.json"));
}

// The player walks from the script over two gems, a key and a fish that
// hurts, opens the key's door and goes onto the stairs under it to board 1.
TEST_F(RunTool, ThePlayerWalksFromTheScriptToAnotherBoard) {
    s.t.store.make_current(0);
    Board& b = s.board();
    b.header.time_limit = 0;
    const int w = b.header.array_width;
    auto put = [&](int x, int y, uint8_t id, uint8_t color, uint8_t param) {
        s.board().level_id[x + y * w] = id;
        s.board().level_color[x + y * w] = color;
        s.board().level_param[x + y * w] = param;
    };
    put(5, 6, GEM, 0x0A, 0);
    put(6, 6, GEM, 0x0A, 0);
    put(7, 6, KEY, 0x0C, 0);
    put(8, 6, FISH, 0x01, 0x40);
    put(9, 6, DOOR, 0x0C, 8);
    s.board().under_id[9 + 6 * w] = STAIRS;
    s.board().under_color[9 + 6 * w] = 0x1A;
    s.board().under_param[9 + 6 * w] = 1;
    s.t.store.store_current();
    s.t.store.new_board(1, false);
    s.board().header.board_width = 20;
    s.board().header.board_height = 10;
    std::strcpy(s.world().board_names[1], "Below");
    put(3, 4, STAIRS, 0x1A, 0);
    s.t.store.store_current();
    ASSERT_EQ(s.save("WALK.KWT"), 0);

    std::string script = "at 300\n";
    // Each step waits for its sound; the one that opens the door only for
    // the door's, so that he is through before it swings back.
    auto step = [&](int wait) {
        script += "down RIGHT\nwait 10\nup RIGHT\nwait " + std::to_string(wait) + "\n";
    };
    for (int i = 0; i < 4; ++i) step(400);
    step(90);
    step(400);
    s.write("walk.txt", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_EQ(kwtool(s.t.dir.path,
                     "run WALK.KWT --cycles 500 --keys walk.txt --state s.json --screen s.png "
                     "--audio s.wav"),
              0)
        << text_of(s.read("stderr.txt"));
    const nlohmann::json state = state_of(s.read("s.json"));
    EXPECT_EQ(state["board"], 1) << state;
    EXPECT_EQ(state["board_name"], "Below");
    EXPECT_EQ(state["player"], nlohmann::json::parse(R"({"x": 3, "y": 4})"));
    EXPECT_EQ(state["counters"]["GEMS"], 2);
    EXPECT_EQ(state["counters"]["HEALTH"],
              s.world().header.starting_health - s.world().things.id_damage[FISH]);
    EXPECT_EQ(state["score"], 2);
    // The tones of five effects and the stairs' sound: far more than silence.
    EXPECT_GT(s.read("s.wav").size(), 44u + 4u * 44100u);
}

TEST_F(RunTool, TheBundledWorldPlays) {
    const std::string world = std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT";
    ASSERT_EQ(kwtool(s.t.dir.path, "run '" + world + "' --cycles 100 --state q.json"), 0)
        << text_of(s.read("stderr.txt"));
    const nlohmann::json state = state_of(s.read("q.json"));
    // The game starts at the crossroads, where the greeter's JUSTENTERED
    // message counts the seals.
    EXPECT_EQ(state["board_name"], "The Crossroads") << state;
    EXPECT_EQ(state["cycles"], 100) << state;
    EXPECT_EQ(state["message"], "The Crossroads. ~eSeals found: 0 of 5") << state;
}

TEST_F(RunTool, FailuresGiveTheirExitCodes) {
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    s.world().header.first_board = 9;  // a board the world does not have
    ASSERT_EQ(s.save("NOFIRST.KWT"), 0);
    s.write("keys.txt", {'j', 'u', 'n', 'k', '\n'});

    EXPECT_EQ(kwtool(s.t.dir.path, "run"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --cycles x"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --keys keys.txt"), 2);
    EXPECT_EQ(kwtool(s.t.dir.path, "run MISSING.KWT"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "run GOOD.KWT --state nodir/out.json"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "run NOFIRST.KWT --cycles 3"), 3);
}

}  // namespace
}  // namespace kw::test
