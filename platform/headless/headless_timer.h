// The headless timer: a virtual clock that stands still until the program
// waits, so that tests and tools run at full speed and always the same way.
// Waiting moves the clock on at once: every tick passed calls the tick
// listener, and then the clock's watcher (the headless input, which plays its
// script) sees the new time, so that the events due by then are delivered.
#pragma once

#include <cstdint>

#include "platform/display.h"
#include "platform/timer.h"

namespace kw {

class ClockWatcher {
public:
    virtual ~ClockWatcher() = default;
    virtual void clock_moved() = 0;
};

class HeadlessTimer : public Timer {
public:
    static constexpr uint64_t MICROSECONDS_PER_TICK = 1'000'000 / TICKS_PER_SECOND;

    uint16_t tick_count() const override;
    void reset_ticks() override { reset_at_ = ticks_; }
    void wait_until(uint16_t n) override;
    void set_tick_listener(TickListener* listener) override { listener_ = listener; }
    uint32_t time_of_day_ticks() const override;

    // The clock's reading when the virtual time is 0.
    void set_time_of_day(uint32_t ticks) { time_of_day_ = ticks; }

    // Virtual time since the clock was made.
    uint64_t now_us() const { return now_us_; }
    uint64_t ticks() const { return ticks_; }

    // Moves the clock on (what waiting does; the display's retrace moves it by
    // one frame).
    void advance_us(uint64_t us);
    // Moves it on to the given tick since the clock was made (no move when that
    // has passed).
    void advance_to_tick(uint64_t tick);
    // Moves it on by one frame of the display, 1/70 of a second (frames are
    // counted, so that 70 of them make exactly one second).
    void advance_frame();

    void set_watcher(ClockWatcher* watcher) { watcher_ = watcher; }

private:
    uint64_t now_us_ = 0;
    uint64_t ticks_ = 0;
    uint64_t reset_at_ = 0;
    uint64_t frames_ = 0;
    uint32_t time_of_day_ = 0;
    TickListener* listener_ = nullptr;
    ClockWatcher* watcher_ = nullptr;
};

}  // namespace kw
