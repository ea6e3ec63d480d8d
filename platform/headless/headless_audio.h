// The headless audio output: no device; the speaker's tones are recorded
// against the virtual clock as the spans (frequency, ticks) the speaker
// played, silence included as frequency 0, from the clock's start. A test
// reads them; kwtool renders them to a WAV file through the same synthesis
// the window uses (platform/audio_mixer.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_timer.h"

namespace kw {

class HeadlessAudio : public Audio {
public:
    explicit HeadlessAudio(const HeadlessTimer& timer) : timer_(timer) {}

    void speaker_on(uint16_t frequency) override { change(frequency < 2 ? 0 : frequency); }
    void speaker_off() override { change(0); }
    void set_source(AudioSource* source) override { source_ = source; }
    bool device_open() const override { return false; }

    // Everything the speaker played since the clock started (or since the
    // last clear), up to the clock's present tick; the last span is the tone
    // that still sounds.
    std::vector<SpeakerSpan> played() const;
    // The same without the silences: the tones in order.
    std::vector<SpeakerSpan> tones() const;
    // The frequency that sounds now (0: silent).
    uint16_t sounding() const { return current_; }
    // Forgets what was recorded; the recording goes on from the present tick.
    void clear();

    AudioSource* source() const { return source_; }

private:
    void change(uint16_t frequency);

    const HeadlessTimer& timer_;
    std::vector<SpeakerSpan> spans_;
    uint16_t current_ = 0;
    uint64_t since_ = 0;  // the tick at which the current tone started
    AudioSource* source_ = nullptr;
};

}  // namespace kw
