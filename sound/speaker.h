// The speaker's sound effects: the queue of notes the 500-per-second tick
// plays, the fifty numbered effects (the built-in ones or a world's own), the
// robots' note strings, the toolkit's refusal beep, and the switch that turns
// speaker effects on and off (the configuration's and the game settings').
//
// The queue is a ring of 4096 entries of (duration in ticks, frequency),
// frequency 1 being a rest; it holds at most 4095, and an entry that would
// fill it is dropped. Every entry added makes the queue busy; the tick takes
// one entry when the one before has run out (an entry of duration d sounds
// for d + 1 ticks, the tick that starts it and d more) and the queue is idle
// again when the tick has taken the last one. A tick with nothing to play
// turns the speaker off.
//
// The tick runs on the timer's thread in the window while the program adds
// notes on its own: a small lock keeps the two apart (each side holds it for
// a few instructions), and the busy flag and the switch are atomics the
// program reads without it. A tick that comes while one still runs is
// skipped.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/timer.h"
#include "sound/note_string.h"

namespace kw {

class Audio;
class SamplePlayer;
struct World;

struct SpeakerEntry {
    uint16_t duration = 0;
    uint16_t frequency = 0;
};

class Speaker : public TickListener {
public:
    static constexpr size_t QUEUE_SIZE = 4096;
    static constexpr uint16_t BEEP_FREQUENCY = 1600;
    static constexpr uint16_t BEEP_TICKS = 7;

    // The speaker it drives, and the digital sound that plays sample notes;
    // either may be missing (nothing is heard of it).
    explicit Speaker(Audio* audio = nullptr, SamplePlayer* samples = nullptr)
        : audio_(audio), samples_(samples) {}
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void set_audio(Audio* audio) { audio_ = audio; }
    void set_sample_player(SamplePlayer* samples) { samples_ = samples; }

    // The numbered effect: the world's own string when it has custom effects
    // (world may be null: the built-in ones), else the built-in one; played
    // only when nothing else is. Numbers outside 0..49 do nothing.
    void play_sfx(int effect, const World* world);
    // Reads a note string into the queue; with only_when_idle, the speaker
    // notes are left out while the queue is busy (sample notes still play).
    void play_notes(std::string_view notes, bool only_when_idle);
    // Empties the queue and silences the speaker.
    void stop_sfx();
    bool sfx_busy() const { return busy_.load(std::memory_order_acquire); }
    // The refusal tone, when speaker effects are on and nothing plays.
    void error_beep();

    // PC speaker effects on or off (on at the start). Turning them off
    // silences the speaker at once; while off, nothing is queued.
    bool sound_on() const { return sound_on_.load(std::memory_order_relaxed); }
    void set_sound_on(bool on);

    // Works off the queue: called on every tick of the timer.
    void speaker_tick();
    void tick() override { speaker_tick(); }

    // The entries waiting, oldest first (for tests and tools).
    size_t queued() const;
    SpeakerEntry queued_entry(size_t n) const;

private:
    class Sink;
    void enqueue(uint16_t duration, uint16_t frequency);

    Audio* audio_;
    SamplePlayer* samples_;
    mutable std::mutex lock_;
    std::array<SpeakerEntry, QUEUE_SIZE> queue_{};
    size_t write_ = 0;
    size_t read_ = 0;
    uint16_t countdown_ = 0;
    std::atomic<bool> busy_{false};
    std::atomic<bool> sound_on_{true};
    std::atomic_flag ticking_;  // clear at the start
};

}  // namespace kw
