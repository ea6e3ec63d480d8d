// The music generator: note text read into patterns, written as a
// four-channel tracker module with synthesised instruments, and the default
// world's own pieces as the build makes them, loaded and played by libxmp and
// by the program's sound kit.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/sound_kit.h"
#include "sound/module_file.h"
#include "tests/support/kwtool_runner.h"
#include "tools/kwmodgen/module_text.h"

namespace kw::modgen {
namespace {

constexpr size_t HEADER = 1084;
constexpr size_t PATTERN_BYTES = 64 * 4 * 4;

struct Event {
    uint16_t period;
    int sample;
    int effect;
    int param;
};

Event event_at(const std::vector<uint8_t>& m, int pattern, int row, int channel) {
    const uint8_t* e = m.data() + HEADER + PATTERN_BYTES * pattern + (row * 4 + channel) * 4;
    return {static_cast<uint16_t>((e[0] & 15) << 8 | e[1]), (e[0] & 0xF0) | e[2] >> 4, e[2] & 15,
            e[3]};
}

int word_at(const std::vector<uint8_t>& m, size_t at) {
    return m[at] << 8 | m[at + 1];
}

constexpr const char* SMALL_SONG = R"(# two instruments, two patterns
title Small song
speed 5
tempo 140
instrument lead square volume 40 duty 25
instrument drum noise volume 30 decay 100

pattern one
1 lead: c4:4 e4 r:2 g4:2   # a rest in the middle
2 drum: -:8 c5:4
1 lead: a4:1 @drum c6
pattern two
3 lead: b#3:2 cb4
order one two one
)";

TEST(ModuleGenerator, WritesTheTrackerLayoutOfTheNoteText) {
    const std::vector<uint8_t> m = write_module(parse_song(SMALL_SONG));
    ASSERT_EQ(m.size(), HEADER + 2 * PATTERN_BYTES + 32 + 836);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()), 10), "Small song");
    EXPECT_EQ(std::string(m.begin() + 1080, m.begin() + 1084), "M.K.");
    // The order list: three entries, patterns 0 1 0.
    EXPECT_EQ(m[950], 3);
    EXPECT_EQ(m[952], 0);
    EXPECT_EQ(m[953], 1);
    EXPECT_EQ(m[954], 0);

    // Sample 1 sustains: one cycle looped whole. Sample 2 decays: 100 ms at
    // middle C's rate, played once (a loop of one word is none).
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()) + 20, 4), "lead");
    EXPECT_EQ(word_at(m, 20 + 22), 16);
    EXPECT_EQ(m[20 + 25], 40);
    EXPECT_EQ(word_at(m, 20 + 26), 0);
    EXPECT_EQ(word_at(m, 20 + 28), 16);
    EXPECT_EQ(word_at(m, 50 + 22), 418);
    EXPECT_EQ(m[50 + 25], 30);
    EXPECT_EQ(word_at(m, 50 + 28), 1);
    EXPECT_EQ(word_at(m, 80 + 22), 0);  // no third sample

    struct Expect {
        int pattern, row, channel;
        uint16_t period;
        int sample, effect, param;
    };
    const Expect cells[] = {
        {0, 0, 0, 428, 1, 0, 0},     // c4 for four rows
        {0, 4, 0, 339, 1, 0, 0},     // e4 keeps the length 4
        {0, 8, 0, 0, 0, 0x0C, 0},    // the rest silences the channel
        {0, 10, 0, 285, 1, 0, 0},    // g4
        {0, 12, 0, 254, 1, 0, 0},    // the second line goes on at row 12: a4
        {0, 13, 0, 107, 2, 0, 0},    // "@drum" switches the instrument
        {0, 14, 0, 0, 0, 0, 0},      // nothing after the last note
        {0, 0, 1, 0, 0, 0, 0},       // a hold writes nothing
        {0, 8, 1, 214, 2, 0, 0},     // c5 after the hold of 8
        {0, 0, 3, 0, 0, 0x0F, 5},    // the speed in the last free channel
        {0, 0, 2, 0, 0, 0x0F, 140},  // the tempo in the one before
        {1, 0, 2, 428, 1, 0, 0},     // b#3 is c4
        {1, 2, 2, 453, 1, 0, 0},     // cb4 is b3
        {1, 0, 3, 0, 0, 0, 0},       // the speed only in the first pattern played
    };
    for (const Expect& c : cells) {
        SCOPED_TRACE(testing::Message()
                     << "pattern " << c.pattern << " row " << c.row << " channel " << c.channel);
        const Event e = event_at(m, c.pattern, c.row, c.channel);
        EXPECT_EQ(e.period, c.period);
        EXPECT_EQ(e.sample, c.sample);
        EXPECT_EQ(e.effect, c.effect);
        EXPECT_EQ(e.param, c.param);
    }
}

TEST(ModuleGenerator, NotesCoverTheConvertersFiveOctaves) {
    struct Case {
        int semitone, octave;
        uint16_t period;
    };
    for (const Case& c : {Case{0, 2, 1712}, Case{0, 4, 428}, Case{9, 4, 254}, Case{1, 4, 404},
                          Case{11, 6, 57}, Case{0, 1, 0}, Case{0, 7, 0}, Case{12, 4, 0}}) {
        SCOPED_TRACE(testing::Message() << c.semitone << " " << c.octave);
        EXPECT_EQ(note_period(c.semitone, c.octave), c.period);
        // The program's converter plays the same note the generator meant:
        // its note byte is the octave times 16 plus the semitone plus 1.
        if (c.period) {
            EXPECT_EQ(period_to_note(c.period), c.octave * 16 + c.semitone + 1);
        }
    }
}

TEST(ModuleGenerator, MistakesNameTheirLineAndColumn) {
    const std::string head =
        "instrument lead square\n"
        "pattern p\n";
    struct Case {
        std::string text;
        int line, column;
        const char* message;
    };
    const Case cases[] = {
        {head + "1 lead: c4 h4\norder p\n", 3, 12, "not a note from c2 to b6"},
        {head + "1 lead: c7\norder p\n", 3, 9, "not a note from c2 to b6"},
        {head + "1 lead: c4:65\norder p\n", 3, 12, "a length must be a whole number from 1 to 64"},
        {head + "1 lead: c4:60 d4:4 e4\norder p\n", 3, 20, "run past row 64 of pattern \"p\""},
        {head + "1 lead: c4 @horn d4\norder p\n", 3, 12, "no instrument is named \"horn\""},
        {head + "5 lead: c4\norder p\n", 3, 1, "the channel must be a whole number from 1 to 4"},
        {head + "1 lead c4\norder p\n", 3, 3, "expected the instrument's name and a colon"},
        {head + "order p q\n", 3, 9, "no pattern is named \"q\""},
        {head + "1 lead: c4\n", 3, 1, "the music has no order line"},
        {"instrument lead saw\n", 1, 17, "the wave must be square, triangle or noise"},
        {"instrument lead square volume 65\n", 1, 31, "volume must be a whole number from 0 to 64"},
        {"instrument lead square loud 3\n", 1, 24, "unknown option \"loud\""},
        {"instrument lead square volume\n", 1, 24, "a value must follow \"volume\""},
        {"instrument a square\ninstrument a noise\n", 2, 12, "instrument \"a\" is given twice"},
        {"speed 0\n", 1, 7, "speed must be a whole number from 1 to 31"},
        {"tempo 300\n", 1, 7, "tempo must be a whole number from 32 to 255"},
        {"  volume 3\n", 1, 3, "unknown statement \"volume\""},
        {"1 lead: c4\n", 1, 1, "a channel line outside a pattern"},
        {"pattern p\npattern p\n", 2, 9, "pattern \"p\" is given twice"},
        {"title This title is far too long\n", 1, 27, "a title has at most 20 characters"},
        {head + "1 lead: r\n2 lead: r\n3 lead: r\n4 lead: c4\norder p\n", 7, 1,
         "needs two channels without a rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_song(c.text);
            ADD_FAILURE() << "no mistake found";
        } catch (const TextError& e) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.column, c.column);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ModuleGenerator, SynthesisedWaves) {
    Instrument square{"s", Wave::SQUARE, 64, 25, 0};
    const std::vector<int8_t> s = synthesise(square, 1);
    ASSERT_EQ(s.size(), 32u);
    EXPECT_EQ(std::count(s.begin(), s.end(), int8_t{100}), 8);
    EXPECT_EQ(std::count(s.begin(), s.end(), int8_t{-100}), 24);

    Instrument triangle{"t", Wave::TRIANGLE, 64, 50, 0};
    const std::vector<int8_t> t = synthesise(triangle, 1);
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(*std::min_element(t.begin(), t.end()), -100);
    EXPECT_EQ(*std::max_element(t.begin(), t.end()), 100);
    for (size_t i = 1; i < 16; ++i) EXPECT_GT(t[i], t[i - 1]) << i;  // rises, then falls
    for (size_t i = 17; i < 32; ++i) EXPECT_LT(t[i], t[i - 1]) << i;

    // A drum is noise that fades; the same instrument always sounds the same,
    // another instrument of the song gets other noise.
    Instrument drum{"d", Wave::NOISE, 64, 50, 200};
    const std::vector<int8_t> d = synthesise(drum, 3);
    ASSERT_EQ(d.size(), 1672u);
    auto energy = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += d[i] * d[i];
        return sum / static_cast<double>(to - from);
    };
    EXPECT_GT(energy(0, 400), 1000.0);
    EXPECT_LT(energy(1272, 1672), energy(0, 400) / 20);
    EXPECT_EQ(synthesise(drum, 3), d);
    EXPECT_NE(synthesise(drum, 4), d);
}

std::vector<uint8_t> read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double rms(const std::vector<float>& v) {
    double sum = 0;
    for (float x : v) sum += double{x} * x;
    return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

// The pieces of the default world as the build wrote them beside the packed
// world: libxmp reads each as a four-channel module, and the program's own
// path (the converter, then the sound kit) plays it audibly.
TEST(DefaultWorldMusic, EveryPieceLoadsAndPlays) {
    for (const char* name : {"QTITLE.MOD", "QROADS.MOD", "QENDS.MOD"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes =
            read_all(std::filesystem::path(KW_PROGRAM_DATA_DIR) / name);
        ASSERT_GT(bytes.size(), HEADER);

        xmp_context xmp = xmp_create_context();
        ASSERT_EQ(xmp_load_module_from_memory(xmp, bytes.data(), static_cast<long>(bytes.size())),
                  0);
        xmp_module_info info{};
        xmp_get_module_info(xmp, &info);
        EXPECT_EQ(info.mod->chn, 4);
        EXPECT_GE(info.mod->ins, 4);
        EXPECT_GE(info.mod->len, 2);
        EXPECT_NE(std::string(info.mod->type).find("M.K."), std::string::npos) << info.mod->type;
        xmp_release_module(xmp);
        xmp_free_context(xmp);

        const ModuleClass kind = classify_module(bytes, name);
        ASSERT_EQ(kind.kind, ModuleKind::TRACKER);
        ASSERT_EQ(kind.channels, 4);
        const std::optional<std::vector<uint8_t>> kit_bytes = convert_module(bytes, 4);
        ASSERT_TRUE(kit_bytes);

        uint64_t now = 0;
        SoundKit kit(nullptr);
        kit.capture([&] { return now; }, AUDIO_RATE);
        ASSERT_EQ(kit.start(45), KIT_READY);
        std::array<int, KIT_CHANNELS> channels{};
        ASSERT_EQ(kit.load_module(*kit_bytes, channels), 0);
        EXPECT_EQ(channels[3], 3);
        EXPECT_EQ(channels[4], -1);
        kit.start_music();
        now += 3 * AUDIO_RATE;
        const std::vector<float> played = kit.captured();
        EXPECT_GE(played.size(), size_t{6} * AUDIO_RATE - 2 * 512);
        EXPECT_GT(rms(played), 0.02);
    }
}

double wav_rms(const std::vector<uint8_t>& wav, size_t& frames) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 44; i + 2 <= wav.size(); i += 2, ++n) {
        const auto v = static_cast<int16_t>(wav[i] | wav[i + 1] << 8);
        sum += static_cast<double>(v) * v;
    }
    frames = n / 2;
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// The first board of the default world is the Crossroads, whose module
// kwtool finds beside the world wherever it is run from; the source tree's
// copy of the world has no modules beside it and plays on in silence.
TEST(DefaultWorldMusic, RunRendersTheCrossroadsFromBesideTheWorld) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kwmodgen_run_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        std::string world;
        bool heard;
    };
    const Case cases[] = {
        {std::string(KW_PROGRAM_DATA_DIR) + "/QUELLAR.KWT", true},
        {std::string(KW_SOURCE_DIR) + "/data/QUELLAR.KWT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        ASSERT_EQ(
            kw::test::kwtool(dir.string(),
                             "run '" + c.world + "' --cycles 280 --audio out.wav --state s.json"),
            0);
        size_t frames = 0;
        const double rms = wav_rms(read_all(dir / "out.wav"), frames);
        EXPECT_GE(static_cast<double>(frames), 280 * 44100 / 70.0);
        if (c.heard) {
            EXPECT_GT(rms, 1500.0);
        } else {
            EXPECT_LT(rms, 1.0);
        }
        const std::string state = kw::test::text_of(read_all(dir / "s.json"));
        EXPECT_NE(state.find("\"The Crossroads\""), std::string::npos) << state;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kw::modgen
