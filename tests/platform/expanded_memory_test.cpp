/*
 * Checks two memory services: a pool of expanded-memory pages seen through a four-page frame, and
 * a byte budget whose blocks pay back what they took. The mapping tests write through the frame,
 * map other pages over it and look again, which shows that bytes belong to a handle's pages and
 * the frame is only a window on them. The budget test follows the free count through a refusal,
 * the end of a scope and a move.
 */
#include "platform/expanded_memory.h"

#include <gtest/gtest.h>

#include "platform/memory_budget.h"

namespace kw {
namespace {

TEST(ExpandedMemory, AllocatesAndFreesPages) {
    ExpandedMemory ems(10);
    EXPECT_TRUE(ems.present());
    EXPECT_EQ(ems.free_pages(), 10);
    auto a = ems.allocate(4);
    ASSERT_TRUE(a);
    EXPECT_EQ(ems.free_pages(), 6);
    // Six pages are left, so a request for seven fails whole; taking six next shows that the
    // refusal cost nothing.
    EXPECT_FALSE(ems.allocate(7));
    auto b = ems.allocate(6);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(ems.free_pages(), 0);
    EXPECT_TRUE(ems.free_handle(*a));
    // A second free of the same handle must fail and return nothing: the count below is 4, not 8.
    EXPECT_FALSE(ems.free_handle(*a));
    EXPECT_EQ(ems.free_pages(), 4);
}

TEST(ExpandedMemory, NoEmsMeansAbsent) {
    ExpandedMemory ems(0);
    EXPECT_FALSE(ems.present());
    EXPECT_FALSE(ems.allocate(1));
}

TEST(ExpandedMemory, MappingAnotherPageHidesWhatWasThere) {
    ExpandedMemory ems(16);
    EmsHandle pool = *ems.allocate(4);
    EmsHandle board = *ems.allocate(2);
    for (int p = 0; p < 4; ++p) ASSERT_TRUE(ems.map(pool, p, p));
    ems.physical_page(0)[0] = 0xAA;
    ems.physical_page(3)[100] = 0xBB;

    // A board copy through physical page 0.
    ASSERT_TRUE(ems.map(board, 1, 0));
    EXPECT_EQ(ems.physical_page(0)[0], 0);  // the pool's byte is gone from the frame
    ems.physical_page(0)[0] = 0x11;
    EXPECT_EQ(ems.physical_page(3)[100], 0xBB);  // untouched physical pages stay

    ASSERT_TRUE(ems.map(pool, 0, 0));
    EXPECT_EQ(ems.physical_page(0)[0], 0xAA);  // mapped again, the pool's byte is back
    ASSERT_TRUE(ems.map(board, 1, 2));
    EXPECT_EQ(ems.physical_page(2)[0], 0x11);  // and the board's byte was kept in its page
}

TEST(ExpandedMemory, SaveAndRestoreMapping) {
    ExpandedMemory ems(16);
    EmsHandle pool = *ems.allocate(4);
    EmsHandle other = *ems.allocate(4);
    for (int p = 0; p < 4; ++p) ASSERT_TRUE(ems.map(pool, p, p));
    ems.physical_page(1)[5] = 42;
    ASSERT_TRUE(ems.save_mapping(pool));
    for (int p = 0; p < 4; ++p) ASSERT_TRUE(ems.map(other, p, p));
    EXPECT_EQ(ems.physical_page(1)[5], 0);
    ASSERT_TRUE(ems.restore_mapping(pool));
    EXPECT_EQ(ems.physical_page(1)[5], 42);
}

TEST(ExpandedMemory, RejectsBadMaps) {
    ExpandedMemory ems(8);
    EmsHandle h = *ems.allocate(2);
    // The handle owns logical pages 0 and 1, so 2 is one too far; in the next call physical page 4
    // lies past the frame's 0 to 3.
    EXPECT_FALSE(ems.map(h, 2, 0));
    EXPECT_FALSE(ems.map(h, 0, 4));
    EXPECT_FALSE(ems.map(static_cast<EmsHandle>(h + 1), 0, 0));
}

TEST(MemoryBudget, BlocksDrawOnTheBudgetAndGiveItBack) {
    MemoryBudget budget(1000);
    MemoryBlock a = budget.allocate(600);
    ASSERT_TRUE(a);
    EXPECT_EQ(budget.free_bytes(), 400u);
    EXPECT_FALSE(budget.allocate(401));
    {
        MemoryBlock b = budget.allocate(400);
        ASSERT_TRUE(b);
        EXPECT_EQ(budget.free_bytes(), 0u);
    }
    EXPECT_EQ(budget.free_bytes(), 400u);
    // The move carries the 600-byte charge along, neither returning it nor taking it twice; only
    // freeing the new owner brings back 1000.
    MemoryBlock moved = std::move(a);
    EXPECT_EQ(budget.free_bytes(), 400u);
    moved.free();
    EXPECT_EQ(budget.free_bytes(), 1000u);
}

}  // namespace
}  // namespace kw
