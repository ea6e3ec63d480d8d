// The music generator's two halves: reading a piece of music written as note
// text (instruments, patterns of four channels, an order) and writing it as a
// four-channel tracker module ("M.K.": 31 samples, patterns of 64 rows) whose
// instruments are synthesised here (square, triangle and noise waves), so the
// default world's music is made entirely by the project.
//
// The note text is described in docs/music.md.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kw::modgen {

constexpr int CHANNELS = 4;
constexpr int ROWS = 64;
constexpr int MAX_SAMPLES = 31;
constexpr int MAX_PATTERNS = 64;
constexpr int MAX_ORDERS = 128;

// A mistake in the note text, at its line and column (both from 1).
struct TextError : std::runtime_error {
    TextError(int line_, int column_, const std::string& what)
        : std::runtime_error(what), line(line_), column(column_) {}
    int line;
    int column;
};

enum class Wave : uint8_t { SQUARE, TRIANGLE, NOISE };

struct Instrument {
    std::string name;
    Wave wave = Wave::SQUARE;
    int volume = 48;  // 0..64
    int duty = 50;    // square only: percent of the cycle spent high
    int decay = 0;    // milliseconds to fade out and stop; 0 sustains (loops)
};

// One cell of a pattern: a note (period 0: none), its sample, an effect.
struct Cell {
    uint16_t period = 0;
    uint8_t sample = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
    bool has_effect = false;
};

struct Pattern {
    std::string name;
    Cell cells[ROWS][CHANNELS] = {};
    int used[CHANNELS] = {};  // rows each channel's lines have filled so far
};

struct Song {
    std::string title;
    int speed = 6;    // ticks a row
    int tempo = 125;  // the tracker's beats a minute
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> orders;  // indices into patterns
};

// Reads note text; throws TextError at the first mistake.
Song parse_song(std::string_view text);

// The module's bytes.
std::vector<uint8_t> write_module(const Song& song);

// The tracker period of a note: semitone 0..11 from C, octave 2..6 where
// octave 4 holds middle C (the synthesised cycle is 32 points long, so the
// tracker's C-2 sounds as middle C). 0 for a note outside the range.
uint16_t note_period(int semitone, int octave);

// The synthesised sample data of an instrument (signed 8-bit points).
std::vector<int8_t> synthesise(const Instrument& instrument, int number);

}  // namespace kw::modgen
