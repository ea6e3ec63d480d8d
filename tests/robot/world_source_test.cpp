// Worlds as source trees: unpacking then packing gives the very bytes back
// (for the worlds the tests use and for random worlds), hand-written trees
// pack, and every mistake in a tree is an error naming its file, line and
// column.
#include "robot/world_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "data/builtin_charsets.h"
#include "robot/program_text.h"
#include "tests/support/kwtool_runner.h"
#include "tests/support/random_board.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {

namespace {

// A file that cannot be opened gives an empty vector, not an error, so a caller that needs the
// file must check for that or compare the result with bytes it knows. Binary mode and the stream
// buffer iterator keep line ends and white space as they are on disk.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The returned reader holds the tree by reference, so the tree must outlive it and later edits to
// the tree show through. A path the tree lacks gives nullopt, which the packer reports as a file
// it cannot read.
SourceReader reader_of(const SourceTree& tree) {
    return [&tree](const std::string& path) -> std::optional<std::string> {
        auto it = tree.find(path);
        if (it == tree.end()) return std::nullopt;
        return it->second;
    };
}

// Unpacks and packs in memory; the packed bytes.
std::vector<uint8_t> round_trip(const std::vector<uint8_t>& world, SourceTree* tree = nullptr,
                                const std::string& password = "") {
    // Failures here are EXPECTs, so the function always runs on and returns whatever was packed.
    // The caller's comparison with the original bytes is what settles the test.
    SourceUnpackOptions unpack;
    unpack.password = password;
    SourceUnpackResult u = unpack_world_source(world, unpack);
    EXPECT_TRUE(u.ok) << u.error;
    // The unpacker says by itself where packing would part from the input. An empty value here and
    // equal bytes in the caller check the same promise from two sides.
    EXPECT_FALSE(u.first_difference.has_value());
    SourcePackResult p = pack_world_source(reader_of(u.files), {});
    EXPECT_TRUE(p.ok) << p.error.text();
    if (tree) *tree = u.files;
    return p.bytes;
}

// Gives the offset of the first differing byte. The four-iterator form of std::mismatch stops at
// the end of the shorter vector, so {1, 2, 3} against {1, 2} gives 2, and equal vectors give their
// common size.
size_t first_mismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<size_t>(d.first - a.begin());
}

}  // namespace

// Every unprotected world file the tests and the program ship.
TEST(WorldSource, TheWorldsOfTheTestsComeBackByteForByte) {
    std::vector<std::string> worlds = {std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT"};
    for (const auto& dir : {std::string(KW_TEST_DATA_DIR) + "/replays",
                            std::string(KW_TEST_DATA_DIR) + "/fuzz/world_file"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            // Upper-casing lets .kwt and .KWT both match. The cast to unsigned char is needed
            // because std::toupper is undefined for negative values, which a plain char above 0x7F
            // may be.
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (ext == ".KWT") worlds.push_back(entry.path().string());
        }
    }
    // The bundled world is in the list from the start, so this asks for at least three more from
    // the two directories. Without it, emptied directories would let the loop pass while testing
    // almost nothing.
    ASSERT_GT(worlds.size(), 3u);
    for (const std::string& path : worlds) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> world = file_bytes(path);
        ASSERT_FALSE(world.empty());
        std::vector<uint8_t> again = round_trip(world);
        EXPECT_EQ(again, world) << "first difference at " << first_mismatch(again, world);
    }
}

namespace {

// A random world of a few boards: random layers, records and settings, one
// player at most on each board, robots with random bytes and robots with
// real program text, scrolls, sensors, odd names.
std::vector<uint8_t> random_world(std::mt19937& rng, FileSide& side) {
    // Both ends are included, so pick(0, 1) is a coin toss. The order of the calls decides what
    // each one draws: adding or moving a pick changes every world generated after it, even with
    // the same seed.
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    World& w = side.world();
    WorldHeader& h = w.header;
    h.edging_color = static_cast<uint8_t>(pick(0, 255));
    h.first_board = static_cast<uint8_t>(pick(0, 3));
    h.endgame_board = static_cast<uint8_t>(pick(0, 255));
    h.death_x = static_cast<uint16_t>(pick(0, 65535));
    h.starting_lives = static_cast<uint16_t>(pick(0, 65535));
    w.things.missile_color = static_cast<uint8_t>(pick(0, 255));
    // The indexes are drawn independently and may repeat, so five rounds change at most five
    // characters and five damage values.
    for (int i = 0; i < 5; ++i) {
        w.things.id_chars[pick(0, ID_CHARS_SIZE - 1)] = static_cast<uint8_t>(pick(0, 255));
        w.things.id_damage[pick(0, 127)] = static_cast<uint8_t>(pick(0, 255));
    }
    // The name mixes letters with a byte above 0x7F and a control byte, so the counter names must
    // survive the change to text and back. It takes six bytes with its terminator.
    std::strcpy(w.status_counters[pick(0, 5)], "K\x82YS\x01");
    if (pick(0, 1)) {
        w.custom_sfx_on = 1;
        for (auto& sfx : w.custom_sfx) {
            // The bytes start at 1 because a zero would end the sound string early. A length of 0
            // leaves the entry as it was.
            int n = pick(0, 68);
            for (int i = 0; i < n; ++i) sfx[i] = static_cast<char>(pick(1, 255));
        }
    }
    // Each colour part stays within 0 to 63, the six-bit range of a VGA palette register.
    side.palette.set_rgb(pick(0, 15), static_cast<uint8_t>(pick(0, 63)),
                         static_cast<uint8_t>(pick(0, 63)), static_cast<uint8_t>(pick(0, 63)));
    std::array<uint8_t, GLYPH_ROWS> glyph{};
    for (auto& g : glyph) g = static_cast<uint8_t>(pick(0, 255));
    side.charset.set_glyph(static_cast<uint8_t>(pick(0, 255)), glyph);

    const char* lines[] = {": \"t\"\ninc \"c\" by 1\nwait 1\ngoto \"t\"\n", "end\n",
                           "wait 5\n\n* \"~c\x82t\xe9 \x01\"\nend\n"};
    auto text_program = [&](int slot) {
        // Were a line rejected, the program stored would not be the one written above. The check
        // keeps a mistake in these samples from passing as a valid test.
        TextAssembly a = text_to_program(lines[pick(0, 2)]);
        EXPECT_TRUE(a.rejected.empty());
        side.set_program(slot, a.program);
    };
    text_program(GLOBAL_ROBOT);

    // This is an upper limit, not the exact count, since a number drawn twice is kept once. With 4
    // boards and draws of 7, 7 and 3 the list is 0, 7, 3. The numbers usually leave gaps, which
    // the source tree must keep too.
    const int boards = pick(1, 4);
    std::vector<int> numbers = {0};
    for (int i = 1; i < boards; ++i) {
        int n = pick(1, 20);
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    for (int n : numbers) {
        // Board 0 comes first in the list and fills the board a fresh FileSide already has. The
        // others are created here and filled through the same w.board, so each must be stored at
        // the end of its round before the next one takes its place.
        if (n != 0) side.t.store.new_board(static_cast<uint8_t>(n), false);
        RandomBoardLimits limits;
        limits.max_robots = 6;
        limits.max_program = 300;
        make_random_board(w, side.t.memory, rng, limits);
        Board& b = w.board;
        bool player = false;
        // The first player found stays and each later one becomes a space: with players in cells
        // 10, 40 and 90, only cell 10 keeps its player. A board with two players can only be
        // unpacked raw, which would leave the text form untested.
        for (int i = 0; i < LAYER_SIZE; ++i) {
            if (b.level_id[i] != PLAYER) continue;
            if (player) b.level_id[i] = SPACE;
            player = true;
        }
        // About half of the robots in use get a real program in place of their random bytes, so a
        // single board can hold programs that come out as text beside programs that may not.
        for (int slot = 1; slot < GLOBAL_ROBOT; ++slot)
            if (b.robots[slot].used && pick(0, 1)) text_program(slot);
        // The last byte of the field is left alone and no zero is written before it, so the name
        // fills the field. About three bytes in four are printable; the rest may be any value from
        // 1 to 255.
        for (int i = 0; i < BOARD_NAME_FIELD - 1; ++i)
            w.board_names[n][i] = static_cast<char>(pick(0, 3) ? pick(32, 126) : pick(1, 255));
        side.t.store.store_current();
    }
    std::string name = "R" + std::to_string(pick(0, 99999)) + ".KWT";
    EXPECT_EQ(side.save(name), 0);
    return side.read(name);
}

}  // namespace

TEST(WorldSource, RandomWorldsComeBackByteForByte) {
    // One generator runs through all twelve rounds, so a later round depends on the draws of the
    // earlier ones and cannot be repeated alone. The fixed seed repeats the run with the same
    // standard library; another library's distributions may draw differently.
    std::mt19937 rng(20261221);
    int boards_as_text = 0;
    int programs_as_text = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        FileSide side;
        std::vector<uint8_t> world = random_world(rng, side);
        SourceTree tree;
        std::vector<uint8_t> again = round_trip(world, &tree);
        ASSERT_EQ(again, world) << "first difference at " << first_mismatch(again, world);
        for (const auto& [name, content] : tree) {
            // A board counts as text when its file has no raw key. The newline in the search ties
            // the key to the start of a line, so the same letters inside a name or another value
            // do not count.
            if (name.starts_with("boards/") && name.ends_with(".toml") &&
                content.find("\nraw = ") == std::string::npos)
                ++boards_as_text;
            if (name.ends_with(".kwr")) ++programs_as_text;
        }
    }
    // The text forms are what is exercised, not only the raw fallback.
    EXPECT_GT(boards_as_text, 6);
    EXPECT_GT(programs_as_text, 6);
}

// The raw fallback: bytes the text cannot hold as they are.
TEST(WorldSource, WhatTextCannotHoldIsKeptRaw) {
    FileSide side;
    side.put_robot(1, 2, 2, "odd bytes", {0xFF, 3, 0xEE, 0, 1, 3, 0});  // not a whole line
    side.put_robot(2, 3, 2, "good", text_to_program("wait 5\n").program);
    // The length is given because the text ends in a zero byte that a plain C string would drop:
    // one byte, twelve characters and the zero make 14.
    side.put_scroll(1, 4, 2, std::string("\x02no lead byte\x00", 14));
    // Cells are indexed as x + y * array_width, so these are (5, 2) and (6, 2). Two players on one
    // board are what forces board 0 into its raw form.
    side.board().level_id[5 + 2 * side.board().header.array_width] = PLAYER;
    side.board().level_id[6 + 2 * side.board().header.array_width] = PLAYER;
    side.t.store.store_current();
    side.t.store.new_board(1, false);
    // Two robots share the empty name, so only the slot number in the file name tells them apart.
    // The third name would climb out of its directory if used as a path; its two slashes and two
    // dots become the four underscores in a____b.
    side.put_robot(1, 2, 2, "", text_to_program("end\n").program);
    side.put_robot(2, 3, 2, "", text_to_program("end\n").program);
    side.put_robot(3, 4, 2, "a/../b", text_to_program("end\n").program);
    side.t.store.store_current();
    ASSERT_EQ(side.save("RAW.KWT"), 0);
    std::vector<uint8_t> world = side.read("RAW.KWT");
    SourceTree tree;
    EXPECT_EQ(round_trip(world, &tree), world);
    // Board 0 has two players, which a board file may not: it stays raw.
    EXPECT_TRUE(tree.count("boards/000-.bin"));
    // Board 1 is text; its empty, repeated and unsafe names give distinct safe files.
    EXPECT_FALSE(tree.count("boards/001-.bin"));
    for (const char* f :
         {"robots/001-001-.kwr", "robots/001-002-.kwr", "robots/001-003-a____b.kwr"})
        EXPECT_TRUE(tree.count(f)) << f;
    // Every name the unpacker makes must pass the path check, whatever bytes the world's own names
    // hold.
    for (const auto& [name, content] : tree) EXPECT_TRUE(is_safe_source_path(name)) << name;
}

TEST(WorldSource, FixedFieldsWithBytesAfterTheirEndKeepThem) {
    FileSide side;
    // memcpy with an explicit count carries the bytes past the inner zero, where strcpy would
    // stop: four letters, the zero and four more letters make 9. The two copies below work the
    // same way with 8 and 7 bytes.
    std::memcpy(side.world().board_names[0], "Name\0junk", 9);
    std::memcpy(side.board().header.bottom_message, "hi\0there", 8);
    side.put_sensor(1, 3, 3, "door");
    std::memcpy(side.board().sensors[1].robot_to_mail, "guard\0x", 7);
    side.t.store.store_current();
    ASSERT_EQ(side.save("F.KWT"), 0);
    std::vector<uint8_t> world = side.read("F.KWT");
    SourceTree tree;
    EXPECT_EQ(round_trip(world, &tree), world);
    const std::string& board = tree.at("boards/000-Name.toml");
    // The hex spells Name, a zero, then junk. The search text has no closing quote because the
    // rest of the field may follow. The file's own name uses only the part before the zero.
    EXPECT_NE(board.find("name_bytes = \"4e616d65006a756e6b"), std::string::npos);
    EXPECT_NE(board.find("bottom_message_bytes = "), std::string::npos);
    EXPECT_NE(board.find("robot_to_mail_bytes = "), std::string::npos);
}

// A world this program would not lay out so (here the sound-effect block's
// total, which readers skip) unpacks whole, with a note of where it parts,
// and packs to the usual layout.
TEST(WorldSource, AnotherLayoutUnpacksWithANoteAndPacksTheUsualOne) {
    FileSide side;
    side.make_sample_world(true);
    ASSERT_EQ(side.save("SFX.KWT"), 0);
    std::vector<uint8_t> world = side.read("SFX.KWT");
    // Head 29, the world-wide blocks 4129, settings 24, palette 48, the
    // global robot's position 4, the block's marker 1.
    const size_t total_at = 29 + 4129 + 24 + 48 + 4 + 1;
    // The sum puts the total at 4235 and the marker at 4234. Checking the marker first shows that
    // the offset still fits the layout; if a block before it changes size, the flip below would
    // damage something else.
    ASSERT_EQ(world[total_at - 1], 0);
    std::vector<uint8_t> odd = world;
    // XOR with a value other than zero changes the byte whatever it held, so a difference at this
    // offset is certain.
    odd[total_at] ^= 0x55;
    SourceUnpackResult u = unpack_world_source(odd, {});
    ASSERT_TRUE(u.ok) << u.error;
    ASSERT_TRUE(u.first_difference.has_value());
    EXPECT_EQ(*u.first_difference, total_at);
    SourcePackResult p = pack_world_source(reader_of(u.files), {});
    ASSERT_TRUE(p.ok) << p.error.text();
    // The result is compared with the untouched world, not the altered one: the odd total is not
    // carried in the tree but worked out again when packing.
    EXPECT_EQ(p.bytes, world);
}

TEST(WorldSource, ProtectedWorldsNeedThePasswordAndPackProtectedOnlyWhenAsked) {
    FileSide side;
    side.make_sample_world(true);
    side.world().protection_mode = NO_EDIT_PROTECTION;
    std::strcpy(side.world().password, "Secret");
    ASSERT_EQ(side.save("P.KWT"), 0);
    std::vector<uint8_t> world = side.read("P.KWT");

    EXPECT_FALSE(unpack_world_source(world, {}).ok);
    SourceUnpackOptions wrong;
    wrong.password = "nope";
    SourceUnpackResult refused = unpack_world_source(world, wrong);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "wrong password");

    SourceUnpackOptions right;
    right.password = "SECRET";  // letter case does not matter
    SourceUnpackResult u = unpack_world_source(world, right);
    ASSERT_TRUE(u.ok) << u.error;
    // The same tree is packed twice, first without protection and then with it. Protection comes
    // only from the pack options, so a tree unpacked from a protected world gives an open one by
    // default.
    SourcePackResult plain = pack_world_source(reader_of(u.files), {});
    ASSERT_TRUE(plain.ok) << plain.error.text();
    EXPECT_EQ(plain.bytes[25], 0);  // unprotected
    SourcePackOptions protect;
    protect.protection_mode = NO_EDIT_PROTECTION;
    protect.password = "Secret";
    SourcePackResult again = pack_world_source(reader_of(u.files), protect);
    ASSERT_TRUE(again.ok) << again.error.text();
    // Equal bytes need the password spelled as it was in the original world. The spelling used for
    // unpacking leaves no trace in the result.
    EXPECT_EQ(again.bytes, world);
}

namespace {

// A small hand-written tree: a title board with a robot, a scroll and a
// sensor, the legend's object cells taking their slots from the lists.
SourceTree hand_written() {
    SourceTree t;
    t["world.toml"] = R"(title = "Hand made"
boards = ["boards/000-title.toml", "boards/001-next.toml"]
status_counters = ["KEYS"]

[settings]
starting_lives = 3

[things.damage]
"Lava" = 9

[global_robot]
program = "robots/global.kwr"
)";
    t["robots/global.kwr"] = "end\n";
    t["boards/000-title.toml"] = R"(number = 0
name = "Title"
width = 6
height = 3
exits = [255, 1, 255, 255]

[settings]
time_limit = 30

[legend]
"." = { thing = "Space" }
"#" = { thing = "Normal", color = 0x0E }
"@" = { thing = "Player", color = 0x1B }
"R" = { thing = "Robot", color = 0x0F }
"S" = { thing = "Scroll", color = 0x0F }
"s" = { thing = "Sensor", color = 0x0A }

[map]
level = '''
######
#@RSs#
######
'''

[[robot]]
x = 2
y = 1
name = "greeter"
program = "robots/000-001-greeter.kwr"

[[scroll]]
x = 3
y = 1
text = "scrolls/000-001.txt"

[[sensor]]
x = 4
y = 1
name = "trip"
)";
    t["robots/000-001-greeter.kwr"] = ": \"touch\"\n* \"Hello, caf\xc3\xa9!\"\nend\n";
    t["scrolls/000-001.txt"] = "A scroll.\nSecond line.\n";
    t["boards/001-next.toml"] = R"(number = 1
name = "Next"
width = 2
height = 1

[legend]
"." = { thing = "Space" }

[map]
level = '''
..
'''
)";
    return t;
}

}  // namespace

TEST(WorldSource, AHandWrittenTreePacksAndLoads) {
    SourceTree tree = hand_written();
    SourcePackResult p = pack_world_source(reader_of(tree), {});
    ASSERT_TRUE(p.ok) << p.error.text();
    FileSide side;
    side.write("HAND.KWT", p.bytes);
    ASSERT_EQ(side.load("HAND.KWT"), 0);
    World& w = side.world();
    EXPECT_EQ(w.header.starting_lives, 3);
    EXPECT_STREQ(w.status_counters[0], "KEYS");
    EXPECT_STREQ(w.board_names[1], "Next");
    // The checks below read w.board, which holds one board at a time, so board 0 is made current
    // first.
    ASSERT_TRUE(side.t.store.make_current(0));
    Board& b = w.board;
    EXPECT_EQ(b.header.board_width, 6);
    EXPECT_EQ(b.header.time_limit, 30);
    EXPECT_EQ(b.header.board_exits[1], 1);
    // Rows are array_width cells apart, which need not be the board's width of 6. Adding it once
    // reaches the map's middle row.
    const int row = b.header.array_width;
    EXPECT_EQ(b.level_id[1 + row], PLAYER);
    EXPECT_EQ(b.level_id[2 + row], ROBOT);
    // The parameter of an object's cell is its slot number. The tree gives no slots, so the first
    // robot, scroll and sensor each get slot 1 of their own kind.
    EXPECT_EQ(b.level_param[2 + row], 1);
    EXPECT_STREQ(b.robots[1].name, "greeter");
    EXPECT_EQ(b.robots[1].xpos, 2);
    EXPECT_EQ(b.level_param[3 + row], 1);
    EXPECT_EQ(b.level_param[4 + row], 1);
    EXPECT_STREQ(b.sensors[1].name, "trip");
    std::span<const uint8_t> text = side.t.memory.text(1);
    // The literal is split because A is a hex digit: written together, \x01A would be read as one
    // escape. The 24 bytes are the lead byte and the 23 bytes of the scroll's file; the closing
    // zero is added after them.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("\x01"
                                                                 "A scroll.\nSecond line.\n",
                                                                 24) +
                                                         std::string(1, '\0'));
    // The program's é is code page 437's 0x82.
    std::span<const uint8_t> program = side.t.memory.program(1);
    EXPECT_NE(std::string(program.begin(), program.end()).find("caf\x82!"), std::string::npos);
    // And the tree the world unpacks to packs to the same bytes once more.
    EXPECT_EQ(round_trip(p.bytes), p.bytes);
}

TEST(WorldSource, MistakesNameTheirFileLineAndColumn) {
    struct Case {
        const char* what;
        const char* file;
        const char* from;  // replaced in the file (empty: the whole file is `to`)
        const char* to;
        const char* error_file;
        int line;
        int column;
        const char* message;
    };
    // The text to replace is matched at its first place only, so some entries carry the line after
    // it to pick the right spot: "######" alone would hit the top row of the map, but followed by
    // ''' it is the bottom row. A line of 0 leaves the position unchecked, and an empty message
    // leaves the wording unchecked.
    const Case cases[] = {
        {"unknown key in the world", "world.toml", "[settings]\n", "[settings]\nlifes = 3\n",
         "world.toml", 6, 1, "unknown key \"lifes\""},
        {"unknown key in a board", "boards/000-title.toml", "time_limit = 30",
         "time_limit = 30\ncolour = 2", "boards/000-title.toml", 9, 1, "unknown key \"colour\""},
        {"unknown key in a robot", "boards/000-title.toml", "name = \"greeter\"",
         "name = \"greeter\"\nspeed = 2", "boards/000-title.toml", 29, 1, "unknown key \"speed\""},
        {"map line longer than the board", "boards/000-title.toml", "#@RSs#\n", "#@RSs##\n",
         "boards/000-title.toml", 21, 7, "map line longer than the board's width of 6"},
        {"map line shorter than the board", "boards/000-title.toml", "#@RSs#\n", "#@RS#\n",
         "boards/000-title.toml", 21, 6, "map line shorter than the board's width of 6"},
        {"a missing map row", "boards/000-title.toml", "#@RSs#\n######\n", "#@RSs#\n",
         "boards/000-title.toml", 22, 1, "the level map has 2 rows; the board is 3 high"},
        {"legend character not defined", "boards/000-title.toml", "#@RSs#", "#@R%s#",
         "boards/000-title.toml", 21, 4, "'%' is not in the legend"},
        {"robot file that does not assemble", "robots/000-001-greeter.kwr", "",
         "end\nwalk sideways fast\n", "robots/000-001-greeter.kwr", 2, 1,
         "does not assemble: walk sideways fast"},
        {"position outside the board", "boards/000-title.toml", "x = 2\ny = 1\nname",
         "x = 6\ny = 1\nname", "boards/000-title.toml", 26, 5,
         "position (6, 1) is outside the board (6 x 3)"},
        {"two players", "boards/000-title.toml", "######\n'''", "#@####\n'''",
         "boards/000-title.toml", 22, 2, "a second player (the first is at line 21, column 2)"},
        {"no object where the legend needs one", "boards/000-title.toml", "x = 3\ny = 1\ntext",
         "x = 1\ny = 0\ntext", "boards/000-title.toml", 21, 4,
         "no scroll is listed at (3, 1) for this cell"},
        {"a thing with no such name", "boards/000-title.toml", "\"Normal\"", "\"Nromal\"",
         "boards/000-title.toml", 12, 17, "no thing is named \"Nromal\""},
        {"a value out of range", "boards/000-title.toml", "time_limit = 30", "time_limit = 70000",
         "boards/000-title.toml", 8, 14, "time_limit must be from 0 to 65535"},
        {"TOML that does not parse", "boards/001-next.toml", "width = 2", "width = = 2",
         "boards/001-next.toml", 3, 9, ""},
        {"a file outside the tree", "world.toml", "robots/global.kwr", "../global.kwr",
         "world.toml", 12, 11, "\"../global.kwr\" is not a file inside the source directory"},
        {"an absolute file name", "world.toml", "\"boards/001-next.toml\"", "\"/etc/passwd\"",
         "world.toml", 2, 36, "\"/etc/passwd\" is not a file inside the source directory"},
        {"a file that is not there", "world.toml", "robots/global.kwr", "robots/gone.kwr",
         "world.toml", 12, 11, "cannot read \"robots/gone.kwr\""},
        {"a slot given twice", "boards/000-title.toml", "[[sensor]]",
         "[[robot]]\nslot = 1\n\n[[sensor]]", "boards/000-title.toml", 0, 0,
         "slot 1 is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh tree, so it holds one mistake and the error can only be
        // about that one.
        SourceTree tree = hand_written();
        std::string& content = tree[c.file];
        // An empty search text needs its own branch, since find would match it at 0 and the new
        // text would be put in front of the old content instead of replacing it.
        if (*c.from == '\0') {
            content = c.to;
        } else {
            size_t at = content.find(c.from);
            // If the sample tree is edited and the text is no longer there, the case stops here
            // instead of packing an unbroken tree.
            ASSERT_NE(at, std::string::npos);
            content.replace(at, std::strlen(c.from), c.to);
        }
        SourcePackResult p = pack_world_source(reader_of(tree), {});
        ASSERT_FALSE(p.ok);
        EXPECT_TRUE(p.bytes.empty());
        EXPECT_EQ(p.error.file, c.error_file);
        if (c.line > 0) {
            EXPECT_EQ(p.error.line, c.line) << p.error.text();
            EXPECT_EQ(p.error.column, c.column) << p.error.text();
        }
        if (*c.message) {
            EXPECT_EQ(p.error.message, c.message) << p.error.text();
        }
    }
}

TEST(WorldSource, MoreRobotsThanSlotsIsAnError) {
    SourceTree tree = hand_written();
    std::string& board = tree["boards/001-next.toml"];
    board += "\n";
    for (int i = 0; i < 200; ++i) board += "[[robot]]\nname = \"r\"\n";
    SourcePackResult p = pack_world_source(reader_of(tree), {});
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.error.file, "boards/001-next.toml");
    EXPECT_EQ(p.error.message, "more robots than the board's 199 slots");
    EXPECT_EQ(p.error.line, 13 + 2 * 199 + 1);
}

TEST(WorldSource, SafePathsStayInsideTheTree) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"world.toml", true}, {"boards/000-a_b.toml", true},
        {"", false},          {"../x", false},
        {"a/../../x", false}, {"/etc/passwd", false},
        {"a//b", false},      {"./a", false},
        {"a\\b", false},      {"C:x", false},
        {"a b", false},       {"robots/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_safe_source_path(c.path), c.safe) << c.path;
    EXPECT_EQ(safe_file_name("door-1_a"), "door-1_a");
    // Each byte outside the accepted set becomes one underscore, so the slash, the dot, the space
    // and 0x82 give four and the length stays the same.
    EXPECT_EQ(safe_file_name("a/b.c \x82"), "a_b_c__");
}

// Through kwtool: the tree on disk, a failing pack writes no world, and a
// link that leads out of the tree is not followed.
TEST(WorldSource, KwtoolPackAndUnpack) {
    FileSide side;
    const std::string dir = side.t.dir.path;
    for (const auto& [name, content] : hand_written()) {
        std::filesystem::create_directories(
            std::filesystem::path(dir + "/hand/" + name).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is fully
        // written before kwtool runs.
        std::ofstream(dir + "/hand/" + name, std::ios::binary) << content;
    }
    ASSERT_EQ(kwtool(dir, "pack hand -o H.KWT"), 0);
    ASSERT_EQ(kwtool(dir, "unpack H.KWT tree"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/tree/world.toml"));
    ASSERT_EQ(kwtool(dir, "pack tree -o BACK.KWT"), 0);
    EXPECT_EQ(side.read("BACK.KWT"), side.read("H.KWT"));

    const std::string robot = "/tree/robots/000-001-greeter.kwr";
    ASSERT_TRUE(std::filesystem::exists(dir + robot));
    std::ofstream(dir + robot, std::ios::app) << "walk sideways fast\n";
    EXPECT_EQ(kwtool(dir, "pack tree -o BAD.KWT"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/BAD.KWT"));
    std::string err = text_of(side.read("stderr.txt"));
    EXPECT_NE(err.find("robots/000-001-greeter.kwr:4:1: does not assemble: walk sideways fast"),
              std::string::npos)
        << err;

    // The old file must go first, as a link cannot be created over an existing name. The link's
    // target exists and holds a valid program, so the failure can only come from following the
    // link being refused.
    std::filesystem::remove(dir + robot);
    std::ofstream(dir + "/outside.kwr") << "end\n";
    std::filesystem::create_symlink(dir + "/outside.kwr", dir + robot);
    EXPECT_EQ(kwtool(dir, "pack tree -o LINK.KWT"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/LINK.KWT"));
    EXPECT_NE(text_of(side.read("stderr.txt")).find("cannot read \"robots/000-001-greeter.kwr\""),
              std::string::npos);

    // The tree still holds the link that made the last pack fail with 1. A status of 2 therefore
    // shows that the command line is refused before the tree's contents matter.
    EXPECT_EQ(kwtool(dir, "pack tree -o X.KWT --protect 2"), 2);
}

}  // namespace kw::test

namespace kw::test {

// The default world is kept as source; the world file committed beside it
// must be what that source packs to, so that neither goes stale.
TEST(WorldSource, TheDefaultWorldsSourcePacksToTheBundledWorld) {
    const std::string root = std::string(KW_SOURCE_DIR) + "/data/worlds/quellar/";
    // The reader opens files on disk as the packer asks for them. It holds root by reference, so
    // it must not be used after this test's scope ends.
    SourceReader read = [&](const std::string& path) -> std::optional<std::string> {
        std::ifstream in(root + path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Packed as kwtool packs it: a tree without a character set gets the
    // built-in one.
    SourcePackOptions options;
    auto charset = default_charset();
    options.default_charset.assign(charset.begin(), charset.end());
    SourcePackResult p = pack_world_source(read, options);
    ASSERT_TRUE(p.ok) << p.error.text();
    // A missing world file reads as no bytes and fails here as well. The options set no
    // protection, so the bundled file must be an unprotected world.
    EXPECT_EQ(p.bytes, file_bytes(std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT"))
        << "pack data/worlds/quellar again into data/QUELLAR.KWT";
}

}  // namespace kw::test
