/*
 * Drives a MusicPlayer with a real SoundKit and with module and sample files written to the test's
 * directory, then checks what plays, on which channels, and what is reported. The fixture fills in
 * setup() and lays down the silent module; start_sound() loads that module, and songs and samples
 * come after it. Two names are followed: the board's mod_name, as it was asked for, and the game's
 * real_mod_playing, the module it stands for. Samples sound on left and right channel pairs placed
 * after the song's own channels and taken in turn, which next_pair() shows.
 */
#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/board_entry.h"
#include "platform/sound_kit.h"
#include "sound/module_file.h"
#include "tests/sound/tracker_builder.h"
#include "tests/support/test_context.h"
#include "world/board_store.h"
#include "world/world.h"

namespace kw {
namespace {

// Members are built in the order declared. The player is made from t and kit, so it stands last
// and is destroyed first; moving it up would hand it references to objects that do not exist yet.
class MusicPlayerTest : public ::testing::Test {
protected:
    MusicPlayerTest() {
        // The clock is a plain frame counter at AUDIO_RATE. It stands still until a test changes
        // now, so a sample started at 0 keeps playing however long the test itself takes.
        kit.capture([this] { return now; }, AUDIO_RATE);
        // start_sound() needs this file in place; the test that removes it gets a report and no
        // pairs.
        write(std::string(SILENT_MODULE_FILE), silent_module());
        SoundSetup& s = player.setup();
        s.device = DEVICE_SB16;
        s.quality = 2;
        s.pairs = 2;
        // Comes after the fields, because it settles what depends on the device, such as music_on
        // being false when there is none.
        s.finish();
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when write() returns.
        std::ofstream(t.dir.path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void write_module(const std::string& name, int channels, const char* signature) {
        test::TrackerModule m;
        m.channels = channels;
        m.signature = signature;
        // The first instrument loops over its whole 2000 bytes and the second has no loop. Row 0
        // starts the first one on channel 0 with period 428.
        m.samples = {{2000, 0, 2000}, {2000}};
        m.events = {{0, 0, 0, 428, 1, 0, 0}};
        write(name, m.bytes());
    }
    // A sample file has no header here, so its size is also its length in points.
    void write_sample(const std::string& name, size_t size) {
        write(name, std::vector<uint8_t>(size, 0x40));
    }
    std::string mod_name() const { return t.world->board.header.mod_name; }
    std::string real_mod() const { return t.world->game.real_mod_playing; }
    // Codes are in the order they were reported, so comparing the whole list also proves that
    // nothing else was reported.
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> c;
        for (const auto& r : t.reporter.reports()) c.push_back(r.code);
        return c;
    }
    std::vector<std::pair<int, int>> pairs() const {
        std::vector<std::pair<int, int>> p;
        for (int n = 0; n < player.pair_count(); ++n)
            p.emplace_back(player.left_channel(n), player.right_channel(n));
        return p;
    }

    TestContext t;
    uint64_t now = 0;
    SoundKit kit{nullptr};
    MusicPlayer player{t.ctx, kit, t.dir.path};
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(MusicPlayerTest, StartingLeavesTheSilentModuleWithPairsOnTheFirstChannels) {
    player.start_sound();
    EXPECT_EQ(player.music_state(), MUSIC_SILENT);
    // The silent module's own channel is not kept free, so its pairs start at 0, while a song's
    // pairs start after its channels.
    EXPECT_EQ(pairs(), (Pairs{{0, 1}, {2, 3}}));
    EXPECT_TRUE(player.plays_sample_effects());
    EXPECT_TRUE(t.reporter.reports().empty());
    // Stopping also sets the device to none, so the choice made in setup() does not survive it.
    player.stop_sound();
    EXPECT_EQ(player.music_state(), MUSIC_NONE);
    EXPECT_EQ(player.setup().device, DEVICE_NONE);
}

TEST_F(MusicPlayerTest, WithoutTheSilentModuleThereAreNoPairs) {
    std::filesystem::remove(t.dir.path + "/" + std::string(SILENT_MODULE_FILE));
    player.start_sound();
    EXPECT_EQ(player.music_state(), MUSIC_NONE);
    EXPECT_EQ(player.pair_count(), 0);
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3601}));
    EXPECT_EQ(t.reporter.reports()[0].message,
              "File \"KWTBLANK.FIL\" not found; Music code compromised");

    // A silent module the kit cannot read: the low-memory report, with Retry.
    t.reporter.clear();
    write(std::string(SILENT_MODULE_FILE), std::vector<uint8_t>(100, 1));
    // The answer has to be queued before the load. It serves the first report alone: Retry loads
    // again, that fails too, and the second report ends the attempt, hence two reports.
    t.reporter.answer_next(OPT_RETRY);
    // An empty name asks for the silent module.
    player.load_mod({});
    ASSERT_EQ(t.reporter.reports().size(), 2u);
    EXPECT_EQ(t.reporter.reports()[1].message, "Low on memory; Music code compromised");
    EXPECT_EQ(t.reporter.reports()[1].options, OPT_RETRY | OPT_OK | OPT_HELP);
    EXPECT_EQ(t.reporter.reports()[1].code >> 8, 0x06);
    EXPECT_EQ(player.music_state(), MUSIC_NONE);
}

TEST_F(MusicPlayerTest, AModulesPairsTakeTheChannelsItLeavesFree) {
    struct Case {
        const char* name;
        int channels;
        const char* signature;
        uint8_t pairs;
        Pairs want;
    };
    // Pairs begin right after the module's channels, so 4 channels give 4/5 and 6/7. With 31 or 32
    // channels no whole pair is left, so one pair takes the top two, 30 and 31, although 2 were
    // asked for. EIGHT.WOW carries M.K. but counts as 8 channels because of its name.
    const Case cases[] = {
        {"FOUR.MOD", 4, "M.K.", 2, {{4, 5}, {6, 7}}},
        {"EIGHT.WOW", 8, "M.K.", 3, {{8, 9}, {10, 11}, {12, 13}}},
        {"SIX.MOD", 6, "6CHN", 1, {{6, 7}}},
        {"FULL.MOD", 32, "32CH", 2, {{30, 31}}},
        {"NEARLY.MOD", 31, "31CH", 2, {{30, 31}}},
        {"NONE.MOD", 4, "M.K.", 0, {}},
    };
    player.start_sound();
    for (const Case& c : cases) {
        write_module(c.name, c.channels, c.signature);
        // The wanted number of pairs is read when a module is loaded, so a change between loads
        // takes effect without another finish().
        player.setup().pairs = c.pairs;
        player.load_mod(c.name);
        EXPECT_EQ(player.music_state(), MUSIC_MODULE) << c.name;
        EXPECT_EQ(pairs(), c.want) << c.name;
        EXPECT_EQ(mod_name(), c.name);
        EXPECT_EQ(real_mod(), c.name);
    }
    EXPECT_TRUE(t.reporter.reports().empty());
}

TEST_F(MusicPlayerTest, FilesThatAreNoModuleGiveTheErrorAndTheSilentModule) {
    write("EMPTY.MOD", {});
    write("TEXT.MOD", std::vector<uint8_t>(3000, 'a'));
    test::TrackerModule shortm;
    shortm.orders = {0, 1, 2};
    // The orders name three patterns, but 2000 bytes are taken off the end, so the file no longer
    // holds them all.
    shortm.cut = 2000;
    write("SHORT.MOD", shortm.bytes());
    // The first four bytes are enough to be classified as the kit's format. The 0xEE filling then
    // fails in the kit's own loader, which gives a different error from a file that is no module.
    std::vector<uint8_t> kit_junk(500, 0xEE);
    std::memcpy(kit_junk.data(), "GDM\xFE", 4);
    write("JUNK.GDM", kit_junk);
    write_module("LONGERTHAN12.MOD", 4, "M.K.");
    // A module's signature at the start of a file too large to be one
    // (sparse, so it costs no disk).
    write_module("HUGE.MOD", 4, "M.K.");
    std::filesystem::resize_file(t.dir.path + "/HUGE.MOD", MAX_MODULE_FILE + 1);
    player.start_sound();
    for (const char* name : {"MISSING.MOD", "EMPTY.MOD", "TEXT.MOD", "SHORT.MOD",
                             "LONGERTHAN12.MOD", "../FOUR.MOD", "/etc/passwd"}) {
        t.reporter.clear();
        player.load_mod(name);
        EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3701})) << name;
        EXPECT_EQ(player.music_state(), MUSIC_SILENT) << name;
        // The name is recorded although the load failed, cut to 12 characters: LONGERTHAN12.MOD is
        // kept as LONGERTHAN12.
        EXPECT_EQ(mod_name(), std::string(name).substr(0, 12)) << name;
    }
    // A file of the kit's format that the kit cannot read: the error the kit
    // gives, with Retry.
    t.reporter.clear();
    t.reporter.answer_next(OPT_RETRY);
    player.load_mod("JUNK.GDM");
    ASSERT_EQ(t.reporter.reports().size(), 2u);
    EXPECT_EQ(t.reporter.reports()[0].message, "Error loading module");
    EXPECT_EQ(t.reporter.reports()[0].code >> 8, 0x33);
    EXPECT_EQ(player.music_state(), MUSIC_SILENT);

    // Outside program modes 0 and 1 nothing is shown.
    t.reporter.clear();
    player.set_program_mode(2);
    player.load_mod("MISSING.MOD");
    EXPECT_TRUE(t.reporter.reports().empty());
}

TEST_F(MusicPlayerTest, TheProgramsModeComesFromItsSourceAtEachReport) {
    // The program hands in where its mode lives; the mode set on the player
    // no longer counts, and each report reads the source as it is then.
    player.start_sound();
    // Mode 0 would show the box, so the silence after the next load proves that the source, which
    // returns 2, has taken over.
    player.set_program_mode(0);
    uint8_t mode = 2;
    player.set_program_mode_source([&mode] { return mode; });
    player.load_mod("MISSING.MOD");
    EXPECT_TRUE(t.reporter.reports().empty()) << "plain play shows no box";
    mode = 0;
    player.load_mod("MISSING.MOD");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3701})) << "the editor does";
    t.reporter.clear();
    player.setup().music_on = false;
    mode = 1;
    player.load_mod("MISSING.MOD");
    EXPECT_TRUE(t.reporter.reports().empty()) << "music off warns only in the editor";
    mode = 0;
    player.load_mod("MISSING.MOD");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3201}));
}

TEST_F(MusicPlayerTest, MusicOffKeepsTheNamesAndWarnsOnlyInMode0) {
    write_module("SONG.MOD", 4, "M.K.");
    player.start_sound();
    player.setup().music_on = false;
    player.load_mod("SONG.MOD");
    EXPECT_EQ(player.music_state(), MUSIC_NONE);
    // Both names are set although nothing was loaded, so it stays known which song belongs to the
    // board while music is off.
    EXPECT_EQ(mod_name(), "SONG.MOD");
    EXPECT_EQ(real_mod(), "SONG.MOD");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3201}));
    t.reporter.clear();
    player.set_program_mode(1);
    player.load_mod("SONG.MOD");
    EXPECT_TRUE(t.reporter.reports().empty());
    // Without a device music is off whatever the switch says.
    player.setup().device = DEVICE_NONE;
    player.setup().music_on = true;
    player.load_mod("SONG.MOD");
    EXPECT_FALSE(player.music_on());
}

TEST_F(MusicPlayerTest, AStarKeepsThePlayingModuleOrResumesTheSavedOne) {
    write_module("SONG.MOD", 4, "M.K.");
    write_module("SAVED.MOD", 4, "M.K.");
    player.start_sound();
    player.load_mod("SONG.MOD");
    // The star itself is stored as the board's name, while real_mod_playing goes on naming the
    // song that is heard.
    player.load_mod("*");
    EXPECT_EQ(mod_name(), "*");
    EXPECT_EQ(real_mod(), "SONG.MOD");
    EXPECT_EQ(player.music_state(), MUSIC_MODULE);

    // Just restored: the saved game's module starts, once.
    std::strcpy(t.world->game.real_mod_playing, "SAVED.MOD");
    player.set_resume_mark(true);
    player.load_mod("*");
    EXPECT_EQ(real_mod(), "SAVED.MOD");
    EXPECT_EQ(mod_name(), "*");
    std::strcpy(t.world->game.real_mod_playing, "SONG.MOD");
    player.load_mod("*");
    EXPECT_EQ(real_mod(), "SONG.MOD") << "the mark is gone";

    // A star that stands for another star names no file, so the marked load ends in report 0x0F00.
    std::strcpy(t.world->game.real_mod_playing, "*");
    player.set_resume_mark(true);
    player.load_mod("*");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x0F00}));
}

TEST_F(MusicPlayerTest, SamplesTakeThePairsInTurn) {
    for (const char* name : {"A.SAM", "B.SAM", "C.SAM"}) write_sample(name, 4000);
    player.start_sound();
    player.play_sample(428, "A.SAM");
    player.play_sample(428, "B.SAM");
    // playing holds the pair number plus one, with 0 for idle: A.SAM is on pair 0, channels 0 and
    // 1, and B.SAM on pair 1. With two pairs the third sample wraps round to pair 0 and takes it
    // from A.SAM.
    EXPECT_EQ(player.cache_slot(0).playing, 1);
    EXPECT_EQ(player.cache_slot(1).playing, 2);
    player.play_sample(428, "c.sam");
    EXPECT_EQ(player.cache_slot(0).playing, 0) << "its pair went to the third";
    EXPECT_EQ(player.cache_slot(2).playing, 1);
    // The slot keeps the caller's spelling although the file on disk is C.SAM, so the search for
    // the file ignores case.
    EXPECT_EQ(player.cache_slot(2).name, "c.sam");
    for (int c : {0, 1, 2, 3}) EXPECT_TRUE(kit.channel_playing(c)) << c;
    // The same file again is the cached one.
    player.play_sample(428, "a.SAM");
    EXPECT_EQ(player.cache_slot(0).uses, 2);
    // The turn had moved on to pair 1, so the cached sample goes there and not back to its former
    // pair.
    EXPECT_EQ(player.cache_slot(0).playing, 2);

    player.end_sample();
    for (int c : {0, 1, 2, 3}) EXPECT_FALSE(kit.channel_playing(c)) << c;
    // Silencing the pairs must also clear playing in the cache, or idle samples would still count
    // as busy when a slot has to be freed.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(player.cache_slot(j).playing, 0);
    // Period 0 plays nothing.
    player.play_sample(0, "A.SAM");
    EXPECT_FALSE(kit.channel_playing(0));
}

TEST_F(MusicPlayerTest, SampleFilesThatCannotPlay) {
    write_sample("TINY.SAM", 3);
    write_sample("HUGE.SAM", 70000);
    player.start_sound();
    // Three refusals share one code: a file of 3 bytes, a file that does not exist, and a name
    // that leads out of the directory.
    player.play_sample(428, "TINY.SAM");
    player.play_sample(428, "NOWHERE.SAM");
    player.play_sample(428, "../TINY.SAM");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x3501, 0x3501, 0x3501}));
    EXPECT_EQ(t.reporter.reports()[0].message, "Error loading SAM");

    // A long file is cut to 65500 bytes: at a frame a point it ends there.
    t.reporter.clear();
    player.play_sample(81, "HUGE.SAM");  // 44305 Hz
    const double step = 44305.0 / AUDIO_RATE;
    // step is points per frame, so 65500 / step is the frame where the cut sample ends. The sample
    // began with now at 0; 10 frames before that end it must still sound, and 10 after it must
    // not. All 70000 bytes would play on past both checks.
    now = static_cast<uint64_t>(65500 / step) - 10;
    EXPECT_TRUE(kit.channel_playing(0));
    now += 20;
    EXPECT_FALSE(kit.channel_playing(0));
    EXPECT_TRUE(t.reporter.reports().empty());

    // No memory for the data.
    t.platform.memory.set_limit(t.platform.memory.used_bytes() + 100);
    write_sample("OTHER.SAM", 4000);
    player.play_sample(428, "OTHER.SAM");
    EXPECT_EQ(codes(), (std::vector<uint16_t>{0x2A01}));
}

// "S<j>.SAM", built piece by piece (GCC 12 misreads "literal" + string).
std::string sample_name(int j) {
    std::string name = "S";
    name += std::to_string(j);
    name += ".SAM";
    return name;
}

TEST_F(MusicPlayerTest, TheCacheGivesUpItsLeastUsedIdleSample) {
    player.start_sound();
    // Makes one file more than the 16 loaded below, so that the last load has to push one out.
    for (int j = 0; j < 17; ++j) write_sample(sample_name(j), 100);
    for (int j = 0; j < 16; ++j) {
        const std::string name = sample_name(j);
        // Slots fill from 0 upwards and load_sam() returns the slot taken, so S<j> sits in slot j
        // for the checks that follow.
        ASSERT_EQ(player.load_sam(name), j);
        // Every slot used twice but 5 and 9, which are used once.
        if (j != 5 && j != 9) player.load_sam(name);
    }
    EXPECT_EQ(player.load_sam("S16.SAM"), 5) << "the lowest of the least used";
    EXPECT_EQ(player.cache_slot(5).name, "S16.SAM");
    // A sample that is playing goes only when every used one is playing.
    player.play_sample(428, "S9.SAM");
    EXPECT_EQ(player.cache_slot(9).playing, 1);
    EXPECT_EQ(player.free_sample_cache(false), 0);
    EXPECT_EQ(player.cache_slot(5).uses, 0) << "S16 (once, idle) went, not S9";
    EXPECT_GT(player.cache_slot(9).uses, 0);
    // A missing file evicts nothing.
    EXPECT_EQ(player.load_sam("GONE.SAM"), -2);
    // With true, samples that are playing go too, and the cache ends up empty. The result 0 means
    // something was freed; the same call further down returns 1 because nothing is left.
    EXPECT_EQ(player.free_sample_cache(true), 0);
    for (int j = 0; j < SAMPLE_CACHE_SLOTS; ++j) EXPECT_EQ(player.cache_slot(j).uses, 0);
    EXPECT_FALSE(kit.channel_playing(0)) << "freeing silenced its pair";
    EXPECT_EQ(player.free_sample_cache(true), 1);
}

TEST_F(MusicPlayerTest, TheDeviceWithoutSoundEffectsPlaysModulesOnly) {
    write_module("SONG.MOD", 4, "M.K.");
    write_sample("A.SAM", 4000);
    player.setup().device = DEVICE_GUS;
    player.start_sound();
    EXPECT_FALSE(player.plays_sample_effects());
    player.load_mod("SONG.MOD");
    EXPECT_EQ(player.music_state(), MUSIC_MODULE);
    player.play_sample(428, "A.SAM");
    player.spot_sample(428, 1);
    for (int c = 0; c < KIT_CHANNELS; ++c) EXPECT_FALSE(kit.channel_playing(c)) << c;
    // uses stays 0, so play_sample() gave up before it put the file in the cache, not merely
    // before sounding it.
    EXPECT_EQ(player.cache_slot(0).uses, 0);
}

TEST_F(MusicPlayerTest, TheModulesInstrumentsPlayOnThePairs) {
    write_module("SONG.MOD", 4, "M.K.");
    player.start_sound();
    player.spot_sample(428, 1);
    EXPECT_FALSE(kit.channel_playing(0)) << "the silent module has no instruments to speak of";
    player.load_mod("SONG.MOD");
    // The song has four channels, so its first pair is 4 and 5. Instrument 1 is the looped sample
    // that write_module() puts first.
    player.spot_sample(428, 1);
    EXPECT_TRUE(kit.channel_playing(4));
    EXPECT_TRUE(kit.channel_playing(5));
    player.spot_sample(428, 9);
    player.spot_sample(0, 1);
    EXPECT_FALSE(kit.channel_playing(6)) << "an unknown instrument and period 0 play nothing";
    // The one successful call took pair 0; the two refused calls did not move the turn on.
    EXPECT_EQ(player.next_pair(), 1);
}

TEST_F(MusicPlayerTest, SwitchingMusicOffKeepsTheNamesAndOnReloads) {
    write_module("SONG.MOD", 4, "M.K.");
    player.start_sound();
    player.load_mod("SONG.MOD");
    // The switch itself is silent, whereas load_mod() with music off reports 0x3201; the empty
    // report list below covers both directions.
    player.set_music_on(false);
    EXPECT_EQ(player.music_state(), MUSIC_NONE);
    EXPECT_FALSE(player.plays_sample_effects());
    EXPECT_EQ(mod_name(), "SONG.MOD");
    EXPECT_EQ(real_mod(), "SONG.MOD");
    // No name is passed in, so the song is found again through the names that were kept. Clearing
    // them when music goes off would leave nothing to reload.
    player.set_music_on(true);
    EXPECT_EQ(player.music_state(), MUSIC_MODULE);
    EXPECT_EQ(real_mod(), "SONG.MOD");
    EXPECT_TRUE(t.reporter.reports().empty());
    // No device: it stays off.
    player.setup().device = DEVICE_NONE;
    player.set_music_on(false);
    player.set_music_on(true);
    EXPECT_FALSE(player.music_on());
}

TEST_F(MusicPlayerTest, BoardChangesStartTheirModulesAndKeepTheSameOne) {
    write_module("SONG.MOD", 4, "M.K.");
    write_module("OTHER.MOD", 6, "6CHN");
    write_sample("A.SAM", 400);
    // switch_to_board() reaches music through the context, so the player under test has to take
    // the place of t.music there.
    t.ctx.music = &player;
    player.start_sound();
    // Boards 1..4 with their modules: the same, "*", another, none.
    const char* names[] = {"SONG.MOD", "song.mod", "*", "OTHER.MOD", ""};
    std::strcpy(t.world->board.header.mod_name, names[0]);
    for (int b = 1; b <= 4; ++b) {
        // The current board is put away with its module name before new_board() replaces it; in
        // the other order the name would be lost.
        t.store.store_current();
        t.store.new_board(b, false);
        std::strcpy(t.world->board.header.mod_name, names[b]);
    }
    ASSERT_TRUE(switch_to_board(t.ctx, 0));
    EXPECT_EQ(player.music_state(), MUSIC_MODULE);
    EXPECT_EQ(real_mod(), "SONG.MOD");
    // A sample moves the pairs on; a module that starts again resets them,
    // so the next pair tells whether the module was loaded again.
    player.play_sample(428, "A.SAM");
    ASSERT_EQ(player.next_pair(), 1);
    // Names are compared without regard to case, so song.mod is the SONG.MOD that already plays.
    ASSERT_TRUE(switch_to_board(t.ctx, 1));
    EXPECT_EQ(player.next_pair(), 1) << "the same module keeps playing";
    ASSERT_TRUE(switch_to_board(t.ctx, 2));
    EXPECT_EQ(player.next_pair(), 1) << "\"*\" keeps what plays";
    EXPECT_EQ(mod_name(), "*");
    ASSERT_TRUE(switch_to_board(t.ctx, 3));
    EXPECT_EQ(player.next_pair(), 0);
    EXPECT_EQ(real_mod(), "OTHER.MOD");
    // OTHER.MOD has six channels, so the pairs now start at 6, which also shows that they were
    // laid out anew.
    EXPECT_EQ(pairs(), (Pairs{{6, 7}, {8, 9}}));
    ASSERT_TRUE(switch_to_board(t.ctx, 4));
    EXPECT_EQ(player.music_state(), MUSIC_SILENT) << "no module: the silent one";
    EXPECT_EQ(real_mod(), "");
    EXPECT_TRUE(t.reporter.reports().empty());
    // The player is destroyed before t, so the context must not be left pointing at it.
    t.ctx.music = &t.music;
}

TEST(SoundSetup, TheMixingRateCode) {
    struct Case {
        uint8_t device, quality;
        int code;
        bool music_on;
    };
    // The code grows by 15 for each step of quality: 0 gives 15, 1 gives 30 and 2 gives 45. Device
    // 6 gives 45 even at quality 0, and device 0 gives 0 at quality 2, with music off.
    for (const Case& c : {Case{0, 2, 0, false}, Case{1, 0, 15, true}, Case{3, 1, 30, true},
                          Case{5, 2, 45, true}, Case{6, 0, 45, true}}) {
        SoundSetup s;
        s.device = c.device;
        s.quality = c.quality;
        s.finish();
        // A uint8_t would be printed as a character, so the cast makes the device readable in a
        // failure message.
        EXPECT_EQ(s.rate_code(), c.code) << int{c.device};
        EXPECT_EQ(s.music_on, c.music_on) << int{c.device};
    }
}

}  // namespace
}  // namespace kw
