// Golden replays: small worlds made here, each played headless by kwtool run
// for a fixed number of cycles from a fixed seed, the saved game it writes
// compared byte for byte with the one recorded in tests/data/replays. Any
// change of what a behaviour does, or of the order it draws random numbers
// in, shows here. When a change is meant, the recordings are renewed with
//     KW_RENEW_REPLAYS=1 build/debug-asan/tests/kw_tests --gtest_filter='GoldenReplay*'
// which writes NAME.KWT (the world) and NAME.SAV (the end) of every replay
// into tests/data/replays; look at the pictures of the renewed runs
// (kwtool run NAME.KWT --cycles N --seed S --screen OUT.png) before
// committing them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

struct Replay {
    const char* name;
    int cycles;
    int seed;
    std::function<void(Board&)> build;
};

struct Painter {
    Board& b;
    void set(int x, int y, uint8_t id, uint8_t color = 7, uint8_t param = 0) {
        const int i = x + y * b.header.array_width;
        b.level_id[i] = id;
        b.level_color[i] = color;
        b.level_param[i] = param;
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t id, uint8_t color = 7, uint8_t param = 0) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) set(x, y, id, color, param);
        }
    }
    // Floor under everything in the area, so that what moves off a cell
    // leaves the floor showing.
    void floor_under(int x0, int y0, int x1, int y1, uint8_t id, uint8_t color) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int i = x + y * b.header.array_width;
                if (is_walkable(b.level_id[i])) continue;
                b.under_id[i] = id;
                b.under_color[i] = color;
                b.under_param[i] = 0;
            }
        }
    }
    void walls(int x0, int y0, int x1, int y1) {
        fill(x0, y0, x1, y0, NORMAL, 14);
        fill(x0, y1, x1, y1, NORMAL, 14);
        fill(x0, y0, x0, y1, NORMAL, 14);
        fill(x1, y0, x1, y1, NORMAL, 14);
    }
};

const std::vector<Replay>& replays() {
    static const std::vector<Replay> all = {
        {"explosion_chain", 40, 11,
         [](Board& b) {
             Painter p{b};
             b.header.explosions_leave = 1;
             p.fill(1, 1, 38, 13, FLOOR, 6);
             p.walls(0, 0, 39, 14);
             // A lit bomb about to go, a line of bombs each within reach of
             // the last, and boulders and a wall in the way.
             p.set(3, 7, LIT_BOMB, 8, 5);
             for (int x = 5; x <= 29; x += 4) p.set(x, 7, BOMB, 8, x % 8 == 1 ? 1 : 0);
             p.fill(6, 5, 8, 5, BOULDER, 7);
             p.fill(20, 3, 20, 11, SOLID, 2);
             p.set(33, 7, BOMB, 8, 1);
             p.set(36, 2, PLAYER, 31);
         }},
        {"fire_over_grass", 160, 5,
         [](Board& b) {
             Painter p{b};
             b.header.fire_burns_space = 0;
             p.fill(1, 1, 38, 13, CARPET, 2);
             p.walls(0, 0, 39, 14);
             // A river across the grass: the fire stops at it.
             p.fill(22, 1, 23, 13, STILL_WATER, 0x19);
             p.fill(14, 9, 18, 9, TREE, 2);
             p.set(18, 5, FIRE, 0);
             p.set(35, 3, PLAYER, 31);
         }},
        {"rotator_ring", 30, 3,
         [](Board& b) {
             Painter p{b};
             p.walls(0, 0, 29, 12);
             p.set(6, 5, CW_ROTATE, 14);
             p.set(5, 4, BOULDER, 7);
             p.set(7, 4, CRATE, 6);
             p.set(7, 6, BOULDER, 7);
             p.set(14, 5, CCW_ROTATE, 14);
             p.set(13, 4, BOULDER, 7);
             p.set(15, 6, GEM, 10);
             p.set(15, 4, NORMAL, 14);
             // Two rotators sharing a column of neighbours.
             p.set(21, 5, CW_ROTATE, 14);
             p.set(23, 5, CW_ROTATE, 14);
             p.set(22, 4, BOULDER, 7);
             p.set(22, 6, BOULDER, 7);
             p.set(27, 10, PLAYER, 31);
         }},
        {"transport_chain", 40, 7,
         [](Board& b) {
             Painter p{b};
             p.walls(0, 0, 39, 14);
             // A moving wall and a runner carried east over a chain of
             // transports, a pusher sending boulders into another.
             p.set(2, 3, E_MOVING_WALL, 11, 0xB2);
             for (int x = 8; x <= 10; ++x) p.set(x, 3, TRANSPORT, 13, DIR_EAST);
             p.set(2, 6, RUNNER, 12, DIR_EAST);
             p.set(12, 6, TRANSPORT, 13, DIR_EAST);
             p.set(13, 6, TRANSPORT, 13, 4);
             p.set(2, 10, PUSHER, 7, DIR_EAST);
             p.fill(3, 10, 4, 10, BOULDER, 7);
             p.set(8, 10, TRANSPORT, 13, DIR_EAST);
             p.set(9, 10, BOULDER, 7);
             p.set(36, 12, PLAYER, 31);
         }},
        {"creatures_hunt", 60, 9,
         [](Board& b) {
             Painter p{b};
             p.fill(1, 1, 38, 13, FLOOR, 8);
             p.walls(0, 0, 39, 14);
             p.set(20, 7, PLAYER, 31);
             p.set(3, 2, SNAKE, 10, 0x70 | DIR_EAST);
             p.set(36, 2, THIEF, 13, 0x07);
             p.set(3, 12, GHOST, 7, 0x05);
             p.set(36, 12, SPIDER, 15, 0x18 | 6);
             p.set(10, 3, GOBLIN, 6, 0xC0);
             p.set(30, 4, BEAR, 6, 0x07);
             p.set(10, 11, BEAR_CUB, 6, 0x03);
             p.set(30, 10, RUNNER, 12, DIR_WEST);
             p.set(20, 2, EYE, 15, 0x13);
             p.set(5, 7, DRAGON, 4, 0x05);
             p.set(34, 7, SPITTING_TIGER, 14, 0x25);
             p.set(20, 12, SLIMEBLOB, 2, 0x41);
             p.floor_under(1, 1, 38, 13, FLOOR, 8);
         }},
        {"guns_corridor", 50, 13,
         [](Board& b) {
             Painter p{b};
             p.walls(0, 0, 39, 14);
             p.fill(1, 5, 38, 5, NORMAL, 14);
             p.fill(1, 9, 38, 9, NORMAL, 14);
             // Guns at both ends of the corridor facing each other, a
             // spinning gun, a missile gun and a lazer gun on the walls.
             p.set(2, 7, BULLET_GUN, 15, 0x07 | (DIR_EAST << 3));
             p.set(37, 7, BULLET_GUN, 12, 0x87 | (DIR_WEST << 3));
             p.set(2, 6, LAZER_GUN, 10, 0x20 | (3 << 2) | DIR_EAST);
             p.set(19, 7, SPINNING_GUN, 11, 0x03);
             p.set(30, 2, MISSILE_GUN, 9, 0x07 | (DIR_SOUTH << 3) | 0x80);
             p.set(30, 12, PLAYER, 31);
             p.fill(10, 6, 10, 8, BOULDER, 7);
         }},
    };
    return all;
}

int run_kwtool(const std::string& dir, const std::string& args) {
    const std::string command = "cd '" + dir + "' && '" KW_KWTOOL_BIN "' " + args + " >'" + dir +
                                "/stdout.txt' 2>'" + dir + "/stderr.txt'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class GoldenReplay : public ::testing::TestWithParam<int> {};

TEST_P(GoldenReplay, EndsAsRecorded) {
    const Replay& r = replays()[static_cast<size_t>(GetParam())];
    FileSide s;
    Board& b = s.board();
    b.header.board_width = 40;
    b.header.board_height = 15;
    r.build(b);
    std::snprintf(s.world().board_names[0], sizeof s.world().board_names[0], "%s", r.name);
    s.t.store.store_current();
    const std::string world = std::string(r.name) + ".KWT";
    const std::string save = std::string(r.name) + ".SAV";
    ASSERT_EQ(s.save(world), 0);
    ASSERT_EQ(run_kwtool(s.t.dir.path, "run " + world + " --cycles " + std::to_string(r.cycles) +
                                           " --seed " + std::to_string(r.seed) + " --save " + save),
              0)
        << std::string(s.read("stderr.txt").begin(), s.read("stderr.txt").end());
    const std::vector<uint8_t> got = s.read(save);
    ASSERT_FALSE(got.empty());

    const std::string recorded = std::string(KW_TEST_DATA_DIR "/replays/") + r.name;
    const char* renew = std::getenv("KW_RENEW_REPLAYS");
    if (renew && std::string(renew) == "1") {
        write_file(recorded + ".KWT", s.read(world));
        write_file(recorded + ".SAV", got);
        GTEST_SKIP() << "renewed " << recorded;
    }
    // The world is made by the generator above; a changed world file means
    // the recording belongs to another world.
    EXPECT_EQ(s.read(world), read_file(recorded + ".KWT"))
        << "the world of " << r.name << " changed";
    const std::vector<uint8_t> want = read_file(recorded + ".SAV");
    ASSERT_EQ(got.size(), want.size()) << r.name;
    size_t first = 0;
    while (first < got.size() && got[first] == want[first]) ++first;
    EXPECT_EQ(first, got.size()) << r.name << " differs from its recording first at byte " << first;
}

INSTANTIATE_TEST_SUITE_P(Worlds, GoldenReplay, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                             return std::string(
                                 replays()[static_cast<size_t>(param_info.param)].name);
                         });

}  // namespace
}  // namespace kw::test
