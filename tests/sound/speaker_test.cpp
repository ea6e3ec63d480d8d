// The speaker's queue, its tick, the numbered effects, the beep and the
// switch, played on the headless platform's virtual clock and recorded as
// the (frequency, ticks) spans the speaker sounded.
#include "sound/speaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "robot/engine_hooks.h"
#include "sound/sample_player.h"
#include "tests/support/test_context.h"
#include "world/world.h"

namespace kw {
namespace {

class SpeakerTest : public ::testing::Test {
protected:
    HeadlessPlatform machine;
    RecordingSamples samples;
    Speaker speaker{&machine.audio, &samples};

    void SetUp() override { machine.timer.set_tick_listener(&speaker); }
    void TearDown() override { machine.timer.set_tick_listener(nullptr); }

    void run_ticks(uint64_t n) { machine.timer.advance_to_tick(machine.timer.ticks() + n); }
    // Runs the clock until the queue is idle and the last note is over.
    void play_out() {
        for (int i = 0; i < 1'000'000 && (speaker.sfx_busy() || machine.audio.sounding()); ++i)
            run_ticks(1);
    }
    std::vector<SpeakerSpan> tones() const { return machine.audio.tones(); }
};

TEST_F(SpeakerTest, TheTickPlaysEachEntryForItsDurationAndOneTick) {
    speaker.play_notes("zcd", false);
    EXPECT_TRUE(speaker.sfx_busy());
    EXPECT_EQ(speaker.queued(), 2u);
    play_out();
    // From the tick that takes an entry until the tick that takes the next.
    EXPECT_EQ(machine.audio.played(), (std::vector<SpeakerSpan>{{0, 1}, {254, 10}, {285, 10}}));
    EXPECT_FALSE(speaker.sfx_busy());

    machine.audio.clear();
    speaker.play_notes("cc", false);
    play_out();
    EXPECT_EQ(machine.audio.played(),
              (std::vector<SpeakerSpan>{{0, 1}, {254, 19}, {0, 3}, {254, 17}}));
}

TEST_F(SpeakerTest, BusyIsClearedWhenTheTickTakesTheLastEntry) {
    speaker.play_notes("zc", false);
    run_ticks(1);  // takes the only entry
    EXPECT_FALSE(speaker.sfx_busy());
    EXPECT_EQ(machine.audio.sounding(), 254);
    run_ticks(9);
    EXPECT_EQ(machine.audio.sounding(), 254);
    run_ticks(1);  // nothing more: the speaker goes off
    EXPECT_EQ(machine.audio.sounding(), 0);
}

TEST_F(SpeakerTest, TheQueueHoldsAt4095AndDropsTheRest) {
    const std::string rests(5000, 'x');
    speaker.play_notes(rests, false);
    EXPECT_EQ(speaker.queued(), 4095u);
    run_ticks(1);  // one entry taken: one more fits
    EXPECT_EQ(speaker.queued(), 4094u);
    speaker.play_notes("c", false);
    speaker.play_notes("d", false);
    EXPECT_EQ(speaker.queued(), 4095u);
    EXPECT_EQ(speaker.queued_entry(4094).frequency, 254);

    // The ring goes on across its end: after most of it was played, new
    // entries follow the old ones in order.
    speaker.stop_sfx();
    speaker.play_notes(std::string(4000, 'x'), false);
    for (int i = 0; i < 3990; ++i) run_ticks(19);
    const size_t left = speaker.queued();
    ASSERT_EQ(left, 10u);
    speaker.play_notes("z" + std::string(200, 'x') + "cdefgab", false);
    EXPECT_EQ(speaker.queued(), left + 207);
    machine.audio.clear();
    play_out();
    EXPECT_EQ(tones(),
              (std::vector<SpeakerSpan>{
                  {254, 10}, {285, 10}, {320, 10}, {339, 10}, {381, 10}, {428, 10}, {480, 10}}));
}

TEST_F(SpeakerTest, AnEffectIsDroppedWhileAnotherPlaysButNotesQueueAfterIt) {
    speaker.play_sfx(31, nullptr);  // Ricochet: one F# of octave 4
    speaker.play_sfx(28, nullptr);  // Shoot: dropped
    EXPECT_EQ(speaker.queued(), 1u);
    speaker.play_notes("zc", true);  // only when idle: dropped too
    EXPECT_EQ(speaker.queued(), 1u);
    speaker.play_notes("zc", false);  // a robot's PLAY: after it
    play_out();
    EXPECT_EQ(tones(), (std::vector<SpeakerSpan>{{720, 19}, {254, 10}}));

    // When idle, an effect plays all of its notes.
    machine.audio.clear();
    speaker.play_sfx(28, nullptr);
    play_out();
    EXPECT_EQ(tones(), (std::vector<SpeakerSpan>{{508, 10}, {254, 9}}));
}

TEST_F(SpeakerTest, NumbersOutsideTheEffectsAndTheEmptyOneAreSilent) {
    for (int n : {-1, 49, 50, 255, 100000}) {
        speaker.play_sfx(n, nullptr);
        EXPECT_FALSE(speaker.sfx_busy()) << n;
    }
}

TEST_F(SpeakerTest, AWorldsOwnEffectsReplaceTheBuiltInOnes) {
    auto world = std::make_unique<World>();
    std::strcpy(world->custom_sfx[0], "zd");
    speaker.play_sfx(0, world.get());  // custom effects off: the built-in Gem
    EXPECT_EQ(speaker.queued(), 7u);
    speaker.stop_sfx();
    world->custom_sfx_on = 1;
    speaker.play_sfx(0, world.get());
    speaker.play_sfx(1, world.get());  // empty: nothing
    play_out();
    EXPECT_EQ(tones(), (std::vector<SpeakerSpan>{{285, 10}}));
    // A field that fills all of its 69 bytes is read no further.
    std::memset(world->custom_sfx[2], 'x', sizeof world->custom_sfx[2]);
    speaker.play_sfx(2, world.get());
    EXPECT_EQ(speaker.queued(), 69u);
}

TEST_F(SpeakerTest, StopSfxEmptiesTheQueueAndSilencesAtOnce) {
    speaker.play_notes("wcdef", false);
    run_ticks(5);
    EXPECT_EQ(machine.audio.sounding(), 254);
    speaker.stop_sfx();
    EXPECT_FALSE(speaker.sfx_busy());
    EXPECT_EQ(speaker.queued(), 0u);
    EXPECT_EQ(machine.audio.sounding(), 0);
    run_ticks(1000);
    EXPECT_EQ(machine.audio.sounding(), 0);
    // The countdown went with it: a new note starts on the next tick.
    speaker.play_notes("zg", false);
    run_ticks(1);
    EXPECT_EQ(machine.audio.sounding(), 381);
}

TEST_F(SpeakerTest, TheErrorBeepSoundsOnlyWhenIdleAndOn) {
    speaker.error_beep();
    play_out();
    EXPECT_EQ(tones(), (std::vector<SpeakerSpan>{{1600, 8}}));

    machine.audio.clear();
    speaker.play_notes("zc", false);
    speaker.error_beep();
    play_out();
    EXPECT_EQ(tones(), (std::vector<SpeakerSpan>{{254, 10}}));

    machine.audio.clear();
    speaker.set_sound_on(false);
    speaker.error_beep();
    EXPECT_FALSE(speaker.sfx_busy());
}

TEST_F(SpeakerTest, WithSpeakerEffectsOffOnlySamplesPlay) {
    speaker.set_sound_on(false);
    speaker.play_notes("cdef&boom&g", false);
    speaker.play_sfx(0, nullptr);
    EXPECT_FALSE(speaker.sfx_busy());
    ASSERT_EQ(samples.played.size(), 1u);
    EXPECT_EQ(samples.played[0], std::make_pair(uint16_t{285}, std::string("boom")));
    run_ticks(100);
    EXPECT_TRUE(tones().empty());

    // Switching off while a note sounds silences it; switching on again
    // plays what comes.
    speaker.set_sound_on(true);
    speaker.play_notes("wc", false);
    run_ticks(3);
    speaker.set_sound_on(false);
    EXPECT_EQ(machine.audio.sounding(), 0);
    run_ticks(1000);
    EXPECT_EQ(machine.audio.sounding(), 0);
    speaker.set_sound_on(true);
    speaker.play_notes("zd", false);
    play_out();
    EXPECT_EQ(tones().back(), (SpeakerSpan{285, 10}));
}

// A world's note strings are outside input: any bytes, any length.
TEST_F(SpeakerTest, HostileNoteStringsNeverOverflow) {
    std::set<uint16_t> frequencies = {REST_FREQUENCY};
    for (int o = 0; o <= 6; ++o)
        for (int s = 1; s <= 12; ++s) frequencies.insert(note_frequency(s, o));
    const std::string alphabet = "abcdefgABCDEFGxXzZtTsSiIqQhHwW0123456789+-#$.!&_ ?";

    std::mt19937 random(1234);
    auto world = std::make_unique<World>();
    world->custom_sfx_on = 1;
    for (int round = 0; round < 3000; ++round) {
        const size_t length = random() % (round % 10 == 0 ? 20000 : 70);
        std::string notes(length, '\0');
        for (char& c : notes) {
            c = random() % 2 ? alphabet[random() % alphabet.size()]
                             : static_cast<char>(random() % 256);
        }
        // Into a field of the world, filled to its end without its 0.
        const size_t slot = random() % 50;
        std::memset(world->custom_sfx[slot], 0, sizeof world->custom_sfx[slot]);
        std::memcpy(world->custom_sfx[slot], notes.data(),
                    std::min(notes.size(), sizeof world->custom_sfx[slot]));
        speaker.play_sfx(static_cast<int>(slot), world.get());
        speaker.play_notes(notes, round % 3 == 0);
        ASSERT_LE(speaker.queued(), 4095u);
        for (size_t i = 0; i < speaker.queued(); i += 97)
            ASSERT_TRUE(frequencies.count(speaker.queued_entry(i).frequency));
        run_ticks(random() % 200);
        if (round % 50 == 0) speaker.stop_sfx();
    }
    for (const auto& [period, name] : samples.played) {
        EXPECT_EQ(name.find('&'), std::string::npos);
        EXPECT_EQ(name.find('\0'), std::string::npos);
    }
}

// The engine's hooks reach the speaker through the context.
TEST(SpeakerHooks, TheEnginePlaysAndStopsEffects) {
    TestContext t;
    Engine engine;
    install_engine_hooks(engine.hooks);
    t.ctx.engine = &engine;
    t.platform.timer.set_tick_listener(&t.speaker);
    engine.hooks.play_sfx(t.ctx, 42);  // Time Out
    EXPECT_TRUE(t.speaker.sfx_busy());
    t.platform.timer.advance_to_tick(t.platform.timer.ticks() + 30);
    EXPECT_EQ(t.platform.audio.tones().front(), (SpeakerSpan{254, 19}));
    engine.hooks.stop_sfx(t.ctx);
    EXPECT_FALSE(t.speaker.sfx_busy());
    EXPECT_EQ(t.platform.audio.sounding(), 0);

    t.world->custom_sfx_on = 1;
    std::strcpy(t.world->custom_sfx[42], "6c");
    engine.hooks.play_sfx(t.ctx, 42);
    t.platform.timer.advance_to_tick(t.platform.timer.ticks() + 2);
    EXPECT_EQ(t.platform.audio.sounding(), 2032);
    // A world's effect that plays a sample reaches the context's samples.
    std::strcpy(t.world->custom_sfx[3], "&BANG.SAM&c");
    engine.hooks.play_sfx(t.ctx, 3);
    ASSERT_EQ(t.samples.played.size(), 1u);
    EXPECT_EQ(t.samples.played[0], std::make_pair(uint16_t{428}, std::string("BANG.SAM")));
    t.platform.timer.set_tick_listener(nullptr);
}

}  // namespace
}  // namespace kw
