/*
 * Checks how a tracker song is recognised and rewritten. classify_module decides from bytes and
 * name what a file is and how many channels it has, and convert_module takes that channel count
 * and produces the kit's own format. Songs built in memory with TrackerModule let a case name the
 * exact bytes it expects at fixed offsets of the output. As a second check that does not depend on
 * those offsets, libxmp_shape loads a file through SoundKit, and the tests compare channels,
 * orders, patterns and sample lengths. The tests on installed songs skip when the songs are
 * absent.
 */
#include "sound/module_file.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sound_kit.h"
#include "tests/sound/tracker_builder.h"

namespace kw {
namespace {

using test::TrackerEvent;
using test::TrackerModule;
using test::TrackerSample;

// Built byte by byte because the offsets read here, such as 123, are not aligned. The top byte is
// widened to uint32_t first, since shifting a promoted int by 24 could reach its sign bit. The
// caller must keep at + 3 inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// A file that cannot be opened gives an empty vector, not an error, so the callers test for
// existence first.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// What libxmp reads from a file as it is.
SoundKit::ModuleShape libxmp_shape(const std::vector<uint8_t>& bytes) {
    SoundKit kit(nullptr);
    std::array<int, KIT_CHANNELS> channels{};
    // A failed load gives a default shape, so a test that expects real counts fails at its
    // comparison.
    if (kit.load_module(bytes, channels) != 0) return {};
    return kit.module_shape();
}

// The channel count comes from the signature, except that a name ending in wow, in either case and
// with or without the dot, turns M.K. from 4 channels into 8. Counts spelled out in the signature
// hold from 1 to 32: 32CH passes, while 33CH, 00CH and 0CHN are refused with 0 channels.
TEST(ModuleFile, ClassifiesBySignatureAndName) {
    struct Case {
        const char* signature;
        const char* name;
        ModuleKind kind;
        int channels;
    };
    const Case cases[] = {
        {"M.K.", "SONG.MOD", ModuleKind::TRACKER, 4},
        {"M.K.", "SONG.WOW", ModuleKind::TRACKER, 8},
        {"M.K.", "songwow", ModuleKind::TRACKER, 8},
        {"M!K!", "A.MOD", ModuleKind::TRACKER, 4},
        {"FLT4", "A.MOD", ModuleKind::TRACKER, 4},
        {"4CHN", "A.MOD", ModuleKind::TRACKER, 4},
        {"8CHN", "A.MOD", ModuleKind::TRACKER, 8},
        {"FLT8", "A.MOD", ModuleKind::TRACKER, 8},
        {"OCTA", "A.MOD", ModuleKind::TRACKER, 8},
        {"6CHN", "A.MOD", ModuleKind::TRACKER, 6},
        {"1CHN", "A.MOD", ModuleKind::TRACKER, 1},
        {"12CH", "A.MOD", ModuleKind::TRACKER, 12},
        {"32CH", "A.MOD", ModuleKind::TRACKER, 32},
        {"0CHN", "A.MOD", ModuleKind::NOT_A_MODULE, 0},
        {"33CH", "A.MOD", ModuleKind::NOT_A_MODULE, 0},
        {"00CH", "A.MOD", ModuleKind::NOT_A_MODULE, 0},
        {"m.k.", "A.MOD", ModuleKind::NOT_A_MODULE, 0},
        {"XCHN", "A.MOD", ModuleKind::NOT_A_MODULE, 0},
    };
    for (const Case& c : cases) {
        // The signature sits at offset 1080, so 1084 bytes are the smallest buffer that can hold
        // one; the 1083 zeros further down are one short.
        std::vector<uint8_t> b(1084, 0);
        std::memcpy(b.data() + 1080, c.signature, 4);
        const ModuleClass got = classify_module(b, c.name);
        EXPECT_EQ(got.kind, c.kind) << c.signature << " " << c.name;
        EXPECT_EQ(got.channels, c.channels) << c.signature << " " << c.name;
    }
    // The kit's own format by its first four bytes, whatever follows.
    const std::vector<uint8_t> kit = {'G', 'D', 'M', 0xFE};
    EXPECT_EQ(classify_module(kit, "A.MOD").kind, ModuleKind::KIT_FORMAT);
    // Too short to hold a signature, and empty.
    EXPECT_EQ(classify_module(std::vector<uint8_t>(1083, 0), "A.MOD").kind,
              ModuleKind::NOT_A_MODULE);
    EXPECT_EQ(classify_module({}, "A.MOD").kind, ModuleKind::NOT_A_MODULE);
}

TEST(ModuleFile, PeriodsBecomeTheClosestNote) {
    // A note byte has the octave in its high four bits and the semitone, counted from 1, in the
    // low four: 33 is 2 * 16 + 1, and the C above it is 49. In the tie, 1664 is 48 away from both
    // 1712 and 1616; 1663 is 49 from the first and 47 from the second, so it becomes C#.
    const std::pair<uint16_t, uint8_t> cases[] = {
        {0, 0},      // no note
        {1712, 33},  // the lowest C
        {1616, 34},  // C#
        {856, 49},   // an octave up
        {428, 65},   // the middle C of the tracker
        {57, 108},   // the highest B
        {1, 108},    // beyond the table: the highest
        {4095, 33},  // and below it: the lowest
        {1664, 33},  // halfway between C and C#: the first wins
        {1665, 33}, {1663, 34},
    };
    for (auto [period, note] : cases) EXPECT_EQ(period_to_note(period), note) << period;
}

TEST(ModuleFile, SamplesKeepLengthsAndLoopsAreCutToTheirEnds) {
    TrackerModule m;
    m.samples = {
        {1000, 0, 0, 0, 64},      // no loop
        {1000, 200, 400, 3, 40},  // a loop inside
        {1000, 800, 600, 9, 80},  // a loop running past the end, a loud volume
        {1000, 1200, 8, 15, 64},  // a loop starting past the end
        {1000, 100, 6, 0, 64},    // a loop too short to count
        {0, 0, 0, 0, 0},          // trailing empty samples are dropped
        {0, 0, 0, 0, 0},
    };
    const std::optional<std::vector<uint8_t>> out = convert_module(m.bytes(), 4);
    ASSERT_TRUE(out);
    const std::vector<uint8_t>& g = *out;
    // The count is stored less one: seven samples lose the two empty ones at the end, five stay,
    // and the byte holds 4.
    EXPECT_EQ(g[136], 4) << "five samples";
    const size_t headers = le32(g, 128);
    struct Want {
        uint32_t length, loop_start, loop_end;
        uint8_t flags;
        uint16_t rate;
        uint8_t volume;
    };
    // loop_end is one past start plus length: 200 + 400 + 1 = 601. A loop that overruns is first
    // cut to the sample, so 800 + 600 becomes 1000 and is stored as 1001; one starting past the
    // end falls back to 0 and 1. Bit 0 of the flags marks a loop that counts: the 6 byte loop
    // keeps its 100 and 107 but loses the bit. The fourth source value sets the rate, 0 giving
    // 8363, and volume 80 is capped at 64.
    const Want want[] = {
        {1000, 0, 1, 4, 8363, 64}, {1000, 200, 601, 5, 8547, 40}, {1000, 800, 1001, 5, 7951, 64},
        {1000, 0, 1, 4, 8303, 64}, {1000, 100, 107, 4, 8363, 64},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        // Sample headers lie 62 bytes apart, so the second one begins at headers + 62.
        const size_t at = headers + 62 * i;
        EXPECT_EQ(le32(g, at + 45), want[i].length) << i;
        EXPECT_EQ(le32(g, at + 49), want[i].loop_start) << i;
        EXPECT_EQ(le32(g, at + 53), want[i].loop_end) << i;
        EXPECT_EQ(g[at + 57], want[i].flags) << i;
        EXPECT_EQ(g[at + 58] | g[at + 59] << 8, want[i].rate) << i;
        EXPECT_EQ(g[at + 60], want[i].volume) << i;
        EXPECT_EQ(g[at + 61], 255) << i;
    }
    // libxmp reads the same five lengths back.
    const SoundKit::ModuleShape shape = libxmp_shape(g);
    EXPECT_EQ(shape.sample_bytes, (std::vector<int>{1000, 1000, 1000, 1000, 1000}));
}

TEST(ModuleFile, OrdersPatternsAndShortFiles) {
    TrackerModule m;
    m.channels = 8;
    m.signature = "8CHN";
    m.samples = {{64}};
    // The pattern count follows from the highest pattern named, 2, plus one, and not from the
    // number of orders. Both counts are stored less one, as 3 and 2.
    m.orders = {0, 2, 1, 2};
    const std::vector<uint8_t> bytes = m.bytes();
    const std::optional<std::vector<uint8_t>> out = convert_module(bytes, 8);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)[122], 3) << "four orders";
    EXPECT_EQ((*out)[127], 2) << "three patterns";
    const SoundKit::ModuleShape shape = libxmp_shape(*out);
    EXPECT_EQ(shape.channels, 8);
    EXPECT_EQ(shape.orders, 4);
    EXPECT_EQ(shape.patterns, 3);

    // An order naming a pattern the file does not hold: not a module.
    TrackerModule past = m;
    // cut takes bytes off the end. The 64 sample bytes, one pattern of 64 rows by 4 bytes by 8
    // channels, and one byte more make 2113, so the file stops a byte before pattern 2 would
    // begin.
    past.cut = 64 + 64 * 4 * 8 + 1;
    EXPECT_FALSE(convert_module(past.bytes(), 8));
    // Missing sample data is silence (signed 0 is the unsigned 128).
    TrackerModule quiet = m;
    // This removes 40 of the 64 sample bytes and leaves the patterns whole. The output size must
    // still match, because the gap is filled and the sample is not shortened.
    quiet.cut = 40;
    const std::optional<std::vector<uint8_t>> cut = convert_module(quiet.bytes(), 8);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), out->size());
    EXPECT_EQ(cut->back(), 128);
    // The 41st byte from the end is the last one the cut file still holds, so it must come through
    // unchanged.
    EXPECT_EQ((*cut)[cut->size() - 41], (*out)[out->size() - 41]);
    // A song length of 0 is one order; above 128, 128.
    std::vector<uint8_t> zero = bytes;
    // Byte 950 is the song length. Orders are stored less one, so 0 is taken as 1 and stored as 0,
    // and 200 is limited to 128 and stored as 127.
    zero[950] = 0;
    EXPECT_EQ((*convert_module(zero, 8))[122], 0);
    zero[950] = 200;
    EXPECT_EQ((*convert_module(zero, 8))[122], 127);
    EXPECT_FALSE(convert_module(std::vector<uint8_t>(1083, 0), 4));
}

// The packed bytes of the one event on row 0 of pattern 0.
std::vector<uint8_t> packed_event(const TrackerEvent& e, int samples = 2) {
    TrackerModule m;
    // With two samples by default, a case that names sample 3 is past the count.
    m.samples.assign(samples, TrackerSample{64});
    m.events = {e};
    const std::vector<uint8_t> g = *convert_module(m.bytes(), 4);
    // Row 0 names every channel; the event's own channel is what the case is about.
    size_t at = le32(g, 123) + 2;
    // The walk begins two bytes into the pattern and stops at the 0 byte that ends row 0.
    std::vector<uint8_t> row;
    while (g[at] != 0) {
        const uint8_t what = g[at];
        // The low five bits are the channel, 32 announces two bytes of note and sample, and 64 two
        // bytes of effect and parameter. A leading 96 therefore means 1 + 2 + 2 = 5 bytes.
        const size_t size = 1 + (what & 32 ? 2 : 0) + (what & 64 ? 2 : 0);
        if ((what & 31) == e.channel) row.assign(g.begin() + at, g.begin() + at + size);
        at += size;
    }
    // An empty note is how a silent channel is named.
    if (row.size() == 3 && row[0] == (32 | e.channel) && row[1] == 0 && row[2] == 0) row.clear();
    return row;
}

TEST(ModuleFile, EventsArePackedWithTheirEffectsRewritten) {
    struct Case {
        const char* what;
        // The fields are pattern, row, channel, period, sample, effect and parameter, in that
        // order.
        TrackerEvent event;
        std::vector<uint8_t> packed;
    };
    // Source effects 0, 14 and 15 cover several meanings and are split up: 0x37 under 0 becomes
    // 16, 0x93 under 14 becomes 18 with 3, and 15 stays 15 for 3 but turns into 31 for 32.
    // Portamento or vibrato with a slide of 0 drops to the plain effect, 5 to 3 and 6 to 4. A note
    // with tone portamento or a delay has 128 added, so 65 is stored as 193.
    const Case cases[] = {
        {"nothing", {0, 0, 1, 0, 0, 0, 0}, {}},
        {"a note", {0, 0, 1, 428, 1, 0, 0}, {1 | 32, 65, 1}},
        {"a sample alone", {0, 0, 2, 0, 2, 0, 0}, {2 | 32, 0, 2}},
        {"a sample past the count", {0, 0, 0, 428, 3, 0, 0}, {32, 65, 0}},
        {"arpeggio", {0, 0, 0, 0, 0, 0, 0x37}, {64, 16, 0x37}},
        {"slide up", {0, 0, 0, 0, 0, 1, 4}, {64, 1, 4}},
        {"tone portamento", {0, 0, 0, 428, 1, 3, 8}, {96, 65 | 128, 1, 3, 8}},
        {"portamento and slide", {0, 0, 0, 428, 1, 5, 2}, {96, 65 | 128, 1, 5, 2}},
        {"portamento and slide of 0", {0, 0, 0, 0, 0, 5, 0}, {64, 3, 0}},
        {"vibrato and slide of 0", {0, 0, 0, 0, 0, 6, 0}, {64, 4, 0}},
        {"panning is dropped", {0, 0, 0, 0, 0, 8, 0x40}, {}},
        {"volume slide of 0", {0, 0, 0, 0, 0, 10, 0}, {}},
        {"volume slide", {0, 0, 0, 0, 0, 10, 0x10}, {64, 10, 0x10}},
        {"volume capped", {0, 0, 0, 0, 0, 12, 0x50}, {64, 12, 64}},
        {"filter dropped", {0, 0, 0, 0, 0, 14, 0x01}, {}},
        {"fine pan", {0, 0, 0, 0, 0, 14, 0x84}, {64, 30, 0x84}},
        {"retrigger", {0, 0, 0, 0, 0, 14, 0x93}, {64, 18, 3}},
        {"retrigger of 0", {0, 0, 0, 0, 0, 14, 0x90}, {}},
        {"note delay", {0, 0, 0, 428, 1, 14, 0xD2}, {96, 65 | 128, 1, 14, 0xD2}},
        {"note delay alone", {0, 0, 0, 0, 0, 14, 0xD2}, {}},
        {"fine slide", {0, 0, 0, 0, 0, 14, 0x12}, {64, 14, 0x12}},
        {"speed", {0, 0, 0, 0, 0, 15, 3}, {64, 15, 3}},
        {"speed of 0", {0, 0, 0, 0, 0, 15, 0}, {}},
        {"tempo", {0, 0, 0, 0, 0, 15, 32}, {64, 31, 32}},
    };
    for (const Case& c : cases) EXPECT_EQ(packed_event(c.event), c.packed) << c.what;
}

TEST(ModuleFile, TheSilentModuleIsOneQuietChannel) {
    // The generated module has to pass both the signature check and a real load, since the player
    // falls back on it when a song cannot be used.
    const std::vector<uint8_t> silent = silent_module();
    EXPECT_EQ(classify_module(silent, "KWTBLANK.FIL").kind, ModuleKind::KIT_FORMAT);
    const SoundKit::ModuleShape shape = libxmp_shape(silent);
    EXPECT_EQ(shape.channels, 1);
    EXPECT_EQ(shape.orders, 1);
    EXPECT_EQ(shape.patterns, 1);
}

// Modules that Debian's game packages ship (scripts/setup installs them).
const char* const REAL_MODULES[] = {
    "/usr/share/games/circuslinux/data/music/hiscreen.mod",
    "/usr/share/games/circuslinux/data/music/kaupunki.mod",
    "/usr/share/games/circuslinux/data/music/klovninarki.mod",
    "/usr/share/games/tecnoballz/musics/area1-game.mod",
    "/usr/share/games/tecnoballz/musics/tecnoballz.mod",
    "/usr/share/games/freedroid/sound/starpaws.mod",
};

TEST(ModuleFile, RealModulesConvertToTheSameShape) {
    int found = 0;
    for (const char* path : REAL_MODULES) {
        // Absent files are passed over, and one installed song is enough for the test to run
        // instead of being skipped.
        if (!std::filesystem::exists(path)) continue;
        ++found;
        const std::vector<uint8_t> bytes = read_bytes(path);
        // The directory is stripped because the ending of the name can change the channel count.
        const ModuleClass kind =
            classify_module(bytes, std::filesystem::path(path).filename().string());
        ASSERT_EQ(kind.kind, ModuleKind::TRACKER) << path;
        const std::optional<std::vector<uint8_t>> out = convert_module(bytes, kind.channels);
        ASSERT_TRUE(out) << path;
        const SoundKit::ModuleShape source = libxmp_shape(bytes);
        // Both shapes come from the same library, so the conversion is held to how libxmp reads
        // the source and not to numbers written down here.
        const SoundKit::ModuleShape converted = libxmp_shape(*out);
        EXPECT_EQ(converted.channels, source.channels) << path;
        EXPECT_EQ(converted.orders, source.orders) << path;
        EXPECT_EQ(converted.patterns, source.patterns) << path;
        // The source's trailing empty samples are dropped.
        std::vector<int> lengths = source.sample_bytes;
        while (!lengths.empty() && lengths.back() == 0) lengths.pop_back();
        EXPECT_EQ(converted.sample_bytes, lengths) << path;
    }
    if (found == 0) GTEST_SKIP() << "no game modules installed (scripts/setup installs them)";
}

TEST(ModuleFile, AnotherFormatUnderAModulesNameIsNotAModule) {
    const char* path = "/usr/share/games/tecnoballz/musics/area1-game2.mod";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "tecnoballz-data is not installed";
    // The name ends in .mod, so the refusal has to come from the bytes.
    EXPECT_EQ(classify_module(read_bytes(path), "area1-game2.mod").kind, ModuleKind::NOT_A_MODULE);
}

}  // namespace
}  // namespace kw
