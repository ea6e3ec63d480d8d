// The note-string reader and its tables; see note_string.h.
#include "sound/note_string.h"

#include <algorithm>
#include <array>

#include "sound/sample_player.h"

namespace kw {

namespace {

// Turns note strings into timed speaker entries or sample plays, and holds the built-in effects
// and pitch tables. interpret_notes makes one pass over a string, carrying octave, duration and
// the speaker-or-sample mode from one character to the next. A note goes through note_frequency to
// the sink, or through note_period to the sample player. The tables are constants and the reading
// state is local to the call, so nothing carries over from one string to the next.
struct BuiltinSfx {
    std::string_view name;
    std::string_view notes;
};

// Indexed by effect number, so the order of the rows matters: moving one changes which sound a
// caller gets for a number.
constexpr std::array<BuiltinSfx, BUILTIN_SFX_COUNT> BUILTIN = {{
    {"Gem", "5c-gec-gec"},
    {"MagicGem", "5c-gec-gec"},
    {"Health", "cge-zcge"},
    {"Ammo", "-c+c+c-g-g-g"},
    {"Coin", "6a#a#zx"},
    {"Life", "-cegeg+c-g+cecegeg+c"},
    {"Lo Bomb", "-cc#dd#e"},
    {"Hi Bomb", "cc#dd#e"},
    {"Key", "4gec-g+ec-ge+c-gec"},
    {"FullKeys", "-gc#-a#a"},
    {"Unlock", "ceg+c-eg+ce-g+ceg"},
    {"Need Key", "s1a#z+a#-a#x"},
    {"InvsWall", "-a-a+e-e+c-c"},
    {"Forest", "zax"},
    {"GateLock", "0a#+a#-a#b+b-b"},
    {"OpenGate", "0a+a-a+a-a"},
    {"Invinco1", "-g+g-g+g+g-g+g-g-g+g-g-tg+g"},
    {"Invinco2", "sc-cqxsg-g+a#-a#xx+g-g+a#-a#"},
    {"Invinco3", "sc-cqxsg-g+f-f+d#-d#+c-ca#-a#2c-c"},
    {"DoorLock", "0g+g-gd#+d#-d#"},
    {"OpenDoor", "0g+gd#+d#"},
    {"Ouch", "c-zgd#c-gd#c"},
    {"Lava", "a#e-a#e-a#e-a#e"},
    {"Death", "+c-gd#cd#c-gd#gd#c-g+c-gd#cd#c-gd#gd#c"},
    {"GameOver", "ic1c+ca#+c1c+cx+d#1c+ca#+c1c+cx+c1c+ca#+c1c+cx+d#1c+c+fc1c+cx"},
    {"GateClse", "0c+c-c+c-c"},
    {"Push", "1d#x"},
    {"Trnsport", "2c+c+c2d#+d#+d#2g+g+g3cd#g"},
    {"Shoot", "z+c-c"},
    {"Break", "1a+a+a"},
    {"NeedAmmo", "-af#-f#a"},
    {"Ricochet", "+f#"},
    {"NeedBomb", "s-d-d-d"},
    {"Place Lo", "c-aec-a"},
    {"Place Hi", "+c-aec-a"},
    {"BombType", "+g-ege-ege"},
    {"Explsion", "1c+c0d#+d#-g+g-c#"},
    {"Entrance", "2cg+e+c2c#g#+f+c#2da+f#+d2d#a#+g+d#"},
    {"Pouch", "cge+c-g+ecge+c-g+ec"},
    {"Potion", "zcd#gd#cd#gd#cd#gd#cd#gd#cfg#fcfg#fcfg#fcfg#fcga#gcga#gcga#gcga#gs+c"},
    {"EmtyChst", "z-a-a-aa-aa"},
    {"Chest", "1c+c-c#+c#-d+d-d#+d#-e+e-ec"},
    {"Time Out", "c-gd#c-zd#gd#c"},
    {"FireOuch", "zc-d#g-cd#"},
    {"StolenGm", "cd#g+cd#g"},
    {"EnemyHit", "z1d#+d#+d#"},
    {"DrgnFire", "z0ca#f+d#cf#"},
    {"Scroll", "cg+c-eda+d-f#eb+e-g#"},
    {"Goop", "1c+c+c+c+c"},
    {"Unused", ""},
}};

// Octave 6, the highest, C .. B; lower octaves halve.
constexpr std::array<uint16_t, 12> TOP_FREQUENCIES = {2032, 2152, 2280, 2416, 2560, 2712,
                                                      2880, 3048, 3232, 3424, 3624, 3840};
// Octave 0, the lowest, C .. B; higher octaves halve.
constexpr std::array<uint16_t, 12> BOTTOM_PERIODS = {3424, 3232, 3048, 2880, 2712, 2560,
                                                     2416, 2280, 2152, 2032, 1920, 1812};

// A .. G as semitones, C = 1 .. B = 12.
constexpr std::array<int, 7> LETTER_SEMITONES = {10, 12, 1, 3, 5, 6, 8};

constexpr int TOP_OCTAVE = 6;
constexpr int START_OCTAVE = 3;
constexpr uint32_t START_DURATION = 18;
// The largest duration the sink's 16-bit argument can hold. The reader computes in 32 bits and
// clamps to this, so its casts lose nothing.
constexpr uint32_t LONGEST = 65535;

// The duration letters and their ticks.
constexpr std::string_view DURATION_LETTERS = "ZTSIQHW";
// Matched by position with DURATION_LETTERS: S is at index 2 and gives 36. No entry may be 0,
// which duration_of returns for other characters.
constexpr std::array<uint32_t, 7> DURATIONS = {9, 18, 36, 72, 144, 288, 576};

// The ticks of a duration letter; 0 for any other character.
uint32_t duration_of(char c) {
    const size_t at = DURATION_LETTERS.find(c);
    return at == std::string_view::npos ? 0 : DURATIONS[at];
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string_view builtin_sfx(int effect) {
    if (effect < 0 || effect >= BUILTIN_SFX_COUNT) return {};
    return BUILTIN[static_cast<size_t>(effect)].notes;
}

std::string_view builtin_sfx_name(int effect) {
    if (effect < 0 || effect >= BUILTIN_SFX_COUNT) return {};
    return BUILTIN[static_cast<size_t>(effect)].name;
}

// Halves the top-octave value once per octave below 6, dropping fractions: A (semitone 10) in
// octave 3 is 3424 >> 3 = 428. Arguments out of range are clamped, not refused.
uint16_t note_frequency(int semitone, int octave) {
    semitone = std::clamp(semitone, 1, 12);
    octave = std::clamp(octave, 0, TOP_OCTAVE);
    return static_cast<uint16_t>(TOP_FREQUENCIES[static_cast<size_t>(semitone - 1)] >>
                                 (TOP_OCTAVE - octave));
}

// Shifts the opposite way to note_frequency, because a period shrinks as the pitch rises: C in
// octave 3 is 3424 >> 3 = 428, and in octave 4 it is 214.
uint16_t note_period(int semitone, int octave) {
    semitone = std::clamp(semitone, 1, 12);
    octave = std::clamp(octave, 0, TOP_OCTAVE);
    return static_cast<uint16_t>(BOTTOM_PERIODS[static_cast<size_t>(semitone - 1)] >> octave);
}

// Silencing only withholds entries from the sink. Octave, duration and mode are still tracked, so
// sample notes in a silenced string keep their pitch and "_" can still end it.
void interpret_notes(std::string_view notes, bool silenced, NoteSink& sink, SamplePlayer* samples) {
    // A note string ends at its 0 byte, as the fields that hold it do.
    notes = notes.substr(0, std::min(notes.find('\0'), notes.size()));
    int octave = START_OCTAVE;
    uint32_t duration = START_DURATION;
    int previous = 0;  // the semitone of the last speaker note; 0 for none
    bool sampling = false;
    std::string_view sample;

    for (size_t i = 0; i < notes.size(); ++i) {
        const char c = upper(notes[i]);
        if (c == '-') {
            if (octave > 0) --octave;
        } else if (c == '+') {
            if (octave < TOP_OCTAVE) ++octave;
        } else if (c == 'X') {
            // A rest leaves previous alone, so in "cxc" the second C still gets its short parting
            // rest.
            if (!silenced) sink.enqueue(static_cast<uint16_t>(duration), REST_FREQUENCY);
        } else if (c >= '0' && c <= '6') {
            octave = c - '0';
        } else if (c == '.') {
            // Dots build on the running duration: 18 becomes 27, then 40. The sum before the clamp
            // is at most 65535 + 32767, which fits 32 bits.
            duration = std::min(LONGEST, duration + duration / 2);
        } else if (c == '!') {
            // Integer division, so repeated marks go 18, 6, 2, 0; a later duration letter sets a
            // fresh value.
            duration /= 3;
        } else if (c >= 'A' && c <= 'G') {
            int semitone = LETTER_SEMITONES[static_cast<size_t>(c - 'A')];
            // A sharp or flat can carry this one note into a neighbouring octave. The saved octave
            // is restored afterwards, so the notes that follow are not shifted.
            const int kept_octave = octave;
            const char next = i + 1 < notes.size() ? notes[i + 1] : '\0';
            if (next == '#') {
                ++i;
                if (++semitone > 12) {
                    // B# in octave 3 becomes C in octave 4; in octave 6 there is nowhere to go, so
                    // it becomes C of octave 6.
                    semitone = 1;
                    if (octave < TOP_OCTAVE) ++octave;
                }
            } else if (next == '$') {
                ++i;
                if (--semitone < 1) {
                    semitone = 12;
                    if (octave > 0) --octave;
                }
            }
            // The sample player gets a period but no duration, and nothing is queued, so sample
            // notes take up no time in the speaker's queue.
            if (sampling) {
                if (samples) samples->play_sample(note_period(semitone, octave), sample);
            } else if (!silenced) {
                const uint16_t frequency = note_frequency(semitone, octave);
                // With the starting values, "cc" queues (18, 254), then a rest of 2 ticks and (16,
                // 254): the pair still lasts 36 ticks in all. Only the semitone is compared, so
                // "c+c" is parted too.
                if (semitone == previous) {
                    // The same note again: a short rest first, so the two are
                    // heard apart.
                    const uint32_t gap = duration <= 9 ? 1 : 2;
                    sink.enqueue(static_cast<uint16_t>(gap), REST_FREQUENCY);
                    sink.enqueue(static_cast<uint16_t>(duration > gap ? duration - gap : 0),
                                 frequency);
                } else {
                    sink.enqueue(static_cast<uint16_t>(duration), frequency);
                    previous = semitone;
                }
            }
            octave = kept_octave;
        } else if (const uint32_t d = duration_of(c)) {
            duration = d;
        } else if (c == '&') {
            const size_t end = notes.find('&', i + 1);
            if (end == std::string_view::npos) return;
            // Cut from notes itself, so the name keeps its original case. It is a view into the
            // caller's text and is valid only while that text is.
            sample = notes.substr(i + 1, end - i - 1);
            sampling = true;
            // Moves to the closing "&", and the loop's own step goes past it; otherwise the
            // letters of the name would be read as notes.
            i = end;
        } else if (c == '_') {
            sampling = false;
            sample = {};
            // In "&boom&c_c" the second C reaches the speaker only when this test fails; otherwise
            // both versions would sound.
            if (samples && samples->plays_sample_effects()) return;
        }
    }
}

}  // namespace kw
