// The random generator: one 16-bit state, seeded once at start-up from the
// system clock's time of day, advanced by every call. Callers use the whole 16
// bits, the low byte or the low bits. Tests and tools give their own seed so
// that a run repeats exactly.
#pragma once

#include <cstdint>

namespace kw {

class Random {
public:
    explicit Random(uint16_t state = 0) : state_(state) {}

    // From the clock's ticks since midnight: the high word exclusive-or the low.
    void seed_from_clock(uint32_t time_of_day_ticks) {
        state_ = static_cast<uint16_t>((time_of_day_ticks >> 16) ^ (time_of_day_ticks & 0xFFFF));
    }
    void seed(uint16_t state) { state_ = state; }
    uint16_t state() const { return state_; }

    // The next value: rotate left by 2 of ((state + 1) xor 0xDEAD) + 0xB00B.
    uint16_t random();

private:
    uint16_t state_;
};

}  // namespace kw
