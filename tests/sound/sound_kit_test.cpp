#include "platform/sound_kit.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/wav_file.h"
#include "sound/module_file.h"
#include "tests/sound/tracker_builder.h"

namespace kw {
namespace {

// A kit that renders into its capture buffer as a virtual clock runs.
struct CapturingKit {
    explicit CapturingKit(int rate_code = 45) {
        kit.capture([this] { return now; }, AUDIO_RATE);
        EXPECT_EQ(kit.start(rate_code), KIT_READY);
    }
    void advance(double seconds) { now += static_cast<uint64_t>(seconds * AUDIO_RATE); }
    std::vector<float> channel(int side) {
        const std::vector<float> all = kit.captured();
        std::vector<float> one;
        for (size_t i = side; i < all.size(); i += 2) one.push_back(all[i]);
        return one;
    }
    uint64_t now = 0;
    SoundKit kit{nullptr};
};

double rms(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, v.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double{v[i]} * v[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

double correlation(const std::vector<float>& a, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double{a[i]} * b[i];
        aa += double{a[i]} * a[i];
        bb += double{b[i]} * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-30);
}

// Signed 8-bit points of a sine wave, `period` points long, `count` points.
std::vector<uint8_t> unsigned_sine(int period, size_t count) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i) {
        const double s = std::sin(2 * std::numbers::pi * static_cast<double>(i) / period);
        data[i] = static_cast<uint8_t>(128 + std::lround(100 * s));
    }
    return data;
}

// sox's estimate of a WAV file's frequency, in hertz; 0 when sox is missing.
double sox_frequency(const std::vector<float>& mono, const std::string& path) {
    std::vector<int16_t> frames;
    for (float f : mono) frames.push_back(static_cast<int16_t>(std::lround(f * 32767.0f)));
    const std::vector<uint8_t> wav = wav_bytes(frames, AUDIO_RATE, 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    const std::string command = "sox " + path + " -n stat 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return 0;
    char line[256];
    double hz = 0;
    while (std::fgets(line, sizeof line, p)) {
        if (std::sscanf(line, "Rough frequency: %lf", &hz) == 1) break;
    }
    pclose(p);
    std::filesystem::remove(path);
    return hz;
}

TEST(SoundKit, ASampleSoundsAtItsFrequencyAndVolume) {
    if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is missing";
    const std::vector<uint8_t> sine = unsigned_sine(32, KIT_MAX_SAMPLE);
    struct Case {
        uint32_t frequency;
        int volume;
    };
    for (const Case& c : {Case{8363, 64}, Case{16726, 64}, Case{11025, 32}, Case{4000, 16}}) {
        CapturingKit k;
        k.kit.set_channels(2);
        k.kit.set_panning(0, 0);
        ASSERT_EQ(k.kit.register_sample(250, sine), KIT_SAMPLE_COPIED);
        k.kit.play_sample(0, 250, c.frequency, c.volume);
        k.advance(1.0);
        const std::vector<float> left = k.channel(0);
        const double want = c.frequency / 32.0;
        const double got = sox_frequency(left, ::testing::TempDir() + "kit_pitch.wav");
        EXPECT_NEAR(got, want, want * 0.02) << c.frequency;
        // A sine of 100/128 at full volume, scaled by the sample level.
        const double loud = KIT_SAMPLE_LEVEL * 100.0 / 128.0 / std::sqrt(2.0) * c.volume / 64.0;
        EXPECT_NEAR(rms(left), loud, loud * 0.03) << c.frequency;
        EXPECT_EQ(rms(k.channel(1)), 0.0) << "panned hard left";
    }
}

TEST(SoundKit, SamplesEndOrLoopAndChannelsObeyTheirCount) {
    CapturingKit k;
    k.kit.set_channels(4);
    // 1000 points at the output's rate: one point a frame.
    ASSERT_EQ(k.kit.register_sample(240, unsigned_sine(50, 1000)), KIT_SAMPLE_COPIED);
    k.kit.play_sample(1, 240, AUDIO_RATE, 64);
    k.advance(999.0 / AUDIO_RATE);
    EXPECT_TRUE(k.kit.channel_playing(1));
    k.advance(2.0 / AUDIO_RATE);
    EXPECT_FALSE(k.kit.channel_playing(1)) << "a sample ends with its data";

    // A channel past the mixed count is not heard; silence stops at once.
    k.kit.play_sample(5, 240, AUDIO_RATE, 64);
    k.kit.play_sample(2, 240, AUDIO_RATE, 64);
    const size_t from = k.kit.captured().size() / 2;
    k.advance(0.01);
    k.kit.silence(2);
    const size_t mid = k.kit.captured().size() / 2;
    k.advance(0.01);
    const std::vector<float> left = k.channel(0);
    EXPECT_GT(rms(left, from, mid), 0.05);
    EXPECT_EQ(rms(left, mid), 0.0);
    EXPECT_TRUE(k.kit.channel_playing(5)) << "not mixed, so never ended";

    // What the kit refuses: numbers outside its range, no data, too much.
    EXPECT_EQ(k.kit.register_sample(234, unsigned_sine(2, 10)), KIT_SAMPLE_REFUSED);
    EXPECT_EQ(k.kit.register_sample(251, unsigned_sine(2, 10)), KIT_SAMPLE_REFUSED);
    EXPECT_EQ(k.kit.register_sample(236, {}), KIT_SAMPLE_REFUSED);
    EXPECT_EQ(k.kit.register_sample(236, unsigned_sine(2, KIT_MAX_SAMPLE + 2)), KIT_SAMPLE_REFUSED);
    // Freeing a sample silences the channels that play it.
    k.kit.play_sample(3, 240, 100, 64);
    k.kit.free_sample(240);
    EXPECT_FALSE(k.kit.channel_playing(3));
    k.kit.play_sample(3, 240, 100, 64);
    EXPECT_FALSE(k.kit.channel_playing(3)) << "a freed number plays nothing";
}

// A four-channel module of looping square waves, a note on every channel.
std::vector<uint8_t> busy_module(int channels, const char* signature) {
    test::TrackerModule m;
    m.channels = channels;
    m.signature = signature;
    m.samples = {{4000, 0, 4000, 0, 64}, {4000, 0, 4000, 5, 48}};
    m.orders = {0, 1};
    const uint16_t periods[] = {428, 339, 285, 214, 254, 170, 143, 190};
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < channels; ++c)
            for (int row = 0; row < 64; row += 8)
                m.events.push_back({p, row, c, periods[(c + row / 8 + p) % 8],
                                    static_cast<uint8_t>(1 + (c + p) % 2), 0, 0});
    return *convert_module(m.bytes(), channels);
}

// libxmp's own rendering of a module, as left and right floats.
std::vector<float> libxmp_render(const std::vector<uint8_t>& bytes, size_t frames) {
    xmp_context x = xmp_create_context();
    std::vector<float> out;
    if (xmp_load_module_from_memory(x, bytes.data(), static_cast<long>(bytes.size())) == 0) {
        xmp_start_player(x, AUDIO_RATE, 0);
        xmp_set_player(x, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
        std::vector<int16_t> pcm(frames * 2);
        xmp_play_buffer(x, pcm.data(), static_cast<int>(pcm.size() * 2), 0);
        for (int16_t s : pcm) out.push_back(s / 32768.0f);
        xmp_end_player(x);
        xmp_release_module(x);
    }
    xmp_free_context(x);
    return out;
}

std::vector<uint8_t> first_real_module() {
    for (const char* path : {"/usr/share/games/circuslinux/data/music/kaupunki.mod",
                             "/usr/share/games/tecnoballz/musics/tecnoballz.mod"}) {
        std::ifstream f(path, std::ios::binary);
        if (!f) continue;
        std::vector<uint8_t> b{std::istreambuf_iterator<char>(f), {}};
        const ModuleClass kind = classify_module(b, path);
        if (kind.kind == ModuleKind::TRACKER) return *convert_module(b, kind.channels);
    }
    return {};
}

TEST(SoundKit, AModulePlaysAsLibxmpPlaysIt) {
    std::vector<std::pair<const char*, std::vector<uint8_t>>> modules = {
        {"generated, 4 channels", busy_module(4, "M.K.")},
        {"generated, 8 channels", busy_module(8, "8CHN")},
    };
    if (std::vector<uint8_t> real = first_real_module(); !real.empty())
        modules.emplace_back("a game's module", std::move(real));
    const size_t frames = 3 * AUDIO_RATE;
    for (const auto& [what, bytes] : modules) {
        CapturingKit k;
        std::array<int, KIT_CHANNELS> channels{};
        ASSERT_EQ(k.kit.load_module(bytes, channels), 0) << what;
        k.kit.set_channels(channels[0] + 1);
        k.kit.start_music();
        // Rendered in uneven steps, as operations and callbacks cut it.
        for (double step : {0.013, 0.5, 0.0001, 1.2, 0.3}) k.advance(step);
        k.now = frames;
        const std::vector<float> ours = k.kit.captured();
        ASSERT_EQ(ours.size(), frames * 2) << what;
        const std::vector<float> theirs = libxmp_render(bytes, frames);
        ASSERT_EQ(theirs.size(), ours.size()) << what;
        EXPECT_GT(rms(ours), 0.01) << what << " is not silent";
        EXPECT_GT(correlation(ours, theirs), 0.99) << what;
    }
}

// Mono, as the two readers pan the tracker's channels apart by different
// amounts.
std::vector<float> mono(const std::vector<float>& stereo) {
    std::vector<float> m;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) m.push_back(stereo[i] + stereo[i + 1]);
    return m;
}

TEST(SoundKit, AConvertedModuleSoundsAsLibxmpPlaysTheTrackerFile) {
    // libxmp plays a tracker file's periods at the PAL clock (period 428 is
    // 8287 Hz) and the kit's format at the C4 rates the converter writes
    // (8363 Hz for finetune 0): the same notes 16 cents apart. With the
    // rates scaled by that ratio, everything else (notes, instruments,
    // effects, volumes, timing) must come out as libxmp plays the source.
    // (Modules with very short loops part further: the kit's loop end lies
    // one byte past the tracker's, which lengthens a 24-byte loop audibly.)
    int tried = 0;
    for (const char* path : {"/usr/share/games/circuslinux/data/music/hiscore.mod",
                             "/usr/share/games/circuslinux/data/music/kaupunki.mod",
                             "/usr/share/games/tecnoballz/musics/area2-game.mod",
                             "/usr/share/games/tecnoballz/musics/tecno-winn.mod"}) {
        std::ifstream f(path, std::ios::binary);
        if (!f) continue;
        ++tried;
        const std::vector<uint8_t> source{std::istreambuf_iterator<char>(f), {}};
        const ModuleClass kind = classify_module(source, path);
        ASSERT_EQ(kind.kind, ModuleKind::TRACKER) << path;
        std::vector<uint8_t> converted = *convert_module(source, kind.channels);
        const size_t headers = converted[128] | converted[129] << 8 | converted[130] << 16;
        for (int i = 0; i <= converted[136]; ++i) {
            uint8_t* rate = converted.data() + headers + 62 * i + 58;
            const uint32_t pal = (rate[0] | rate[1] << 8) * 8287u / 8363u;
            rate[0] = static_cast<uint8_t>(pal);
            rate[1] = static_cast<uint8_t>(pal >> 8);
        }
        const size_t frames = 2 * AUDIO_RATE;
        CapturingKit k;
        std::array<int, KIT_CHANNELS> channels{};
        ASSERT_EQ(k.kit.load_module(converted, channels), 0) << path;
        k.kit.start_music();
        k.now = frames;
        const std::vector<float> ours = mono(k.kit.captured());
        const std::vector<float> theirs = mono(libxmp_render(source, frames));
        EXPECT_GT(rms(ours), 0.01) << path;
        EXPECT_GT(correlation(ours, theirs), 0.99) << path;
    }
    if (tried == 0) GTEST_SKIP() << "no game modules installed (scripts/setup installs them)";
}

TEST(SoundKit, MusicVolumeJumpsAndFreeing) {
    CapturingKit k;
    const std::vector<uint8_t> bytes = busy_module(4, "M.K.");
    std::array<int, KIT_CHANNELS> channels{};
    ASSERT_EQ(k.kit.load_module(bytes, channels), 0);
    EXPECT_EQ(channels[3], 3);
    EXPECT_EQ(channels[4], -1);
    k.kit.start_music();
    k.advance(0.5);
    const double full = rms(k.channel(0), 0, AUDIO_RATE / 2);
    k.kit.music_volume(0, 63);
    k.advance(0.5);
    std::vector<float> left = k.channel(0);
    EXPECT_EQ(rms(left, AUDIO_RATE / 2), 0.0) << "left at 0";
    EXPECT_GT(rms(k.channel(1), AUDIO_RATE / 2), 0.0) << "right still on";
    EXPECT_GT(full, 0.0);

    // An instrument of the module plays on a sample channel, and goes with it.
    k.kit.set_channels(6);
    k.kit.play_sample(5, 1, 8363, 64);
    EXPECT_TRUE(k.kit.channel_playing(5));
    k.kit.play_sample(4, 3, 8363, 64);
    EXPECT_FALSE(k.kit.channel_playing(4)) << "the module has two instruments";
    k.kit.jump(1);
    k.kit.jump(7);  // past the order list: nothing
    k.kit.free_module();
    EXPECT_FALSE(k.kit.channel_playing(5));
    EXPECT_EQ(k.kit.module_shape().channels, 0);

    // Bytes that are no module are refused and change nothing.
    const std::vector<uint8_t> junk(3000, 7);
    EXPECT_NE(k.kit.load_module(junk, channels), 0);
    EXPECT_EQ(channels[0], -1);
}

TEST(SoundKit, WithoutADeviceOrCaptureItDoesNotStart) {
    SoundKit kit(nullptr);
    EXPECT_EQ(kit.start(45), KIT_NO_OUTPUT);
    EXPECT_FALSE(kit.started());
}

}  // namespace
}  // namespace kw
