/*
 * Runs a board store under memory, expanded-memory and disk limits set by each test, and checks
 * where boards land and that they return byte for byte. The current board lives in the world.
 * Storing it packs it into expanded memory, a conventional block or a temporary file, and making
 * it current unpacks it again. Tests therefore put the current board away before creating or
 * loading another, and compare snapshots taken before and after. Failure tests read the recorded
 * reports and check that pages and temporary files were given back. Swapping and the music started
 * on entering a board are covered as well.
 */
#include "world/board_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "game/board_entry.h"
#include "services/progress_meter.h"
#include "tests/support/random_board.h"
#include "tests/support/test_context.h"
#include "world/records.h"
#include "world/stored_board.h"
#include "world/things.h"

namespace kw {
namespace {

// Where boards go: expanded memory, conventional blocks, temporary files, or
// expanded memory with no conventional block for the copy.
struct Place {
    // Becomes the last part of the test's name, so each must be unique and made of letters and
    // digits only.
    const char* name;
    // With 0 pages the store has to fall back to conventional memory or a file.
    int ems_pages;
    bool no_conventional_memory;
    // The entry kind expected once a board is stored. For EmsThroughFile it is still expanded
    // memory, because the file is only a stop on the way there.
    uint8_t kind;
    size_t spare = 0;  // conventional bytes left free: too few for a board
};

const Place PLACES[] = {
    {"Ems", EMS_DEFAULT_PAGES, false, STORE_EMS},
    {"Memory", 0, false, STORE_MEMORY},
    {"TempFile", 0, true, STORE_FILE},
    {"TempFileSmallBuffer", 0, true, STORE_FILE, 300},
    {"EmsThroughFile", EMS_DEFAULT_PAGES, true, STORE_EMS},
};

// A context set up for one Place, with the helpers the parameterized tests share.
class Store {
public:
    explicit Store(const Place& place)
        : t(HeadlessOptions{place.ems_pages, DEFAULT_CONVENTIONAL_MEMORY}) {
        // The limit is set after the context has taken its own memory, so only the spare bytes
        // remain for the store. With spare 300 a buffer of at most 300 bytes fits, and with 0
        // nothing does.
        if (place.no_conventional_memory)
            t.platform.memory.set_limit(t.platform.memory.used_bytes() + place.spare);
    }
    TestContext t;
    World& world() { return *t.world; }
    BoardStore& store() { return t.store; }
    std::vector<uint8_t> snapshot() { return board_snapshot(*t.world, t.memory); }
    // Packs into a buffer of exactly the computed size, so the size calculation and the packer are
    // checked against each other. It has to be called while the board is still current.
    std::vector<uint8_t> packed() {
        std::vector<uint8_t> bytes(packed_board_size(t.world->board));
        MemorySink sink(bytes);
        EXPECT_TRUE(pack_board(*t.world, t.memory, sink));
        return bytes;
    }
    // Counts what is really on disk, so a file dropped from the list of temporary files but not
    // deleted still shows.
    size_t files_in_directory() {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(t.dir.path)) ++n;
        return n;
    }
    // Gives the global robot a program whose bytes are all different, so a shifted or swapped byte
    // is noticed. Byte 0 is 1, byte 1 is 4, and byte 85 wraps from 256 to 0.
    void set_global_program() {
        ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, 200), 0);
        std::span<uint8_t> p = t.memory.program(GLOBAL_ROBOT);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    void expect_global_program() {
        std::span<uint8_t> p = t.memory.program(GLOBAL_ROBOT);
        // An ASSERT in a helper leaves only the helper, so this stops the loop below on a wrong
        // size while the calling test runs on.
        ASSERT_EQ(p.size(), 200u);
        for (size_t i = 0; i < p.size(); ++i)
            ASSERT_EQ(p[i], static_cast<uint8_t>(i * 3 + 1)) << "global robot byte " << i;
    }
};

// Random boards name random modules; these keep whatever plays, so that the
// music code never rewrites the name field.
void keep_music(World& w) {
    // The whole field is cleared first, so no tail of the random name stays behind the asterisk.
    std::memset(w.board.header.mod_name, 0, sizeof w.board.header.mod_name);
    w.board.header.mod_name[0] = '*';
}

class BoardStorePlaces : public ::testing::TestWithParam<Place> {};

// The generator turns each place's name into the test's suffix, so a failure names the storage
// kind and not an index.
INSTANTIATE_TEST_SUITE_P(Places, BoardStorePlaces, ::testing::ValuesIn(PLACES),
                         [](const auto& p) { return std::string(p.param.name); });

// Each round stores board 0, builds board 1 over it, then switches back and forth and deletes
// board 1. Every load must reproduce the snapshot taken just before that board was stored.
TEST_P(BoardStorePlaces, RandomBoardsComeBackFromStorage) {
    Store s(GetParam());
    s.set_global_program();
    // The fixed seed gives the same number sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(99);
    for (int round = 0; round < 12; ++round) {
        make_random_board(s.world(), s.t.memory, rng);
        keep_music(s.world());
        std::vector<uint8_t> first = s.snapshot();
        s.store().store_current();
        ASSERT_EQ(s.store().entry(0).kind, GetParam().kind);
        // The size is worked out from the world after storing, so this relies on store_current
        // leaving the board's contents in place.
        EXPECT_EQ(s.store().entry(0).size, packed_board_size(s.world().board));

        s.store().new_board(1, false);
        make_random_board(s.world(), s.t.memory, rng);
        keep_music(s.world());
        std::vector<uint8_t> second = s.snapshot();
        // One call does both halves: board 1 goes into storage and board 0 comes out of it. The
        // entry of a current board has size 0 because it holds no storage.
        s.store().switch_board(0);
        ASSERT_EQ(s.world().current_board, 0);
        ASSERT_EQ(s.store().entry(0).kind, STORE_CURRENT);
        EXPECT_EQ(s.store().entry(0).size, 0u);
        ASSERT_EQ(s.store().entry(1).kind, GetParam().kind);
        ASSERT_EQ(s.snapshot(), first) << "round " << round;
        s.store().switch_board(1);
        ASSERT_EQ(s.snapshot(), second) << "round " << round;
        // Board 1 is current here, so deleting it has to load board 0 again. It also frees number
        // 1 for the next round's new_board.
        s.store().delete_board(1);
        ASSERT_EQ(s.world().current_board, 0);
        ASSERT_EQ(s.snapshot(), first) << "round " << round;
        ASSERT_FALSE(s.store().exists(1));
    }
    // The page frame served every copy; the pool was mapped again each time.
    s.expect_global_program();
    // Board 0 is current and board 1 is gone, so nothing is in storage and no temporary file has a
    // reason to exist.
    EXPECT_TRUE(s.t.reporter.reports().empty());
    EXPECT_TRUE(s.t.platform.files.temp_files().empty());
    EXPECT_EQ(s.files_in_directory(), 0u);
}

// Copies a stored board out to a file under a key, then back in as another board under the same
// key, and checks the bytes on disk as well as the board that results.
TEST_P(BoardStorePlaces, StoredBytesCopyToAndFromFilesScrambled) {
    Store s(GetParam());
    std::mt19937 rng(5);
    make_random_board(s.world(), s.t.memory, rng);
    // The packed bytes are taken while the board is current. They are what the file must contain
    // once the key is removed.
    std::vector<uint8_t> bytes = s.packed();
    std::vector<uint8_t> before = s.snapshot();
    s.store().store_current();
    ASSERT_EQ(s.store().entry(0).kind, GetParam().kind);

    File out = s.t.platform.files.create("board.out");
    ASSERT_TRUE(out.is_open());
    // The key is XORed into every byte on its way out, so a packed 0x00 is written as 0x5A. The
    // result 0 means success.
    ASSERT_EQ(s.store().copy_stored_board(0, out, CopyDirection::TO_FILE, 0x5A), 0);
    ASSERT_EQ(out.size(), bytes.size());
    // Writing left the position at the end, so the file is rewound before it is read.
    ASSERT_TRUE(out.seek(0));
    std::vector<uint8_t> written(bytes.size());
    ASSERT_EQ(out.read(written), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(written[i] ^ 0x5A, bytes[i]) << i;

    // Back in as board 2, as loading a world does.
    ASSERT_EQ(s.store().reserve_storage(static_cast<uint32_t>(bytes.size()), 2, false), 0);
    // The entry for board 2 was reserved first because the copy fills existing storage of a known
    // size. The file must be back at its start for the whole board to be read.
    ASSERT_TRUE(out.seek(0));
    // The same key applied again cancels itself: 0x5A ^ 0x5A is 0x00, so storage holds the plain
    // packed bytes.
    ASSERT_EQ(s.store().copy_stored_board(2, out, CopyDirection::FROM_FILE, 0x5A), 0);
    // Board 0 is loaded and stored again before board 2 is loaded, so board 2 is not merely read
    // on top of a world that already shows the expected contents by way of board 0's first store.
    s.store().make_current(0);
    s.store().store_current();
    s.store().make_current(2);
    EXPECT_EQ(s.snapshot(), before);
    EXPECT_EQ(s.store().copy_stored_board(2, out, CopyDirection::TO_FILE, 0), 2);  // current
    EXPECT_EQ(s.store().copy_stored_board(9, out, CopyDirection::TO_FILE, 0), 2);  // absent
}

// Shared base for the tests with a single setup. Those that need other page counts build their own
// context c and leave the fixture's t unused.
class BoardStoreTest : public WorldFixture {
protected:
    BoardStore& store() { return t.store; }
    // Makes board b (stored as it is) after storing the current one.
    void add_board(int b) {
        // The old board must be packed away before new_board replaces the world's contents, or it
        // would be lost.
        store().store_current();
        store().new_board(b, false);
    }
    size_t temp_files() { return t.platform.files.temp_files().size(); }
};

// With no expanded memory, no free conventional memory and 100 bytes of disk, no place can hold
// the board. The store must report a fatal error, remove the file it began and keep the board
// current.
TEST_F(BoardStoreTest, ATempFileThatCannotBeMadeLongEnoughFailsTheStore) {
    TestContext c{HeadlessOptions{0, DEFAULT_CONVENTIONAL_MEMORY}};
    // A limit equal to the present use leaves no byte for a new block.
    c.platform.memory.set_limit(c.platform.memory.used_bytes());
    c.platform.files.set_space_left(100);
    EXPECT_THROW(c.store.store_current(), FatalExit);
    ASSERT_EQ(c.reporter.reports().size(), 1u);
    const auto& r = c.reporter.reports()[0];
    EXPECT_EQ(r.message, "Out of memory and/or disk space");
    EXPECT_EQ(r.kind, BOX_FATAL);
    EXPECT_EQ(r.options, OPT_EXIT);
    EXPECT_EQ(r.code, 0x0201);
    EXPECT_TRUE(c.platform.files.temp_files().empty());
    EXPECT_EQ(c.store.entry(0).kind, STORE_CURRENT);
    // Conventional memory was short, so the cached samples were given up first.
    EXPECT_EQ(c.music.calls, (std::vector<std::string>{"free all"}));
}

// A sample cache that holds conventional memory until it is told to free it.
class CachingMusic : public RecordingMusic {
public:
    int free_sample_cache(bool all) override {
        // The base call adds the entry "free all" that the test looks for.
        RecordingMusic::free_sample_cache(all);
        // Read before the block is freed, since afterwards it would tell nothing. The result is 0
        // if something was released and 1 if there was nothing to release.
        bool had = static_cast<bool>(samples);
        samples.free();
        return had ? 0 : 1;
    }
    MemoryBlock samples;
};

// The store must try for a conventional block again after the sample cache is freed, before it
// turns to a temporary file.
TEST_F(BoardStoreTest, ConventionalMemoryFreedFromTheSampleCacheTakesTheBoard) {
    TestContext c{HeadlessOptions{0, DEFAULT_CONVENTIONAL_MEMORY}};
    CachingMusic music;
    c.ctx.music = &music;
    // Exactly 20000 bytes are left free and the cache takes them all, so the board fits only once
    // the cache lets go.
    c.platform.memory.set_limit(c.platform.memory.used_bytes() + 20000);
    music.samples = c.platform.memory.allocate(20000);
    ASSERT_TRUE(music.samples);
    c.store.store_current();
    EXPECT_EQ(c.store.entry(0).kind, STORE_MEMORY);
    EXPECT_EQ(music.calls, (std::vector<std::string>{"free all"}));
    EXPECT_TRUE(c.platform.files.temp_files().empty());
}

// Expanded memory has room here, but without a conventional block the copy has to pass through a
// temporary file, and 100 bytes of disk are too few. The report therefore differs from the one for
// having no storage at all.
TEST_F(BoardStoreTest, ADiskFullCopyThroughExpandedMemoryIsAnErrorStoringTheBoard) {
    t.platform.memory.set_limit(t.platform.memory.used_bytes());
    t.platform.files.set_space_left(100);
    EXPECT_THROW(store().store_current(), FatalExit);
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    EXPECT_EQ(t.reporter.reports()[0].message, "Error storing current board");
    EXPECT_EQ(t.reporter.reports()[0].options, OPT_EXIT | OPT_HELP);
    EXPECT_EQ(t.reporter.reports()[0].code, 0x0301);
    EXPECT_TRUE(t.platform.files.temp_files().empty());
    EXPECT_EQ(store().entry(0).kind, STORE_CURRENT);
    EXPECT_EQ(t.platform.ems.free_pages(), EMS_DEFAULT_PAGES - 8);  // the board's pages freed
}

// Two calls out of order: storing when the current board is already in storage, and loading a
// number that was never created. Each reports once and then throws.
TEST_F(BoardStoreTest, FatalReportsOfTheStore) {
    store().store_current();
    EXPECT_THROW(store().store_current(), FatalExit);
    EXPECT_THROW(store().make_current(7), FatalExit);
    ASSERT_EQ(t.reporter.reports().size(), 2u);
    EXPECT_EQ(t.reporter.reports()[0].message, "Attempt to overwrite board in storage");
    EXPECT_EQ(t.reporter.reports()[0].code, 0x0101);
    EXPECT_EQ(t.reporter.reports()[1].message, "Attempt to load nonexistent board");
    EXPECT_EQ(t.reporter.reports()[1].code, 0x0401);
    EXPECT_EQ(t.reporter.reports()[1].options, OPT_EXIT | OPT_HELP);
}

// A stored board whose three robots need more than the board half holds.
std::vector<uint8_t> too_many_programs() {
    // Each layer takes 5 bytes: two 16-bit sizes and one data byte. Each robot takes its 41-byte
    // record and a 30000-byte program, so the three robots need 3 * 30041 = 90123 bytes.
    std::vector<uint8_t> bytes(1 + 6 * 5 + BOARD_HEADER_SIZE + 1 + 3 * (41 + 30000) + 2);
    ByteWriter w(bytes);
    w.u8(2);
    for (int layer = 0; layer < 6; ++layer) {
        w.u16(1);
        w.u16(1);
        w.u8(layer == 1 ? 7 : 0);
    }
    write_board_header(w, BoardHeader{});
    w.u8(3);
    for (int i = 0; i < 3; ++i) {
        RobotRecord r;
        // Two programs, 60000 bytes, still fit in robot memory. The third would bring the total to
        // 90000 and is the one that fails.
        r.program_length = 30000;
        r.used = 1;
        r.robot_char = static_cast<uint8_t>('a' + i);
        write_robot(w, r);
        // Program i is filled with i + 1, so a test can tell from any byte which program it is
        // looking at.
        std::vector<uint8_t> program(30000, static_cast<uint8_t>(i + 1));
        w.bytes(program.data(), program.size());
    }
    w.u8(0);
    w.u8(0);
    // Shows that no write ran past the buffer, so the size worked out above is large enough.
    EXPECT_TRUE(w.ok());
    return bytes;
}

// When robot memory runs out and the user picks Fail, the switch still completes: robots unpacked
// before the failure stay, and the rest keep an unused record.
TEST_F(BoardStoreTest, OutOfRobotMemoryLeavesTheBoardAsFarAsItWasUnpacked) {
    std::vector<uint8_t> bytes = too_many_programs();
    {
        // The inner scope closes the file before it is opened again for reading. The second name
        // is in capitals, so the lookup has to ignore case.
        File f = t.platform.files.create("big.kwb");
        ASSERT_TRUE(f.write(bytes));
    }
    File f = t.platform.files.open("BIG.KWB", OpenMode::READ);
    // Storage is reserved before the copy, and key 0 leaves the bytes as they are.
    ASSERT_EQ(store().reserve_storage(static_cast<uint32_t>(bytes.size()), 1, false), 0);
    ASSERT_EQ(store().copy_stored_board(1, f, CopyDirection::FROM_FILE, 0), 0);
    switch_to_board(t.ctx, 1);  // the box offers F, E, F1: the reporter answers F
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    const auto& r = t.reporter.reports()[0];
    EXPECT_EQ(r.message, "Out of robot memory");
    EXPECT_EQ(r.kind, BOX_ERROR);
    EXPECT_EQ(r.options, OPT_FAIL | OPT_EXIT | OPT_HELP);
    EXPECT_EQ(r.code, 0x0501);
    EXPECT_EQ(world().current_board, 1);
    EXPECT_EQ(store().entry(1).kind, STORE_CURRENT);
    // The robots read from the board are numbered from 1, so entries 1 and 2 were loaded and entry
    // 3 is the one that did not fit.
    EXPECT_EQ(board().robots[1].used, 1);
    EXPECT_EQ(board().robots[2].program_length, 30000);
    // The last byte of the second program, which shows that all 30000 bytes arrived and not just
    // the length.
    EXPECT_EQ(t.memory.program(2)[29999], 2);
    EXPECT_EQ(board().robots[3].used, 0);
    EXPECT_EQ(board().robots[3].program_length, 2);
    EXPECT_EQ(board().level_id[0], PLAYER);  // find_player ran

    // Exit ends the program.
    store().switch_board(0);
    ASSERT_EQ(store().reserve_storage(static_cast<uint32_t>(bytes.size()), 3, false), 0);
    // The first copy read the file to its end, so it is rewound before it fills board 3.
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(store().copy_stored_board(3, f, CopyDirection::FROM_FILE, 0), 0);
    // Sets the answer to the next report only, in place of the Fail given the first time.
    t.reporter.answer_next(OPT_EXIT);
    EXPECT_THROW(store().switch_board(3), FatalExit);
}

// The data promises a layer of 100 by 100, or 10000 cells, and then has two bytes left. Copying it
// into storage succeeds, because the contents are first examined when the board is unpacked.
TEST_F(BoardStoreTest, AStoredBoardThatCannotBeUnpackedIsFatal) {
    // A board whose bytes in storage were cut short: the layer runs end early.
    std::vector<uint8_t> bytes = {2, 100, 0, 100, 0, 255, 1};
    {
        File f = t.platform.files.create("cut.kwb");
        ASSERT_TRUE(f.write(bytes));
    }
    File f = t.platform.files.open("CUT.KWB", OpenMode::READ);
    ASSERT_EQ(store().reserve_storage(static_cast<uint32_t>(bytes.size()), 1, false), 0);
    ASSERT_EQ(store().copy_stored_board(1, f, CopyDirection::FROM_FILE, 0), 0);
    EXPECT_THROW(store().switch_board(1), FatalExit);
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    const auto& r = t.reporter.reports()[0];
    EXPECT_EQ(r.message, "Out of memory and/or disk space");
    EXPECT_EQ(r.kind, BOX_FATAL);
    EXPECT_EQ(r.options, OPT_EXIT);
    // The message is the same as when no storage can be found, and only the code, 0x0202 against
    // 0x0201, tells the two apart.
    EXPECT_EQ(r.code, 0x0202);
}

// Entering a board compares its module name with what is playing. An asterisk or the same name in
// any case changes nothing, an empty name stops the music, and another name loads the module and
// then sets the board's volume.
TEST_F(BoardStoreTest, MakingABoardCurrentStartsItsMusic) {
    struct Case {
        const char* what;
        const char* mod_name;
        const char* playing;
        std::vector<std::string> calls;
    } cases[] = {
        {"keep playing", "*", "SONG.MOD", {}},
        {"already playing", "SONG.MOD", "song.mod", {}},
        {"no music", "", "SONG.MOD", {"stop"}},
        {"another module", "OTHER.MOD", "SONG.MOD", {"load OTHER.MOD", "volume 100"}},
    };
    for (const Case& c : cases) {
        add_board(1);
        // Written while board 1 is current, so the name and volume are packed with it by the
        // switch to board 0.
        std::strcpy(board().header.mod_name, c.mod_name);
        board().header.music_volume = 100;
        store().switch_board(0);
        // Set only after the return to board 0, so the state compared is exactly the one in the
        // case.
        std::strcpy(world().game.real_mod_playing, c.playing);
        std::strcpy(board().header.mod_name, c.playing);
        // Drops anything recorded during the setup, so only the switch under test is counted.
        t.music.calls.clear();
        switch_to_board(t.ctx, 1);
        EXPECT_EQ(t.music.calls, c.calls) << c.what;
        // Frees number 1 so that the next case can add it again.
        store().delete_board(1);
    }
}

// The store keeps only the boards: entering one (music, the player) is the
// game's.
TEST_F(BoardStoreTest, TheStoreAloneNeitherStartsMusicNorPlacesThePlayer) {
    add_board(1);
    std::strcpy(board().header.mod_name, "OTHER.MOD");
    // If the store placed the player, this cell could become PLAYER, as it does after
    // switch_to_board on a board without one.
    board().level_id[0] = SPACE;
    ASSERT_TRUE(store().switch_board(0));
    t.music.calls.clear();
    EXPECT_TRUE(store().switch_board(1));
    EXPECT_TRUE(t.music.calls.empty());
    EXPECT_EQ(board().level_id[0], SPACE);
    // False means the board was already current and nothing was moved.
    EXPECT_FALSE(store().switch_board(1));
}

// The changed cell would be lost if the board were loaded again, and the module name would start
// music if the board were entered.
TEST_F(BoardStoreTest, SwitchingToTheCurrentBoardDoesNothing) {
    board().level_id[500] = 9;
    std::strcpy(board().header.mod_name, "A.MOD");
    EXPECT_FALSE(switch_to_board(t.ctx, 0));
    EXPECT_TRUE(t.music.calls.empty());
    EXPECT_EQ(board().level_id[500], 9);
    EXPECT_EQ(store().entry(0).kind, STORE_CURRENT);
    // Eight pages are in use before any board is stored, so any lower count would mean the board
    // had been put into expanded memory.
    EXPECT_TRUE(t.platform.ems.free_pages() == EMS_DEFAULT_PAGES - 8);
}

// Board 0 must come back from storage with its mark in cell 42, and the deleted board's name must
// be cleared along with its entry.
TEST_F(BoardStoreTest, DeletingTheCurrentBoardMakesBoard0Current) {
    board().level_id[42] = 3;
    add_board(4);
    std::strcpy(world().board_names[4], "Gone");
    store().delete_board(4);
    EXPECT_EQ(world().current_board, 0);
    EXPECT_EQ(board().level_id[42], 3);
    EXPECT_FALSE(store().exists(4));
    EXPECT_STREQ(world().board_names[4], "");
    store().delete_board(0);  // never deleted
    EXPECT_EQ(store().entry(0).kind, STORE_CURRENT);
}

TEST_F(BoardStoreTest, NewWorldDeletesEveryTemporaryFile) {
    TestContext c{HeadlessOptions{0, DEFAULT_CONVENTIONAL_MEMORY}};
    c.platform.memory.set_limit(c.platform.memory.used_bytes());
    for (int b = 1; b <= 3; ++b) {
        c.store.store_current();
        c.store.new_board(b, false);
    }
    // Boards 0, 1 and 2 are in files, while board 3 is current and has none.
    EXPECT_EQ(c.platform.files.temp_files().size(), 3u);
    new_world(c.ctx, true);
    EXPECT_TRUE(c.platform.files.temp_files().empty());
    for (int b = 1; b < BOARD_COUNT; ++b) EXPECT_FALSE(c.store.exists(b));
    EXPECT_EQ(c.store.entry(0).kind, STORE_CURRENT);
}

// Writes the calls down in order, joining the title and step count into one string such as
// "Swapping boards to disk/EMS... 3".
class RecordingMeter : public ProgressMeter {
public:
    void open(std::string_view title, int steps) override {
        calls.push_back(std::string(title) + " " + std::to_string(steps));
    }
    void advance() override { calls.push_back("advance"); }
    void close() override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

// Three boards are forced into conventional blocks, then given just enough expanded memory for one
// and just enough disk for the other two. The swap must use expanded memory first and files after
// that.
TEST_F(BoardStoreTest, SwappingMovesBoardsOutOfConventionalMemory) {
    // Expanded memory is full while the boards are stored, so they take blocks.
    TestContext c{HeadlessOptions{8 + 64, DEFAULT_CONVENTIONAL_MEMORY}};
    // The context uses 8 of the 72 pages, so taking the other 64 leaves none for the boards.
    EmsHandle filler = *c.platform.ems.allocate(64);
    ASSERT_EQ(c.memory.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, 50), 0);
    std::memset(c.memory.program(GLOBAL_ROBOT).data(), 0x77, 50);
    std::mt19937 rng(3);
    std::vector<std::vector<uint8_t>> boards;
    for (int b = 0; b < 3; ++b) {
        if (b > 0) c.store.new_board(b, false);
        make_random_board(*c.world, c.memory, rng, RandomBoardLimits{3, 200, 2, 50, 2});
        keep_music(*c.world);
        boards.push_back(board_snapshot(*c.world, c.memory));
        c.store.store_current();
        ASSERT_EQ(c.store.entry(b).kind, STORE_MEMORY);
    }
    c.store.new_board(3, false);
    // Then exactly board 0's pages come free.
    ASSERT_TRUE(c.platform.ems.free_handle(filler));
    // Rounds up to whole pages: a board one byte larger than a page needs 2.
    int pages = static_cast<int>((c.store.entry(0).size + EMS_PAGE_SIZE - 1) / EMS_PAGE_SIZE);
    ASSERT_TRUE(c.platform.ems.allocate(64 - pages));
    // Exactly the two remaining boards fit, so writing board 0 to disk as well would leave one of
    // them without room.
    c.platform.files.set_space_left(c.store.entry(1).size + c.store.entry(2).size);
    RecordingMeter meter;
    c.store.set_progress_meter(&meter);
    c.store.swap_out_boards();
    // Expanded memory took board 0; the disk holds boards 1 and 2.
    EXPECT_EQ(c.store.entry(0).kind, STORE_EMS);
    EXPECT_EQ(c.store.entry(1).kind, STORE_FILE);
    EXPECT_EQ(c.store.entry(2).kind, STORE_FILE);
    EXPECT_EQ(meter.calls, (std::vector<std::string>{"Swapping boards to disk/EMS... 3", "advance",
                                                     "advance", "advance", "close"}));
    c.store.swap_out_boards();  // none in conventional memory now: nothing to show
    EXPECT_EQ(meter.calls.size(), 5u);
    // The global program must still be readable and unchanged after the boards were copied through
    // expanded memory.
    std::span<uint8_t> global = c.memory.program(GLOBAL_ROBOT);
    for (uint8_t byte : global) ASSERT_EQ(byte, 0x77);
    // Each switch stores the board before it, so the boards are loaded from both kinds of storage.
    for (int b = 0; b < 3; ++b) {
        c.store.switch_board(b);
        EXPECT_EQ(board_snapshot(*c.world, c.memory), boards[static_cast<size_t>(b)]) << b;
    }
    EXPECT_TRUE(c.reporter.reports().empty());
}

// A copy into expanded memory that fails (the manager refuses a mapping) must
// not lose the board: it stays in its block, the pages it was given go back,
// and the boards after it still move out.
TEST_F(BoardStoreTest, AFailedCopyToExpandedMemoryKeepsTheBoardInItsBlock) {
    TestContext c{HeadlessOptions{8 + 64, DEFAULT_CONVENTIONAL_MEMORY}};
    EmsHandle filler = *c.platform.ems.allocate(64);
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> boards;
    for (int b = 0; b < 3; ++b) {
        if (b > 0) c.store.new_board(b, false);
        make_random_board(*c.world, c.memory, rng, RandomBoardLimits{3, 200, 2, 50, 2});
        keep_music(*c.world);
        boards.push_back(board_snapshot(*c.world, c.memory));
        c.store.store_current();
        ASSERT_EQ(c.store.entry(b).kind, STORE_MEMORY);
    }
    c.store.new_board(3, false);
    ASSERT_TRUE(c.platform.ems.free_handle(filler));
    const int free_before = c.platform.ems.free_pages();
    auto pages = [&](int b) {
        return static_cast<int>((c.store.entry(b).size + EMS_PAGE_SIZE - 1) / EMS_PAGE_SIZE);
    };
    // Worked out before the swap for boards 1 and 2 only. If board 0's pages were not returned
    // after the failure, the free count would fall by more than this.
    const int later_pages = pages(1) + pages(2);
    c.platform.ems.inject_map_failures(1);  // board 0's first page
    c.store.swap_out_boards();
    EXPECT_EQ(c.store.entry(0).kind, STORE_MEMORY);
    EXPECT_EQ(c.store.entry(1).kind, STORE_EMS);
    EXPECT_EQ(c.store.entry(2).kind, STORE_EMS);
    EXPECT_EQ(c.platform.ems.free_pages(), free_before - later_pages);
    for (int b = 0; b < 3; ++b) {
        c.store.switch_board(b);
        EXPECT_EQ(board_snapshot(*c.world, c.memory), boards[static_cast<size_t>(b)]) << b;
    }
    EXPECT_TRUE(c.reporter.reports().empty());
    c.store.swap_out_boards();  // and it goes out once the manager answers again
    // Board 2 is current after the loop above, which also counts as not being in a block.
    for (int b = 0; b < 4; ++b) EXPECT_NE(c.store.entry(b).kind, STORE_MEMORY) << b;
}

// Without expanded memory and with disk for one board, the first goes to a file and the others
// keep their blocks. Running out of space here is no error, so nothing is reported.
TEST_F(BoardStoreTest, SwappingStopsAtTheFirstBoardWithNowhereToGo) {
    TestContext c{HeadlessOptions{0, DEFAULT_CONVENTIONAL_MEMORY}};
    for (int b = 1; b <= 3; ++b) {
        c.store.store_current();
        c.store.new_board(b, false);
    }
    c.platform.files.set_space_left(c.store.entry(0).size);
    c.store.swap_out_boards();
    EXPECT_EQ(c.store.entry(0).kind, STORE_FILE);
    EXPECT_EQ(c.store.entry(1).kind, STORE_MEMORY);
    EXPECT_EQ(c.store.entry(2).kind, STORE_MEMORY);
    EXPECT_EQ(c.platform.files.temp_files().size(), 1u);
    // Loads one board from its block and one from the file, to show that the stopped swap left
    // both usable.
    c.store.switch_board(1);
    c.store.switch_board(0);
    EXPECT_TRUE(c.reporter.reports().empty());
}

}  // namespace
}  // namespace kw
