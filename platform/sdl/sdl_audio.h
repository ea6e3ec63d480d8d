// The window's audio output: one SDL audio device, opened once with the
// backend, playing 16-bit stereo at 44100 frames a second (or the rate the
// device insists on) in buffers of 512 frames, about 12 ms, so a note is
// heard under 30 ms after the tick that started it. The audio callback
// renders through the AudioMixer (platform/audio_mixer.h); the speaker's
// changes reach it stamped with the steady clock through a SpeakerTimeline,
// which plays each at its moment within the buffer (a one-tick rest is
// heard), and the tick thread never waits for audio.
//
// When no device can be opened (no sound server, no card) the program goes
// on silent: device_open() is false and every call does nothing audible.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/audio_mixer.h"

namespace kw {

class SdlAudio : public Audio {
public:
    // The buffer in frames: 512 at 44100 is 11.6 ms.
    static constexpr int BUFFER_FRAMES = 512;

    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void speaker_on(uint16_t frequency) override {
        timeline_->change(frequency < 2 ? 0 : frequency, now_us());
    }
    void speaker_off() override { timeline_->change(0, now_us()); }
    // Waits for a running callback to finish, so the old source is free
    // once this returns.
    void set_source(AudioSource* source) override;
    bool device_open() const override { return device_ != 0; }

    // The device's rate and buffer size, and why it is not open.
    int rate() const { return mixer_->rate(); }
    int buffer_frames() const { return buffer_frames_; }
    const std::string& error() const { return error_; }

private:
    static void callback(void* self, Uint8* stream, int length);
    static int64_t now_us();

    std::unique_ptr<AudioMixer> mixer_;
    std::unique_ptr<SpeakerTimeline> timeline_;
    SDL_AudioDeviceID device_ = 0;
    int buffer_frames_ = 0;
    bool subsystem_ = false;
    std::string error_;
};

}  // namespace kw
