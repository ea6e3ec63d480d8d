/*
 * Checks the bytes and the behaviour of saving and loading world files and saved games. Many tests
 * build a sample world in one FileSide, save it, carry the file into the directory of a second
 * FileSide and load it there, then compare worlds, packed boards or raw bytes. Others read saved
 * bytes at computed offsets, decode magics directly, or bring in bad heads, wrong passwords, a
 * full disk or cramped memory to see what is reported and what state survives. A loaded world has
 * no current board, so comparing boards means switching to each one first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "tests/world/world_file_fixture.h"
#include "world/records.h"

namespace kw::test {
namespace {

// World-wide state that a world file carries (the current board aside).
void expect_same_world(FileSide& a, FileSide& b) {
    // Side a is the one that saved and side b the one that loaded. The global robot is compared
    // here too, because its record and program are stored apart from the boards.
    World& x = a.world();
    World& y = b.world();
    // Compares the whole fields, so bytes behind a name's closing zero have to match as well, not
    // just the visible text.
    EXPECT_EQ(std::memcmp(x.board_names, y.board_names, sizeof x.board_names), 0);
    EXPECT_EQ(x.things.id_chars, y.things.id_chars);
    EXPECT_EQ(x.things.missile_color, y.things.missile_color);
    EXPECT_EQ(x.things.bullet_colors, y.things.bullet_colors);
    EXPECT_EQ(x.things.id_damage, y.things.id_damage);
    EXPECT_EQ(std::memcmp(x.status_counters, y.status_counters, sizeof x.status_counters), 0);
    EXPECT_EQ(x.header.edging_color, y.header.edging_color);
    EXPECT_EQ(x.header.first_board, y.header.first_board);
    EXPECT_EQ(x.header.starting_lives, y.header.starting_lives);
    EXPECT_EQ(x.header.death_x, y.header.death_x);
    EXPECT_EQ(x.custom_sfx_on, y.custom_sfx_on);
    EXPECT_EQ(std::memcmp(x.custom_sfx, y.custom_sfx, sizeof x.custom_sfx), 0);
    EXPECT_EQ(x.protection_mode, y.protection_mode);
    EXPECT_STREQ(x.password, y.password);
    EXPECT_TRUE(
        std::equal(a.charset.bytes().begin(), a.charset.bytes().end(), b.charset.bytes().begin()));
    for (int c = 0; c < TEXT_COLORS; ++c) EXPECT_EQ(a.palette.get_rgb(c), b.palette.get_rgb(c));
    const RobotRecord& g = x.board.robots[GLOBAL_ROBOT];
    const RobotRecord& h = y.board.robots[GLOBAL_ROBOT];
    EXPECT_STREQ(g.name, h.name);
    // Asked of the loaded side alone: a save writes the global robot as used, whatever the record
    // in memory says.
    EXPECT_EQ(h.used, 1);
    // Has to hold before the programs are compared, because std::equal below takes its length from
    // the first one and would read past a shorter second one.
    ASSERT_EQ(g.program_length, h.program_length);
    auto pg = a.t.memory.program(GLOBAL_ROBOT);
    std::vector<uint8_t> first(pg.begin(), pg.end());
    auto ph = b.t.memory.program(GLOBAL_ROBOT);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), ph.begin()));
}

// Makes each listed board current in turn and packs it, so two sides can be compared by their
// stored bytes. This changes which board is current; the closing store_current puts the last one
// away again, and a save may follow.
std::map<int, std::vector<uint8_t>> snapshots(FileSide& s, std::initializer_list<int> boards) {
    std::map<int, std::vector<uint8_t>> out;
    for (int n : boards) {
        s.t.store.switch_board(n);
        out[n] = s.snapshot();
    }
    s.t.store.store_current();
    return out;
}

TEST(WorldFile, RoundTripKeepsEveryBoardAndTheWorld) {
    for (bool protect : {false, true}) {
        SCOPED_TRACE(protect ? "protected" : "unprotected");
        FileSide a;
        a.make_sample_world(true);
        if (protect) a.set_password(NO_EDIT_PROTECTION, "Sesame");
        // A program of 20000 bytes pushes the file past 64 KiB, so a position or size cut to 16
        // bits somewhere would break the round trip.
        std::vector<uint8_t> program(20000, 9);
        program.front() = 0xFF;
        program.back() = 0;
        a.set_program(GLOBAL_ROBOT, program);
        ASSERT_EQ(a.save("ROUND.KWT"), 0);
        EXPECT_GT(a.read("ROUND.KWT").size(), 65536u);
        EXPECT_TRUE(a.t.reporter.reports().empty());

        FileSide b;
        // The copy gets a lower-case name while the load asks for upper case, so the file has to
        // be found whatever the case of its letters.
        std::filesystem::copy_file(a.path("ROUND.KWT"), b.path("round.kwt"));
        // Typed in both rounds, but in the unprotected one the prompt is not consulted, which
        // times_asked confirms.
        b.prompt.type("sESAME");  // any letter case opens it
        ASSERT_EQ(b.load("ROUND.KWT", PASSWORD_EDIT), 0);
        EXPECT_TRUE(b.t.reporter.reports().empty());
        EXPECT_EQ(b.prompt.times_asked(), protect ? 1 : 0);
        // Loading fills the store and leaves no board current; the caller chooses one afterwards.
        EXPECT_EQ(b.world().current_board, NO_BOARD);
        for (int n = 0; n < BOARD_COUNT; ++n) EXPECT_EQ(b.t.store.exists(n), n == 0 || n == 5) << n;
        expect_same_world(a, b);
        EXPECT_EQ(snapshots(a, {0, 5}), snapshots(b, {0, 5}));

        // Saving what was loaded writes the same bytes again.
        ASSERT_EQ(b.save("AGAIN.KWT"), 0);
        // By now the boards of b have been switched to and stored again by snapshots, so this also
        // shows that unpacking and repacking a board changes nothing.
        EXPECT_EQ(a.read("ROUND.KWT"), b.read("AGAIN.KWT"));
    }
}

// Loading empties the store first: what the world in memory had is gone,
// sizes and names included, and so are its temporary files.
TEST(WorldFile, LoadingDropsTheBoardsThatWereThere) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("TWO.KWT"), 0);

    HeadlessOptions no_ems;
    no_ems.ems_pages = 0;
    FileSide b(no_ems);
    // The limit is set to what is already in use and there are no EMS pages, so a board put away
    // from here on cannot be kept in memory.
    b.t.platform.memory.set_limit(b.t.platform.memory.used_bytes());  // boards go to files
    b.t.store.store_current();
    b.t.store.new_board(3, false);
    std::strcpy(b.world().board_names[3], "Old third");
    b.t.store.store_current();
    ASSERT_EQ(b.t.store.entry(3).kind, STORE_FILE);
    // Makes sure that board 3 really has a size before the load, or the check for 0 afterwards
    // would prove nothing.
    ASSERT_GT(b.t.store.entry(3).size, 0u);
    std::filesystem::copy_file(a.path("TWO.KWT"), b.path("TWO.KWT"));
    ASSERT_EQ(b.load("TWO.KWT"), 0);
    EXPECT_FALSE(b.t.store.exists(3));
    EXPECT_EQ(b.t.store.entry(3).size, 0u);
    EXPECT_STREQ(b.world().board_names[3], "");
    // Only the loaded boards 0 and 5 have temporary files now.
    EXPECT_EQ(b.t.platform.files.temp_files().size(), 2u);
}

TEST(WorldFile, SavedGameKeepsTheGameCountersAndDisplayState) {
    FileSide a;
    a.make_sample_world(false);
    a.set_password(NO_PLAY_PROTECTION, "secret");
    GameState& g = a.world().game;
    // The values differ from field to field, so two fields written or read in the wrong order
    // would show up in the comparisons below.
    g.keys.fill(127);
    g.keys[3] = 9;
    g.score = 123456789;
    g.freeze_timer = 17;
    g.wind_timer = 200;
    g.saved_positions[6] = {300, 40, 5};
    g.saved_player_color = 31;
    g.under_player = {15, 0x2E, 99};
    g.message_edges = 0;
    g.scroll_colors = {1, 2, 3, 4, 5};
    std::strcpy(g.real_mod_playing, "tune.mod");
    g.restart_x = 7;
    g.restart_y = 8;
    auto set_counter = [&](int i, const char* name, int16_t v) {
        std::strcpy(a.world().counters[i].name, name);
        a.world().counters[i].value = v;
    };
    set_counter(0, "GEMS", 5);
    set_counter(8, "INVINCO", 2);
    set_counter(12, "DEBT", -40);  // negative: kept
    a.palette.set_intensity(3, 40);
    // The boards are already stored, so this changes just the number that the save records as the
    // game's board.
    a.world().current_board = 5;
    ASSERT_EQ(a.save("GAME.SAV", true, true), 0);

    std::vector<uint8_t> bytes = a.read("GAME.SAV");
    ASSERT_GE(bytes.size(), 6u);
    // A saved game opens with three letters, the two version bytes and the board number; it has no
    // title field and no protection byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<uint8_t>{'K', 'W', 'S', 2, 9, 5}));
    // C: one past the last counter that is not 0 (entry 12, negative).
    const size_t c_at = 6 + 3584 + 323 + 1 + 3 + 128 + 90 + 16 + 4 + 5 + 16 + 16 + 8 + 5 + 5 + 13 +
                        24 + 48 + 16 + 1 + 4 + 3;
    // The highest counter that is not 0 is number 12, so 12 + 1 = 13 are stored. Counting the ones
    // in use would give 3 and lose DEBT.
    EXPECT_EQ(bytes[c_at] | (bytes[c_at + 1] << 8), 13);
    // The last three terms of the sum, 1 + 4 + 3, put the flag eight bytes before C.
    EXPECT_EQ(bytes[c_at - 8], 1);        // the faded flag
    // The 16 intensities end where the flag begins, so they start 16 + 8 = 24 bytes before C, and
    // colour 3 is three bytes further on.
    EXPECT_EQ(bytes[c_at - 24 + 3], 40);  // colour 3's intensity

    FileSide b;
    std::filesystem::copy_file(a.path("GAME.SAV"), b.path("GAME.SAV"));
    // What the game had before: a counter past C keeps its name, loses its value.
    std::strcpy(b.world().counters[30].name, "OLD");
    b.world().counters[30].value = 66;
    b.set_password(NO_SAVE_PROTECTION, "mine");
    // Set to a value other than the one expected after the load, so that a field left as it was
    // would be caught.
    b.world().game.scroll_flash_color = 3;
    LoadDetails details;
    ASSERT_EQ(b.load("GAME.SAV", PASSWORD_PLAY, true, &details), 0);
    // PASSWORD_PLAY would ask for a world with this protection, but a saved game loads without the
    // question.
    EXPECT_EQ(b.prompt.times_asked(), 0);
    EXPECT_EQ(details.current_board, 5);
    EXPECT_TRUE(details.faded);
    const GameState& h = b.world().game;
    EXPECT_EQ(h.keys, g.keys);
    EXPECT_EQ(h.score, 123456789u);
    EXPECT_EQ(h.freeze_timer, 17);
    EXPECT_EQ(h.wind_timer, 200);
    EXPECT_EQ(h.saved_positions[6].x, 300);
    EXPECT_EQ(h.saved_positions[6].y, 40);
    EXPECT_EQ(h.saved_positions[6].board, 5);
    EXPECT_EQ(h.saved_player_color, 31);
    EXPECT_EQ(h.under_player.id, 15);
    EXPECT_EQ(h.under_player.color, 0x2E);
    EXPECT_EQ(h.under_player.param, 99);
    EXPECT_EQ(h.message_edges, 0);
    EXPECT_EQ(h.scroll_colors, g.scroll_colors);
    EXPECT_STREQ(h.real_mod_playing, "tune.mod");
    EXPECT_EQ(h.scroll_flash_color, 15);
    EXPECT_EQ(h.restart_x, 7);
    EXPECT_EQ(h.restart_y, 8);
    EXPECT_EQ(b.palette.get_intensity(3), 40);
    // Colour 4 was not dimmed before the save, so it comes back at 100 next to colour 3 at 40.
    EXPECT_EQ(b.palette.get_intensity(4), 100);
    EXPECT_STREQ(b.world().counters[12].name, "DEBT");
    EXPECT_EQ(b.world().counters[12].value, -40);
    EXPECT_EQ(b.world().counters[8].value, 2);
    EXPECT_STREQ(b.world().counters[30].name, "OLD");
    // The load clears values from entry 13 on. Without that, 66 from the earlier game would leak
    // into the restored one.
    EXPECT_EQ(b.world().counters[30].value, 0);
    // A saved game has no protection of its own and leaves the world's alone.
    EXPECT_EQ(b.world().protection_mode, NO_SAVE_PROTECTION);
    EXPECT_STREQ(b.world().password, "mine");
    EXPECT_EQ(snapshots(a, {0, 5}), snapshots(b, {0, 5}));
}

// Offsets in an unprotected world without custom sound effects.
constexpr size_t HEAD = 25 + 1 + 3;
// These blocks take 4201 bytes, which puts GLOBAL_AT at 29 + 4201 = 4230.
constexpr size_t BODY_BLOCKS = 3584 + 323 + 1 + 3 + 128 + 90 + 4 + 4 + 1 + 12 + 3 + 48;
constexpr size_t GLOBAL_AT = HEAD + BODY_BLOCKS;

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Follows the layout by position. For the sample the board count is at 4234, the names start at
// 4235, the table at 4385 and the global robot's record at 4433. That record has 41 bytes and its
// program 8, so board 0 begins at 4482.
TEST(WorldFile, HeadAndTableBytes) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("LAYOUT.KWT"), 0);
    std::vector<uint8_t> f = a.read("LAYOUT.KWT");
    // Stops the test if the file is too short for the fixed offsets read next.
    ASSERT_GT(f.size(), GLOBAL_AT + 100);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data())), "Title board");
    EXPECT_EQ(f[25], 0);  // no protection, no password
    EXPECT_EQ(f[26], 'K');
    EXPECT_EQ(f[27], 2);
    EXPECT_EQ(f[28], 9);
    EXPECT_EQ(f[HEAD + 3584 + 323], 12);  // missile colour
    // Behind the missile colour come three bullet colours and then the damage table, whose entry
    // 40 the sample set to 77.
    EXPECT_EQ(f[HEAD + 3584 + 323 + 1 + 3 + 40], 77);

    const size_t b_at = GLOBAL_AT + 4;
    EXPECT_EQ(f[b_at], 6);  // boards 0 and 5: six slots
    const uint32_t p = static_cast<uint32_t>(b_at + 1);
    // A slot takes 25 bytes of name and 8 of table, 33 in all, so the record follows 6 * 33 = 198
    // bytes after p.
    EXPECT_EQ(u32_at(f, GLOBAL_AT), p + 33 * 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[p + 25 * 5])), "Fifth");
    const size_t table = p + 25 * 6;
    const uint16_t global_length = a.world().board.robots[GLOBAL_ROBOT].program_length;
    uint32_t first = p + 33 * 6 + 41 + global_length;
    EXPECT_EQ(u32_at(f, table + 4), first);
    uint32_t len0 = u32_at(f, table);
    // Slots 1 to 4 hold no board, yet they keep their place with an empty name and a zero entry,
    // since a board's number is its index.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(u32_at(f, table + 8 * n), 0u);
        EXPECT_EQ(u32_at(f, table + 8 * n + 4), 0u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[p + 25 * n])), "");
    }
    EXPECT_EQ(u32_at(f, table + 8 * 5 + 4), first + len0);
    // Board 5 starts where board 0 ends and reaches the end of the file, so there is neither
    // padding between boards nor anything behind the last.
    EXPECT_EQ(first + len0 + u32_at(f, table + 8 * 5), f.size());
    // The global robot's record, marked used, then its program.
    ByteReader r(std::span<const uint8_t>(f).subspan(p + 33 * 6, 41));
    RobotRecord g;
    read_robot(r, g);
    EXPECT_EQ(g.used, 1);
    EXPECT_EQ(g.program_length, 8);
    EXPECT_STREQ(g.name, "global");
    EXPECT_EQ(f[p + 33 * 6 + 41], 0xFF);
}

// Walks the optional block: a zero marker, a 16-bit total, then 50 entries of a length byte and
// that many bytes. The zero can serve as a marker because a board count is at least 1.
TEST(WorldFile, CustomSoundEffectsComeBeforeTheBoardCount) {
    FileSide a;
    a.make_sample_world(true);
    ASSERT_EQ(a.save("SFX.KWT"), 0);
    std::vector<uint8_t> f = a.read("SFX.KWT");
    const size_t block = GLOBAL_AT + 4;
    EXPECT_EQ(f[block], 0);  // the marker where B would be
    size_t total = f[block + 1] | (f[block + 2] << 8);
    size_t at = block + 3;
    size_t walked = 0;
    for (int i = 0; i < 50; ++i) {
        // The length counts the closing zero: "cdefg" gives 6, an empty effect 1, and the 68
        // letters of the last one 69.
        uint8_t length = f[at];
        EXPECT_LE(length, 69);
        if (i == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[at + 1])), "cdefg");
        } else if (i == 1) {
            EXPECT_EQ(length, 1);
        } else if (i == 49) {
            EXPECT_EQ(length, 69);
        }
        // The text starts at at + 1, so its last byte, the zero, is at at + length.
        EXPECT_EQ(f[at + length], 0);
        // The total includes the length bytes: the first effect adds 7 and the last one 70.
        walked += length + 1;
        at += length + 1;
    }
    EXPECT_EQ(total, walked);
    EXPECT_EQ(f[at], 6);  // B after the block
    const uint32_t p = static_cast<uint32_t>(at + 1);
    // The position of the global robot counts from the start of the file, so it moves by the size
    // of the sound-effect block.
    EXPECT_EQ(u32_at(f, GLOBAL_AT), p + 33 * 6);
}

// Saves the same world twice, without and with a password, and undoes the scrambling to show what
// differs: the mode byte, 15 password bytes, the XOR with one key byte, and the positions, which
// grow by 15.
TEST(WorldFile, ProtectedBodyIsTheUnprotectedOneScrambled) {
    FileSide a;
    a.make_sample_world(true);
    ASSERT_EQ(a.save("PLAIN.KWT"), 0);
    a.set_password(NO_PLAY_PROTECTION, "Key");
    ASSERT_EQ(a.save("LOCKED.KWT"), 0);
    std::vector<uint8_t> plain = a.read("PLAIN.KWT");
    std::vector<uint8_t> locked = a.read("LOCKED.KWT");
    ASSERT_EQ(locked.size(), plain.size() + 15);
    EXPECT_EQ(locked[25], 3);
    auto stored = encode_password(a.world().password, 3);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), locked.begin() + 26));
    // The magic stays readable behind the password, at 26 + 15 = 41; the scrambled part begins
    // after it, at 44.
    EXPECT_EQ(locked[41], 'K');
    const uint8_t key = world_key(a.world().password, 3);
    // XOR with 0 changes nothing, so a key of 0 would leave the body readable and the test without
    // meaning.
    ASSERT_NE(key, 0);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 25, locked.begin()));
    // Unscrambled, the body is the unprotected one with every position 15
    // further on: the global robot's and each board's in the table.
    std::vector<uint8_t> body(locked.begin() + 15, locked.end());
    for (size_t i = HEAD; i < body.size(); ++i) body[i] ^= key;
    EXPECT_EQ(u32_at(body, GLOBAL_AT), u32_at(plain, GLOBAL_AT) + 15);
    // Works back from the position of the global robot, because the sound effects in this sample
    // move the board count away from its usual offset.
    const uint32_t p = u32_at(plain, GLOBAL_AT) - 33 * 6;
    const uint32_t table = p + 25 * 6;
    for (int n : {0, 5})
        EXPECT_EQ(u32_at(body, table + 8 * n + 4), u32_at(plain, table + 8 * n + 4) + 15);
    // Puts the three positions, already checked, back to their plain values. The comparison that
    // follows then covers the remaining bytes without exceptions.
    for (size_t at : {size_t{GLOBAL_AT}, size_t{table + 4}, size_t{table + 44}})
        for (size_t i = 0; i < 4; ++i) body[at + i] = plain[at + i];
    EXPECT_EQ(std::vector<uint8_t>(body.begin() + HEAD, body.end()),
              std::vector<uint8_t>(plain.begin() + HEAD, plain.end()));
    // The marker is 0 in the plain file, so here it appears as the key itself.
    EXPECT_EQ(locked[GLOBAL_AT + 15 + 4] ^ key, 0);  // the sound-effect marker
}

// A version is the major number times 256 plus the minor one: 2.9 is 0x0209, or 521, and 2.5 is
// 517. The result 0 means the magic is not recognised. Letter magics stand for fixed versions, so
// 'A' at the end gives 521 as well.
TEST(WorldFile, MagicDecoding) {
    struct Case {
        std::vector<uint8_t> magic;
        uint16_t version;
    };
    // Majors from 2 to 9 are taken for a world, as 1 and 10 give 0. The minor byte goes up to 255,
    // and the case of the K counts.
    const Case worlds[] = {
        {{'K', 2, 9}, 0x0209},  {{'K', 2, 5}, 0x0205},  {{'K', 9, 255}, 0x09FF},
        {{'K', 2, 10}, 0x020A}, {{'K', 1, 9}, 0},       {{'K', 10, 0}, 0},
        {{'K', 'W', '2'}, 517}, {{'K', 'W', 'A'}, 521}, {{'K', 'W', 'T'}, 256},
        {{'k', 2, 9}, 0},       {{'K', 'W', 'X'}, 0},   {{0, 0, 0}, 0},
    };
    for (const Case& c : worlds)
        EXPECT_EQ(world_version(std::span<const uint8_t, 3>(c.magic.data(), 3)), c.version);
    // Here a major of 10 is still accepted and 11 is not, so the upper limit differs from that of
    // world magics.
    const Case games[] = {
        {{'K', 'W', 'S', 2, 9}, 521},     {{'K', 'W', 'S', 10, 1}, 0x0A01},
        {{'K', 'W', 'S', 11, 0}, 0},      {{'K', 'W', 'S', 1, 0}, 0},
        {{'K', 'W', 'S', 'V', '2'}, 517}, {{'K', 'W', 'T', 'S', 'A'}, 521},
        {{'K', 'W', 'T', 'S', 'B'}, 0},   {{'K', 2, 9, 0, 0}, 0},
    };
    for (const Case& c : games)
        EXPECT_EQ(saved_game_version(std::span<const uint8_t, 5>(c.magic.data(), 5)), c.version);
}

TEST(WorldFile, OlderLayoutsOfTheSameFormatLoad) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("NEW.KWT"), 0);
    std::vector<uint8_t> f = a.read("NEW.KWT");
    for (std::vector<uint8_t> magic :
         {std::vector<uint8_t>{'K', 'W', '2'}, std::vector<uint8_t>{'K', 'W', 'A'},
          std::vector<uint8_t>{'K', 2, 7}}) {
        // Each magic has three bytes and covers the one before it completely, so the same buffer
        // can be used again.
        std::copy(magic.begin(), magic.end(), f.begin() + 26);
        FileSide b;
        b.write("OLD.KWT", f);
        EXPECT_EQ(b.load("OLD.KWT"), 0);
        EXPECT_TRUE(b.t.store.exists(5));
    }
}

// The meter counts slots, not boards: the sample has two boards but six slots. Equal steps and
// advances mean that the meter ends exactly full.
TEST(WorldFile, ProgressMeterSteps) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("STEPS.KWT"), 0);
    EXPECT_EQ(a.meter.titles, std::vector<std::string>{"Saving..."});
    EXPECT_EQ(a.meter.steps, 6 + 2);
    EXPECT_EQ(a.meter.advances, 6 + 2);
    EXPECT_EQ(a.meter.closes, 1);
    ASSERT_EQ(a.load("STEPS.KWT"), 0);
    EXPECT_EQ(a.meter.titles.back(), "Loading...");
    EXPECT_EQ(a.meter.steps, 6 + 1);
    EXPECT_EQ(a.meter.advances, 6 + 1);
    EXPECT_EQ(a.meter.closes, 2);
}

TEST(WorldFile, WhoIsAskedForThePassword) {
    // password mode, protection mode, kept password, asked?
    struct Case {
        uint8_t password_mode;
        uint8_t protection;
        const char* kept;
        bool asked;
    };
    // Play mode asks for protection 3, edit mode for 2 and 3, and PASSWORD_NONE not at all. Swap
    // mode asks for 3 unless the password already held by the world matches the file's; "PW"
    // against "pw" counts as a match.
    const Case cases[] = {
        {PASSWORD_PLAY, 1, "", false},   {PASSWORD_PLAY, 2, "", false},
        {PASSWORD_PLAY, 3, "", true},    {PASSWORD_EDIT, 1, "", false},
        {PASSWORD_EDIT, 2, "", true},    {PASSWORD_EDIT, 3, "", true},
        {PASSWORD_NONE, 3, "", false},   {PASSWORD_SWAP, 3, "", true},
        {PASSWORD_SWAP, 3, "PW", false}, {PASSWORD_SWAP, 3, "other", true},
        {PASSWORD_SWAP, 2, "", false},
    };
    FileSide a;
    a.make_sample_world(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.password_mode) << " " << int(c.protection) << " " << c.kept);
        a.set_password(c.protection, "pw");
        ASSERT_EQ(a.save("P.KWT"), 0);
        FileSide b;
        std::filesystem::copy_file(a.path("P.KWT"), b.path("P.KWT"));
        // An empty kept password goes with mode 0, so those cases start from an unprotected world.
        b.set_password(c.kept[0] ? 3 : 0, c.kept);
        b.prompt.type("PW");
        ASSERT_EQ(b.load("P.KWT", c.password_mode), 0);
        EXPECT_EQ(b.prompt.times_asked(), c.asked ? 1 : 0);
        // Checked for each row: the file's protection replaces the one the world had, whether or
        // not the question was asked.
        EXPECT_EQ(b.world().protection_mode, c.protection);
        EXPECT_STREQ(b.world().password, "pw");
    }
}

// Tries both ways to fail at the prompt, a wrong password and Esc. In either case the load returns
// 1; the state is checked after the first, and the second must add no report.
TEST(WorldFile, RefusedPasswordLeavesTheWorldAsItWas) {
    FileSide a;
    a.make_sample_world(false);
    a.set_password(NO_PLAY_PROTECTION, "right");
    ASSERT_EQ(a.save("P.KWT"), 0);
    FileSide b;
    std::filesystem::copy_file(a.path("P.KWT"), b.path("P.KWT"));
    b.set_password(NO_SAVE_PROTECTION, "before");
    std::strcpy(b.world().board_names[0], "Mine");
    b.prompt.type("wrong");
    ASSERT_EQ(b.load("P.KWT", PASSWORD_PLAY), 1);  // "Invalid password", O refuses
    ASSERT_EQ(b.t.reporter.reports().size(), 1u);
    EXPECT_EQ(b.t.reporter.reports()[0].message, "Invalid password");
    EXPECT_EQ(b.world().protection_mode, NO_SAVE_PROTECTION);
    EXPECT_STREQ(b.world().password, "before");
    EXPECT_STREQ(b.world().board_names[0], "Mine");
    EXPECT_EQ(b.world().current_board, 0);
    b.prompt.escape();
    EXPECT_EQ(b.load("P.KWT", PASSWORD_PLAY), 1);
    EXPECT_EQ(b.t.reporter.reports().size(), 1u);  // Esc reports nothing more
}

// Every row of the failure table.
TEST(WorldFile, FailureReports) {
    struct Row {
        const char* what;
        std::vector<uint8_t> head;  // the file's first bytes, or empty for no file
        bool saved_game;
        const char* message;
        uint16_t code;
    };
    // A title of 25 zeros and protection mode 0 put the magic at offset 26, where the load looks
    // for it.
    std::vector<uint8_t> world_head(25, 0);
    world_head.push_back(0);
    auto with_magic = [&](std::vector<uint8_t> magic) {
        std::vector<uint8_t> f = world_head;
        f.insert(f.end(), magic.begin(), magic.end());
        // Padded well past the fixed blocks, so that the magic and not the length decides which
        // report comes.
        f.resize(6000, 0);
        return f;
    };
    // Code 0x0D01 goes with a file that does not exist, 0x0D02 with a world's magic or version,
    // and 0x2101 with a saved game's. Minor numbers compare as numbers: 2.10 is 0x020A and so
    // newer than 0x0209, although it would sort before 2.9 as text.
    const Row rows[] = {
        {"missing", {}, false, "Error loading world", 0x0D01},
        {"sav version",
         {'K', 'W', 'S', 2, 5, 0},
         true,
         ".SAV files from other versions of KWT are not supported",
         0x2101},
        {"sav 2.5",
         {'K', 'W', 'S', 'V', '2', 0},
         true,
         ".SAV files from other versions of KWT are not supported",
         0x2101},
        {"sav magic",
         {'Q', 'W', 'S', 2, 9, 0},
         true,
         "Unrecognized magic: file may not be .SAV file",
         0x2101},
        {"world magic", with_magic({'X', 2, 9}), false,
         "Unrecognized magic; file may not be KWT world", 0x0D02},
        {"world 1.0", with_magic({'K', 'W', 'T'}), false,
         "World is from old version (1.0); use converter", 0x0D02},
        {"world 2.4", with_magic({'K', 2, 4}), false,
         "World is from old version (2.4); use converter", 0x0D02},
        {"world 2.10", with_magic({'K', 2, 10}), false, "World is from more recent version (2.10)",
         0x0D02},
        {"world 3.0", with_magic({'K', 3, 0}), false, "World is from more recent version (3.0)",
         0x0D02},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FileSide b;
        if (!row.head.empty()) b.write("F.KWT", row.head);
        std::strcpy(b.world().board_names[0], "Kept");
        EXPECT_EQ(b.load("F.KWT", PASSWORD_PLAY, row.saved_game), 1);
        // Exactly one report, so a refused version does not also set off the report for a damaged
        // body.
        ASSERT_EQ(b.t.reporter.reports().size(), 1u);
        const auto& r = b.t.reporter.reports()[0];
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(r.kind, BOX_ERROR);
        EXPECT_EQ(r.options, OPT_OK | OPT_HELP);
        EXPECT_EQ(r.code, row.code);
        EXPECT_STREQ(b.world().board_names[0], "Kept");
        EXPECT_TRUE(b.t.store.exists(0));
    }
}

// A save must not harm the file it is to replace until the new one is complete. Three failures are
// tried in turn, a full disk, a directory that does not exist and a device error that ends the
// program, and the old bytes are compared after them.
TEST(WorldFile, SaveFailuresKeepTheOldFile) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("KEEP.KWT"), 0);
    const std::vector<uint8_t> good = a.read("KEEP.KWT");
    // Makes the next complete save differ from the old file, so that the replacement at the end
    // can be seen.
    std::strcpy(a.world().board_names[0], "Changed");

    a.t.platform.files.set_space_left(1000);  // the disk fills up halfway
    EXPECT_EQ(a.save("keep.kwt"), 1);
    a.t.platform.files.set_space_left(std::nullopt);
    EXPECT_EQ(a.save("NO/SUCH/DIR/X.KWT"), 1);
    ASSERT_EQ(a.t.reporter.reports().size(), 2u);
    for (const auto& r : a.t.reporter.reports()) {
        EXPECT_EQ(r.message, "Error saving world");
        EXPECT_EQ(r.kind, BOX_ERROR);
        EXPECT_EQ(r.options, OPT_OK | OPT_HELP);
        EXPECT_EQ(r.code, 0x0C01);
    }
    // The critical-error box's Exit in the middle of the save: the program
    // ends, and the half-written new file does not stay behind.
    a.t.platform.files.set_device_error_handler([](uint8_t) -> bool { throw FatalExit{}; });
    a.t.platform.files.inject_device_error(EIO, 1);
    EXPECT_THROW(a.save("KEEP.KWT"), FatalExit);
    // Takes the handler away again, as later errors in this test should not throw.
    a.t.platform.files.set_device_error_handler(nullptr);
    EXPECT_EQ(a.read("KEEP.KWT"), good);
    // Nothing is left behind but the world itself (and the store's own files).
    int others = 0;
    for (const auto& e : std::filesystem::directory_iterator(a.t.dir.path)) {
        std::string name = e.path().filename().string();
        // rfind with position 0 matches at the start alone, so this asks whether the name begins
        // with the prefix.
        if (name != "KEEP.KWT" && name.rfind("~KWTMP", 0) != 0) ++others;
    }
    EXPECT_EQ(others, 0);
    // A good save replaces the file found in another letter case.
    EXPECT_EQ(a.save("keep.kwt"), 0);
    EXPECT_TRUE(std::filesystem::exists(a.path("KEEP.KWT")));
    EXPECT_FALSE(std::filesystem::exists(a.path("keep.kwt")));
    EXPECT_NE(a.read("KEEP.KWT"), good);
}

TEST(WorldFile, BoardStorageRunningOutIsFatal) {
    FileSide a;
    a.make_sample_world(false);
    ASSERT_EQ(a.save("BIG.KWT"), 0);
    HeadlessOptions no_room;
    no_room.ems_pages = 0;
    FileSide b(no_room);
    std::filesystem::copy_file(a.path("BIG.KWT"), b.path("BIG.KWT"));
    b.t.platform.files.set_space_left(0);
    // Temporary files would go to the side's own directory, but with no space left there and no
    // EMS pages the boards of the sample find no room.
    b.t.platform.files.set_temp_directory(b.t.dir.path);
    EXPECT_THROW(b.load("BIG.KWT"), FatalExit);
    ASSERT_FALSE(b.t.reporter.reports().empty());
    // Looks at the last report, since the fatal one is what ends the load; the check before it
    // keeps back() from being called on an empty list.
    const auto& r = b.t.reporter.reports().back();
    EXPECT_EQ(r.message, "Out of memory and/or disk space");
    EXPECT_EQ(r.kind, BOX_FATAL);
    EXPECT_EQ(r.options, OPT_EXIT);
    EXPECT_EQ(r.code, 0x0204);
}

TEST(WorldFile, GlobalRobotTooBigForRobotMemory) {
    FileSide a;
    a.make_sample_world(false);
    std::vector<uint8_t> program(30000, 1);
    program.front() = 0xFF;
    program.back() = 0;
    a.set_program(GLOBAL_ROBOT, program);
    ASSERT_EQ(a.save("G.KWT"), 0);

    FileSide b;
    std::filesystem::copy_file(a.path("G.KWT"), b.path("G.KWT"));
    // The editor's buffers fill the world half, so the global robot cannot grow.
    ASSERT_EQ(b.t.memory.resize_item(ItemKind::ROBOT, 0, 31744), 0);
    ASSERT_EQ(b.t.memory.resize_item(ItemKind::SCROLL, 0, 31744), 0);
    // Queued before the load, because the question comes up in the middle of it. The answer lets
    // the load continue without the program.
    b.t.reporter.answer_next(OPT_FAIL);
    ASSERT_EQ(b.load("G.KWT"), 0);  // after F the load goes on
    ASSERT_EQ(b.t.reporter.reports().size(), 1u);
    const auto& r = b.t.reporter.reports()[0];
    EXPECT_EQ(r.message, "Out of robot memory");
    EXPECT_EQ(r.kind, BOX_ERROR);
    EXPECT_EQ(r.options, OPT_FAIL | OPT_EXIT | OPT_HELP);
    EXPECT_EQ(r.code, 0x0504);
    const RobotRecord& g = b.world().board.robots[GLOBAL_ROBOT];
    EXPECT_EQ(g.used, 1);
    // What remains in place of the program is the shortest one, 0xFF and 0, so the robot is still
    // used and has a well-formed program.
    EXPECT_EQ(g.program_length, 2);
    auto p = b.t.memory.program(GLOBAL_ROBOT);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0);
    // The boards are loaded even though the global robot's program was given up.
    EXPECT_TRUE(b.t.store.exists(5));
}

}  // namespace
}  // namespace kw::test
