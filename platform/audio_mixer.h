// The synthesis of everything that is heard: the speaker's square wave and
// the mixing of the music and samples with it, into 16-bit stereo frames.
//
// The window's audio callback renders through an AudioMixer, and so does a
// headless run that is written to a WAV file (render_speaker_spans), so what
// a test or a world maker hears from a replay is what the window plays.
//
// The speaker voice keeps its phase across changes of frequency, so a new
// note starts where the old one left the wave, and it fades in and out over a
// millisecond when the speaker is switched on and off, so notes and rests meet
// without clicks. Its square wave is band-limited (each edge is smoothed over
// one sample), so high notes do not alias into whistles. Silence is exactly
// zero.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace kw {

// The speaker's loudness, as a share of full scale: a square wave is loud,
// and the music mixed with it needs room.
constexpr float SPEAKER_LEVEL = 0.25f;

class SpeakerVoice {
public:
    explicit SpeakerVoice(int rate);

    // The tone from now on: a frequency in hertz, below 2 for silence.
    void set_frequency(uint16_t frequency);
    // Adds `frames` frames of the voice to both channels of out.
    void render(float* out, size_t frames);

private:
    double rate_;
    double phase_ = 0.0;  // 0..1 through one period
    double step_ = 0.0;   // the phase's advance per frame at the sounding frequency
    double gain_ = 0.0;   // 0..1, ramped towards 1 while on, towards 0 while off
    double ramp_;         // the gain's change per frame
    uint16_t target_ = 0;
};

// The mixing point of the audio output. set_speaker and set_source may be
// called from any thread; render runs on the audio thread.
class AudioMixer {
public:
    explicit AudioMixer(int rate = AUDIO_RATE);

    int rate() const { return rate_; }
    void set_speaker(uint16_t frequency) { speaker_.store(frequency, std::memory_order_relaxed); }
    void set_source(AudioSource* source) { source_.store(source, std::memory_order_release); }

    // Fills `frames` stereo frames (left and right interleaved) with the
    // speaker and the source, clipped to 16 bits. Allocates nothing.
    void render(int16_t* out, size_t frames);

private:
    static constexpr size_t CHUNK = 512;

    int rate_;
    std::atomic<uint16_t> speaker_{0};
    std::atomic<AudioSource*> source_{nullptr};
    SpeakerVoice voice_;
    std::array<float, CHUNK * AUDIO_CHANNELS> mix_{};
};

// The speaker's changes played back at the moments they were made. The
// window's audio callback asks for a buffer of several ticks at once, so a
// tone read once per buffer would lose the one-tick rests that part repeated
// notes. Instead each change is stamped with the steady clock as the tick
// makes it, and each buffer is rendered as the stretch of time that has
// just passed (its end two ticks before the callback, its start where the
// last buffer ended, drawn gently towards that), each change at its own
// frame. When the callbacks drift more than two buffers from the clock,
// playback starts afresh from the present.
class SpeakerTimeline {
public:
    static constexpr size_t CAPACITY = 256;

    explicit SpeakerTimeline(AudioMixer& mixer) : mixer_(mixer) {}

    // A change of the speaker at a time in microseconds of the steady
    // clock; from any thread, never waiting for the callback.
    void change(uint16_t frequency, int64_t at_us);
    // Renders the buffer that the callback asked for at now_us (audio thread).
    void render(int16_t* out, size_t frames, int64_t now_us);

private:
    struct Change {
        uint16_t frequency;
        int64_t at_us;
    };

    AudioMixer& mixer_;
    std::mutex producers_;  // the tick thread and the program's own
    std::array<Change, CAPACITY> ring_{};
    std::atomic<size_t> head_{0};  // written by the producers
    std::atomic<size_t> tail_{0};  // written by the callback
    std::atomic<bool> overflow_{false};
    std::atomic<uint16_t> latest_{0};
    bool started_ = false;
    double cursor_us_ = 0;  // where the last buffer ended
};

// One stretch of what the speaker played: a frequency (0 for silence) held
// for a number of 500-per-second ticks.
struct SpeakerSpan {
    uint16_t frequency = 0;
    uint64_t ticks = 0;

    bool operator==(const SpeakerSpan&) const = default;
};

// Renders the spans one after another through an AudioMixer, each tick 1/500
// of a second (tick boundaries rounded down to whole frames), with the source
// mixed in; 16-bit stereo frames, interleaved.
std::vector<int16_t> render_speaker_spans(std::span<const SpeakerSpan> spans, int rate = AUDIO_RATE,
                                          AudioSource* source = nullptr);

}  // namespace kw
