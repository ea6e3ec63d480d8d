// The SDL audio device; see sdl_audio.h.
#include "platform/sdl/sdl_audio.h"

#include <chrono>

namespace kw {

// The mixer and the timeline exist before anything can fail, so speaker changes, set_source and
// rate() work even when no device opens.
SdlAudio::SdlAudio()
    : mixer_(std::make_unique<AudioMixer>(AUDIO_RATE)),
      timeline_(std::make_unique<SpeakerTimeline>(*mixer_)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no audio: ") + SDL_GetError();
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = AUDIO_CHANNELS;
    want.samples = BUFFER_FRAMES;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // SDL converts the format and the channels itself; only the rate may be
    // the device's own, and the mixer renders at that rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        error_ = std::string("no audio device: ") + SDL_GetError();
        return;
    }
    if (got.freq != AUDIO_RATE) {
        // The timeline was built on the first mixer, so both are replaced together. SDL opens a
        // device paused, so the callback cannot be using them yet.
        mixer_ = std::make_unique<AudioMixer>(got.freq);
        timeline_ = std::make_unique<SpeakerTimeline>(*mixer_);
    }
    buffer_frames_ = got.samples;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing the device ends the callback before the members it uses, timeline and mixer, are
    // destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::set_source(AudioSource* source) {
    if (device_) SDL_LockAudioDevice(device_);
    mixer_->set_source(source);
    if (device_) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    // length is in bytes: 2048 of them hold 512 frames of two 16-bit samples.
    const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * AUDIO_CHANNELS);
    audio->timeline_->render(reinterpret_cast<int16_t*>(stream), frames, now_us());
}

// Speaker changes and the start of each rendering are stamped by this same clock, which lets the
// timeline place one within the other.
int64_t SdlAudio::now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace kw
