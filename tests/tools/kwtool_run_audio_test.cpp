// kwtool run --audio: what the speaker played during a run, as a WAV file
// rendered through the window's synthesis on the virtual clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sound/tracker_builder.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct Wav {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};

Wav frames_of(const std::vector<uint8_t>& bytes) {
    Wav w;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
        w.left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
        w.right.push_back(static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8));
    }
    return w;
}

double frequency_of(const std::vector<int16_t>& s, size_t from, size_t to) {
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
    return crossings < 2 ? 0 : (crossings - 1) * 44100 / (last - first);
}

// The stretches of sound and of exact silence, in frames. A wave passes
// through 0 now and then; silence is at least a tenth of a millisecond of it.
std::vector<std::pair<bool, size_t>> runs_of(const std::vector<int16_t>& s) {
    std::vector<std::pair<bool, size_t>> runs;
    for (size_t i = 0; i < s.size(); ++i) {
        bool sound = s[i] != 0;
        if (!sound && !runs.empty() && runs.back().first) {
            size_t zeros = 0;
            while (i + zeros < s.size() && s[i + zeros] == 0 && zeros < 5) ++zeros;
            sound = zeros < 5 && i + zeros < s.size();
        }
        if (runs.empty() || runs.back().first != sound) runs.emplace_back(sound, 0);
        ++runs.back().second;
    }
    return runs;
}

// A world whose first board runs out of time on the 120th cycle (TIME goes
// down every other cycle), which plays the "Time Out" effect.
struct RunAudioTool : ::testing::Test {
    FileSide s;
    RunAudioTool() {
        s.board().header.board_width = 60;
        s.board().header.board_height = 20;
        s.board().header.time_limit = 60;
        s.board().level_id[0] = SPACE;
        s.board().level_id[4 + 6 * 100] = PLAYER;
    }
    void save(const char* name) {
        s.t.store.store_current();
        ASSERT_EQ(s.save(name), 0);
    }
};

TEST_F(RunAudioTool, WritesWhatTheSpeakerPlayed) {
    // The world's own "Time Out": a long A of octave 3.
    s.world().custom_sfx_on = 1;
    std::strcpy(s.world().custom_sfx[42], "wa");
    save("LONG.KWT");
    const int status = kwtool(s.t.dir.path, "run LONG.KWT --cycles 230 --audio out.wav");
    const std::vector<uint8_t> err = s.read("stderr.txt");
    ASSERT_EQ(status, 0) << std::string(err.begin(), err.end());
    const std::vector<uint8_t> bytes = s.read("out.wav");
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[22], 2);            // stereo
    EXPECT_EQ(u32(bytes, 24), 44100u);  // frames a second
    EXPECT_EQ(bytes[34], 16);           // bits
    EXPECT_EQ(u32(bytes, 40), bytes.size() - 44);

    const Wav w = frames_of(bytes);
    EXPECT_EQ(w.left, w.right);  // the speaker alike in both channels
    // 230 cycles of 1/70 s, and the frames of the game's start.
    EXPECT_GE(static_cast<double>(w.left.size()), 230 * 44100 / 70.0);
    const auto runs = runs_of(w.left);
    ASSERT_EQ(runs.size(), 3u);  // silence, the note, silence
    // Time runs out on the 120th cycle (and the start's fade took some).
    EXPECT_GE(static_cast<double>(runs[0].second), 119 * 44100 / 70.0);
    EXPECT_LE(static_cast<double>(runs[0].second), 141 * 44100 / 70.0);
    // 576 ticks and the one that starts it, and the fade at its end.
    EXPECT_NEAR(static_cast<double>(runs[1].second), 577 * 88.2 + 44, 3);
    EXPECT_NEAR(frequency_of(w.left, runs[0].second + 100, runs[0].second + runs[1].second - 100),
                428, 428 * 0.02);

    // sox hears the same: the fundamental (the square wave's harmonics
    // filtered off), and a silent end.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    const std::string wav = s.path("out.wav");
    const double start = static_cast<double>(runs[0].second) / 44100 + 0.1;
    const std::string command =
        "sox '" + wav + "' -n trim " + std::to_string(start) + " 0.9 remix 1 sinc -700 stat 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string stat;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) stat += buf;
    ::pclose(p);
    const size_t at = stat.find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << stat;
    EXPECT_NEAR(std::atof(stat.c_str() + at + 18), 428, 428 * 0.02) << stat;
}

TEST_F(RunAudioTool, TheBuiltInEffectPlaysItsNotes) {
    save("TIMED.KWT");
    ASSERT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 160 --audio out.wav"), 0);
    const Wav w = frames_of(s.read("out.wav"));
    const auto runs = runs_of(w.left);
    ASSERT_EQ(runs.size(), 3u);
    // "c-gd#c-zd#gd#c": C of octave 3 for 18 ticks (19 with the tick that
    // starts it), then the next note without a gap.
    const size_t start = runs[0].second;
    EXPECT_NEAR(frequency_of(w.left, start + 100, start + 19 * 88 - 100), 254, 254 * 0.02);
    EXPECT_NEAR(frequency_of(w.left, start + 19 * 89 + 100, start + 38 * 88 - 100), 190,
                190 * 0.02);
    // The whole effect is 4 notes of 19 ticks and 4 of 10.
    EXPECT_NEAR(static_cast<double>(runs[1].second), (4 * 19 + 4 * 10) * 88.2 + 44, 3);
}

double rms_of(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST_F(RunAudioTool, MixesTheBoardsModuleAndSamplesWithTheirPanning) {
    // A module whose one note sounds on its first channel, panned left; and
    // at Time Out a sample on the first pair, heard on both sides.
    TrackerModule m;
    m.samples = {{8000}};  // about a second, not looping
    m.events = {{0, 0, 0, 428, 1, 0, 0}};
    const std::vector<uint8_t> module = m.bytes();
    std::FILE* f = std::fopen(s.path("SONG.MOD").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(module.data(), 1, module.size(), f);
    std::fclose(f);
    std::vector<uint8_t> tone(20000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 16) % 2 ? 60 : 196;
    f = std::fopen(s.path("TONE.SAM").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(tone.data(), 1, tone.size(), f);
    std::fclose(f);
    std::strcpy(s.board().header.mod_name, "SONG.MOD");
    s.world().custom_sfx_on = 1;
    std::strcpy(s.world().custom_sfx[42], "&TONE.SAM&c");
    save("MUSIC.KWT");

    ASSERT_EQ(kwtool(s.t.dir.path, "run MUSIC.KWT --cycles 200 --audio out.wav"), 0);
    const Wav w = frames_of(s.read("out.wav"));
    const size_t second = 44100;
    ASSERT_GT(w.left.size(), 2 * second);
    // The first second: the module alone, louder on the left.
    const double left = rms_of(w.left, second / 4, second);
    const double right = rms_of(w.right, second / 4, second);
    EXPECT_GT(left, 300) << "the module is heard";
    EXPECT_GT(left, 1.5 * right) << "its first channel is on the left";
    // Time Out (near 1.8 s), when the note has ended: the sample on both
    // sides alike.
    const size_t late = w.left.size() - second / 4;
    const double late_left = rms_of(w.left, late, w.left.size());
    EXPECT_GT(late_left, 1000);
    EXPECT_NEAR(rms_of(w.right, late, w.left.size()), late_left, late_left * 0.01);
}

TEST_F(RunAudioTool, AFileThatCannotBeWrittenIsAnError) {
    save("TIMED.KWT");
    EXPECT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --cycles 10 --audio no/such/dir/out.wav"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "run TIMED.KWT --audio"), 2);
}

}  // namespace
}  // namespace kw::test
