// The speaker's queue and effects; see speaker.h.
#include "sound/speaker.h"

#include <cstring>

#include "platform/audio.h"
#include "world/world.h"

namespace kw {

// Queues speaker tones and plays them from a timer-style tick. play_sfx picks a note string,
// play_notes has it read through this adapter into the ring buffer, and speaker_tick takes entries
// out and drives the audio device. The queue positions and countdown_ are shared between the two
// sides and change only under lock_.
class Speaker::Sink : public NoteSink {
public:
    explicit Sink(Speaker& speaker) : speaker_(speaker) {}
    void enqueue(uint16_t duration, uint16_t frequency) override {
        speaker_.enqueue(duration, frequency);
    }

private:
    Speaker& speaker_;
};

void Speaker::enqueue(uint16_t duration, uint16_t frequency) {
    std::lock_guard<std::mutex> hold(lock_);
    // One slot stays unused, so that equal positions can only mean an empty queue.
    const size_t next = (write_ + 1) % QUEUE_SIZE;
    if (next == read_) return;  // full: the entry is dropped
    queue_[write_] = {duration, frequency};
    write_ = next;
    busy_.store(true, std::memory_order_release);
}

void Speaker::play_sfx(int effect, const World* world) {
    if (effect < 0 || effect >= BUILTIN_SFX_COUNT) return;
    std::string_view notes = builtin_sfx(effect);
    if (world && world->custom_sfx_on) {
        const char* text = world->custom_sfx[effect];
        // The length is bounded by the field's size, so a custom text that fills it without a 0
        // byte is not read past its end.
        notes = std::string_view(text, strnlen(text, sizeof world->custom_sfx[effect]));
    }
    play_notes(notes, true);
}

void Speaker::play_notes(std::string_view notes, bool only_when_idle) {
    // Decided once for the whole string: the string's own notes make the
    // queue busy as it goes.
    const bool silenced = !sound_on() || (only_when_idle && sfx_busy());
    Sink sink(*this);
    interpret_notes(notes, silenced, sink, samples_);
}

void Speaker::stop_sfx() {
    // Held through speaker_off as well, so a tick cannot start a queued tone between the reset and
    // the silence.
    std::lock_guard<std::mutex> hold(lock_);
    write_ = 0;
    read_ = 0;
    countdown_ = 0;
    busy_.store(false, std::memory_order_release);
    if (audio_) audio_->speaker_off();
}

void Speaker::error_beep() {
    if (sound_on() && !sfx_busy()) enqueue(BEEP_TICKS, BEEP_FREQUENCY);
}

void Speaker::set_sound_on(bool on) {
    sound_on_.store(on, std::memory_order_relaxed);
    // While off the tick leaves the speaker alone, so a tone that sounds
    // now would go on for ever.
    if (!on && audio_) audio_->speaker_off();
}

void Speaker::speaker_tick() {
    // A tick that arrives while another is still running gives up at once instead of waiting.
    if (ticking_.test_and_set(std::memory_order_acquire)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const bool on = sound_on();
        if (countdown_ > 0) {
            --countdown_;
        } else if (busy_.load(std::memory_order_relaxed)) {
            const SpeakerEntry e = queue_[read_];
            // Set even with sound off, so the queue keeps draining in time and old notes do not
            // burst out when sound returns.
            countdown_ = e.duration;
            if (on && audio_) {
                if (e.frequency == REST_FREQUENCY) {
                    audio_->speaker_off();
                } else {
                    audio_->speaker_on(e.frequency);
                }
            }
            read_ = (read_ + 1) % QUEUE_SIZE;
            // Cleared when the last entry is taken, not when it ends; countdown_ still lets that
            // tone finish before anything new starts.
            if (read_ == write_) busy_.store(false, std::memory_order_release);
        } else if (on && audio_) {
            audio_->speaker_off();
        }
    }
    ticking_.clear(std::memory_order_release);
}

size_t Speaker::queued() const {
    std::lock_guard<std::mutex> hold(lock_);
    // Adding QUEUE_SIZE keeps the unsigned difference from going below zero once write_ has
    // wrapped behind read_.
    return (write_ + QUEUE_SIZE - read_) % QUEUE_SIZE;
}

SpeakerEntry Speaker::queued_entry(size_t n) const {
    std::lock_guard<std::mutex> hold(lock_);
    // The count is worked out again here because calling queued() would lock the same
    // non-recursive mutex twice.
    if (n >= (write_ + QUEUE_SIZE - read_) % QUEUE_SIZE) return {};
    return queue_[(read_ + n) % QUEUE_SIZE];
}

}  // namespace kw
