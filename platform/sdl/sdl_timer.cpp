// The SDL timer's tick thread; see sdl_timer.h.
#include "platform/sdl/sdl_timer.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kw {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto TICK = std::chrono::microseconds(1'000'000 / Timer::TICKS_PER_SECOND);
// After a stall longer than this (the machine slept), the thread starts
// afresh instead of running every missed tick at once.
constexpr int64_t MAX_CATCH_UP = 50;
}  // namespace

SdlTimer::SdlTimer(Input& input) : input_(input), thread_([this] { run(); }) {}

SdlTimer::~SdlTimer() {
    stop_.store(true);
    thread_.join();
}

void SdlTimer::run() {
    auto next = Clock::now() + TICK;
    while (!stop_.load()) {
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        int64_t due = (now - next) / TICK + 1;
        if (due > MAX_CATCH_UP) {
            due = 1;
            next = now;
        }
        for (int64_t i = 0; i < due; ++i) {
            ticks_.fetch_add(1);
            if (TickListener* l = listener_.load()) l->tick();
        }
        next += TICK * due;
    }
}

uint16_t SdlTimer::tick_count() const {
    // The reset first: the count only grows, so it is never below the reset.
    const uint64_t since = reset_at_.load();
    return static_cast<uint16_t>(std::min<uint64_t>(ticks_.load() - since, TICK_MAX));
}

void SdlTimer::wait_until(uint16_t n) {
    const uint16_t target = std::min<uint16_t>(n, TICK_MAX);
    for (;;) {
        input_.poll();
        if (tick_count() >= target) return;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

uint32_t SdlTimer::time_of_day_ticks() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const uint64_t seconds = static_cast<uint64_t>(local.tm_hour) * 3600 +
                             static_cast<uint64_t>(local.tm_min) * 60 +
                             static_cast<uint64_t>(local.tm_sec);
    return static_cast<uint32_t>(seconds * 1'193'180 / 65'536);
}

}  // namespace kw
