/*
 * Checks that the byte writer and reader put the low byte first, refuse access past the end of
 * their buffer, and remember a failure from then on.
 */
#include "world/little_endian.h"

#include <gtest/gtest.h>

#include <array>

namespace kw {
namespace {

TEST(LittleEndian, WritesAndReadsLowByteFirst) {
    std::array<uint8_t, 7> buf{};
    ByteWriter w(buf);
    w.u8(0xAB);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(buf, (std::array<uint8_t, 7>{0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE}));
    ByteReader r(buf);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_TRUE(r.ok());
}

TEST(LittleEndian, ShortBuffersFailWithoutTouchingMemoryPastTheEnd) {
    std::array<uint8_t, 3> buf{1, 2, 3};
    // Only one byte is visible, so the 16-bit read finds nothing left.
    ByteReader r(std::span<const uint8_t>(buf).first(1));
    r.u8();
    EXPECT_EQ(r.u16(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0) << "a failed reader stays failed";

    ByteWriter w(std::span<uint8_t>(buf).first(2));
    w.u8(9);
    // One byte of room remains for a two-byte value. It is refused whole, without writing the half
    // that would fit.
    w.u16(0xFFFF);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buf[1], 2) << "a refused write leaves the buffer alone";
    EXPECT_EQ(buf[2], 3);

    char name[4];
    std::array<uint8_t, 4> text{'a', 'b', 'c', 'd'};
    ByteReader s(text);
    s.fixed_string(name, 4);
    EXPECT_STREQ(name, "abc") << "a fixed string always ends inside its field";
}

}  // namespace
}  // namespace kw
