// The audio output: the PC speaker's tone, and the one place where the music
// and the samples of the sound kit join it.
//
// The speaker is driven from the 500-per-second tick (the sound-effect
// player's speaker_tick): in the window that is the timer's own thread, so
// speaker_on and speaker_off only store the tone for the audio callback to
// pick up, never block and never allocate. Headless, the backend records the
// tones it was given against its virtual clock instead of sounding them.
//
// Everything that is heard is made by the synthesis of platform/audio_mixer.h,
// in the window and when a headless run is written to a WAV file alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kw {

// The output's preferred rate and its two channels.
constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_CHANNELS = 2;

// A sound that is mixed with the speaker: the sound kit's music and sample
// channels (the music code provides one). mix runs on the audio thread in the
// window: it must not block for long or allocate.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds `frames` stereo frames (left and right interleaved, full scale
    // -1..1) at `rate` frames a second into out, which already holds the
    // speaker.
    virtual void mix(float* out, size_t frames, int rate) = 0;
};

class Audio {
public:
    virtual ~Audio() = default;

    // The speaker sounds a square wave of the frequency in hertz (below 2
    // is silence), until the next call of either.
    virtual void speaker_on(uint16_t frequency) = 0;
    virtual void speaker_off() = 0;

    // What is mixed with the speaker; nullptr for nothing. The source must
    // stay alive until it is replaced.
    virtual void set_source(AudioSource* source) = 0;

    // Whether a sound device plays what is sent (false headless, or when the
    // window's audio device could not be opened: the program goes on silent).
    virtual bool device_open() const = 0;
};

}  // namespace kw
