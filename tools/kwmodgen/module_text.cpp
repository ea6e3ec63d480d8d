/*
 * Turns note text into the bytes of a tracker module in two stages that share nothing but a Song.
 * parse_song hands the text line by line to a Reader, which adds to its Song and throws a
 * TextError at the first mistake. Names are looked up among what has been read so far, so an
 * instrument must stand above the channel lines that play it and a pattern above the order lines
 * that list it. write_module then lays out the header, the patterns and the sample data, which
 * synthesise computes from the instruments' settings.
 */
#include "tools/kwmodgen/module_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kw::modgen {
namespace {

// The tracker's periods from C-0 to B-4: five octaves, the range the
// program's module converter knows.
constexpr std::array<uint16_t, 60> PERIODS = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907,  //
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  //
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  //
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  //
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,
};
// These match the ends of PERIODS: five octaves of twelve notes make its 60 entries, so changing
// either bound means changing the table too.
constexpr int LOWEST_OCTAVE = 2;
constexpr int HIGHEST_OCTAVE = 6;

// The points of one cycle of a sustained tone, and the rate the tracker
// plays a sample at for middle C (period 428).
constexpr int CYCLE = 32;
// One cycle of 32 points at this rate repeats 8363 / 32 = 261 times a second, which is the pitch
// of middle C.
constexpr int MIDDLE_C_RATE = 8363;
constexpr int NOISE_LOOP = 4096;
// The peak of a wave in sample steps; it must stay at 127 or below, or the points would not fit a
// signed byte.
constexpr int AMPLITUDE = 100;

// Effect C sets the channel's volume; with parameter 0 it serves as the rest.
constexpr uint8_t FX_VOLUME = 0x0C;
// Effect F carries both speed and tempo: a tracker reads a value below 32 as ticks a row and a
// higher one as beats a minute. The ranges that the speed and tempo statements accept keep the two
// apart.
constexpr uint8_t FX_SPEED = 0x0F;

// A view into the note text, not a copy, so it must not outlive that text. The column goes into
// error messages.
struct Word {
    std::string_view text;
    int column;  // from 1
};

std::vector<Word> words_of(std::string_view line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A word that starts with '#' is a comment to the line's end; inside
        // a word it is a sharp ("c#4").
        if (line[i] == '#') break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        words.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
    }
    return words;
}

// Reads the whole of the word from index "from" on. Empty digits, trailing characters, overflow
// and a value out of range all give the same message, at the column where the number should start:
// in "c4:99", with from 3, that is the word's fourth character.
int number_of(const Word& w, int line, int low, int high, std::string_view what, size_t from = 0) {
    const std::string_view digits = w.text.substr(from);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < low || value > high) {
        std::string message(what);
        message += " must be a whole number from ";
        message += std::to_string(low);
        message += " to ";
        message += std::to_string(high);
        throw TextError(line, w.column + static_cast<int>(from), message);
    }
    return value;
}

std::string quoted(std::string_view s) {
    std::string q = "\"";
    q += s;
    q += '"';
    return q;
}

struct Reader {
    Song song;
    // Points into song.patterns, whose elements can move when it grows, so new_pattern sets it
    // again after adding one. It is null until the first pattern statement.
    Pattern* pattern = nullptr;
    int line = 0;
    int order_line = 0;  // the first order line
    int last_line = 1;   // the last line that holds a statement

    // Numbers start at 1 because sample 0 in a Cell means that no instrument is given.
    int instrument_number(const Word& w, std::string_view name) const {
        for (size_t i = 0; i < song.instruments.size(); ++i)
            if (song.instruments[i].name == name) return static_cast<int>(i) + 1;
        std::string message = "no instrument is named ";
        message += quoted(name);
        throw TextError(line, w.column, message);
    }

    int pattern_index(const Word& w) const {
        for (size_t i = 0; i < song.patterns.size(); ++i)
            if (song.patterns[i].name == w.text) return static_cast<int>(i);
        std::string message = "no pattern is named ";
        message += quoted(w.text);
        throw TextError(line, w.column, message);
    }

    // With too many words the error points at the first extra one, with too few at the statement
    // itself. Callers that accept a longer line call this just when words are lacking, so there it
    // does not return.
    void want(const std::vector<Word>& words, size_t count, std::string_view usage) const {
        if (words.size() == count) return;
        std::string message = "expected: ";
        message += usage;
        throw TextError(line, words.size() > count ? words[count].column : words[0].column,
                        message);
    }

    void instrument(const std::vector<Word>& words) {
        if (words.size() < 3) want(words, 3, "instrument NAME square|triangle|noise [OPTIONS]");
        Instrument in;
        in.name = std::string(words[1].text);
        for (const Instrument& other : song.instruments) {
            if (other.name == in.name) {
                std::string message = "instrument ";
                message += quoted(in.name);
                message += " is given twice";
                throw TextError(line, words[1].column, message);
            }
        }
        if (song.instruments.size() == MAX_SAMPLES)
            throw TextError(line, words[0].column, "more than 31 instruments");
        if (words[2].text == "square") {
            in.wave = Wave::SQUARE;
        } else if (words[2].text == "triangle") {
            in.wave = Wave::TRIANGLE;
        } else if (words[2].text == "noise") {
            in.wave = Wave::NOISE;
        } else {
            throw TextError(line, words[2].column, "the wave must be square, triangle or noise");
        }
        // Options come in pairs of name and value, in any order; when one is repeated, the last
        // value stands. A duty is accepted for every wave but changes the square alone.
        for (size_t i = 3; i < words.size(); i += 2) {
            if (i + 1 == words.size()) {
                std::string message = "a value must follow ";
                message += quoted(words[i].text);
                throw TextError(line, words[i].column, message);
            }
            const Word& value = words[i + 1];
            if (words[i].text == "volume") {
                in.volume = number_of(value, line, 0, 64, "volume");
            } else if (words[i].text == "duty") {
                in.duty = number_of(value, line, 5, 95, "duty");
            } else if (words[i].text == "decay") {
                // The longest decay gives 8363 * 7000 / 1000 = 58541 points, cut to 58540. That is
                // 29270 words, which fits the 16-bit length field in the module.
                in.decay = number_of(value, line, 0, 7000, "decay");
            } else {
                std::string message = "unknown option ";
                message += quoted(words[i].text);
                throw TextError(line, words[i].column, message);
            }
        }
        song.instruments.push_back(std::move(in));
    }

    void new_pattern(const std::vector<Word>& words) {
        want(words, 2, "pattern NAME");
        for (const Pattern& p : song.patterns) {
            if (p.name == words[1].text) {
                std::string message = "pattern ";
                message += quoted(words[1].text);
                message += " is given twice";
                throw TextError(line, words[1].column, message);
            }
        }
        if (song.patterns.size() == MAX_PATTERNS)
            throw TextError(line, words[0].column, "more than 64 patterns");
        song.patterns.emplace_back();
        song.patterns.back().name = std::string(words[1].text);
        pattern = &song.patterns.back();
    }

    // "1 lead: c4:2 e4 g4 | r:4 -" : channel 1 plays on from the row its
    // earlier lines reached, with the instrument "lead".
    void channel_line(const std::vector<Word>& words) {
        // A statement that starts with any single digit arrives here, so "0" and "5" are refused
        // as channels out of range rather than as unknown statements.
        const int channel = number_of(words[0], line, 1, CHANNELS, "the channel") - 1;
        if (!pattern) throw TextError(line, words[0].column, "a channel line outside a pattern");
        if (words.size() < 2 || words[1].text.size() < 2 || words[1].text.back() != ':')
            throw TextError(line, words.size() < 2 ? words[0].column : words[1].column,
                            "expected the instrument's name and a colon (\"1 lead:\")");
        const std::string_view name = words[1].text.substr(0, words[1].text.size() - 1);
        auto sample = static_cast<uint8_t>(instrument_number(words[1], name));
        // A reference, so the advance below is kept in the pattern and a later line for this
        // channel goes on from there.
        int& row = pattern->used[channel];
        // A length stays in force for the items after it until another is given, but not beyond
        // the line. From row 0, "c4:2 e4 g4 | r:4 -" puts notes at rows 0, 2 and 4 and the rest at
        // row 6; the hold starts at row 10 and, also four rows long, ends at row 14.
        int length = 1;
        for (size_t i = 2; i < words.size(); ++i) {
            const Word& w = words[i];
            // Bars are for the reader's eye: they take no rows and are not checked against the
            // beat.
            if (w.text == "|") continue;
            if (w.text.size() > 1 && w.text[0] == '@') {
                // "@snare": the notes after it play on another instrument.
                sample = static_cast<uint8_t>(instrument_number(w, w.text.substr(1)));
                continue;
            }
            const size_t colon = w.text.find(':');
            const std::string_view head = w.text.substr(0, colon);
            if (colon != std::string_view::npos)
                length = number_of(w, line, 1, ROWS, "a length", colon + 1);
            // Checked before the cell is touched. As a length is at least 1, passing this also
            // proves that row is below 64, so the index into cells is in range.
            if (row + length > ROWS) {
                std::string message = "the channel's notes run past row 64 of pattern ";
                message += quoted(pattern->name);
                throw TextError(line, w.column, message);
            }
            Cell& cell = pattern->cells[row][channel];
            if (head == "r") {
                // A rest silences the channel until its next note.
                cell.effect = FX_VOLUME;
                cell.param = 0;
                // Marks the cell as taken, so that set_speed does not overwrite the rest with a
                // speed or tempo.
                cell.has_effect = true;
            } else if (head != "-") {
                // A hold skips this and leaves the cell empty, so the note before it sounds on.
                // The sample number goes with each note because it makes the tracker restore the
                // instrument's volume, which a rest has set to 0.
                cell.period = period_of(w, head);
                cell.sample = sample;
            }
            row += length;
        }
    }

    uint16_t period_of(const Word& w, std::string_view head) const {
        static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // a..g
        uint16_t period = 0;
        if (head.size() >= 2 && head[0] >= 'a' && head[0] <= 'g') {
            int semitone = SEMITONES[head[0] - 'a'];
            size_t at = 1;
            // The first letter is already taken as the note, so a "b" here is a flat: "bb4" is 11
            // - 1 = 10, the B flat of octave 4.
            if (head[at] == '#' || head[at] == 'b') semitone += head[at++] == '#' ? 1 : -1;
            if (at + 1 == head.size() && head[at] >= '0' && head[at] <= '9') {
                int octave = head[at] - '0';
                // b#3 is c4 and cb4 is b3.
                if (semitone == 12) {
                    semitone = 0;
                    ++octave;
                } else if (semitone == -1) {
                    semitone = 11;
                    --octave;
                }
                // The octave is checked after the shift above, so "cb2" and "b#6" fall outside the
                // table, come back as 0 and are reported as errors.
                period = note_period(semitone, octave);
            }
        }
        if (period == 0) {
            std::string message = "not a note from c2 to b6, a rest (r) or a hold (-): ";
            message += quoted(w.text);
            throw TextError(line, w.column, message);
        }
        return period;
    }

    void order(const std::vector<Word>& words) {
        if (words.size() < 2) want(words, 2, "order PATTERN...");
        // Several order lines add up to one list; the first is remembered because parse_song
        // reports a lack of room for speed and tempo there.
        if (order_line == 0) order_line = line;
        for (size_t i = 1; i < words.size(); ++i) {
            if (song.orders.size() == MAX_ORDERS)
                throw TextError(line, words[i].column, "more than 128 orders");
            song.orders.push_back(pattern_index(words[i]));
        }
    }

    void statement(std::string_view text) {
        const std::vector<Word> words = words_of(text);
        if (words.empty()) return;
        // Blank and comment lines return before this, so an error about something absent points at
        // the last real statement and not at the end of the file.
        last_line = line;
        const std::string_view key = words[0].text;
        if (key == "title") {
            // The title is cut from the raw line, not joined from words, so inner spaces and a
            // later "#" are kept. If the title itself starts with "#", words_of has dropped it as
            // a comment and the title is empty.
            const size_t from = static_cast<size_t>(words.size() > 1 ? words[1].column - 1 : 0);
            std::string title(words.size() > 1 ? text.substr(from) : std::string_view());
            while (!title.empty() && (title.back() == ' ' || title.back() == '\r'))
                title.pop_back();
            if (title.size() > 20)
                throw TextError(line, words[1].column + 20, "a title has at most 20 characters");
            song.title = title;
        } else if (key == "speed") {
            want(words, 2, "speed TICKS");
            song.speed = number_of(words[1], line, 1, 31, "speed");
        } else if (key == "tempo") {
            want(words, 2, "tempo BPM");
            song.tempo = number_of(words[1], line, 32, 255, "tempo");
        } else if (key == "instrument") {
            instrument(words);
        } else if (key == "pattern") {
            new_pattern(words);
        } else if (key == "order") {
            order(words);
        } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
            channel_line(words);
        } else {
            std::string message = "unknown statement ";
            message += quoted(key);
            throw TextError(line, words[0].column, message);
        }
    }
};

// Module numbers have the high byte first: 29270 (0x7256) is stored as 0x72, 0x56. Anything above
// 16 bits is cut off.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

// The song's first row gets the speed and tempo, each in a channel that has
// no effect there (the last channels first); false when two are not free.
bool set_speed(Pattern& p, const Song& song) {
    // The last free channel gets the speed and the next free one down the tempo. When just one is
    // free it is still written before false is returned, so callers pass a copy of the pattern.
    const uint8_t values[] = {static_cast<uint8_t>(song.speed), static_cast<uint8_t>(song.tempo)};
    int next = 0;
    for (int c = CHANNELS - 1; c >= 0 && next < 2; --c) {
        Cell& cell = p.cells[0][c];
        if (cell.has_effect) continue;
        cell.effect = FX_SPEED;
        cell.param = values[next++];
        cell.has_effect = true;
    }
    return next == 2;
}

}  // namespace

uint16_t note_period(int semitone, int octave) {
    if (semitone < 0 || semitone > 11 || octave < LOWEST_OCTAVE || octave > HIGHEST_OCTAVE)
        return 0;
    // c4 is (4 - 2) * 12 + 0 = entry 24, period 428; b6 is entry 59, the last.
    return PERIODS[static_cast<size_t>((octave - LOWEST_OCTAVE) * 12 + semitone)];
}

Song parse_song(std::string_view text) {
    Reader r;
    size_t at = 0;
    // The "<=" lets a last line without a newline, or an empty text, through once; at then becomes
    // size + 1 and ends the loop.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        ++r.line;
        r.statement(text.substr(at, end - at));
        at = end + 1;
    }
    if (r.song.patterns.empty()) throw TextError(r.last_line, 1, "the music has no pattern");
    if (r.song.orders.empty()) throw TextError(r.last_line, 1, "the music has no order line");
    // A trial on a copy, so that the lack of room is reported with a line number. The Song is
    // returned without the two effects, because write_module adds them itself and would otherwise
    // need two more free channels.
    Pattern first = r.song.patterns[static_cast<size_t>(r.song.orders.front())];
    if (!set_speed(first, r.song))
        throw TextError(r.order_line, 1,
                        "the first pattern's first row needs two channels without a rest "
                        "for the speed and tempo");
    return r.song;
}

std::vector<int8_t> synthesise(const Instrument& in, int number) {
    // A sustained instrument is one cycle played in a loop (noise: a stretch
    // of noise); a decaying one is written out in full, fading to nothing.
    const size_t length =
        in.decay > 0
            ? static_cast<size_t>(MIDDLE_C_RATE) * static_cast<size_t>(in.decay) / 1000 & ~size_t{1}
            : (in.wave == Wave::NOISE ? NOISE_LOOP : CYCLE);
    // The length is even because the module counts samples in words of two bytes: a decay of 3 ms
    // gives 25 points, cut to 24.
    std::vector<int8_t> points(std::max<size_t>(length, 2));
    // The seed comes from the instrument's number, so repeated runs give the same noise, while
    // moving a noise instrument to another place in the text changes its points.
    uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(number);  // fixed per instrument
    // Rounded down to whole points: duty 50 gives 16 of 32, 5 gives 1 and 95 gives 30, so over the
    // accepted range the square has both a high and a low part.
    const int high = CYCLE * in.duty / 100;
    for (size_t i = 0; i < points.size(); ++i) {
        const int phase = static_cast<int>(i % CYCLE);
        double v = 0;
        switch (in.wave) {
            case Wave::SQUARE: v = phase < high ? 1.0 : -1.0; break;
            case Wave::TRIANGLE:
                // Rises from -1 at phase 0 through 0 at phase 8 to 1 at phase 16, then falls to
                // -0.875 at phase 31, one step short of where the next cycle begins.
                v = phase < CYCLE / 2 ? -1.0 + 4.0 * phase / CYCLE : 3.0 - 4.0 * phase / CYCLE;
                break;
            case Wave::NOISE:
                noise = noise * 1664525u + 1013904223u;
                // Takes the top byte because the low bits of a multiply-and-add generator repeat
                // quickly; 0 to 255 maps to -1 to 1.
                v = static_cast<double>(noise >> 24) / 127.5 - 1.0;
                break;
        }
        if (in.decay > 0)
            v *= std::exp(-5.0 * static_cast<double>(i) / static_cast<double>(points.size()));
        // A fade ends near e^-5, which is 0.67 of a step at full amplitude, so the sound stops
        // without an audible jump.
        points[i] = static_cast<int8_t>(std::lround(v * AMPLITUDE));
    }
    return points;
}

std::vector<uint8_t> write_module(const Song& song) {
    // 20 bytes of title, 31 sample entries of 30, two single bytes, 128 orders and the 4-byte
    // mark: 20 + 930 + 2 + 128 + 4 = 1084.
    constexpr size_t HEADER = 1084;
    constexpr size_t PATTERN_BYTES = ROWS * CHANNELS * 4;
    // A copy, since set_speed writes into the first pattern played and the caller's song must stay
    // as it is.
    std::vector<Pattern> patterns = song.patterns;
    if (song.patterns.empty() || song.orders.empty() ||
        !set_speed(patterns[static_cast<size_t>(song.orders.front())], song))
        throw std::invalid_argument("a song needs an order whose first row has room for its speed");

    // Zero filled, so short names are padded and unused sample entries, order slots and cells read
    // as empty.
    std::vector<uint8_t> out(HEADER + PATTERN_BYTES * patterns.size(), 0);
    std::memcpy(out.data(), song.title.data(), std::min<size_t>(song.title.size(), 20));
    std::vector<std::vector<int8_t>> data;
    for (size_t i = 0; i < song.instruments.size(); ++i) {
        const Instrument& in = song.instruments[i];
        data.push_back(synthesise(in, static_cast<int>(i) + 1));
        // The 31st entry ends at byte 949, just before the order count at 950. A Song built
        // without parse_song must keep to MAX_SAMPLES, or its entries would run over the order
        // list.
        const size_t at = 20 + 30 * i;
        std::memcpy(out.data() + at, in.name.data(), std::min<size_t>(in.name.size(), 22));
        const uint32_t words = static_cast<uint32_t>(data.back().size() / 2);
        put16(out, at + 22, words);
        out[at + 24] = 0;  // finetune
        out[at + 25] = static_cast<uint8_t>(in.volume);
        put16(out, at + 26, 0);
        // A sustained instrument loops over its whole length, 16 words for a 32-point cycle; a
        // decaying one plays once.
        put16(out, at + 28, in.decay > 0 ? 1 : words);  // a loop of one word is none
    }
    out[950] = static_cast<uint8_t>(song.orders.size());
    out[951] = 127;
    for (size_t i = 0; i < song.orders.size(); ++i)
        out[952 + i] = static_cast<uint8_t>(song.orders[i]);
    std::memcpy(out.data() + 1080, "M.K.", 4);
    for (size_t p = 0; p < patterns.size(); ++p) {
        for (int row = 0; row < ROWS; ++row) {
            for (int c = 0; c < CHANNELS; ++c) {
                const Cell& cell = patterns[p].cells[row][c];
                uint8_t* ev = out.data() + HEADER + PATTERN_BYTES * p + (row * CHANNELS + c) * 4;
                // The sample number is split around the 12-bit period. A c4 (428, 0x1AC) on sample
                // 18 (0x12) without an effect becomes 0x11, 0xAC, 0x20, 0x00.
                ev[0] = static_cast<uint8_t>((cell.sample & 0xF0) | (cell.period >> 8));
                ev[1] = static_cast<uint8_t>(cell.period);
                ev[2] = static_cast<uint8_t>((cell.sample & 0x0F) << 4 | (cell.effect & 0x0F));
                ev[3] = cell.param;
            }
        }
    }
    // Samples follow the patterns back to back in instrument order. The module stores no offsets,
    // so a reader finds each one by adding up the lengths before it, and this order must match the
    // header's.
    for (const std::vector<int8_t>& d : data)
        for (int8_t v : d) out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace kw::modgen
