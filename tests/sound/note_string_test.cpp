// Note strings to the speaker entries and sample notes they make.
#include "sound/note_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/sample_player.h"
#include "tests/support/test_context.h"

namespace kw {
namespace {

struct Entry {
    uint16_t duration;
    uint16_t frequency;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{" << e.duration << ", " << e.frequency << "}";
}

struct RecordingSink : NoteSink {
    std::vector<Entry> entries;
    void enqueue(uint16_t d, uint16_t f) override { entries.push_back({d, f}); }
};

std::vector<Entry> entries_of(std::string_view notes) {
    RecordingSink sink;
    interpret_notes(notes, false, sink, nullptr);
    return sink.entries;
}

constexpr uint16_t R = REST_FREQUENCY;

struct Case {
    const char* notes;
    std::vector<Entry> expected;
};

TEST(NoteString, EverySymbol) {
    const Case cases[] = {
        // Letters in octave 3 (the start) at 18 ticks (the start), either case.
        {"c", {{18, 254}}},
        {"A", {{18, 428}}},
        {"cdefgab", {{18, 254}, {18, 285}, {18, 320}, {18, 339}, {18, 381}, {18, 428}, {18, 480}}},
        // Octave digits; 7..9 are not octaves and are skipped.
        {"0c", {{18, 31}}},
        {"6b", {{18, 3840}}},
        {"5c1c", {{18, 1016}, {2, R}, {16, 63}}},
        {"7c9", {{18, 254}}},
        // + and - move the octave within 0..6.
        {"+c", {{18, 508}}},
        {"-c", {{18, 127}}},
        {"6+d", {{18, 2280}}},
        {"0-d", {{18, 35}}},
        // Sharps and flats: C# and D$ are the same note; B# is C above, C$ the
        // B below, at most octave 6 and at least 0, for that note only.
        {"c#", {{18, 269}}},
        {"d$", {{18, 269}}},
        {"b#", {{18, 508}}},
        {"6b#", {{18, 2032}}},
        {"c$", {{18, 240}}},
        {"0c$", {{18, 60}}},
        {"b#d", {{18, 508}, {18, 285}}},
        // Durations.
        {"zc", {{9, 254}}},
        {"tc", {{18, 254}}},
        {"sc", {{36, 254}}},
        {"ic", {{72, 254}}},
        {"qc", {{144, 254}}},
        {"hc", {{288, 254}}},
        {"wc", {{576, 254}}},
        // The dot and "!" stay in force for later notes.
        {"i.c", {{108, 254}}},
        {"i.cd", {{108, 254}, {108, 285}}},
        {"i!c", {{24, 254}}},
        {"z!!!c", {{0, 254}}},
        {"w........................c", {{65535, 254}}},
        // Rests.
        {"x", {{18, R}}},
        {"zx", {{9, R}}},
        // A repeated semitone is parted by a rest taken from the note, in any
        // octave; a rest between does not forget the note before.
        {"cc", {{18, 254}, {2, R}, {16, 254}}},
        {"zcc", {{9, 254}, {1, R}, {8, 254}}},
        {"qcc", {{144, 254}, {2, R}, {142, 254}}},
        {"c+c", {{18, 254}, {2, R}, {16, 508}}},
        {"cxc", {{18, 254}, {18, R}, {2, R}, {16, 254}}},
        {"z!!!cc", {{0, 254}, {1, R}, {0, 254}}},
        {"c#d$", {{18, 269}, {2, R}, {16, 269}}},
        // Anything else is skipped; a 0 byte ends the string.
        {"c?;[ ]d\x01\xff", {{18, 254}, {18, 285}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(entries_of(c.notes), c.expected) << '"' << c.notes << '"';
    // The 0 byte inside a longer view.
    EXPECT_EQ(entries_of(std::string_view("c\0d", 3)), (std::vector<Entry>{{18, 254}}));
}

TEST(NoteString, BuiltInEffects) {
    const Case cases[] = {
        // Gem: octaves 5, 4, 3 going down.
        {"5c-gec-gec",
         {{18, 1016}, {18, 762}, {18, 640}, {18, 508}, {18, 381}, {18, 320}, {18, 254}}},
        // Coin: a repeated sharp and a short rest.
        {"6a#a#zx", {{18, 3624}, {2, R}, {16, 3624}, {9, R}}},
        // Need Key: repeats across octaves at a short duration.
        {"s1a#z+a#-a#x", {{36, 113}, {1, R}, {8, 226}, {1, R}, {8, 113}, {9, R}}},
        {"1d#x", {{18, 75}, {18, R}}},
        {"+f#", {{18, 720}}},
        {"z+c-c", {{9, 508}, {1, R}, {8, 254}}},
        {"0a+a-a+a-a",
         {{18, 53}, {2, R}, {16, 107}, {2, R}, {16, 53}, {2, R}, {16, 107}, {2, R}, {16, 53}}},
    };
    const int numbers[] = {0, 4, 11, 26, 31, 28, 15};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(builtin_sfx(numbers[i]), cases[i].notes);
        EXPECT_EQ(entries_of(builtin_sfx(numbers[i])), cases[i].expected) << numbers[i];
    }
    EXPECT_EQ(builtin_sfx_name(0), "Gem");
    EXPECT_EQ(builtin_sfx_name(48), "Goop");
    EXPECT_EQ(builtin_sfx(49), "");
    EXPECT_EQ(builtin_sfx(50), "");
    EXPECT_EQ(builtin_sfx(-1), "");

    // Every built-in effect makes only notes of the tables and rests.
    for (int n = 0; n < BUILTIN_SFX_COUNT; ++n) {
        for (const Entry& e : entries_of(builtin_sfx(n))) {
            EXPECT_GT(e.duration, 0) << n;
            if (e.frequency == R) continue;
            bool in_table = false;
            for (int o = 0; o <= 6; ++o)
                for (int s = 1; s <= 12; ++s) in_table |= note_frequency(s, o) == e.frequency;
            EXPECT_TRUE(in_table) << n << " " << e.frequency;
        }
    }
}

TEST(NoteString, SamplesAndTheUnderscore) {
    RecordingSink sink;
    RecordingSamples samples;
    // Sample notes go to the sample player at the period of the note, even
    // when the speaker is silenced; "_" goes back to the speaker.
    interpret_notes("&BOOM.SAM&c#+a_d", true, sink, &samples);
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(samples.played.size(), 2u);
    EXPECT_EQ(samples.played[0], std::make_pair(uint16_t{404}, std::string("BOOM.SAM")));
    EXPECT_EQ(samples.played[1], std::make_pair(uint16_t{127}, std::string("BOOM.SAM")));

    samples.played.clear();
    interpret_notes("&a.sam&c_d", false, sink, &samples);
    EXPECT_EQ(samples.played.size(), 1u);
    EXPECT_EQ(sink.entries, (std::vector<Entry>{{18, 285}}));

    // With digital sound effects playing, the string ends at "_".
    sink.entries.clear();
    samples.played.clear();
    samples.effects = true;
    interpret_notes("&a.sam&c_d", false, sink, &samples);
    EXPECT_EQ(samples.played.size(), 1u);
    EXPECT_TRUE(sink.entries.empty());
    interpret_notes("c_d", false, sink, &samples);
    EXPECT_EQ(sink.entries, (std::vector<Entry>{{18, 254}}));

    // A name that is not closed ends the string; an empty name is a name.
    sink.entries.clear();
    samples.played.clear();
    samples.effects = false;
    interpret_notes("c&unclosed d", false, sink, &samples);
    interpret_notes("d&", false, sink, &samples);
    EXPECT_EQ(sink.entries, (std::vector<Entry>{{18, 254}, {18, 285}}));
    EXPECT_TRUE(samples.played.empty());
    interpret_notes("&&e", false, sink, &samples);
    ASSERT_EQ(samples.played.size(), 1u);
    EXPECT_EQ(samples.played[0].second, "");

    // Without a sample player sample notes play nothing and "_" goes on.
    sink.entries.clear();
    interpret_notes("&x&c_d", false, sink, nullptr);
    EXPECT_EQ(sink.entries, (std::vector<Entry>{{18, 285}}));
}

}  // namespace
}  // namespace kw
