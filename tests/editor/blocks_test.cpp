#include "editor/blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "screen/thing_appearance.h"
#include "tests/support/editor_rig.h"
#include "tests/support/test_context.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

class BlockTest : public WorldFixture {
protected:
    void SetUp() override { clear_layers(board()); }
    size_t at(int x, int y) { return static_cast<size_t>(cell_index(board(), x, y)); }
    uint8_t id(int x, int y) { return board().level_id[at(x, y)]; }
    uint8_t param(int x, int y) { return board().level_param[at(x, y)]; }
    // A row of letters as CustomBlocks, so that each cell can be told apart.
    void letters(int x, int y, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '.') {
                put(board(), x + static_cast<int>(i), y, CUSTOM_BLOCK, 7,
                    static_cast<uint8_t>(text[i]));
            }
        }
    }
    // The row as letters again, "." for Space.
    std::string row(int x, int y, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += id(x + i, y) == SPACE ? '.' : static_cast<char>(param(x + i, y));
        }
        return s;
    }
    std::string column(int x, int y, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += id(x, y + i) == SPACE ? '.' : static_cast<char>(param(x, y + i));
        }
        return s;
    }
    int robot(const char* name) {
        int slot = find_free_robot(board(), true);
        std::strcpy(board().robots[static_cast<size_t>(slot)].name, name);
        return slot;
    }
};

// An overlapping move reads every cell before it writes over it, whichever
// way the block goes.
TEST_F(BlockTest, OverlappingMovesLoseAndDuplicateNothing) {
    struct Case {
        const char* name;
        int tx, ty;
        bool vertical;
        std::string expected;  // the row (or column) from 0, 9 cells
    };
    const Case cases[] = {
        {"right by one", 3, 2, false, "...ABCD.."},   {"left by one", 1, 2, false, ".ABCD...."},
        {"right by three", 5, 2, false, ".....ABCD"}, {"down by one", 2, 3, true, "...ABCD.."},
        {"up by one", 2, 1, true, ".ABCD...."},       {"in place", 2, 2, false, "..ABCD..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_layers(board());
        BlockRect block{2, 2, c.vertical ? 2 : 5, c.vertical ? 5 : 2};
        for (int i = 0; i < 4; ++i) {
            int x = c.vertical ? 2 : 2 + i;
            int y = c.vertical ? 2 + i : 2;
            put(board(), x, y, CUSTOM_BLOCK, 7, static_cast<uint8_t>('A' + i));
        }
        move_block(ctx(), block, c.tx, c.ty, false, nullptr);
        EXPECT_EQ(c.vertical ? column(2, 0, 9) : row(0, 2, 9), c.expected);
    }
}

TEST_F(BlockTest, MovedObjectsKeepTheirRecordsAndTheTargetsAreReleased) {
    int mover = robot("mover");
    int victim = robot("victim");
    put(board(), 1, 1, ROBOT, 7, static_cast<uint8_t>(mover));
    put(board(), 2, 1, ROBOT, 7, static_cast<uint8_t>(victim));
    std::vector<std::pair<int, int>> parked;
    move_block(ctx(), BlockRect{1, 1, 1, 1}, 2, 1, false,
               [&](uint8_t i, uint8_t p) { parked.emplace_back(i, p); });
    EXPECT_EQ(id(1, 1), SPACE);
    EXPECT_EQ(id(2, 1), ROBOT);
    EXPECT_EQ(param(2, 1), mover);
    EXPECT_EQ(board().robots[static_cast<size_t>(victim)].used, 0);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0], std::make_pair(int{ROBOT}, victim));
}

TEST_F(BlockTest, ThePlayerIsNeitherMovedOntoNorCopied) {
    letters(0, 0, "AB");
    put(board(), 5, 0, PLAYER, 0x1F, 0);
    put(board(), 1, 0, PLAYER, 0x1F, 0);
    // Copy over the player: his cell stays; the copy of him is Space.
    copy_block(ctx(), t.reporter, BlockRect{0, 0, 1, 0}, 4, 0, false, nullptr);
    EXPECT_EQ(row(4, 0, 1), "A");
    EXPECT_EQ(id(5, 0), PLAYER);
    // A moved block whose target holds the player leaves that source alone.
    clear_layers(board());
    letters(0, 0, "AB");
    put(board(), 4, 0, PLAYER, 0x1F, 0);
    move_block(ctx(), BlockRect{0, 0, 1, 0}, 3, 0, false, nullptr);
    EXPECT_EQ(row(0, 0, 3), ".B.");
    EXPECT_EQ(id(4, 0), PLAYER);
    EXPECT_EQ(row(3, 0, 1), "A");
    // Copying a block that holds him leaves Space with nothing under it.
    clear_layers(board());
    put(board(), 0, 0, PLAYER, 0x1F, 0);
    board().under_id[at(0, 0)] = FLOOR;
    copy_block(ctx(), t.reporter, BlockRect{0, 0, 0, 0}, 3, 3, false, nullptr);
    EXPECT_EQ(id(3, 3), SPACE);
    EXPECT_EQ(board().level_color[at(3, 3)], 7);
    EXPECT_EQ(board().under_id[at(3, 3)], SPACE);
    EXPECT_EQ(id(0, 0), PLAYER);
}

TEST_F(BlockTest, CopiedObjectsGetSlotsOfTheirOwn) {
    int a = robot("alpha");
    int s = find_free_scroll(board(), true);
    int sensor = find_free_sensor(board(), true);
    std::strcpy(board().sensors[static_cast<size_t>(sensor)].name, "eye");
    put(board(), 0, 0, ROBOT, 7, static_cast<uint8_t>(a));
    put(board(), 1, 0, SCROLL, 7, static_cast<uint8_t>(s));
    // A robot standing on a sensor: both records are copied.
    put(board(), 2, 0, PUSHABLE_ROBOT, 7, static_cast<uint8_t>(robot("beta")));
    board().under_id[at(2, 0)] = SENSOR;
    board().under_param[at(2, 0)] = static_cast<uint8_t>(sensor);
    EXPECT_EQ(copy_block(ctx(), t.reporter, BlockRect{0, 0, 2, 0}, 0, 5, false, nullptr), 0);
    EXPECT_NE(param(0, 5), a);
    EXPECT_STREQ(board().robots[param(0, 5)].name, "alpha");
    EXPECT_NE(param(1, 5), s);
    EXPECT_EQ(board().scrolls[param(1, 5)].used, 1);
    EXPECT_STREQ(board().robots[param(2, 5)].name, "beta");
    uint8_t sensor_copy = board().under_param[at(2, 5)];
    EXPECT_NE(sensor_copy, sensor);
    EXPECT_STREQ(board().sensors[sensor_copy].name, "eye");
    EXPECT_EQ(board().sensors[sensor_copy].used, 1);
}

// With one robot slot free, each column of two robots reports once: the
// first fitting copy is made, the rest of its column is skipped, and the
// next column is tried all the same.
TEST_F(BlockTest, ACopyOutOfSlotsReportsOncePerColumnAndGoesOn) {
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) put(board(), x, y, ROBOT, 7, static_cast<uint8_t>(robot("r")));
    }
    put(board(), 2, 0, GEM, 0x0A, 0);
    while (find_free_robot(board(), false) != GLOBAL_ROBOT - 1 &&
           find_free_robot(board(), false) != 0) {
        find_free_robot(board(), true);
    }
    ASSERT_EQ(find_free_robot(board(), false), GLOBAL_ROBOT - 1);
    put(board(), 0, 5, NORMAL, 7, 0);
    put(board(), 1, 5, NORMAL, 7, 0);
    // The target lies below the block: the last column and row go first.
    int reports = copy_block(ctx(), t.reporter, BlockRect{0, 0, 2, 1}, 0, 5, false, nullptr);
    EXPECT_EQ(reports, 2);
    ASSERT_EQ(t.reporter.reports().size(), 2u);
    EXPECT_EQ(t.reporter.reports()[0].message, "No available robots");
    EXPECT_EQ(t.reporter.reports()[1].code, 0x0901);
    EXPECT_EQ(id(2, 5), GEM);
    EXPECT_EQ(id(1, 6), ROBOT);  // the one free slot
    EXPECT_EQ(param(1, 6), GLOBAL_ROBOT - 1);
    EXPECT_EQ(id(1, 5), NORMAL);  // its copy failed: the target is as it was
    EXPECT_EQ(id(0, 6), SPACE);   // failed as well, and the next column went on
    EXPECT_EQ(id(0, 5), NORMAL);  // skipped after that report
}

// Targets beyond the board's right and bottom edges are cut off: on a board
// narrower than its arrays nothing wraps into the next row, and nothing is
// written below the last row.
TEST_F(BlockTest, BlocksPlacedAtTheEdgesAreCut) {
    board().header.board_width = 100;
    board().header.board_height = 50;
    for (int y = 0; y < 3; ++y) letters(0, y, "ABC");
    copy_block(ctx(), t.reporter, BlockRect{0, 0, 2, 2}, 98, 48, false, nullptr);
    EXPECT_EQ(row(98, 48, 2), "AB");
    EXPECT_EQ(row(98, 49, 2), "AB");
    EXPECT_EQ(id(0, 49), SPACE);  // where (100, 48) would wrap to
    EXPECT_EQ(id(98, 50), SPACE);
    move_block(ctx(), BlockRect{0, 0, 2, 2}, 99, 49, false, nullptr);
    EXPECT_EQ(row(99, 49, 1), "A");
    EXPECT_EQ(row(0, 0, 3), ".BC");
    EXPECT_EQ(id(0, 50), SPACE);
    // A target off the board places nothing.
    clear_layers(board());
    letters(0, 0, "A");
    copy_block(ctx(), t.reporter, BlockRect{0, 0, 0, 0}, 100, 0, false, nullptr);
    copy_block(ctx(), t.reporter, BlockRect{0, 0, 0, 0}, 0, 50, false, nullptr);
    EXPECT_EQ(id(0, 1), SPACE);
    EXPECT_EQ(id(0, 50), SPACE);
    // Corners given beyond the board are brought onto it.
    BlockRect r = ordered_block(board(), 250, 70, 97, -3);
    EXPECT_EQ(r.x1, 97);
    EXPECT_EQ(r.x2, 99);
    EXPECT_EQ(r.y1, 0);
    EXPECT_EQ(r.y2, 49);
}

TEST_F(BlockTest, FlipAndMirrorExchangeRowsAndColumnsWithTheirUnderLayers) {
    letters(0, 0, "ABC");
    letters(0, 1, "DEF");
    letters(0, 2, "GHI");
    board().under_id[at(0, 0)] = FLOOR;
    flip_block(board(), BlockRect{0, 0, 2, 2}, false);
    EXPECT_EQ(row(0, 0, 3), "GHI");
    EXPECT_EQ(row(0, 1, 3), "DEF");
    EXPECT_EQ(row(0, 2, 3), "ABC");
    EXPECT_EQ(board().under_id[at(0, 2)], FLOOR);
    EXPECT_EQ(board().under_id[at(0, 0)], SPACE);
    mirror_block(board(), BlockRect{0, 0, 2, 2}, false);
    EXPECT_EQ(row(0, 0, 3), "IHG");
    EXPECT_EQ(row(0, 2, 3), "CBA");
    EXPECT_EQ(board().under_id[at(2, 2)], FLOOR);
    // One row flipped, one column mirrored: nothing changes.
    flip_block(board(), BlockRect{0, 1, 2, 1}, false);
    mirror_block(board(), BlockRect{1, 0, 1, 2}, false);
    EXPECT_EQ(row(0, 1, 3), "FED");
    EXPECT_EQ(column(1, 0, 3), "HEB");
    // An even count of rows exchanges every pair.
    flip_block(board(), BlockRect{0, 0, 0, 1}, false);
    EXPECT_EQ(column(0, 0, 3), "FIC");
}

TEST_F(BlockTest, OverlayBlocksMoveCharactersAndColoursOnly) {
    board().header.overlay_mode = 1;
    letters(0, 0, "LEVEL");
    for (int i = 0; i < 3; ++i) {
        board().overlay_char[at(i, 0)] = static_cast<uint8_t>('a' + i);
        board().overlay_color[at(i, 0)] = static_cast<uint8_t>(0x10 + i);
    }
    mirror_block(board(), BlockRect{0, 0, 2, 0}, true);
    EXPECT_EQ(board().overlay_char[at(0, 0)], 'c');
    EXPECT_EQ(board().overlay_color[at(0, 0)], 0x12);
    move_block(ctx(), BlockRect{0, 0, 2, 0}, 1, 0, true, nullptr);
    EXPECT_EQ(board().overlay_char[at(0, 0)], ' ');
    EXPECT_EQ(board().overlay_color[at(0, 0)], 7);
    EXPECT_EQ(board().overlay_char[at(3, 0)], 'a');
    paint_block(board(), BlockRect{0, 0, 3, 0}, true, 0x4E);
    EXPECT_EQ(board().overlay_color[at(2, 0)], 0x4E);
    clear_block(ctx(), BlockRect{3, 0, 3, 0}, true, nullptr);
    EXPECT_EQ(board().overlay_char[at(3, 0)], ' ');
    // The level under it never changed.
    EXPECT_EQ(row(0, 0, 5), "LEVEL");
    EXPECT_EQ(board().level_color[at(2, 0)], 7);
}

TEST_F(BlockTest, PaintAndClearWorkOnTheLevelAndSpareThePlayer) {
    letters(0, 0, "AB");
    put(board(), 2, 0, PLAYER, 0x1F, 0);
    int r = robot("gone");
    put(board(), 3, 0, ROBOT, 7, static_cast<uint8_t>(r));
    paint_block(board(), BlockRect{0, 0, 1, 0}, false, 0x2C);
    EXPECT_EQ(board().level_color[at(1, 0)], 0x2C);
    EXPECT_EQ(board().level_color[at(3, 0)], 7);
    std::vector<int> parked;
    clear_block(ctx(), BlockRect{0, 0, 3, 0}, false,
                [&](uint8_t, uint8_t p) { parked.push_back(p); });
    EXPECT_EQ(row(0, 0, 2), "..");
    EXPECT_EQ(id(2, 0), PLAYER);
    EXPECT_EQ(id(3, 0), SPACE);
    EXPECT_EQ(board().robots[static_cast<size_t>(r)].used, 0);
    EXPECT_EQ(parked, std::vector<int>{r});
}

TEST_F(BlockTest, LevelAndOverlayTradeWhatTheyShow) {
    board().header.overlay_mode = 1;
    put(board(), 0, 0, CUSTOM_BLOCK, 0x1E, 'Q');
    put(board(), 1, 0, NORMAL, 0x08, 0);
    level_to_overlay(*t.world, BlockRect{0, 0, 2, 0}, 10, 3);
    EXPECT_EQ(board().overlay_char[at(10, 3)], 'Q');
    EXPECT_EQ(board().overlay_color[at(10, 3)], 0x1E);
    EXPECT_EQ(board().overlay_char[at(11, 3)], cell_char(*t.world, static_cast<int>(at(1, 0))));
    EXPECT_EQ(board().overlay_color[at(11, 3)], 0x08);
    EXPECT_EQ(board().overlay_char[at(12, 3)], ' ');

    // Back: a blank becomes Space, the rest the chosen thing; the player's
    // cell is skipped and a robot's record released.
    int r = robot("old");
    put(board(), 20, 3, ROBOT, 7, static_cast<uint8_t>(r));
    put(board(), 22, 3, PLAYER, 0x1F, 0);
    put(board(), 21, 3, GEM, 7, 0);
    board().under_id[at(21, 3)] = FLOOR;
    overlay_to_level(ctx(), BlockRect{10, 3, 12, 3}, 20, 3, TEXT, nullptr);
    EXPECT_EQ(id(20, 3), TEXT);
    EXPECT_EQ(param(20, 3), 'Q');
    EXPECT_EQ(board().level_color[at(20, 3)], 0x1E);
    EXPECT_EQ(board().robots[static_cast<size_t>(r)].used, 0);
    EXPECT_EQ(id(21, 3), TEXT);
    EXPECT_EQ(board().under_id[at(21, 3)], SPACE);
    EXPECT_EQ(id(22, 3), PLAYER);
    // A blank overlay cell gives Space.
    overlay_to_level(ctx(), BlockRect{12, 3, 12, 3}, 20, 3, CUSTOM_FLOOR, nullptr);
    EXPECT_EQ(id(20, 3), SPACE);
}

}  // namespace
}  // namespace kw
