// The interpreter keeps each program's lines decoded, with the labels its
// GOTOs found and the table entries its counter names resolved to. These
// cases change what such a cache describes between (or during) turns and
// check that the robots act on what is there now.
#include "robot/decoded_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "robot/program_text.h"
#include "tests/support/robot_world.h"

namespace kw {
namespace {

using test::RobotWorld;

// The robots below increment once a cycle (WAIT 1 holds each turn's end).
struct DecodedCache : ::testing::Test {
    RobotWorld rw;
    int add(int x, int y, std::string_view text) {
        const int slot = rw.add_robot(x, y, text);
        EXPECT_NE(slot, 0) << rw.rejected;
        return slot;
    }
};

TEST_F(DecodedCache, AGotoRunAgainAfterAZapInTheSameTurnFindsTheNextLabel) {
    // The second pass through `goto "x"` must not go to the zapped line.
    add(1, 1,
        ": \"top\"\ngoto \"x\"\n: \"x\"\ninc \"n\" by 1\nzap \"x\" 1\ngoto \"top\"\nend\n"
        ": \"x\"\ninc \"m\" by 1\nend");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("n"), 1);
    EXPECT_EQ(rw.counter("m"), 1);
}

TEST_F(DecodedCache, AProgramCopiedOverTheRunningOneOfTheSameLengthIsRun) {
    const int a = add(1, 1, ": \"t\"\ninc \"a\" by 1\nwait 1\ngoto \"t\"");
    ASSERT_TRUE(rw.load_program(150, ": \"t\"\ninc \"b\" by 1\nwait 1\ngoto \"t\""));
    rw.cycles(1);
    EXPECT_EQ(rw.counter("a"), 1);
    ASSERT_EQ(rw.memory.copy_robot(a, 150), 0);
    rw.cycles(4);
    EXPECT_EQ(rw.counter("a"), 1);
    EXPECT_EQ(rw.counter("b"), 4);
}

TEST_F(DecodedCache, BytesWrittenThroughTheProgramSpanAreRun) {
    // Same length, other counter: only the bytes tell.
    const int s = add(1, 1, ": \"t\"\ninc \"a\" by 1\nwait 1\ngoto \"t\"");
    rw.cycles(1);
    const TextAssembly other = text_to_program(": \"t\"\ninc \"c\" by 1\nwait 1\ngoto \"t\"");
    std::span<uint8_t> bytes = rw.memory.program(s);
    ASSERT_EQ(other.program.size(), bytes.size());
    std::copy(other.program.begin(), other.program.end(), bytes.begin());
    rw.cycles(4);
    EXPECT_EQ(rw.counter("a"), 1);
    EXPECT_EQ(rw.counter("c"), 4);
}

TEST_F(DecodedCache, ACounterCreatedAfterTheLineFirstRanIsRead) {
    add(1, 1, ": \"t\"\nset \"copy\" to \"later\"\nwait 1\ngoto \"t\"");
    rw.cycles(1);
    EXPECT_EQ(rw.counter("copy"), 0);
    counter_table_write(*rw.world, "later", 5);
    rw.cycles(2);
    EXPECT_EQ(rw.counter("copy"), 5);
}

TEST_F(DecodedCache, AFreedEntryTakenByAnotherNameIsNotWrittenForTheOldOne) {
    add(1, 1, ": \"t\"\ninc \"old\" by 1\nwait 1\ngoto \"t\"");
    rw.cycles(1);
    const int e = find_counter_entry(*rw.world, "old");
    ASSERT_GE(e, INVENTORY_COUNTERS);
    // "old" falls to 0 and "new" takes its entry, as the free-entry rule says.
    rw.world->counters[static_cast<size_t>(e)].value = 0;
    counter_table_write(*rw.world, "new", 7);
    ASSERT_EQ(find_counter_entry(*rw.world, "new"), e);
    rw.cycles(2);
    EXPECT_EQ(rw.counter("new"), 7);
    EXPECT_EQ(rw.counter("old"), 2);
    EXPECT_NE(find_counter_entry(*rw.world, "old"), e);
}

TEST_F(DecodedCache, NamesRewrittenByALoaderAreFollowed) {
    add(1, 1, ": \"t\"\ninc \"k\" by 1\nwait 1\ngoto \"t\"");
    rw.cycles(1);
    const int e = find_counter_entry(*rw.world, "k");
    ASSERT_GE(e, INVENTORY_COUNTERS);
    // What loading a saved game does: names and values written in place,
    // then the index dropped.
    CounterEntry& old_k = rw.world->counters[static_cast<size_t>(e)];
    std::memset(old_k.name, 0, sizeof old_k.name);
    std::memcpy(old_k.name, "z", 1);
    CounterEntry& new_k = rw.world->counters[100];
    std::memset(new_k.name, 0, sizeof new_k.name);
    std::memcpy(new_k.name, "K", 1);
    new_k.value = 50;
    reindex_counters(*rw.world);
    rw.cycles(2);
    EXPECT_EQ(rw.counter("k"), 52);
    EXPECT_EQ(rw.counter("z"), 1);
}

TEST_F(DecodedCache, ACopiedWorldLooksItsCountersUpAgain) {
    add(1, 1, ": \"t\"\ninc \"k\" by 1\nwait 1\ngoto \"t\"");
    rw.cycles(1);
    // Another world's table, with "k" at another entry, copied over this one.
    auto other = std::make_unique<World>(*rw.world);
    CounterEntry& k = other->counters[static_cast<size_t>(find_counter_entry(*other, "k"))];
    std::memset(k.name, 0, sizeof k.name);
    std::memcpy(k.name, "q", 1);
    std::memcpy(other->counters[300].name, "k", 1);
    other->counters[300].value = 20;
    reindex_counters(*other);
    *rw.world = *other;
    rw.cycles(2);
    EXPECT_EQ(rw.counter("k"), 22);
    EXPECT_EQ(rw.counter("q"), 1);
}

TEST_F(DecodedCache, AProgramMovedByAnotherGrowingKeepsRunning) {
    const int a = add(1, 1, ": \"t\"\ninc \"a\" by 1\nwait 1\ngoto \"t\"");
    const int b = add(3, 1, ": \"u\"\ninc \"b\" by 1\nwait 1\ngoto \"u\"");
    ASSERT_LT(a, b);
    rw.cycles(1);
    // The first program grows (a longer one put in place): the second moves.
    ASSERT_TRUE(rw.load_program(a,
                                ": \"t\"\ninc \"a\" by 10\ninc \"a\" by 10\ninc \"a\" by 10\n"
                                "inc \"a\" by 10\nwait 1\ngoto \"t\""));
    rw.cycles(4);
    EXPECT_EQ(rw.counter("b"), 5);
    EXPECT_GT(rw.counter("a"), 40);
}

}  // namespace
}  // namespace kw
