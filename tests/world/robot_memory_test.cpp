/*
 * Checks how the pool for robot programs and scroll texts lays out, resizes and copies its items.
 * One half holds scrolls 1 to 49 and robots 1 to 199, the other scroll 0, robot 0 and the global
 * robot. Items lie packed in a fixed order, so growing one moves the later ones in its half; the
 * cases follow this through the offsets in the board's records and a byte pattern in the programs.
 * A span from program() or text() has to be fetched again after a resize or another page mapping.
 */
#include "world/robot_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/test_context.h"

namespace kw {
namespace {

// Each item's slot follows the one before it in the half's fixed order, and
// the board half's free count is what the slots leave.
void expect_pool_consistent(const Board& b, const RobotMemory& memory) {
    // Offsets count from the start of the half. Scrolls must be walked before robots, and slot 0
    // and the global robot are left out because they lie in the other half. A failed ASSERT leaves
    // only this helper; the calling test runs on.
    uint32_t at = 0;
    for (int i = 1; i < SCROLL_SLOTS; ++i) {
        ASSERT_EQ(b.scrolls[i].text_offset, at) << "scroll " << i;
        at += item_slot_size(b.scrolls[i].text_length);
    }
    for (int i = 1; i < GLOBAL_ROBOT; ++i) {
        ASSERT_EQ(b.robots[i].program_offset, at) << "robot " << i;
        at += item_slot_size(b.robots[i].program_length);
    }
    EXPECT_EQ(memory.free_count(), MEMORY_HALF_SIZE - at);
    EXPECT_EQ(b.scrolls[0].text_offset, 0);
    EXPECT_EQ(b.robots[0].program_offset, item_slot_size(b.scrolls[0].text_length));
    EXPECT_EQ(b.robots[GLOBAL_ROBOT].program_offset,
              b.robots[0].program_offset + item_slot_size(b.robots[0].program_length));
}

// Since 7 is odd, the pattern repeats only after 256 bytes. A program left one 16-byte slot out of
// place shows up, as each byte is then off by 16 * 7 = 112.
void fill(std::span<uint8_t> bytes, uint8_t seed) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

bool holds(std::span<const uint8_t> bytes, uint8_t seed) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>(seed + i * 7)) return false;
    return true;
}

// Every test runs over both backing stores.
class RobotMemoryTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the number of expanded memory pages, and 0 leaves conventional memory as
    // the store. The context must be declared before the references below, since members are
    // initialised in order of declaration.
    TestContext t{HeadlessOptions{GetParam(), DEFAULT_CONVENTIONAL_MEMORY}};
    Board& b = t.world->board;
    RobotMemory& m = t.memory;
};

INSTANTIATE_TEST_SUITE_P(Backing, RobotMemoryTest, ::testing::Values(EMS_DEFAULT_PAGES, 0),
                         [](const auto& p) { return p.param ? "Ems" : "Conventional"; });

TEST_P(RobotMemoryTest, LaysOutBothHalves) {
    EXPECT_EQ(m.uses_expanded_memory(), GetParam() != 0);
    EXPECT_EQ(m.free_count(), INITIAL_FREE);
    EXPECT_EQ(b.scrolls[1].text_offset, 0);
    EXPECT_EQ(b.scrolls[49].text_offset, 768);
    // The 49 scrolls of one 16-byte slot each fill 0 to 783, so robot 1 starts at 49 * 16 = 784.
    EXPECT_EQ(b.robots[1].program_offset, 784);
    EXPECT_EQ(b.robots[199].program_offset, 784 + 198 * 16);
    EXPECT_EQ(b.robots[0].program_offset, 16);
    EXPECT_EQ(b.robots[GLOBAL_ROBOT].program_offset, 32);
    std::span<uint8_t> p = m.program(7);
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), (std::vector<uint8_t>{255, 0}));
    std::span<uint8_t> s = m.text(0);
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.end()), (std::vector<uint8_t>{1, 10, 0}));
    expect_pool_consistent(b, m);
    auto d = m.free_display();
    EXPECT_EQ(d.whole, 60u);
    EXPECT_EQ(d.tenth, 3u);
    EXPECT_EQ(d.percent, 98u);
}

TEST_P(RobotMemoryTest, ResizingMovesTheItemsAfterIt) {
    fill(m.program(4), 40);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 3, 16), 0);  // 2 -> 16: same slot
    EXPECT_EQ(b.robots[4].program_offset, 784 + 3 * 16);
    EXPECT_EQ(m.free_count(), INITIAL_FREE);
    // 17 bytes round up to 32, so robot 4 moves up by 16 while robot 2, which lies before, stays.
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 3, 17), 0);  // 16 -> 17: one more slot
    EXPECT_EQ(b.robots[3].program_length, 17);
    EXPECT_EQ(b.robots[4].program_offset, 784 + 3 * 16 + 16);
    EXPECT_EQ(b.robots[2].program_offset, 784 + 16);
    EXPECT_EQ(m.free_count(), INITIAL_FREE - 16);
    EXPECT_TRUE(holds(m.program(4), 40));
    fill(m.program(3), 3);

    // A scroll moves every robot.
    ASSERT_EQ(m.resize_item(ItemKind::SCROLL, 48, 100), 0);
    EXPECT_EQ(b.scrolls[49].text_offset, 768 + 112 - 16);
    EXPECT_EQ(b.robots[1].program_offset, 784 + 96);
    EXPECT_TRUE(holds(m.program(4), 40));
    EXPECT_TRUE(holds(m.program(3), 3));
    expect_pool_consistent(b, m);

    // Shrinking gives the room back.
    ASSERT_EQ(m.resize_item(ItemKind::SCROLL, 48, 3), 0);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 3, 2), 0);
    EXPECT_EQ(m.free_count(), INITIAL_FREE);
    EXPECT_TRUE(holds(m.program(4), 40));
    expect_pool_consistent(b, m);
}

TEST_P(RobotMemoryTest, GrowingPastTheFreeCountFailsAndChangesNothing) {
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 1, 31744), 0);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 2, 29000), 0);
    uint32_t free = m.free_count();
    // The two programs leave 848 bytes. The item's own 16-byte slot counts as room too: 848 + 16
    // fits exactly, while one byte more rounds up to 880 and needs 864.
    EXPECT_EQ(m.resize_item(ItemKind::SCROLL, 5, free + 16 + 1), 1);
    EXPECT_EQ(m.resize_item(ItemKind::ROBOT, 9, free + 16 + 1), 1);
    EXPECT_EQ(m.free_count(), free);
    EXPECT_EQ(b.scrolls[5].text_length, 3);
    EXPECT_EQ(m.resize_item(ItemKind::ROBOT, 9, free + 16), 0);  // exactly the room left
    EXPECT_EQ(m.free_count(), 0u);
    expect_pool_consistent(b, m);
}

TEST_P(RobotMemoryTest, NoItemGrowsPastTheLargestSlotInEitherHalf) {
    // One slot from the board half and two from the world half. 31745 is refused for its size
    // alone, as the half still has far more room; going back to 2 bytes frees it again.
    for (int slot : {1, 0, GLOBAL_ROBOT}) {
        EXPECT_EQ(m.resize_item(ItemKind::ROBOT, slot, 31745), 1) << slot;
        EXPECT_EQ(m.resize_item(ItemKind::ROBOT, slot, 31744), 0) << slot;
        EXPECT_EQ(m.resize_item(ItemKind::ROBOT, slot, 2), 0) << slot;
    }
    EXPECT_EQ(m.resize_item(ItemKind::SCROLL, 0, 31745), 1);
}

TEST_P(RobotMemoryTest, TheWorldHalfsThreeSlotsNeverExceedItsSize) {
    fill(m.program(GLOBAL_ROBOT), 9);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 0, 31744), 0);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, 31744), 0);
    fill(m.program(GLOBAL_ROBOT), 9);
    // 16 + 31744 + 31744 leaves 2032 bytes.
    EXPECT_EQ(m.resize_item(ItemKind::SCROLL, 0, 2049), 1);
    EXPECT_EQ(b.robots[GLOBAL_ROBOT].program_offset, 16 + 31744);
    // 2048 bytes need 2032 more than the present 16 and fill the half to its last byte; 2049 would
    // round up to 2064.
    ASSERT_EQ(m.resize_item(ItemKind::SCROLL, 0, 2048), 0);
    EXPECT_EQ(b.robots[0].program_offset, 2048);
    EXPECT_EQ(b.robots[GLOBAL_ROBOT].program_offset, 2048 + 31744);
    EXPECT_TRUE(holds(m.program(GLOBAL_ROBOT), 9));
    EXPECT_EQ(m.free_count(), INITIAL_FREE);  // the world half keeps no count
}

TEST_P(RobotMemoryTest, GrabAndPlaceKeepTheDestinationsSlot) {
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 5, 5000), 0);
    fill(m.program(5), 77);
    b.robots[5].used = 1;
    b.robots[5].robot_char = 'R';
    b.robots[5].xpos = 12;
    uint16_t offset5 = b.robots[5].program_offset;
    uint16_t offset0 = b.robots[0].program_offset;

    // The destination comes first. It takes over the program and fields such as the character and
    // position, but keeps its own offset and its own used flag.
    ASSERT_EQ(m.copy_robot(0, 5), 0);  // grab into the editor's buffer
    EXPECT_EQ(b.robots[0].program_offset, offset0);
    EXPECT_EQ(b.robots[0].used, 0);
    EXPECT_EQ(b.robots[0].robot_char, 'R');
    EXPECT_EQ(b.robots[0].program_length, 5000);
    EXPECT_TRUE(holds(m.program(0), 77));

    clear_robot(*t.world, m, 5);
    b.robots[5].used = 1;
    ASSERT_EQ(m.copy_robot(5, 0), 0);  // place it back
    EXPECT_EQ(b.robots[5].program_offset, offset5);
    EXPECT_EQ(b.robots[5].used, 1);
    EXPECT_EQ(b.robots[5].xpos, 12);
    EXPECT_TRUE(holds(m.program(5), 77));
    expect_pool_consistent(b, m);

    // Within the board half a copy may move its own source.
    ASSERT_EQ(m.copy_robot(2, 5), 0);
    // Robot 2's slot grew from 16 to 5008 bytes, which pushed robot 5 up by 4992 during the copy.
    // A source address taken before the resize would be off by that much.
    EXPECT_TRUE(holds(m.program(2), 77));
    EXPECT_TRUE(holds(m.program(5), 77));
    expect_pool_consistent(b, m);
}

TEST_P(RobotMemoryTest, ScrollAndSensorCopies) {
    ASSERT_EQ(m.resize_item(ItemKind::SCROLL, 3, 300), 0);
    fill(m.text(3), 5);
    b.scrolls[3].line_count = 9;
    ASSERT_EQ(m.copy_scroll(0, 3), 0);
    EXPECT_EQ(b.scrolls[0].line_count, 9);
    EXPECT_EQ(b.scrolls[0].text_offset, 0);
    EXPECT_TRUE(holds(m.text(0), 5));

    b.sensors[4].used = 1;
    std::strcpy(b.sensors[4].name, "trip");
    m.copy_sensor(0, 4);
    EXPECT_STREQ(b.sensors[0].name, "trip");
    EXPECT_EQ(b.sensors[0].used, 0);
}

TEST_P(RobotMemoryTest, ACopyThatDoesNotFitFails) {
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 0, 31744), 0);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 1, 31744), 0);
    ASSERT_EQ(m.resize_item(ItemKind::ROBOT, 2, 29000), 0);
    EXPECT_EQ(m.copy_robot(3, 0), 1);
    EXPECT_EQ(b.robots[3].program_length, 2);
    expect_pool_consistent(b, m);
}

TEST(RobotMemoryFrame, EveryAccessMapsThePoolAgainAfterABoardCopy) {
    TestContext t;
    RobotMemory& m = t.memory;
    ExpandedMemory& ems = t.platform.ems;
    std::span<uint8_t> p = m.program(GLOBAL_ROBOT);
    ASSERT_TRUE(m.uses_expanded_memory());
    ASSERT_EQ(p.data(), ems.frame() + 32);

    EmsHandle board = *ems.allocate(1);
    // The new handle takes over the frame's first page, so the earlier span p now looks at the
    // board's bytes and not at the program.
    ASSERT_TRUE(ems.map(board, 0, 0));
    std::memset(ems.physical_page(0), 0xEE, EMS_PAGE_SIZE);
    EXPECT_EQ(ems.frame()[32], 0xEE);  // the pool is not mapped now

    std::span<uint8_t> again = m.program(GLOBAL_ROBOT);
    EXPECT_EQ(again[0], 255);
    EXPECT_EQ(again[1], 0);
    ASSERT_TRUE(ems.free_handle(board));
}

TEST(RobotMemoryInit, FailsWithoutAnyStorage) {
    TestContext t{HeadlessOptions{0, DEFAULT_CONVENTIONAL_MEMORY}};
    t.memory.release_robot_memory();
    // Both halves are needed: one byte short of two halves fails with 1, and exactly two halves
    // succeed with 0.
    t.platform.memory.set_limit(2 * MEMORY_HALF_SIZE - 1);
    EXPECT_EQ(t.memory.init_robot_memory(), 1);
    t.platform.memory.set_limit(2 * MEMORY_HALF_SIZE);
    EXPECT_EQ(t.memory.init_robot_memory(), 0);
}

}  // namespace
}  // namespace kw
