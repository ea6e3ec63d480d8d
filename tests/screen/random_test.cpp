#include "screen/random.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(Random, StepsFromKnownStates) {
    // rotl2((0 + 1) ^ 0xDEAD + 0xB00B) = rotl2(0x8EB7)
    Random r(0);
    EXPECT_EQ(r.random(), 0x3ADE);
    EXPECT_EQ(r.state(), 0x3ADE);
    // (0x3ADF ^ 0xDEAD) = 0xE472; + 0xB00B wraps to 0x947D; rotl2 = 0x51F6
    EXPECT_EQ(r.random(), 0x51F6);
    // 0xFFFF + 1 wraps to 0; 0 ^ 0xDEAD + 0xB00B = 0x8EB8
    Random w(0xFFFF);
    EXPECT_EQ(w.random(), 0x3AE2);
}

TEST(Random, SeedsFromTheClockAndRepeats) {
    Random a;
    a.seed_from_clock(0x0012ABCD);
    EXPECT_EQ(a.state(), 0x0012 ^ 0xABCD);
    Random b(a.state());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.random(), b.random());
}

}  // namespace
}  // namespace kw
