// A board where robots walk a patrol, push a boulder, shoot at each other,
// copy themselves and hear from a sensor they steer, played headless by
// kwtool run with a fixed seed. The saved game at the end must match the
// recorded one byte for byte (KW_RECORD_REPLAY=1 writes it afresh after a
// change that is meant to alter the play), and what the robots report is
// checked on its own too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "robot/program_text.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

std::vector<uint8_t> program(const char* text) {
    TextAssembly a = text_to_program(text);
    EXPECT_TRUE(a.rejected.empty()) << text;
    return a.program;
}

int16_t counter(World& w, std::string_view name) {
    for (const CounterEntry& c : w.counters) {
        if (std::string_view(c.name, strnlen(c.name, NAME_FIELD)) == name) return c.value;
    }
    return 0;
}

TEST(BoardReplay, RobotsPlayedBykwtoolMatchTheRecordedGame) {
    FileSide s;
    Board& b = s.board();
    b.header.board_width = 30;
    b.header.board_height = 10;
    const int w = b.header.array_width;
    b.level_id[28 + 9 * w] = PLAYER;
    // A patrol of four steps east and back.
    s.put_robot(1, 2, 1, "patrol",
                program(": \"round\"\n/ \"eeeewwww\"\ninc \"rounds\" by 1\ngoto \"round\""));
    // A pusher shoves a boulder two cells along, then stops.
    s.put_robot(2, 2, 4, "pusher", program("go east 2\nend"));
    b.level_id[3 + 4 * w] = BOULDER;
    // Two shooters face each other across an open row; the western one
    // fires every fourth turn, the eastern one counts its hits.
    s.put_robot(3, 4, 7, "west", program(": \"fire\"\nshoot east\nwait 3\ngoto \"fire\""));
    s.put_robot(4, 12, 7, "east", program("end\n: \"shot\"\ninc \"hits\" by 1\nend"));
    // A robot that copies itself down a column until the edge.
    s.put_robot(
        5, 16, 1, "copier",
        program(
            "if c?? Robot p?? to south \"done\"\nduplicate self to south\nend\n: \"done\"\nend"));
    // A sensor steered east into the board's edge; its robot hears the thud.
    s.put_sensor(1, 24, 4, "door");
    std::strncpy(b.sensors[1].robot_to_mail, "watch", NAME_FIELD - 1);
    s.put_robot(6, 24, 2, "watch",
                program("end\n: \"sensorthud\"\ninc \"thuds\" by 1\nend\n: \"sensoron\"\n"
                        "inc \"ons\" by 1\nend"));
    s.put_robot(7, 26, 2, "mover",
                program(": \"go\"\nsend \"door\" to \"e\"\nwait 1\ngoto \"go\""));
    for (int slot = 1; slot <= 7; ++slot) b.robots[static_cast<size_t>(slot)].program_position = 1;
    s.t.store.store_current();
    ASSERT_EQ(s.save("REPLAY.KWT"), 0);

    ASSERT_EQ(kwtool(s.t.dir.path, "run REPLAY.KWT --cycles 40 --seed 7 --save out.sav"), 0);
    FileSide back;
    LoadDetails details;
    ASSERT_EQ(back.load(s.path("out.sav"), PASSWORD_NONE, true, &details), 0);
    ASSERT_TRUE(back.t.store.make_current(details.current_board));
    World& wd = back.world();
    const Board& r = wd.board;
    const int rw = r.header.array_width;
    // The patrol went round; the boulder moved two cells; the bullets hit.
    EXPECT_GE(counter(wd, "rounds"), 4);
    EXPECT_EQ(r.level_id[5 + 4 * rw], BOULDER);
    EXPECT_EQ(r.level_id[4 + 4 * rw], ROBOT);
    EXPECT_GE(counter(wd, "hits"), 5);
    // Copies fill the column below the copier.
    for (int y = 1; y < 10; ++y) EXPECT_EQ(r.level_id[16 + y * rw], ROBOT) << y;
    // The sensor reached the edge and thudded there from then on.
    EXPECT_EQ(r.level_id[29 + 4 * rw], SENSOR);
    EXPECT_GE(counter(wd, "thuds"), 1);
    EXPECT_EQ(counter(wd, "ons"), 0);

    const std::vector<uint8_t> saved = s.read("out.sav");
    const std::string recorded = std::string(KW_TEST_DATA_DIR) + "/robot/board_replay.sav";
    if (std::getenv("KW_RECORD_REPLAY")) {
        std::ofstream out(recorded, std::ios::binary);
        out.write(reinterpret_cast<const char*>(saved.data()),
                  static_cast<std::streamsize>(saved.size()));
    }
    std::ifstream in(recorded, std::ios::binary);
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(saved, expected) << "the play differs from the recorded game";
}

}  // namespace
}  // namespace kw::test
