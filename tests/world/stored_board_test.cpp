/*
 * Checks how a board is packed into bytes and read back, also from bytes that are cut short,
 * altered or impossible. The stored order is a shape byte, an optional overlay block, six
 * run-coded layers, the header, then robots, scrolls and sensors, each table led by a count byte.
 * A robot's program and a scroll's text follow directly behind their record. Unpacking writes over
 * the same board that was packed. After a refusal the cases ask only for a consistent board, not
 * for the old contents.
 */
#include "world/stored_board.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/random_board.h"
#include "tests/support/test_context.h"
#include "world/records.h"
#include "world/things.h"

namespace kw {
namespace {

class StoredBoardTest : public WorldFixture {
protected:
    std::vector<uint8_t> pack() {
        // The size is worked out first and the buffer made to fit; written() must then equal it,
        // so the size function and the packer check each other.
        std::vector<uint8_t> bytes(packed_board_size(board()));
        MemorySink sink(bytes);
        EXPECT_TRUE(pack_board(world(), t.memory, sink));
        EXPECT_EQ(sink.written(), bytes.size());
        return bytes;
    }
    int unpack(const std::vector<uint8_t>& bytes) {
        MemorySource source(bytes);
        return unpack_board(world(), t.memory, source, static_cast<uint32_t>(bytes.size()));
    }
    bool check(const std::vector<uint8_t>& bytes) { return check_stored_board(bytes); }
    // A board of one layer's worth of cells: the level layer as given, every
    // other layer cleared.
    void set_level(uint8_t shape, uint16_t width, uint16_t height, std::vector<uint8_t> cells) {
        Board& b = board();
        set_board_shape(b.header, shape);
        b.header.board_width = width;
        b.header.board_height = height;
        b.level_id.fill(0);
        // Cells are given in board rows but stored a whole array row apart. On a board 2 wide in a
        // 100-column array, cell 3 goes to 1 + 1 * 100 = 101. An empty list writes nothing.
        for (size_t i = 0; i < cells.size(); ++i)
            b.level_id[(i % width) + (i / width) * b.header.array_width] = cells[i];
    }
};

std::vector<uint8_t> cells(size_t n, uint8_t v) {
    return std::vector<uint8_t>(n, v);
}

TEST_F(StoredBoardTest, LayersPackInRuns) {
    // Width and height come first, low byte first. A run is 128 plus its length, at most 127, then
    // the value: 10000 cells are 78 runs of 127 (9906) and one of 94, coded 222.
    std::vector<uint8_t> all_sevens = {100, 0, 100, 0};
    for (int i = 0; i < 78; ++i) all_sevens.insert(all_sevens.end(), {255, 7});
    all_sevens.insert(all_sevens.end(), {222, 7});
    std::vector<uint8_t> mixed = cells(3, 1);
    mixed.push_back(2);
    // A lone cell below 128 is stored as itself. One of 128 or more needs a run of one, as 200
    // gives 129, 200, since its byte would otherwise read as a run length. Runs go on across row
    // ends.
    struct Case {
        const char* what;
        uint8_t shape;
        uint16_t width, height;
        std::vector<uint8_t> cells;
        std::vector<uint8_t> packed;
    } cases[] = {
        {"10000 equal cells", 2, 100, 100, cells(10000, 7), all_sevens},
        {"single cell of 200", 2, 1, 1, {200}, {1, 0, 1, 0, 129, 200}},
        {"single cell of 5", 2, 1, 1, {5}, {1, 0, 1, 0, 5}},
        {"run of 127", 3, 127, 1, cells(127, 9), {127, 0, 1, 0, 255, 9}},
        {"run of 128 below 128", 3, 128, 1, cells(128, 9), {128, 0, 1, 0, 255, 9, 9}},
        {"run of 128 of 200", 3, 128, 1, cells(128, 200), {128, 0, 1, 0, 255, 200, 129, 200}},
        {"runs across rows", 2, 2, 2, mixed, {2, 0, 2, 0, 131, 1, 2}},
    };
    for (const Case& c : cases) {
        set_level(c.shape, c.width, c.height, c.cells);
        EXPECT_EQ(packed_layer_size(board(), board().level_id), c.packed.size()) << c.what;
        std::vector<uint8_t> bytes = pack();
        ASSERT_GT(bytes.size(), c.packed.size());
        // Byte 0 is the shape, and without an overlay the level layer follows at byte 1.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1, bytes.begin() + 1 + c.packed.size()),
                  c.packed)
            << c.what;
        ASSERT_EQ(unpack(bytes), UNPACK_OK) << c.what;
        for (size_t i = 0; i < c.cells.size(); ++i)
            ASSERT_EQ(board().level_id[(i % c.width) + (i / c.width) * board().header.array_width],
                      c.cells[i])
                << c.what;
    }
}

TEST_F(StoredBoardTest, TheOverlayBlockIsThereExactlyWhenThereIsAnOverlay) {
    set_level(2, 100, 50, {});
    std::vector<uint8_t> none = pack();
    EXPECT_EQ(none[1], 100);  // the level layer's width, no marker

    board().header.overlay_mode = 3;  // a blank overlay still gets its block
    std::vector<uint8_t> with = pack();
    // A 0 where the low byte of the width would be marks the overlay block; the mode and two more
    // layers follow.
    EXPECT_EQ(with[1], 0);
    EXPECT_EQ(with[2], 3);
    EXPECT_EQ(with[3], 100);
    EXPECT_EQ(with.size(), none.size() + 2 + packed_layer_size(board(), board().overlay_char) +
                               packed_layer_size(board(), board().overlay_color));
    // Cleared so that the 3 below can only come from the bytes.
    board().header.overlay_mode = 0;
    ASSERT_EQ(unpack(with), UNPACK_OK);
    EXPECT_EQ(board().header.overlay_mode, 3);
}

TEST_F(StoredBoardTest, ABoard256WideWithoutOverlayReadsBackRight) {
    // A width of 256 is stored as 0, 1, and that leading 0 would look like the overlay marker. The
    // marker and blank overlay layers are therefore written here even with mode 0.
    set_level(4, 256, 25, cells(256 * 25, 0));
    board().level_id[0] = 1;  // a first cell that a misread would take for the overlay mode
    board().level_color.fill(9);
    std::vector<uint8_t> bytes = pack();
    EXPECT_EQ(bytes[1], 0);  // a marker with mode 0 and blank overlay layers
    EXPECT_EQ(bytes[2], 0);
    ASSERT_EQ(unpack(bytes), UNPACK_OK);
    EXPECT_EQ(board().header.overlay_mode, 0);
    EXPECT_EQ(board().header.board_width, 256);
    EXPECT_EQ(board().level_id[0], 1);
    EXPECT_EQ(board().level_color[255], 9);
    EXPECT_EQ(board().overlay_char[0], 32);
}

TEST_F(StoredBoardTest, TablesAreStoredUpToTheHighestUsedSlot) {
    set_level(2, 1, 1, {PLAYER});
    board().robots[5].used = 1;
    ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, 5, 3), 0);
    std::memcpy(t.memory.program(5).data(), "\x01\x02\x03", 3);
    std::vector<uint8_t> bytes = pack();
    // One shape byte, then six layers of a single cell below 128, each with four size bytes and
    // one cell byte, then the header.
    size_t n_at = 1 + 6 * 5 + BOARD_HEADER_SIZE;
    ASSERT_EQ(bytes[n_at], 5);
    size_t at = n_at + 1;
    // Slots 1 to 4 are unused but still stored, as the count is the highest used slot. Each takes
    // its record plus the two bytes of an empty program.
    for (int slot = 1; slot <= 4; ++slot) {
        std::vector<uint8_t> rec(bytes.begin() + static_cast<long>(at),
                                 bytes.begin() + static_cast<long>(at) + ROBOT_RECORD_SIZE);
        ByteReader r(rec);
        RobotRecord stored;
        read_robot(r, stored);
        EXPECT_EQ(stored.program_length, 2) << slot;
        EXPECT_EQ(stored.used, 0) << slot;
        EXPECT_EQ(bytes[at + ROBOT_RECORD_SIZE], 255);
        EXPECT_EQ(bytes[at + ROBOT_RECORD_SIZE + 1], 0);
        at += ROBOT_RECORD_SIZE + 2;
    }
    EXPECT_EQ(bytes[at], 3);  // robot 5's program length
    at += ROBOT_RECORD_SIZE + 3;
    EXPECT_EQ(bytes[at], 0);      // no scrolls
    EXPECT_EQ(bytes[at + 1], 0);  // no sensors
    EXPECT_EQ(at + 2, bytes.size());
}

TEST_F(StoredBoardTest, RandomBoardsComeBackAsTheyWere) {
    std::mt19937 rng(20261221);
    for (int round = 0; round < 150; ++round) {
        make_random_board(world(), t.memory, rng);
        std::vector<uint8_t> before = board_snapshot(world(), t.memory);
        std::vector<uint8_t> bytes = pack();
        // Scribble over the board so that nothing survives by accident.
        make_random_board(world(), t.memory, rng);
        ASSERT_EQ(unpack(bytes), UNPACK_OK) << "round " << round;
        ASSERT_EQ(board_snapshot(world(), t.memory), before) << "round " << round;
        ASSERT_EQ(pack(), bytes) << "round " << round;
    }
}

// Each item's slot follows the previous one and the free count matches.
void expect_consistent(const World& w, const RobotMemory& m) {
    const Board& b = w.board;
    uint32_t at = 0;
    for (int i = 1; i < SCROLL_SLOTS; ++i) {
        ASSERT_EQ(b.scrolls[i].text_offset, at);
        at += item_slot_size(b.scrolls[i].text_length);
    }
    for (int i = 1; i < GLOBAL_ROBOT; ++i) {
        ASSERT_EQ(b.robots[i].program_offset, at);
        at += item_slot_size(b.robots[i].program_length);
    }
    ASSERT_EQ(m.free_count(), MEMORY_HALF_SIZE - at);
    // A size beyond the array would make row and column arithmetic run into other rows or past the
    // layer.
    ASSERT_LE(b.header.board_width, b.header.array_width);
    ASSERT_LE(b.header.board_height, b.header.array_height);
}

TEST_F(StoredBoardTest, ABoardCutShortAnywhereIsRefused) {
    std::mt19937 rng(7);
    RandomBoardLimits small{4, 120, 3, 60, 3};
    std::vector<uint8_t> bytes;
    // Draws until the board is small enough to be cut at every length, yet has a robot, a scroll
    // and an overlay, so that cuts fall inside those parts too.
    do {
        make_random_board(world(), t.memory, rng, small);
        bytes = pack();
    } while (bytes.size() > 6000 || highest_used_robot(board()) == 0 ||
             highest_used_scroll(board()) == 0 || board().header.overlay_mode == 0);
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Exactly `length` bytes on the heap: reading one more is caught.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        ASSERT_EQ(unpack(cut), UNPACK_BAD_BOARD) << "cut at " << length;
        ASSERT_FALSE(check(cut)) << "cut at " << length;
        expect_consistent(world(), t.memory);
    }
    // The whole bytes pass, so the refusals above come from the length alone.
    ASSERT_TRUE(check(bytes));
    ASSERT_EQ(unpack(bytes), UNPACK_OK);
}

TEST_F(StoredBoardTest, CorruptedBytesNeverLeaveTheBoardInconsistent) {
    std::mt19937 rng(11);
    RandomBoardLimits small{5, 300, 4, 80, 4};
    for (int round = 0; round < 40; ++round) {
        make_random_board(world(), t.memory, rng, small);
        std::vector<uint8_t> bytes = pack();
        for (int m = 0; m < 25; ++m) {
            std::vector<uint8_t> bad = bytes;
            // One to eight bytes are replaced by random ones. A draw may hit the old value or
            // change just a cell, so success is an allowed result.
            int flips = std::uniform_int_distribution<int>(1, 8)(rng);
            for (int f = 0; f < flips; ++f) {
                size_t at = std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng);
                bad[at] = static_cast<uint8_t>(rng());
            }
            int result = unpack(bad);
            ASSERT_TRUE(result == UNPACK_OK || result == UNPACK_BAD_BOARD ||
                        result == UNPACK_NO_ROBOT_MEMORY);
            // The check that loading makes agrees with unpacking (which stops
            // early when robot memory runs out, so that case tells nothing).
            if (result != UNPACK_NO_ROBOT_MEMORY) {
                ASSERT_EQ(check(bad), result == UNPACK_OK) << "round " << round;
            }
            expect_consistent(world(), t.memory);
        }
    }
}

// A small valid board: 1 x 1 cells, one robot with a 10-byte program, one
// scroll, one sensor; the offsets of its count bytes are known.
class HostileBoardTest : public StoredBoardTest {
protected:
    void SetUp() override {
        set_level(2, 1, 1, {PLAYER});
        board().robots[1].used = 1;
        ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, 1, 10), 0);
        board().scrolls[1].used = 1;
        board().sensors[1].used = 1;
        bytes = pack();
    }
    // Each later offset adds a count byte, one record and its data to the one before: 10 program
    // bytes ahead of M_AT, the 3 bytes of an empty text ahead of K_AT.
    static constexpr size_t N_AT = 1 + 6 * 5 + BOARD_HEADER_SIZE;
    static constexpr size_t M_AT = N_AT + 1 + ROBOT_RECORD_SIZE + 10;
    static constexpr size_t K_AT = M_AT + 1 + SCROLL_RECORD_SIZE + 3;
    std::vector<uint8_t> bytes;
};

TEST_F(HostileBoardTest, SizesAndCountsBeyondTheTablesAreRefused) {
    ASSERT_EQ(bytes[K_AT], 1);
    ASSERT_EQ(K_AT + 1 + SENSOR_RECORD_SIZE, bytes.size());
    // Each patch overwrites bytes in place and leaves the total length alone. Two-byte values are
    // low byte first, so 0x00, 0x01 claims a program of 256 bytes.
    struct Patch {
        const char* what;
        size_t at;
        std::vector<uint8_t> value;
    } patches[] = {
        {"layer wider than its shape", 1, {101, 0}},
        {"layer taller than its shape", 3, {101, 0}},
        {"robot count above 199", N_AT, {200}},
        {"scroll count above 49", M_AT, {50}},
        {"sensor count above 19", K_AT, {20}},
        {"program longer than the bytes left", N_AT + 1, {0x00, 0x01}},
        {"text longer than the bytes left", M_AT + 1 + 4, {0xFF, 0x00}},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bad = bytes;
        std::copy(p.value.begin(), p.value.end(), bad.begin() + static_cast<long>(p.at));
        EXPECT_EQ(unpack(bad), UNPACK_BAD_BOARD) << p.what;
        EXPECT_FALSE(check(bad)) << p.what;
        expect_consistent(world(), t.memory);
    }
    // Another shape makes the same width fit.
    std::vector<uint8_t> wide = bytes;
    wide[0] = 3;
    // Each layer takes five bytes, so the low bytes of the widths lie at 1, 6, 11, 16, 21 and 26.
    for (int layer = 0; layer < 6; ++layer) wide[1 + 5 * layer] = 150;
    EXPECT_EQ(unpack(wide), UNPACK_BAD_BOARD);  // 150 cells coded by one run byte: cut short
}

TEST_F(HostileBoardTest, AProgramThatCannotGetRoomClearsItsSlot) {
    std::vector<uint8_t> bad = bytes;
    // Low byte first, 0x40 and 0x9C make 0x9C40 = 40000. The bytes left are also too few, yet the
    // result is the memory one, so room is asked for before the program is found cut short.
    bad[N_AT + 1] = 0x40;  // 40000 bytes: more than one slot may hold
    bad[N_AT + 2] = 0x9C;
    board().robots[1].used = 0;
    EXPECT_EQ(unpack(bad), UNPACK_NO_ROBOT_MEMORY);
    // The stored record says used = 1, so this 0 shows that it was not left in the table without
    // its program.
    EXPECT_EQ(board().robots[1].used, 0);
    EXPECT_EQ(board().robots[1].program_length, 2);
    expect_consistent(world(), t.memory);
}

TEST_F(HostileBoardTest, AShapeAbove4ReadsAs2) {
    std::vector<uint8_t> odd = bytes;
    // The layers still have to fit the shape that is used instead; one cell fits the 100 columns
    // of shape 2.
    odd[0] = 7;
    EXPECT_TRUE(check(odd));
    ASSERT_EQ(unpack(odd), UNPACK_OK);
    EXPECT_EQ(board().header.board_shape, 2);
    EXPECT_EQ(board().header.array_width, 100);
}

}  // namespace
}  // namespace kw
