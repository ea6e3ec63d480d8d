// The sound kit: digital music and samples on the one audio output.
//
// Modules (the kit's own module format, which the music code writes when it
// converts the common tracker files, and which libxmp reads like any file of
// that format) are played by libxmp, with order jumps and a master volume.
// The sample channels (sound effects on channel pairs, sample files, the
// loaded module's instruments) are mixed by the kit itself: each of the 32
// channels plays one sample at its own frequency, volume and panning.
//
// The kit is the audio output's source (platform/audio.h): the window's
// audio callback calls mix. Every operation of the music code takes a small
// lock that mix also holds while it renders one buffer, so the program waits
// at most one buffer for the callback and the callback never waits for a
// file to load (modules are read into a fresh libxmp context outside the
// lock and swapped in).
//
// Headless there is no device: with a capture clock the kit renders itself
// into a buffer, in step with the virtual clock (before every operation it
// renders up to the present), so that tests and kwtool's WAV hear the music
// and samples at the moments they were started.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace kw {

constexpr int KIT_CHANNELS = 32;
// The numbers under which the music code registers its cached samples.
constexpr int KIT_FIRST_SAMPLE = 235;
constexpr int KIT_LAST_SAMPLE = 250;
// The largest sample the kit takes, in bytes.
constexpr size_t KIT_MAX_SAMPLE = 65500;

// The status of start, with the meanings the music code turns into messages.
enum KitStartStatus : int {
    KIT_READY = 0,
    KIT_NO_OUTPUT = 5,  // no audio device: a general failure
};

// What register_sample answers: the kit keeps its own copy.
constexpr int KIT_SAMPLE_COPIED = 1;
constexpr int KIT_SAMPLE_REFUSED = 2;

// The loudness of the music and of a sample at full volume, as shares of
// full scale: the speaker, the music and several samples share the output.
constexpr float KIT_MUSIC_LEVEL = 0.5f;
constexpr float KIT_SAMPLE_LEVEL = 0.35f;

class SoundKit : public AudioSource {
public:
    // The kit plays on `audio` (it becomes its source when started); none,
    // or an audio without a device, plays only when capturing.
    explicit SoundKit(Audio* audio);
    ~SoundKit() override;
    SoundKit(const SoundKit&) = delete;
    SoundKit& operator=(const SoundKit&) = delete;

    // Starts the output with the mixing-rate code (15, 30, 45: Low, Medium,
    // High, which choose the interpolation). KIT_READY, or KIT_NO_OUTPUT
    // when there is no device and no capture.
    int start(int rate_code);
    // All sound stops; the module and the samples are forgotten.
    void shut_down();
    bool started() const { return started_; }

    // Reads a module; 0 on success, when `channels` holds each channel's
    // number for a channel the module uses and -1 for the others; a
    // non-zero status when the bytes are not a module libxmp reads.
    int load_module(std::span<const uint8_t> bytes, std::array<int, KIT_CHANNELS>& channels);
    // The channels mixed (0..32) from now on.
    void set_channels(int count);
    // The loaded module plays from its start, looping.
    void start_music();
    void stop_music();
    void end_output();
    void free_module();
    void jump(int order);
    // Left and right volume, 0..63, applied at once.
    void music_volume(int left, int right);
    // The loaded module's channel count, order count, pattern count and
    // sample lengths in bytes, as libxmp read them (0 when none is loaded).
    struct ModuleShape {
        int channels = 0;
        int orders = 0;
        int patterns = 0;
        std::vector<int> sample_bytes;
    };
    ModuleShape module_shape();
    // The loaded module's instrument count (0 when none is loaded).
    int instrument_count();

    // Takes a copy of unsigned 8-bit sample data as sample number 235..250;
    // KIT_SAMPLE_COPIED, or KIT_SAMPLE_REFUSED for a bad number or size.
    int register_sample(int number, std::span<const uint8_t> data);
    void free_sample(int number);
    // Sounds a registered sample (235..250) or an instrument of the loaded
    // module (1..its count) on a channel at once, replacing what it played;
    // frequency in hertz, volume 0..64. Nothing for an unknown sample.
    void play_sample(int channel, int number, uint32_t frequency, int volume);
    void silence(int channel);
    // A channel's panning, 0 (left) .. 15 (right); 7 at start.
    void set_panning(int channel, int panning);
    // Whether the channel is sounding.
    bool channel_playing(int channel);

    // Headless: the kit renders itself into a buffer, `now` giving the
    // present as a count of frames at `rate` since the capture began.
    void capture(std::function<uint64_t()> now, int rate);
    // Renders the captured buffer up to the present.
    void catch_up();
    // The captured frames, stereo interleaved, full scale -1..1.
    std::vector<float> captured();

    // AudioSource: adds the music and the sample channels.
    void mix(float* out, size_t frames, int rate) override;

private:
    struct Voice {
        const int8_t* data8 = nullptr;
        const int16_t* data16 = nullptr;
        uint32_t length = 0;      // in sample points
        uint32_t loop_start = 0;  // in sample points
        uint32_t loop_end = 0;    // in sample points, past the last one
        bool loop = false;
        double position = 0;
        double step = 0;
        uint32_t frequency = 0;
        float volume = 0;  // 0..1
        int number = 0;    // what plays, for freeing
        bool active = false;
    };
    struct Sample {
        std::vector<int8_t> data;
    };

    void mix_locked(float* out, size_t frames, int rate);
    void mix_music(float* out, size_t frames, int rate);
    void mix_voices(float* out, size_t frames, int rate);
    void release_module();
    void catch_up_locked();
    void apply_interpolation();

    Audio* audio_;
    std::mutex lock_;
    bool started_ = false;
    int rate_code_ = 45;
    int player_rate_ = AUDIO_RATE;
    void* xmp_ = nullptr;  // the libxmp context of the loaded module
    bool loaded_ = false;
    bool playing_ = false;
    int channels_ = 0;
    float left_ = 1.0f;
    float right_ = 1.0f;
    std::array<Voice, KIT_CHANNELS> voices_{};
    std::array<int, KIT_CHANNELS> panning_{};
    std::array<Sample, KIT_LAST_SAMPLE - KIT_FIRST_SAMPLE + 1> samples_{};
    std::array<int16_t, 1024 * AUDIO_CHANNELS> music_buffer_{};

    std::function<uint64_t()> capture_now_;
    int capture_rate_ = AUDIO_RATE;
    std::vector<float> captured_;
};

}  // namespace kw
