// The commands that drive the sound and the look of the screen, each run by a
// robot written as program text: the speaker's queue, the calls the music
// receives with the board's volume fields, the character set's glyphs and the
// palette, and the files programs name (which may be missing, short, huge or
// placed where a world may not reach).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "robot/commands_sound.h"
#include "robot/program_format.h"
#include "screen/charset_palette.h"
#include "sound/note_string.h"
#include "sound/speaker.h"
#include "tests/support/hostile_program.h"
#include "tests/support/random_board.h"
#include "tests/support/robot_world.h"
#include "tests/support/test_context.h"
#include "world/world.h"

namespace kw {
namespace {

using test::RobotWorld;
using Glyph = std::array<uint8_t, GLYPH_ROWS>;

// A robot world with the music, the character set, the palette and a
// directory of files of its own.
struct LookWorld {
    LookWorld() : charset(rw.platform.display), palette(rw.platform.display), music(rw.world) {
        rw.ctx.music = &music;
        rw.ctx.charset = &charset;
        rw.ctx.palette = &palette;
        EXPECT_TRUE(rw.platform.files.set_current_directory(dir.path));
    }

    // Runs a program for n cycles on a robot of the board; false when the
    // text is refused.
    bool run(std::string_view text, int n = 1) {
        slot = rw.add_robot(1, 1, text);
        if (slot == 0) return false;
        rw.cycles(n);
        return true;
    }

    void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(dir.path) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    Speaker& speaker() { return rw.owners.speaker(); }
    BoardHeader& header() { return rw.world->board.header; }
    Glyph glyph(uint8_t ch) const {
        Glyph g{};
        charset.get_glyph(ch, g);
        return g;
    }

    RobotWorld rw;
    ScratchDirectory dir;
    Charset charset;
    Palette palette;
    RecordingMusic music;
    int slot = 0;
};

std::vector<SpeakerEntry> queue_of(const Speaker& s) {
    std::vector<SpeakerEntry> out;
    for (size_t i = 0; i < s.queued(); ++i) out.push_back(s.queued_entry(i));
    return out;
}

bool same_queue(const std::vector<SpeakerEntry>& a, const std::vector<SpeakerEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].duration != b[i].duration || a[i].frequency != b[i].frequency) return false;
    }
    return true;
}

// --- the music ------------------------------------------------------------

TEST(SoundCommands, MusicCommandsCallTheMusicAndSetTheBoardsVolume) {
    struct Case {
        const char* program;
        uint8_t volume;  // music_volume before
        bool music_on;
        std::vector<std::string> calls;
        uint8_t after_volume;
        int8_t step;
        uint8_t target;
    };
    const Case cases[] = {
        {"mod \"tune.mod\"", 200, true, {"load tune.mod", "volume 200"}, 200, 0, 0},
        // A name ending in "*" loads the module and then keeps it ("*").
        {"mod \"tune.mod*\"", 90, true, {"load tune.mod", "load *", "volume 90"}, 90, 0, 0},
        {"mod \"*\"", 90, true, {"load *", "volume 90"}, 90, 0, 0},
        {"set \"n\" to 3\nmod \"m&n&.mod\"", 255, true, {"load m3.mod", "volume 255"}, 255, 0, 0},
        {"mod fade in \"a.mod\"", 200, true, {"load a.mod", "volume 0"}, 0, 8, 255},
        {"mod fade in \"a.mod*\"", 200, true, {"load a.mod", "load *", "volume 0"}, 0, 8, 255},
        {"mod fade out", 200, true, {}, 200, -8, 0},
        // A step of 0 becomes 1; the sign points toward the target.
        {"mod fade to 255 by 0", 100, true, {}, 100, 1, 255},
        {"mod fade to 100 by 5", 200, true, {}, 200, -5, 100},
        {"mod fade to 200 by -5", 100, true, {}, 100, 5, 200},
        {"mod fade to 10 by 300", 100, true, {}, 100, -44, 10},
        // Fading to where the volume is means no fade at all.
        {"mod fade to 100 by 7", 100, true, {}, 100, 0, 0},
        {"volume 128", 3, true, {"volume 128"}, 128, 0, 128},
        {"volume 300", 3, true, {"volume 44"}, 44, 0, 44},
        {"end mod", 100, true, {"stop"}, 100, 0, 0},
        {"sam 428 \"boom.sam\"", 100, true, {"sam 428 boom.sam"}, 100, 0, 0},
        // Periods are unsigned and sample names are expanded.
        {"set \"k\" to 7\nsam -25536 \"s&k&.sam\"", 100, true, {"sam 40000 s7.sam"}, 100, 0, 0},
        {"end sam", 100, true, {"end sam"}, 100, 0, 0},
        {"mod sam 300 2", 100, true, {"spot 300 2"}, 100, 0, 0},
        {"mod sam 300 2", 100, false, {}, 100, 0, 0},
        {"jump to mod order 5", 100, true, {"jump 5"}, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        BoardHeader& h = lw.header();
        h.music_volume = c.volume;
        h.volume_step = 0;
        h.volume_target = 0;
        lw.music.on = c.music_on;
        // The robot finishes its program before the cycle's fade would run.
        ASSERT_TRUE(lw.run(c.program)) << lw.rw.rejected;
        EXPECT_EQ(lw.music.calls, c.calls);
        EXPECT_EQ(h.music_volume, c.after_volume);
        EXPECT_EQ(h.volume_step, c.step);
        EXPECT_EQ(h.volume_target, c.target);
    }
}

// The game cycle carries a fade out one step per cycle.
TEST(SoundCommands, FadesMoveTheVolumeByTheirStepEachCycle) {
    struct Case {
        const char* program;
        uint8_t volume;
        int per_cycle;
    };
    const Case cases[] = {
        {"mod fade to 255 by 0", 100, 1},
        {"mod fade to 100 by 5", 200, -5},
        {"mod fade to 0 by 128", 200, -128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        lw.header().music_volume = c.volume;
        ASSERT_TRUE(lw.run(std::string(c.program) + "\nend"));
        const int before = lw.header().music_volume;
        lw.rw.cycles(1);
        EXPECT_EQ(lw.header().music_volume - before, c.per_cycle);
    }
}

TEST(SoundCommands, WaitForModFadeHoldsTheRobotUntilTheVolumeReachesTheTarget) {
    LookWorld lw;
    lw.header().music_volume = 24;
    ASSERT_TRUE(lw.run("mod fade out\nwait for mod fade\nset \"done\" to 1", 2));
    EXPECT_EQ(lw.rw.counter("done"), 0);
    EXPECT_EQ(lw.rw.line_of(lw.slot), 2);
    lw.rw.cycles(3);
    EXPECT_EQ(lw.header().music_volume, 0);
    EXPECT_EQ(lw.rw.counter("done"), 1);
}

// A fade to the present volume aims at 0 without a step: only a change of
// the volume by other means lets the robot go on.
TEST(SoundCommands, WaitAfterAFadeToThePresentVolumeWaitsForAnotherChange) {
    LookWorld lw;
    lw.header().music_volume = 100;
    ASSERT_TRUE(lw.run("mod fade to 100 by 3\nwait for mod fade\nset \"done\" to 1", 5));
    EXPECT_EQ(lw.rw.counter("done"), 0);
    EXPECT_EQ(lw.header().music_volume, 100);
    lw.header().music_volume = 0;
    lw.rw.cycles(1);
    EXPECT_EQ(lw.rw.counter("done"), 1);
}

// --- the speaker ----------------------------------------------------------

TEST(SoundCommands, SpeakerCommandsFillTheQueueAsTheirOperationsDo) {
    // What the robot's line does against the same operation called directly
    // on a speaker of the same state (busy with a whole note or idle).
    struct Case {
        const char* program;
        bool busy_before;
        void (*expected)(Speaker&, const World&);
    };
    const Case cases[] = {
        {"play \"cde\"", false, [](Speaker& s, const World&) { s.play_notes("cde", false); }},
        // PLAY queues after what sounds; SFX is dropped while something does.
        {"play \"cde\"", true, [](Speaker& s, const World&) { s.play_notes("cde", false); }},
        {"sfx 4", false, [](Speaker& s, const World& w) { s.play_sfx(4, &w); }},
        {"sfx 4", true, [](Speaker&, const World&) {}},
        {"sfx 60", false, [](Speaker&, const World&) {}},
        {"sfx -2", false, [](Speaker&, const World&) {}},
        {"play sfx \"ga\"", false, [](Speaker& s, const World&) { s.play_notes("ga", false); }},
        {"play sfx \"ga\"", true, [](Speaker&, const World&) {}},
        {"end play", true, [](Speaker& s, const World&) { s.stop_sfx(); }},
        // Note strings are taken as stored: "&n&" is not a counter here.
        {"set \"n\" to 5\nplay \"&n&c\"", false,
         [](Speaker& s, const World&) { s.play_notes("&n&c", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        Speaker reference;
        if (c.busy_before) {
            lw.speaker().play_notes("wc", false);
            reference.play_notes("wc", false);
        }
        c.expected(reference, *lw.rw.world);
        ASSERT_TRUE(lw.run(c.program)) << lw.rw.rejected;
        EXPECT_TRUE(same_queue(queue_of(lw.speaker()), queue_of(reference)))
            << lw.speaker().queued() << " " << reference.queued();
        EXPECT_EQ(lw.speaker().sfx_busy(), reference.sfx_busy());
    }
}

TEST(SoundCommands, SfxPlaysTheWorldsOwnEffectWhenItHasThem) {
    LookWorld lw;
    lw.rw.world->custom_sfx_on = 1;
    std::strcpy(lw.rw.world->custom_sfx[4], "zd");
    ASSERT_TRUE(lw.run("sfx 4"));
    ASSERT_EQ(lw.speaker().queued(), 1u);
    EXPECT_EQ(lw.speaker().queued_entry(0).frequency, note_frequency(3, 3));
    EXPECT_EQ(lw.speaker().queued_entry(0).duration, 9);
}

TEST(SoundCommands, PlayedSampleNotesReachTheSamplePlayer) {
    LookWorld lw;
    RecordingSamples samples;
    lw.speaker().set_sample_player(&samples);
    ASSERT_TRUE(lw.run("play \"&boom.sam&c\""));
    ASSERT_EQ(samples.played.size(), 1u);
    EXPECT_EQ(samples.played[0].first, note_period(1, 3));
    EXPECT_EQ(samples.played[0].second, "boom.sam");
}

TEST(SoundCommands, WaitPlayStaysWhileMoreThanTenNotesWait) {
    for (const bool with_notes : {false, true}) {
        const std::string program = with_notes ? "wait play \"c\"\nset \"done\" to 1\nend"
                                               : "wait play\nset \"done\" to 1\nend";
        SCOPED_TRACE(program);
        {
            // An empty queue lets the robot through at once.
            LookWorld lw;
            ASSERT_TRUE(lw.run(program));
            EXPECT_EQ(lw.rw.counter("done"), 1);
            EXPECT_EQ(lw.speaker().queued(), with_notes ? 1u : 0u);
        }
        LookWorld lw;
        lw.speaker().play_notes("zabababababab", false);  // 12 notes
        ASSERT_TRUE(lw.run(program));
        EXPECT_EQ(lw.rw.counter("done"), 0);
        EXPECT_EQ(lw.rw.line_of(lw.slot), 1);
        // The tick takes one note at a time (a note of 9 ticks lasts 10).
        for (int i = 0; i < 10; ++i) lw.speaker().speaker_tick();
        ASSERT_EQ(lw.speaker().queued(), 11u);
        lw.rw.cycles(1);
        EXPECT_EQ(lw.rw.counter("done"), 0);
        for (int i = 0; i < 10; ++i) lw.speaker().speaker_tick();
        ASSERT_EQ(lw.speaker().queued(), 10u);
        lw.rw.cycles(1);
        EXPECT_EQ(lw.rw.counter("done"), 1);
        EXPECT_EQ(lw.speaker().queued(), with_notes ? 11u : 10u);
    }
}

TEST(SoundCommands, ChangeSfxReplacesTheWorldsStringAndKeepsTheProgram) {
    const std::string long_notes(80, 'c');
    struct Case {
        std::string program;
        int number;        // the entry to look at
        std::string text;  // what it holds afterwards
    };
    const Case cases[] = {
        {"change sfx 3 to \"abc\"", 3, "abc"},
        {"change sfx 0 to \"\"", 0, ""},
        {"change sfx 49 to \"" + long_notes + "\"", 49, std::string(68, 'c')},
        // Numbers outside 0..49 change nothing.
        {"change sfx 50 to \"abc\"", 49, "old"},
        {"change sfx 60 to \"abc\"", 0, "old"},
        {"change sfx -1 to \"abc\"", 0, "old"},
        // Stored as written, not expanded.
        {"change sfx 7 to \"&x&a\"", 7, "&x&a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        World& w = *lw.rw.world;
        for (auto& text : w.custom_sfx) std::strcpy(text, "old");
        std::memset(w.custom_sfx[c.number], 'x', sizeof w.custom_sfx[c.number] - 1);
        if (c.text == "old") std::strcpy(w.custom_sfx[c.number], "old");
        const int slot = lw.rw.add_robot(1, 1, c.program);
        ASSERT_NE(slot, 0) << lw.rw.rejected;
        const std::span<const uint8_t> bytes = lw.rw.memory.program(slot);
        const std::vector<uint8_t> program(bytes.begin(), bytes.end());
        lw.rw.cycles(1);
        EXPECT_EQ(std::string(w.custom_sfx[c.number]), c.text);
        const std::span<const uint8_t> after = lw.rw.memory.program(slot);
        EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), program);
        for (int n = 0; n < 50; ++n) {
            if (n != c.number) {
                EXPECT_STREQ(w.custom_sfx[n], "old") << n;
            }
        }
    }
}

// --- the character set ----------------------------------------------------

constexpr Glyph SAMPLE_GLYPH = {0x81, 0x42, 0x24, 0x18, 0x01, 0x02, 0x03,
                                0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xF0};

Glyph rows_of(std::initializer_list<int> rows) {
    Glyph g{};
    size_t i = 0;
    for (int r : rows) g[i++] = static_cast<uint8_t>(r);
    return g;
}

TEST(LookCommands, CharacterCommandsChangeTheGlyphs) {
    struct Case {
        const char* program;
        uint8_t ch;  // the glyph to look at
        Glyph expected;
    };
    const Case cases[] = {
        {"char edit 65 to 1 2 3 4 5 6 7 8 9 10 11 12 13 14", 65,
         rows_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})},
        // Characters and rows are low bytes.
        {"char edit 321 to 256 257 258 259 260 261 262 263 264 265 266 267 268 511", 65,
         rows_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255})},
        {"set \"c\" to 66\nchar edit \"c\" to 9 9 9 9 9 9 9 9 9 9 9 9 9 \"c\"", 66,
         rows_of({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 66})},
        {"scroll char 200 to n", 200,
         rows_of({0x42, 0x24, 0x18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF0, 0x81})},
        {"scroll char 200 to s", 200,
         rows_of({0xF0, 0x81, 0x42, 0x24, 0x18, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"scroll char 200 to e", 200,
         rows_of({0xC0, 0x21, 0x12, 0x0C, 0x80, 0x01, 0x81, 2, 0x82, 3, 0x83, 4, 0x84, 0x78})},
        {"scroll char 200 to w", 200,
         rows_of({0x03, 0x84, 0x48, 0x30, 2, 4, 6, 8, 10, 12, 14, 16, 18, 0xE1})},
        {"flip char 200 to n", 200,
         rows_of({0xF0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x24, 0x42, 0x81})},
        {"flip char 200 to s", 200,
         rows_of({0xF0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x24, 0x42, 0x81})},
        {"flip char 200 to e", 200,
         rows_of(
             {0x81, 0x42, 0x24, 0x18, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x0F})},
        {"flip char 200 to w", 200,
         rows_of(
             {0x81, 0x42, 0x24, 0x18, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x0F})},
        // A direction that is not a real one changes nothing.
        {"scroll char 200 to idle", 200, SAMPLE_GLYPH},
        {"flip char 200 to idle", 200, SAMPLE_GLYPH},
        {"copy char 200 to 7", 7, SAMPLE_GLYPH},
        {"copy char 200 to 263", 7, SAMPLE_GLYPH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        lw.charset.set_glyph(200, SAMPLE_GLYPH);
        lw.charset.upload_charset();
        ASSERT_TRUE(lw.run(c.program)) << lw.rw.rejected;
        EXPECT_EQ(lw.glyph(c.ch), c.expected);
        // A changed set is marked for the cycle to send to the display.
        EXPECT_EQ(lw.charset.charset_dirty(), c.ch != 200 || c.expected != SAMPLE_GLYPH);
    }
}

// Four turns east and four back west, or two flips, give the glyph back.
TEST(LookCommands, ScrollsAndFlipsUndoThemselves) {
    LookWorld lw;
    lw.charset.set_glyph(200, SAMPLE_GLYPH);
    ASSERT_TRUE(
        lw.run("scroll char 200 to e\nscroll char 200 to e\nscroll char 200 to e\n"
               "scroll char 200 to e\nscroll char 200 to w\nscroll char 200 to w\n"
               "scroll char 200 to w\nscroll char 200 to w\nflip char 200 to n\n"
               "flip char 200 to n\nflip char 200 to e\nflip char 200 to e\nend"));
    EXPECT_EQ(lw.glyph(200), SAMPLE_GLYPH);

    // The same over every glyph of the default set.
    Charset charset(lw.rw.platform.display);
    for (int ch = 0; ch < 256; ++ch) {
        Glyph g = {}, start = {};
        charset.get_glyph(static_cast<uint8_t>(ch), start);
        for (int dir = 1; dir <= 4; ++dir) {
            g = start;
            for (int i = 0; i < 4; ++i) scroll_glyph(g, dir);
            for (int i = 0; i < 4; ++i) scroll_glyph(g, dir == 3 ? 4 : dir == 4 ? 3 : dir ^ 3);
            EXPECT_EQ(g, start) << ch << " " << dir;
            flip_glyph(g, dir);
            flip_glyph(g, dir);
            EXPECT_EQ(g, start) << ch << " " << dir;
            for (int i = 0; i < (dir <= 2 ? GLYPH_ROWS : 8); ++i) scroll_glyph(g, dir);
            EXPECT_EQ(g, start) << ch << " " << dir;
        }
    }
}

std::vector<uint8_t> pattern_bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

TEST(LookCommands, LoadCharSetReadsWhatTheFileHolds) {
    struct Case {
        const char* program;
        const char* file;  // written beside the world ("" for none)
        size_t size;
        size_t replaced;  // bytes of the set taken from the file
    };
    const Case cases[] = {
        {"load char set \"font.chr\"", "font.chr", CHARSET_SIZE, CHARSET_SIZE},
        {"load char set \"FONT.CHR\"", "font.chr", CHARSET_SIZE, CHARSET_SIZE},
        {"set \"n\" to 2\nload char set \"font&n&.chr\"", "font2.chr", CHARSET_SIZE, CHARSET_SIZE},
        // A short file replaces the glyph bytes it holds, a huge one only
        // the set's bytes.
        {"load char set \"short.chr\"", "short.chr", 20, 20},
        {"load char set \"huge.chr\"", "huge.chr", 100000, CHARSET_SIZE},
        {"load char set \"empty.chr\"", "empty.chr", 0, 0},
        {"load char set \"missing.chr\"", "", 0, 0},
        {"load char set \"\"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        const std::vector<uint8_t> bytes = pattern_bytes(c.size, 3);
        if (*c.file) lw.write_file(c.file, bytes);
        Charset fresh(lw.rw.platform.display);
        const std::span<const uint8_t, CHARSET_SIZE> before = fresh.bytes();
        ASSERT_TRUE(lw.run(c.program)) << lw.rw.rejected;
        const std::span<const uint8_t, CHARSET_SIZE> after = lw.charset.bytes();
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<long>(c.replaced),
                               after.begin()));
        EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(c.replaced), before.end(),
                               after.begin() + static_cast<long>(c.replaced)));
    }
}

// Names are looked for beside the world only: a path that climbs out of
// it, an absolute one, a directory or a pipe loads nothing.
TEST(LookCommands, FileNamesStayBesideTheWorld) {
    for (const char* relative :
         {"../outside.chr", "", "sub/../../outside.chr", "..\\outside.chr", "adir", "apipe"}) {
        for (const char* command : {"load char set", "load palette"}) {
            LookWorld lw;
            // "" stands for the absolute path of the file outside.
            const std::string name =
                *relative ? std::string(relative)
                          : (std::filesystem::path(lw.dir.path) / "outside.chr").string();
            SCOPED_TRACE(std::string(command) + " " + name);
            const std::filesystem::path world_dir = std::filesystem::path(lw.dir.path) / "w";
            std::filesystem::create_directories(world_dir / "adir");
            // Opening a pipe with no writer would wait for ever.
            ASSERT_EQ(::mkfifo((world_dir / "apipe").c_str(), 0600), 0);
            lw.rw.world->file_name = (world_dir / "GAME.KWT").string();
            // The file the name would reach outside the world's directory.
            lw.write_file("outside.chr", pattern_bytes(CHARSET_SIZE, 9));
            const std::vector<uint8_t> set_before(lw.charset.bytes().begin(),
                                                  lw.charset.bytes().end());
            ASSERT_TRUE(lw.run(std::string(command) + " \"" + name + "\""));
            EXPECT_TRUE(
                std::equal(set_before.begin(), set_before.end(), lw.charset.bytes().begin()));
            for (int c = 0; c < TEXT_COLORS; ++c) {
                EXPECT_EQ(lw.palette.get_rgb(c).r, DEFAULT_PALETTE[c].r) << c;
                EXPECT_EQ(lw.palette.get_rgb(c).g, DEFAULT_PALETTE[c].g) << c;
            }
            EXPECT_FALSE(lw.rw.engine.cycle.palette_dirty);
        }
    }
}

TEST(LookCommands, FilesAreFoundBesideTheWorldFile) {
    LookWorld lw;
    const std::filesystem::path world_dir = std::filesystem::path(lw.dir.path) / "w";
    lw.rw.world->file_name = (world_dir / "GAME.KWT").string();
    lw.write_file("w/sub/font.chr", pattern_bytes(CHARSET_SIZE, 5));
    lw.write_file("font.chr", pattern_bytes(CHARSET_SIZE, 1));
    ASSERT_TRUE(lw.run("load char set \"SUB\\FONT.CHR\""));
    const std::vector<uint8_t> expected = pattern_bytes(CHARSET_SIZE, 5);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lw.charset.bytes().begin()));
}

// --- the palette ----------------------------------------------------------

struct Colour {
    int color;
    int r, g, b;
};

TEST(LookCommands, PaletteCommandsSetColoursAndIntensities) {
    struct Case {
        const char* program;
        std::vector<Colour> colours;                 // entries expected
        std::vector<std::pair<int, int>> intensity;  // (colour, percent) expected
    };
    const Case cases[] = {
        {"set color 1 to 10 20 30", {{1, 10, 20, 30}}, {}},
        // Colours are taken modulo 16, components clamped to 0..63.
        {"set color 17 to 1 2 3", {{1, 1, 2, 3}}, {}},
        {"set color -1 to 1 2 3", {{15, 1, 2, 3}}, {}},
        {"set color 2 to 100 -5 63", {{2, 63, 0, 63}}, {}},
        {"set \"r\" to 40\nset color 3 to \"r\" 0 \"r\"", {{3, 40, 0, 40}}, {}},
        {"color intensity at 50 percent", {}, {{0, 50}, {7, 50}, {15, 50}}},
        {"color intensity of 3 is at 20 percent", {}, {{3, 20}, {2, 100}, {4, 100}}},
        {"color intensity of 19 is at 20 percent", {}, {{3, 20}, {2, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        LookWorld lw;
        ASSERT_TRUE(lw.run(c.program)) << lw.rw.rejected;
        for (const Colour& e : c.colours) {
            const Rgb6 got = lw.palette.get_rgb(e.color);
            EXPECT_EQ(got.r, e.r);
            EXPECT_EQ(got.g, e.g);
            EXPECT_EQ(got.b, e.b);
        }
        for (const auto& [color, percent] : c.intensity) {
            EXPECT_EQ(lw.palette.get_intensity(color), percent) << color;
        }
        EXPECT_TRUE(lw.rw.engine.cycle.palette_dirty);
    }
}

TEST(LookCommands, ColorFadeOutAndInTurnTheScreenDarkAndBack) {
    LookWorld lw;
    ASSERT_TRUE(lw.run("color fade out\nend"));
    EXPECT_TRUE(lw.palette.palette_faded());
    EXPECT_EQ(lw.palette.shown_color(15).r, 0);
    ASSERT_TRUE(lw.run("color fade in\nend"));
    EXPECT_FALSE(lw.palette.palette_faded());
    EXPECT_EQ(lw.palette.shown_color(15).r, DEFAULT_PALETTE[15].r);
}

TEST(LookCommands, LoadPaletteSetsTheCompleteTriplesOfTheFile) {
    struct Case {
        const char* program;
        size_t file_size;  // 0: no file
        size_t colours;    // entries set from the file
        bool dirty;
    };
    const Case cases[] = {
        {"load palette \"a.pal\"", 48, 16, true},     {"load palette \"A.PAL\"", 48, 16, true},
        {"load palette \"a.pal\"", 7, 2, true},       {"load palette \"a.pal\"", 2, 0, true},
        {"load palette \"a.pal\"", 100000, 16, true}, {"load palette \"b.pal\"", 48, 0, false},
        {"load palette \"\"", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + std::string(" of ") + std::to_string(c.file_size));
        LookWorld lw;
        std::vector<uint8_t> bytes(c.file_size);
        // Values past 63 are clamped.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 70);
        if (c.file_size) lw.write_file("a.pal", bytes);
        ASSERT_TRUE(lw.run(c.program));
        for (size_t n = 0; n < TEXT_COLORS; ++n) {
            const Rgb6 got = lw.palette.get_rgb(static_cast<int>(n));
            const Rgb6 want = n < c.colours
                                  ? Rgb6{static_cast<uint8_t>(std::min<int>(bytes[3 * n], 63)),
                                         static_cast<uint8_t>(std::min<int>(bytes[3 * n + 1], 63)),
                                         static_cast<uint8_t>(std::min<int>(bytes[3 * n + 2], 63))}
                                  : DEFAULT_PALETTE[n];
            EXPECT_EQ(got.r, want.r) << n;
            EXPECT_EQ(got.g, want.g) << n;
            EXPECT_EQ(got.b, want.b) << n;
        }
        EXPECT_EQ(lw.rw.engine.cycle.palette_dirty, c.dirty);
    }
}

// --- hostile lines --------------------------------------------------------

// Random values, counters and file names of every kind in every command of
// the two families, with files of odd sizes lying about: nothing may crash
// or read past a buffer (the sanitizers watch), and the volume fields stay
// whatever bytes they are.
TEST(SoundLookCommands, HostileLinesDoNoHarm) {
    const uint8_t commands[] = {38,  39,  40,  41,  42,  43,  44,  45,  46,  48,
                                49,  123, 144, 157, 199, 200, 204, 205, 206, 210,
                                211, 212, 213, 214, 215, 216, 222, 224, 233};
    std::mt19937 rng(1812);
    for (int round = 0; round < 150; ++round) {
        LookWorld lw;
        lw.write_file("a.chr", pattern_bytes(rng() % 5000, 1));
        lw.write_file("a.pal", pattern_bytes(rng() % 60, 2));
        std::filesystem::create_directories(std::filesystem::path(lw.dir.path) / "d.pal");
        HostileLines lines{commands,
                           {"a.chr", "a.pal", "d.pal", "&x&", "", "../a.pal", "/etc/passwd", "x*",
                            "*", "&", "cdefgab&s.sam&c_d", std::string(200, 'q')},
                           300,
                           false};
        const std::vector<uint8_t> program = hostile_program(rng, lines);
        const int slot = find_free_robot(lw.rw.world->board, true);
        ASSERT_EQ(
            lw.rw.memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(program.size())),
            0);
        std::span<uint8_t> bytes = lw.rw.memory.program(slot);
        std::copy(program.begin(), program.end(), bytes.begin());
        RobotRecord& r = lw.rw.robot(slot);
        r.used = 1;
        r.program_position = 1;
        lw.rw.cycles(4);
        for (int n = 0; n < 50; ++n) {
            EXPECT_LE(strnlen(lw.rw.world->custom_sfx[n], sizeof lw.rw.world->custom_sfx[n]), 68u);
        }
    }
}

}  // namespace
}  // namespace kw
