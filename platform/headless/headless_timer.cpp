// The headless timer's virtual clock; see headless_timer.h.
#include "platform/headless/headless_timer.h"

#include <algorithm>

namespace kw {

namespace {
// The system clock ticks 1193180 / 65536 times a second and turns over at
// midnight, after 0x1800B0 ticks.
constexpr uint64_t CLOCK_HZ_NUMERATOR = 1'193'180;
constexpr uint64_t CLOCK_HZ_DENOMINATOR = 65'536ull * 1'000'000ull;
constexpr uint64_t TICKS_PER_DAY = 0x1800B0;
}  // namespace

uint16_t HeadlessTimer::tick_count() const {
    return static_cast<uint16_t>(std::min<uint64_t>(ticks_ - reset_at_, TICK_MAX));
}

void HeadlessTimer::wait_until(uint16_t n) {
    const uint64_t target = std::min<uint16_t>(n, TICK_MAX);
    if (tick_count() >= target) return;
    advance_to_tick(reset_at_ + target);
}

uint32_t HeadlessTimer::time_of_day_ticks() const {
    const uint64_t elapsed = now_us_ * CLOCK_HZ_NUMERATOR / CLOCK_HZ_DENOMINATOR;
    return static_cast<uint32_t>((time_of_day_ + elapsed) % TICKS_PER_DAY);
}

void HeadlessTimer::advance_us(uint64_t us) {
    if (us == 0) return;
    const uint64_t end = now_us_ + us;
    // Only the tick listener needs every tick on its own. The watcher sees the
    // new time once: nothing reads input while the program waits, so playing
    // the events that fell due at the end delivers them in the same order and
    // leaves the same state as playing each at its tick, and a wait for an
    // event far ahead takes no longer than a near one.
    if (listener_) {
        const uint64_t end_tick = end / MICROSECONDS_PER_TICK;
        while (ticks_ < end_tick) {
            ++ticks_;
            listener_->tick();
        }
    } else {
        ticks_ = end / MICROSECONDS_PER_TICK;
    }
    now_us_ = end;
    if (watcher_) watcher_->clock_moved();
}

void HeadlessTimer::advance_frame() {
    // The clock runs on from where the frames left it, wherever waits moved it.
    const uint64_t frame_start = frames_ * 1'000'000 / FRAMES_PER_SECOND;
    ++frames_;
    const uint64_t frame_end = frames_ * 1'000'000 / FRAMES_PER_SECOND;
    advance_us(frame_end - frame_start);
}

void HeadlessTimer::advance_to_tick(uint64_t tick) {
    const uint64_t target = tick * MICROSECONDS_PER_TICK;
    if (target > now_us_) advance_us(target - now_us_);
}

}  // namespace kw
