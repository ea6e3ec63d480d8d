// The sound effects' music notation, and the fifty built-in effects.
//
// A note string is read character by character, letters in either case:
//   A..G      a note of the current octave and duration; "#" after it raises
//             it a semitone, "$" lowers it (for that note only: B# is C of
//             the octave above, C$ the B below, within octaves 0..6)
//   0..6      the octave (3 at the start)
//   + -       the octave up or down by one (kept within 0..6)
//   Z T S I Q H W   the duration: 9, 18, 36, 72, 144, 288, 576 ticks (18 at
//             the start; a tick is 2 ms)
//   .  !      the duration times 1.5, or divided by 3, from then on
//   X         a rest of the current duration
//   &name&    notes from here on play the sample file "name" instead of
//             the speaker; a string that ends inside the name ends there
//   _         back to the speaker; when digital sound effects are playing,
//             the string ends here (a string may so hold a sample version and
//             then a speaker version)
// Anything else is skipped. A speaker note of the same semitone as the
// speaker note before it (in any octave) is parted from it by a rest of 1
// tick (2 for notes longer than 9 ticks), taken from its own duration.
// Durations stop at 65535 ticks.
//
// The reading is in interpret_notes; the queue it fills is the Speaker's
// (sound/speaker.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class SamplePlayer;

constexpr int BUILTIN_SFX_COUNT = 50;
constexpr uint16_t REST_FREQUENCY = 1;  // a queue entry's frequency for a rest

// The note strings of the built-in effects, and their names as the
// sound-effect editor shows them; "" for numbers outside 0..49.
std::string_view builtin_sfx(int effect);
std::string_view builtin_sfx_name(int effect);

// The speaker frequency of a semitone (1 = C .. 12 = B) in an octave (0..6),
// and the sample period of the same note.
uint16_t note_frequency(int semitone, int octave);
uint16_t note_period(int semitone, int octave);

// Where a note string's notes go.
class NoteSink {
public:
    virtual ~NoteSink() = default;
    // A speaker entry: a duration in ticks and a frequency (REST_FREQUENCY
    // for a rest).
    virtual void enqueue(uint16_t duration, uint16_t frequency) = 0;
};

// Reads a note string (up to its end or a 0 byte). Speaker entries go to the
// sink unless silenced; sample notes go to the sample player whether
// silenced or not (none: they play nothing, and "_" goes on).
void interpret_notes(std::string_view notes, bool silenced, NoteSink& sink, SamplePlayer* samples);

}  // namespace kw
