// The 500-per-second tick that paces the game, and waiting on it.
//
// tick_count counts ticks since it was last reset and stops at 32767. Each tick
// also calls the tick listener (the sound-effect player), on the timer's own
// thread in the SDL backend, as the machine's timer interrupt did; the
// headless backend calls it once for every tick its virtual clock passes.
// Waiting keeps the window's events flowing, so held keys and the mouse stay
// current while the program waits.
#pragma once

#include <cstdint>

namespace kw {

class TickListener {
public:
    virtual ~TickListener() = default;
    virtual void tick() = 0;
};

class Timer {
public:
    static constexpr uint16_t TICK_MAX = 32767;
    static constexpr uint32_t TICKS_PER_SECOND = 500;

    virtual ~Timer() = default;

    // Ticks since the last reset, 0..TICK_MAX.
    virtual uint16_t tick_count() const = 0;
    virtual void reset_ticks() = 0;
    // Waits until tick_count reaches n (a count above TICK_MAX waits for TICK_MAX).
    virtual void wait_until(uint16_t n) = 0;
    // Resets the count and waits until n ticks have passed.
    void wait_ticks(uint16_t n) {
        reset_ticks();
        wait_until(n);
    }

    // The listener runs on every tick; nullptr for none.
    virtual void set_tick_listener(TickListener* listener) = 0;

    // The system clock's count of its 18.2-per-second ticks since midnight
    // (what seeds the random generator).
    virtual uint32_t time_of_day_ticks() const = 0;
};

}  // namespace kw
