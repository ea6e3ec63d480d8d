// The default world played whole, as a player at the keyboard plays it: the
// whole program from the title screen through every place, the warden and
// the Hall of Ends to the end of the game (kwtool session), and the world
// with its music and without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"
#include "world/counter_table.h"

namespace kw::test {
namespace {

// A configuration of the current form: the given sound device, the
// speaker on, game speed 2.
std::vector<uint8_t> config(uint8_t device) {
    return {126, device, 0, 0, 1, 2, 2, 0xFF, 0xFF, 255, 0, 255, 0, 8, 8};
}

struct Played {
    int status = -1;
    nlohmann::json result;
    std::string screen;
};

Played session(FileSide& s, const std::string& keys, const std::string& options) {
    Played p;
    p.status = kwtool(s.t.dir.path, "session --dir . --keys '" + keys +
                                        "' --seed 7 --config given.cfg --text out.txt "
                                        "--result result.json " +
                                        options);
    const std::vector<uint8_t> result = s.read("result.json");
    p.result = nlohmann::json::parse(result.begin(), result.end(), nullptr, false);
    p.screen = text_of(s.read("out.txt"));
    return p;
}

bool shows(const Played& p, const std::string& text) {
    return p.screen.find(text) != std::string::npos;
}

int counter(FileSide& s, const char* name) {
    const int entry = find_counter_entry(s.world(), name);
    return entry < 0 ? -1 : s.world().counters[entry].value;
}

TEST(DefaultWorldJourney, FromTheTitleThroughEveryPlaceToTheEnd) {
    FileSide s;
    s.write("given.cfg", config(0));
    const std::string keys =
        std::string(KW_SOURCE_DIR) + "/tests/data/replays/quellar/journey.keys";
    const Played p = session(s, keys, "--max-ticks 100000");
    ASSERT_EQ(p.status, 0);
    // The script ran to its end, the program waiting on the ended game.
    EXPECT_EQ(p.result["ended"], "script") << p.result;
    EXPECT_TRUE(shows(p, "THE HALL OF ENDS")) << p.screen;
    EXPECT_TRUE(shows(p, "Game over")) << p.screen;
    EXPECT_FALSE(shows(p, "WARNING")) << p.screen;

    // The game saved in the hall, after the scribe's summary. The middle
    // lever was left down: its counter was never made.
    LoadDetails details;
    ASSERT_EQ(s.load("SAVED.SAV", PASSWORD_NONE, true, &details), 0);
    EXPECT_EQ(details.current_board, 7);
    struct Expect {
        const char* name;
        int value;
    };
    const Expect counters[] = {
        {"SEALS", 5},   {"SEAL1", 1},  {"SEAL2", 1},    {"SEAL3", 1}, {"SEAL4", 1},
        {"SEAL5", 1},   {"HITS", 6},   {"RANGEWON", 1}, {"RINGS", 1}, {"WORKSHOP", 1},
        {"LIBRARY", 1}, {"LEVER1", 1}, {"LEVER3", 1},   {"GEMS", 1},  {"COUNTED", 1},
        {"BONUS", 10},  {"LIVES", 5},
    };
    for (const Expect& c : counters) EXPECT_EQ(counter(s, c.name), c.value) << c.name;
    EXPECT_EQ(counter(s, "LEVER2"), -1);
    // Five seals of 100, six hits of 10, the Wilds' gem, the riddle's 10 and
    // the gem bonus of 10.
    EXPECT_EQ(s.world().game.score, 581u);
}

// The journey's first part again, stopped where the scribe's summary is up:
// it adds up the journey as the saved game holds it.
TEST(DefaultWorldJourney, TheScribeAddsUpTheJourney) {
    FileSide s;
    s.write("given.cfg", config(0));
    const std::filesystem::path full =
        std::filesystem::path(KW_SOURCE_DIR) / "tests/data/replays/quellar/journey.keys";
    std::ifstream in(full, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t summary = text.find("# The scribe's summary");
    ASSERT_NE(summary, std::string::npos);
    // Seven lines down, the box shows the score too.
    std::string upto = text.substr(0, summary);
    for (int i = 0; i < 7; ++i) upto += "press DOWN\nwait 10\n";
    s.write("upto.keys", std::vector<uint8_t>(upto.begin(), upto.end()));
    const Played p = session(s, s.path("upto.keys"), "--max-ticks 100000");
    ASSERT_EQ(p.status, 0);
    for (const char* line :
         {"Seals found:     5 of 5", "Targets hit:     6", "Gems kept:       1, worth 10",
          "Bells rung:      1", "Final score:     581"}) {
        EXPECT_TRUE(shows(p, line)) << line << "\n" << p.screen;
    }
}

// The world on its own, beside the player, without the modules the build
// writes beside the installed one: the title and the crossroads play with
// no box about the music, whether a sound device is configured or not.
TEST(DefaultWorldJourney, PlaysWithoutItsModules) {
    for (uint8_t device : {uint8_t{0}, uint8_t{4}}) {
        SCOPED_TRACE(device);
        FileSide s;
        s.write("given.cfg", config(device));
        std::filesystem::copy_file(std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT",
                                   s.path("QUELLAR.KWT"));
        const std::string start = "at 10 press SPACE\nwait 1500\n";
        s.write("title.keys", std::vector<uint8_t>(start.begin(), start.end()));
        const Played title = session(s, "title.keys", "");
        ASSERT_EQ(title.status, 0);
        EXPECT_TRUE(shows(title, "Q  U  E  L  L  A  R")) << title.screen;
        EXPECT_FALSE(shows(title, "WARNING")) << title.screen;
        EXPECT_FALSE(shows(title, "ERROR")) << title.screen;

        const std::string play = start + "press P\nwait 1500\n";
        s.write("play.keys", std::vector<uint8_t>(play.begin(), play.end()));
        const Played crossroads = session(s, "play.keys", "");
        ASSERT_EQ(crossroads.status, 0);
        EXPECT_TRUE(shows(crossroads, "THE CROSSROADS")) << crossroads.screen;
        EXPECT_TRUE(shows(crossroads, "Seals found: 0 of 5")) << crossroads.screen;
        EXPECT_FALSE(shows(crossroads, "WARNING")) << crossroads.screen;
        EXPECT_FALSE(shows(crossroads, "ERROR")) << crossroads.screen;
    }
}

}  // namespace
}  // namespace kw::test
