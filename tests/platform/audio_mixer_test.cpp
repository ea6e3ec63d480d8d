// The synthesis everything heard goes through: the speaker's square wave at
// the right pitch, silence that is silent, no clicks where notes and rests
// meet, the music's mixing point, and the WAV files made of it (checked with
// sox when it is installed).
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wav_file.h"
#include "tests/support/test_context.h"

namespace kw {
namespace {

// The frequency of a stretch of the left channel, from its rising zero
// crossings (interpolated between frames).
double measured_frequency(const std::vector<int16_t>& stereo, size_t from, size_t to, int rate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        const double a = stereo[2 * (i - 1)];
        const double b = stereo[2 * i];
        if (a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + (-a) / (b - a);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * rate / (last - first);
}

int max_step(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int most = 0;
    for (size_t i = from + 1; i < to; ++i)
        most = std::max(most, std::abs(stereo[2 * i] - stereo[2 * (i - 1)]));
    return most;
}

int peak_of(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int most = 0;
    for (size_t i = from; i < to; ++i)
        most = std::max(most, std::abs(static_cast<int>(stereo[2 * i])));
    return most;
}

TEST(AudioMixer, TheSpeakerSoundsTheNoteItWasGiven) {
    for (uint16_t f :
         {uint16_t{31}, uint16_t{254}, uint16_t{428}, uint16_t{1600}, uint16_t{3840}}) {
        const auto out = render_speaker_spans(std::vector<SpeakerSpan>{{f, 500}});
        ASSERT_EQ(out.size(), 44100u * 2);
        const double got = measured_frequency(out, 0, 44100, 44100);
        EXPECT_NEAR(got, f, f * 0.02) << f;
        for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);  // both channels
        int peak = 0;
        for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_NEAR(peak, SPEAKER_LEVEL * 32767, SPEAKER_LEVEL * 32767 * 0.1) << f;
    }
}

TEST(AudioMixer, SilenceIsSilent) {
    // Silence alone, and the silence after a note once it has faded out
    // (a millisecond).
    const auto out = render_speaker_spans(std::vector<SpeakerSpan>{{0, 50}, {428, 50}, {1, 50}});
    for (size_t i = 0; i < 4410 * 2; ++i) ASSERT_EQ(out[i], 0) << i;
    for (size_t i = (8820 + 50) * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    bool sounded = false;
    for (size_t i = 4410 * 2; i < 8820 * 2; ++i) sounded |= out[i] != 0;
    EXPECT_TRUE(sounded);
}

TEST(AudioMixer, NotesAndRestsMeetWithoutClicks) {
    // No step at a change of note, a start or an end is larger than the
    // steepest step inside a steady tone of the higher note.
    const auto steady = render_speaker_spans(std::vector<SpeakerSpan>{{640, 100}});
    const int edge = max_step(steady, 100, steady.size() / 2);
    const auto changes = render_speaker_spans(
        std::vector<SpeakerSpan>{{0, 3}, {428, 7}, {640, 9}, {0, 2}, {640, 5}, {381, 11}, {0, 4}});
    EXPECT_LE(max_step(changes, 0, changes.size() / 2), edge + 1);
    // The speaker fades in over a millisecond (44 frames) from silence, and
    // out as fast.
    const size_t start = 3 * 441 / 5;
    const int level = static_cast<int>(SPEAKER_LEVEL * 32767);
    EXPECT_EQ(changes[2 * (start - 1)], 0);
    EXPECT_LT(std::abs(changes[2 * start]), level / 10);
    EXPECT_GT(peak_of(changes, start + 45, start + 60), level * 9 / 10);
    const size_t stop = (3 + 7 + 9) * 441 / 5;
    EXPECT_GT(peak_of(changes, stop - 15, stop), level * 9 / 10);
    EXPECT_LT(std::abs(changes[2 * (stop + 40)]), level / 10);
    EXPECT_EQ(changes[2 * (stop + 50)], 0);
    // The same note twice, with the short rest between that keeps repeated
    // notes apart, stays at the note's pitch.
    const auto repeated =
        render_speaker_spans(std::vector<SpeakerSpan>{{428, 19}, {0, 3}, {428, 17}});
    const size_t second = (19 + 3) * 441 / 5;
    EXPECT_NEAR(measured_frequency(repeated, second, repeated.size() / 2, 44100), 428, 428 * 0.02);
}

// Something mixed with the speaker, as the music will be: a constant offset
// on the left only.
struct LeftOffset : AudioSource {
    void mix(float* out, size_t frames, int rate) override {
        EXPECT_EQ(rate, 22050);
        for (size_t i = 0; i < frames; ++i) out[2 * i] += 0.5f;
    }
};

TEST(AudioMixer, TheSourceIsMixedWithTheSpeaker) {
    LeftOffset music;
    const auto out =
        render_speaker_spans(std::vector<SpeakerSpan>{{0, 10}, {428, 10}}, 22050, &music);
    ASSERT_EQ(out.size(), 882u * 2);  // 20 ticks at 22050: 882 frames
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], 0);
    // Over the speaker's note the left is the note and the source.
    for (size_t frame = 500; frame < 882; ++frame) {
        ASSERT_NE(out[2 * frame + 1], 0);
        ASSERT_NEAR(out[2 * frame] - out[2 * frame + 1], 16384, 1);
    }
}

// sox's view of a WAV file: its "stat" lines, after the effects given.
std::string sox_stat(const std::string& path, const std::string& effects = "") {
    const std::string command = "sox '" + path + "' -n " + effects + " stat 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) text += buf;
    ::pclose(p);
    return text;
}

double stat_value(const std::string& stat, const std::string& name) {
    const size_t at = stat.find(name);
    if (at == std::string::npos) return -1;
    return std::atof(stat.c_str() + stat.find(':', at) + 1);
}

TEST(AudioMixer, SoxHearsTheNoteAndTheSilence) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    ScratchDirectory dir;
    const std::string tone = dir.path + "/tone.wav";
    const std::string quiet = dir.path + "/quiet.wav";
    // A of octave 3, one second.
    ASSERT_TRUE(
        write_wav(tone, render_speaker_spans(std::vector<SpeakerSpan>{{428, 500}}), 44100, 2));
    ASSERT_TRUE(
        write_wav(quiet, render_speaker_spans(std::vector<SpeakerSpan>{{0, 500}}), 44100, 2));
    // sox estimates a frequency as a sine's, from the slope: the square
    // wave's harmonics are filtered off first, leaving its fundamental.
    const std::string a = sox_stat(tone, "remix 1 sinc -700");
    EXPECT_NEAR(stat_value(a, "Rough   frequency"), 428, 428 * 0.02) << a;
    const std::string whole = sox_stat(tone);
    EXPECT_NEAR(stat_value(whole, "Length (seconds)"), 1.0, 0.001) << whole;
    EXPECT_NEAR(stat_value(whole, "Maximum amplitude"), SPEAKER_LEVEL, 0.02) << whole;
    const std::string s = sox_stat(quiet);
    EXPECT_EQ(stat_value(s, "Maximum amplitude"), 0.0) << s;
    EXPECT_EQ(stat_value(s, "Minimum amplitude"), 0.0) << s;
}

TEST(WavFile, HeaderOf16BitStereo) {
    const std::vector<int16_t> samples = {1, -1, 256, -256};
    const auto bytes = wav_bytes(samples, 44100, 2);
    ASSERT_EQ(bytes.size(), 44u + 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    auto u32 = [&](size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    EXPECT_EQ(u32(4), 44u + 8 - 8);
    EXPECT_EQ(bytes[22], 2);         // channels
    EXPECT_EQ(u32(24), 44100u);      // rate
    EXPECT_EQ(u32(28), 44100u * 4);  // bytes a second
    EXPECT_EQ(bytes[32], 4);         // bytes a frame
    EXPECT_EQ(bytes[34], 16);        // bits
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(bytes[46], 0xFF);  // -1, little-endian
    EXPECT_EQ(bytes[47], 0xFF);
    EXPECT_EQ(bytes[49], 0x01);  // 256
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The window's callbacks, every 512 frames, with a little jitter, rendering
// changes that the tick made in between.
struct Callbacks {
    AudioMixer mixer{44100};
    SpeakerTimeline timeline{mixer};
    std::vector<int16_t> out;
    double now_us = 1'000'000;
    double every_us = 512 * 1e6 / 44100;

    void run_until(double until_us, int jitter_us = 0) {
        int n = 0;
        while (now_us < until_us) {
            now_us += every_us;
            std::vector<int16_t> buffer(512 * 2);
            const int64_t at = static_cast<int64_t>(now_us) + (n++ % 2 ? jitter_us : -jitter_us);
            timeline.render(buffer.data(), 512, at);
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
    }
};

TEST(SpeakerTimeline, AOneTickRestInsideABufferIsHeard) {
    // Callbacks on time, with jitter, and faster and slower than the frames
    // they ask for (a device whose clock is not the steady clock's).
    struct Run {
        int jitter;
        double every_us;
    };
    for (Run r : {Run{0, 0}, Run{1500, 0}, Run{0, 11310}, Run{500, 11900}}) {
        const int jitter = r.jitter;
        Callbacks c;
        if (r.every_us > 0) c.every_us = r.every_us;
        c.run_until(1'050'000, jitter);
        // As the tick plays "zcc" again and again for two seconds, so that
        // the notes meet the buffers at every phase of their drift: C for 10
        // ticks, a rest of 2, C for 9, then 50 ms of silence.
        constexpr int TIMES = 20;
        for (int i = 0; i < TIMES; ++i) {
            const double t0 = c.now_us + 3000;
            c.timeline.change(254, static_cast<int64_t>(t0));
            c.run_until(t0 + 10'000, jitter);
            c.timeline.change(0, static_cast<int64_t>(t0 + 20'000));
            c.timeline.change(254, static_cast<int64_t>(t0 + 24'000));
            c.run_until(t0 + 30'000, jitter);
            c.timeline.change(0, static_cast<int64_t>(t0 + 42'000));
            c.run_until(t0 + 100'000, jitter);
        }
        c.run_until(c.now_us + 100'000, jitter);

        // The stretches of sound and of exact silence, in frames.
        std::vector<std::pair<bool, double>> runs;
        for (size_t i = 0; i < c.out.size(); i += 2) {
            const bool sound = c.out[i] != 0;
            if (runs.empty() || runs.back().first != sound) runs.emplace_back(sound, 0);
            runs.back().second += 1;
        }
        const std::string what = std::to_string(jitter) + " " + std::to_string(r.every_us);
        ASSERT_EQ(runs.size(), 1u + 4 * TIMES) << what;  // silence, then C, rest, C, silence
        for (int i = 0; i < TIMES; ++i) {
            EXPECT_NEAR(runs[4 * i + 1].second, 20 * 44.1 + 44, 30) << what << " #" << i;
            EXPECT_NEAR(runs[4 * i + 2].second, 4 * 44.1 - 44, 30) << what << " #" << i;
            EXPECT_NEAR(runs[4 * i + 3].second, 18 * 44.1 + 44, 30) << what << " #" << i;
        }
    }
}

TEST(SpeakerTimeline, AStalledCallbackTakesTheLatestTone) {
    Callbacks c;
    for (int i = 0; i < 400; ++i) c.timeline.change(static_cast<uint16_t>(i % 2 ? 0 : 500 + i), 0);
    c.timeline.change(428, 0);
    c.run_until(c.now_us + 1'000'000);
    EXPECT_NEAR(measured_frequency(c.out, 1000, 40000, 44100), 428, 428 * 0.02);
}

}  // namespace
}  // namespace kw
