// Golden replays of the default world: each key script plays one board of it
// from a fresh game, from the crossroads down its stairs to its seal, on a
// fixed seed. A change to the engine, the robot language or the world's
// source that breaks a board's way through fails here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"
#include "world/counter_table.h"

namespace kw::test {
namespace {

nlohmann::json state_of(const std::vector<uint8_t>& bytes) {
    nlohmann::json state = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return state.is_discarded() ? nlohmann::json::object() : state;
}

int counter(const nlohmann::json& state, const std::string& name) {
    for (const auto& pair : state["all_counters"])
        if (pair[0] == name) return pair[1].get<int>();
    return 0;
}

struct Replay {
    const char* script;
    int cycles;
    int board;
    const char* board_name;
    const char* seal;   // the board's own counter of its seal
    int x, y;           // where the seal stood: the player takes its place
    const char* other;  // a counter the way through also sets, and its value
    int other_value;
    int score;
};

// The seal is worth 100; targets 10 a hit; the Wilds' path picks up a gem.
constexpr Replay REPLAYS[] = {
    {"wilds", 1300, 2, "The Wilds", "SEAL1", 67, 12, "GEMS", 1, 101},
    {"workshop", 1500, 3, "The Workshop", "SEAL2", 30, 17, "RINGS", 1, 100},
    {"quarry", 900, 4, "The Quarry", "SEAL3", 66, 10, "SEAL3", 1, 100},
    {"range", 1200, 5, "The Range", "SEAL4", 66, 8, "HITS", 6, 160},
    {"library", 1000, 6, "The Library", "SEAL5", 66, 10, "LIBRARY", 1, 100},
};

TEST(DefaultWorldReplays, EveryBoardIsPlayedThroughToItsSeal) {
    const std::string world = std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT";
    for (const Replay& r : REPLAYS) {
        SCOPED_TRACE(r.script);
        FileSide s;
        const std::string keys =
            std::string(KW_SOURCE_DIR) + "/tests/data/replays/quellar/" + r.script + ".keys";
        ASSERT_EQ(kwtool(s.t.dir.path, "run '" + world + "' --seed 7 --cycles " +
                                           std::to_string(r.cycles) + " --keys '" + keys +
                                           "' --state q.json --save q.SAV"),
                  0);
        const nlohmann::json state = state_of(s.read("q.json"));
        EXPECT_EQ(state["board"], r.board) << state;
        EXPECT_EQ(state["board_name"], r.board_name);
        EXPECT_EQ(counter(state, r.seal), 1);
        EXPECT_EQ(counter(state, "SEALS"), 1);
        EXPECT_EQ(counter(state, r.other), r.other_value);
        EXPECT_EQ(state["score"], r.score);
        if (std::string(r.script) != "workshop") {
            EXPECT_EQ(state["player"]["x"], r.x);
            EXPECT_EQ(state["player"]["y"], r.y);
        }
        EXPECT_GT(state["counters"]["HEALTH"].get<int>(), 0);

        // The game at the end is saved as the game's save does, and loads back
        // with the seal counted.
        ASSERT_EQ(s.load("q.SAV", PASSWORD_NONE, true), 0);
        const int entry = find_counter_entry(s.world(), r.seal);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(s.world().counters[entry].value, 1);
    }
}

}  // namespace
}  // namespace kw::test
