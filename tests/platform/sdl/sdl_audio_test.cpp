// The window's audio through SDL's disk driver, which writes what the device
// would play to a file: the device opens with a buffer under 30 ms, the
// speaker's tone is heard at its frequency, and the program's whole path (the
// platform, the tick thread, the sound effects) plays an effect.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sound_kit.h"
#include "platform/timer.h"
#include "sound/speaker.h"

namespace kw {
namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    std::string file;

    void SetUp() override {
        char name[] = "/tmp/kwaudioXXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        file = name;
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        std::remove(file.c_str());
    }

    // The left channel of what the device played.
    std::vector<int16_t> played_left() const {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                static_cast<uint8_t>(bytes[i + 1]) << 8));
        }
        return left;
    }

    static void wait_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// The frequency of a stretch, from its rising zero crossings.
double frequency_of(const std::vector<int16_t>& s, size_t from, size_t to, int rate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = static_cast<double>(i - 1) + -s[i - 1] / double(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

size_t first_sound(const std::vector<int16_t>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) return i;
    return s.size();
}

TEST_F(SdlAudioTest, TheDeviceOpensWithLittleLatencyAndPlaysTheSpeaker) {
    int rate = 0;
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.device_open()) << audio.error();
        rate = audio.rate();
        EXPECT_EQ(rate, AUDIO_RATE);
        // One buffer of the device is under 30 ms.
        EXPECT_GT(audio.buffer_frames(), 0);
        EXPECT_LT(audio.buffer_frames() * 1000 / rate, 30);
        wait_ms(100);
        audio.speaker_on(428);
        wait_ms(400);
        audio.speaker_off();
        wait_ms(100);
    }
    const std::vector<int16_t> left = played_left();
    const size_t start = first_sound(left);
    ASSERT_LT(start, left.size());
    EXPECT_GT(start, 0u);  // silence before the tone is silent
    const size_t length = static_cast<size_t>(rate) / 4;
    EXPECT_NEAR(frequency_of(left, start + 100, start + length, rate), 428, 428 * 0.02);
    // And silence again after it.
    EXPECT_EQ(left.back(), 0);
}

TEST_F(SdlAudioTest, TheProgramPlaysAnEffectThroughTheTick) {
    std::optional<SdlPlatform> platform;
    try {
        platform.emplace();
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    Platform& p = platform->services();
    ASSERT_NE(p.audio, nullptr);
    ASSERT_TRUE(p.audio->device_open());
    Speaker speaker(p.audio);
    p.timer->set_tick_listener(&speaker);
    wait_ms(100);
    speaker.play_sfx(31, nullptr);  // Ricochet: F# of octave 4 for 19 ticks
    wait_ms(300);
    EXPECT_FALSE(speaker.sfx_busy());
    p.timer->set_tick_listener(nullptr);
    platform.reset();

    const std::vector<int16_t> left = played_left();
    const size_t start = first_sound(left);
    ASSERT_LT(start, left.size());
    // 38 ms of F#: measured over its middle.
    EXPECT_NEAR(frequency_of(left, start + 100, start + 1500, AUDIO_RATE), 720, 720 * 0.02);
    size_t sounding = 0;
    for (size_t i = start; i < left.size(); ++i) sounding += left[i] != 0;
    // About 38 ms of it, give or take the tick thread's timing.
    EXPECT_GT(sounding, AUDIO_RATE * 15u / 1000);
    EXPECT_LT(sounding, AUDIO_RATE * 80u / 1000);
}

TEST_F(SdlAudioTest, TheSoundKitPlaysASampleOnTheDevice) {
    int rate = 0;
    {
        SdlAudio audio;
        ASSERT_TRUE(audio.device_open()) << audio.error();
        rate = audio.rate();
        SoundKit kit(&audio);
        ASSERT_EQ(kit.start(45), KIT_READY);
        kit.set_channels(2);
        kit.set_panning(0, 0);
        // A square wave of 32 points at 8363 points a second: 261 Hz.
        std::vector<uint8_t> wave(4000);
        for (size_t i = 0; i < wave.size(); ++i) wave[i] = i % 32 < 16 ? 228 : 28;
        ASSERT_EQ(kit.register_sample(250, wave), KIT_SAMPLE_COPIED);
        wait_ms(100);
        kit.play_sample(0, 250, 8363, 64);
        wait_ms(600);
        EXPECT_FALSE(kit.channel_playing(0)) << "0.48 s of data at 8363 points a second";
        kit.shut_down();
    }
    const std::vector<int16_t> left = played_left();
    const size_t start = first_sound(left);
    ASSERT_LT(start, left.size());
    EXPECT_NEAR(frequency_of(left, start + 100, start + rate / 4, rate), 8363.0 / 32,
                8363.0 / 32 * 0.02);
}

}  // namespace
}  // namespace kw
