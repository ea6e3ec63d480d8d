#include "editor/fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "game/cell_ops.h"
#include "tests/support/editor_rig.h"
#include "tests/support/test_context.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

class FillTest : public WorldFixture {
protected:
    void SetUp() override {
        clear_layers(board());
        shape(2, 100, 50);
    }
    void shape(uint8_t s, int width, int height) {
        set_board_shape(board().header, s);
        board().header.board_width = static_cast<uint16_t>(width);
        board().header.board_height = static_cast<uint16_t>(height);
    }
    size_t at(int x, int y) { return static_cast<size_t>(cell_index(board(), x, y)); }
    uint8_t id(int x, int y) { return board().level_id[at(x, y)]; }
    int count(uint8_t thing) {
        int n = 0;
        const BoardHeader& h = board().header;
        for (int y = 0; y < h.board_height; ++y) {
            for (int x = 0; x < h.board_width; ++x) n += id(x, y) == thing;
        }
        return n;
    }
    int fill(int x, int y, uint8_t thing, uint8_t c, uint8_t p) {
        return fill_level(ctx(), t.reporter, x, y, thing, c, p);
    }
};

// A box of walls keeps the fill inside; a gap in it lets the fill out to
// the whole board.
TEST_F(FillTest, AClosedRegionStaysInsideAndAnOpenOneReachesEverything) {
    for (bool gap : {false, true}) {
        SCOPED_TRACE(gap);
        clear_layers(board());
        for (int i = 2; i <= 8; ++i) {
            put(board(), i, 2, NORMAL, 7, 0);
            put(board(), i, 8, NORMAL, 7, 0);
            put(board(), 2, i, NORMAL, 7, 0);
            put(board(), 8, i, NORMAL, 7, 0);
        }
        if (gap) put(board(), 8, 5, SPACE, 7, 0);
        ASSERT_EQ(fill(5, 5, GEM, 0x0B, 0), 0);
        EXPECT_EQ(count(NORMAL), gap ? 23 : 24);
        if (gap) {
            EXPECT_EQ(count(GEM), 100 * 50 - 23);
        } else {
            EXPECT_EQ(count(GEM), 25);
            EXPECT_EQ(id(0, 0), SPACE);
            EXPECT_EQ(id(9, 5), SPACE);
        }
        EXPECT_EQ(board().level_color[at(5, 5)], 0x0B);
    }
}

// Colour belongs to the region as much as the thing does; the parameter
// does not.
TEST_F(FillTest, TheRegionIsTheStartCellsThingInItsColour) {
    for (int x = 0; x < 10; ++x) put(board(), x, 0, NORMAL, 7, static_cast<uint8_t>(x));
    put(board(), 4, 0, NORMAL, 0x0C, 0);
    ASSERT_EQ(fill(0, 0, SOLID, 7, 0), 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(id(x, 0), SOLID) << x;
    EXPECT_EQ(id(4, 0), NORMAL);
    EXPECT_EQ(id(5, 0), NORMAL);
}

TEST_F(FillTest, ARegionOfTheSameThingGetsTheNewParameterEverywhere) {
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 3; ++y) put(board(), x, y, CUSTOM_BLOCK, 7, 'a');
    }
    ASSERT_EQ(fill(12, 1, CUSTOM_BLOCK, 7, 'z'), 0);
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(board().level_param[at(x, y)], 'z') << x << "," << y;
        }
    }
    EXPECT_EQ(count(FILL_PASS_ID), 0);
    EXPECT_EQ(id(30, 0), SPACE);
    // A fill with the passing thing itself does nothing.
    put(board(), 50, 20, FILL_PASS_ID, 7, 0);
    ASSERT_EQ(fill(50, 20, FILL_PASS_ID, 7, 0), 0);
    EXPECT_EQ(id(51, 20), SPACE);
}

TEST_F(FillTest, ThePlayerIsNeverFilledNorFilledWith) {
    put(board(), 3, 3, PLAYER, 0x1F, 0);
    EXPECT_EQ(fill(0, 0, PLAYER, 0x1F, 0), 0);
    EXPECT_EQ(count(PLAYER), 1);
    EXPECT_EQ(fill(3, 3, GEM, 7, 0), 0);
    EXPECT_EQ(count(GEM), 0);
    // A region around him fills and leaves him be.
    EXPECT_EQ(fill(0, 0, GEM, 7, 0), 0);
    EXPECT_EQ(id(3, 3), PLAYER);
    EXPECT_EQ(count(GEM), 100 * 50 - 1);
}

// Every corner and every edge of each board shape: the whole board fills
// and nothing beyond it is touched.
TEST_F(FillTest, FromEveryCornerOfEveryShapeTheFillStaysOnTheBoard) {
    struct Shape {
        uint8_t shape;
        int width;
        int height;
    };
    for (Shape s : {Shape{0, 60, 166}, Shape{1, 80, 125}, Shape{2, 100, 100}, Shape{3, 200, 50},
                    Shape{4, 400, 25}, Shape{2, 37, 11}}) {
        for (int corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " corner " +
                         std::to_string(corner));
            clear_layers(board());
            shape(s.shape, s.width, s.height);
            int x = corner & 1 ? s.width - 1 : 0;
            int y = corner & 2 ? s.height - 1 : 0;
            ASSERT_EQ(fill(x, y, GEM, 0x0A, 0), 0);
            EXPECT_EQ(count(GEM), s.width * s.height);
            // The cells of the arrays outside the board stay as they were.
            int outside = 0;
            for (int i = 0; i < LAYER_SIZE; ++i)
                outside += board().level_id[static_cast<size_t>(i)];
            EXPECT_EQ(outside, GEM * s.width * s.height);
        }
    }
}

// Each filled cell gets a robot of its own, a copy of the buffer's record,
// until the table is full: then the fill stops with its report.
TEST_F(FillTest, ARobotFillGivesEveryCellItsOwnCopyUntilTheSlotsRunOut) {
    for (int x = 0; x < 100; ++x) put(board(), x, 2, NORMAL, 7, 0);
    std::strcpy(board().robots[0].name, "twin");
    board().robots[0].used = 1;
    ASSERT_EQ(fill(0, 0, ROBOT, 0x0F, 0), 1);
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    EXPECT_EQ(t.reporter.reports()[0].message, "No available robots");
    EXPECT_EQ(t.reporter.reports()[0].code, 0x0901);
    EXPECT_EQ(count(ROBOT), 199);
    std::set<int> slots;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (id(x, y) != ROBOT) continue;
            int slot = board().level_param[at(x, y)];
            EXPECT_TRUE(slots.insert(slot).second) << "slot " << slot << " twice";
            EXPECT_STREQ(board().robots[static_cast<size_t>(slot)].name, "twin");
        }
    }
    EXPECT_EQ(slots.size(), 199u);
    EXPECT_EQ(*slots.begin(), 1);
    EXPECT_EQ(*slots.rbegin(), 199);
}

// Refilling a region of robots with robots passes through the passing thing
// first: the old records are all released, so every cell gets a fresh copy.
TEST_F(FillTest, RefillingRobotsReleasesTheOldRecordsFirst) {
    for (int x = 0; x < 150; ++x) {
        int slot = find_free_robot(board(), true);
        std::strcpy(board().robots[static_cast<size_t>(slot)].name, "old");
        put(board(), x % 100, x / 100, ROBOT, 0x0F, static_cast<uint8_t>(slot));
    }
    for (int x = 50; x < 100; ++x) put(board(), x, 1, NORMAL, 7, 0);
    for (int x = 0; x < 100; ++x) put(board(), x, 2, NORMAL, 7, 0);
    std::strcpy(board().robots[0].name, "new");
    board().robots[0].used = 1;
    ASSERT_EQ(fill(0, 0, ROBOT, 0x0F, 0), 0);
    EXPECT_TRUE(t.reporter.reports().empty());
    EXPECT_EQ(count(ROBOT), 150);
    int used = 0;
    for (int s = 1; s < GLOBAL_ROBOT; ++s) {
        if (board().robots[static_cast<size_t>(s)].used == 0) continue;
        ++used;
        EXPECT_STREQ(board().robots[static_cast<size_t>(s)].name, "new") << s;
    }
    EXPECT_EQ(used, 150);
}

// Rows of single-cell stubs beside full rows make more runs pending at once
// than the stack holds, so part of the region stays unfilled. The fill still
// ends, never leaves the region, and no cell keeps the passing thing: cells
// the second pass missed show what lay under them (here Space).
TEST_F(FillTest, ARaggedRegionBeyondTheRunLimitIsFilledInPart) {
    shape(4, 400, 25);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 400; ++x) {
            bool full_row = y % 2 == 0;
            bool stub = x % 2 == 0;
            put(board(), x, y, full_row || stub ? CUSTOM_FLOOR : NORMAL, 7, 0);
        }
    }
    const int region = count(CUSTOM_FLOOR);
    ASSERT_EQ(fill(399, 12, CUSTOM_FLOOR, 7, 1), 0);
    EXPECT_EQ(count(FILL_PASS_ID), 0);
    EXPECT_EQ(count(NORMAL), 400 * 25 - region);
    EXPECT_EQ(count(CUSTOM_FLOOR) + count(SPACE), region);
    int refilled = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (id(x, y) == CUSTOM_FLOOR && board().level_param[at(x, y)] == 1) ++refilled;
        }
    }
    EXPECT_GT(refilled, region / 2);
    EXPECT_LT(refilled, region);
}

TEST_F(FillTest, TheOverlayFillTakesCharacterAndColourAsItsRegion) {
    board().header.overlay_mode = 1;
    for (int i = 0; i < 10; ++i) {
        board().overlay_char[at(i, 4)] = '#';
        board().overlay_char[at(4, i)] = '#';
    }
    board().overlay_color[at(0, 0)] = 0x0C;  // another colour: not in the region
    fill_overlay(board(), 1, 1, '*', 0x1E);
    int stars = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) stars += board().overlay_char[at(x, y)] == '*';
    }
    EXPECT_EQ(stars, 15);
    EXPECT_EQ(board().overlay_char[at(0, 0)], ' ');
    EXPECT_EQ(board().overlay_color[at(1, 1)], 0x1E);
    EXPECT_EQ(board().overlay_char[at(5, 5)], ' ');
    // Filling with what the region already holds changes nothing.
    fill_overlay(board(), 5, 5, ' ', 7);
    EXPECT_EQ(board().overlay_char[at(5, 5)], ' ');
    // A start outside the board does nothing.
    fill_overlay(board(), 100, 0, '*', 7);
    fill_overlay(board(), 0, 50, '*', 7);
    EXPECT_EQ(board().overlay_char[at(0, 1)], '*');
    EXPECT_EQ(board().overlay_char[at(5, 5)], ' ');
}

}  // namespace
}  // namespace kw
