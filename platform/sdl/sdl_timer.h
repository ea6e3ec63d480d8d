// The SDL timer: a thread that ticks 500 times a second from the steady clock
// and calls the tick listener on every tick, as the machine's timer interrupt
// did. The main flow reads the count without locks (atomics). Waiting polls
// the input, so that the window's events keep flowing while the program waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/input.h"
#include "platform/timer.h"

namespace kw {

class SdlTimer : public Timer {
public:
    // Starts the tick thread; input is polled while waiting.
    explicit SdlTimer(Input& input);
    ~SdlTimer() override;
    SdlTimer(const SdlTimer&) = delete;
    SdlTimer& operator=(const SdlTimer&) = delete;

    uint16_t tick_count() const override;
    void reset_ticks() override { reset_at_.store(ticks_.load()); }
    void wait_until(uint16_t n) override;
    // The listener runs on the tick thread.
    void set_tick_listener(TickListener* listener) override { listener_.store(listener); }
    uint32_t time_of_day_ticks() const override;

private:
    void run();

    Input& input_;
    std::atomic<uint64_t> ticks_{0};
    std::atomic<uint64_t> reset_at_{0};
    std::atomic<TickListener*> listener_{nullptr};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kw
