// Classifying module files and converting tracker files; see module_file.h.
#include "sound/module_file.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace kw {
namespace {

// The layout adds up: 20 title bytes and 31 records of 30 end at 950, and the 128 orders from 952
// end at 1080, where the signature stands.
constexpr size_t SAMPLE_RECORDS_AT = 20;
constexpr size_t SAMPLE_RECORD_SIZE = 30;
constexpr int TRACKER_SAMPLES = 31;
constexpr size_t SONG_LENGTH_AT = 950;
constexpr size_t ORDERS_AT = 952;
constexpr int ORDER_ENTRIES = 128;
constexpr int ROWS = 64;

// The periods of five octaves, C of the lowest first.
constexpr std::array<uint16_t, 60> PERIODS = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907,  //
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  //
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  //
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  //
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,
};

// The sample rate of middle C by the finetune nibble (0..7 up, 8..15 down).
constexpr std::array<uint16_t, 16> FINETUNE_RATES = {
    8363, 8424, 8485, 8547, 8608, 8671, 8734, 8797, 7894, 7951, 8009, 8067, 8125, 8184, 8244, 8303,
};

// The kit's effects that the conversion writes.
constexpr uint8_t FX_TONE_PORTA = 3;
constexpr uint8_t FX_VIBRATO = 4;
constexpr uint8_t FX_EXTENDED = 14;
constexpr uint8_t FX_SPEED = 15;
constexpr uint8_t FX_ARPEGGIO = 16;
constexpr uint8_t FX_RETRIGGER = 18;
constexpr uint8_t FX_SPECIAL = 30;
constexpr uint8_t FX_TEMPO = 31;
// A flag in the note byte rather than an effect. The highest note is 6 * 16 + 12 = 108, so bit 7
// is free for it.
constexpr uint8_t NO_RETRIGGER = 0x80;

// Tracker files store words high byte first; the kit's format, written by put16 and put32, stores
// the low byte first. None of the three checks bounds or grows the buffer.
uint16_t be16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ends_with_wow(std::string_view name) {
    if (name.size() < 3) return false;
    return strncasecmp(name.data() + name.size() - 3, "WOW", 3) == 0;
}

bool digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

struct SampleInfo {
    uint32_t length = 0;  // bytes
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint8_t finetune = 0;
    uint8_t volume = 0;
    const uint8_t* name = nullptr;
};

// One tracker event as the kit's format writes it.
struct Event {
    uint8_t note = 0;  // 0: none
    uint8_t sample = 0;
    bool has_effect = false;
    uint8_t effect = 0;
    uint8_t param = 0;
};

// The tracker's effect rewritten for the kit's player, with what it means
// for the note.
void convert_effect(uint8_t effect, uint8_t param, Event& e) {
    // The caller must have set e.note already. The flag is added only to a real note: on an empty
    // one it would make the byte non-zero and invent a note.
    const bool note = e.note != 0;
    auto keep = [&](uint8_t fx, uint8_t p) {
        e.has_effect = true;
        e.effect = fx;
        e.param = p;
    };
    switch (effect) {
        case 0:
            if (param) keep(FX_ARPEGGIO, param);
            return;
        case 3:
            if (note) e.note |= NO_RETRIGGER;
            keep(effect, param);
            return;
        case 5:
            if (note) e.note |= NO_RETRIGGER;
            // With no parameter the volume slide half of the effect falls away, and only the slide
            // to the note goes on; effect 6 does the same with its vibrato.
            keep(param ? effect : FX_TONE_PORTA, param);
            return;
        case 6: keep(param ? effect : FX_VIBRATO, param); return;
        case 8: return;
        case 10:
            if (param) keep(effect, param);
            return;
        case 12: keep(effect, std::min<uint8_t>(param, 64)); return;
        case 14: {
            // The high nibble picks the sub-effect and the low one is its value: 0x93 becomes a
            // retrigger with 3, while 0xC3 keeps its whole byte under FX_EXTENDED.
            const uint8_t sub = param >> 4;
            const uint8_t low = param & 15;
            if (sub == 0) return;
            if (sub == 8) {
                keep(FX_SPECIAL, param);
            } else if (sub == 9) {
                if (low) keep(FX_RETRIGGER, low);
            } else if (sub == 13) {
                // A note delay with no note has nothing to delay and is dropped; with one, the
                // flag keeps the note from starting at the head of the row.
                if (!note) return;
                e.note |= NO_RETRIGGER;
                keep(FX_EXTENDED, param);
            } else {
                keep(FX_EXTENDED, param);
            }
            return;
        }
        case 15:
            if (param >= 32) {
                keep(FX_TEMPO, param);
            } else if (param) {
                keep(FX_SPEED, param);
            }
            return;
        default: keep(effect, param); return;
    }
}

}  // namespace

ModuleClass classify_module(std::span<const uint8_t> b, std::string_view name) {
    if (b.size() >= 4 && std::memcmp(b.data(), "GDM\xFE", 4) == 0) {
        return {ModuleKind::KIT_FORMAT, 0};
    }
    if (b.size() < TRACKER_SIGNATURE_AT + 4) return {};
    const uint8_t* s = b.data() + TRACKER_SIGNATURE_AT;
    auto is = [&](const char* sig) { return std::memcmp(s, sig, 4) == 0; };
    int channels = 0;
    if (is("M.K.")) {
        channels = ends_with_wow(name) ? 8 : 4;
    } else if (is("M!K!") || is("FLT4") || is("4CHN")) {
        channels = 4;
    } else if (is("8CHN") || is("FLT8") || is("OCTA")) {
        channels = 8;
    } else if (digit(s[0]) && std::memcmp(s + 1, "CHN", 3) == 0) {
        channels = s[0] - '0';
    } else if (digit(s[0]) && digit(s[1]) && s[2] == 'C' && s[3] == 'H') {
        // "16CH" gives 16; "99CH" gives 99, which the range test below refuses, as it does the 0
        // of an unknown signature.
        channels = (s[0] - '0') * 10 + (s[1] - '0');
    }
    if (channels < 1 || channels > 32) return {};
    return {ModuleKind::TRACKER, channels};
}

uint8_t period_to_note(uint16_t period) {
    if (period == 0) return 0;
    size_t best = 0;
    int best_distance = std::abs(int{PERIODS[0]} - period);
    for (size_t i = 1; i < PERIODS.size(); ++i) {
        const int d = std::abs(int{PERIODS[i]} - period);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    // Period 428 is entry 24: octave 24 / 12 + 2 = 4, semitone 0, byte 4 * 16 + 0 + 1 = 65. The 1
    // added keeps the low nibble at 1..12. Periods off the table's ends take the end entry.
    const size_t octave = best / 12 + 2;
    const size_t semitone = best % 12;
    return static_cast<uint8_t>(octave * 16 + semitone + 1);
}

std::optional<std::vector<uint8_t>> convert_module(std::span<const uint8_t> b, int channels) {
    // A packed event keeps its channel in the low five bits of a byte, beside the flags 32 and 64,
    // so 32 channels are the most that fit.
    if (channels < 1 || channels > 32 || b.size() < TRACKER_PATTERNS_AT) return std::nullopt;

    // The samples, with their loops cut to their ends.
    std::array<SampleInfo, TRACKER_SAMPLES> samples{};
    for (int i = 0; i < TRACKER_SAMPLES; ++i) {
        const size_t at = SAMPLE_RECORDS_AT + SAMPLE_RECORD_SIZE * i;
        SampleInfo& s = samples[i];
        s.name = b.data() + at;
        s.length = uint32_t{be16(b, at + 22)} * 2;
        s.finetune = b[at + 24] & 15;
        s.volume = std::min<uint8_t>(b[at + 25], 64);
        s.loop_start = uint32_t{be16(b, at + 26)} * 2;
        s.loop_length = uint32_t{be16(b, at + 28)} * 2;
        // A loop starting at or past the end is dropped; one running over is cut: length 1000,
        // start 800, loop 400 leaves 200.
        if (s.loop_start >= s.length) {
            s.loop_start = 0;
            s.loop_length = 0;
        } else if (s.loop_start + s.loop_length > s.length) {
            s.loop_length = s.length - s.loop_start;
        }
    }
    // Only empty samples at the end are dropped. One in the middle keeps its place, or the numbers
    // in the events would point at the wrong samples.
    int count = TRACKER_SAMPLES;
    while (count > 0 && samples[count - 1].length == 0) --count;

    const int song_length = std::clamp<int>(b[SONG_LENGTH_AT], 1, ORDER_ENTRIES);
    int patterns = 0;
    // All 128 entries count, even those past the song's length, because the sample data starts
    // after the last stored pattern. With four channels and a highest entry of 9, that is 1084 +
    // 1024 * 10 = 11324.
    for (int i = 0; i < ORDER_ENTRIES; ++i) patterns = std::max(patterns, b[ORDERS_AT + i] + 1);
    const size_t row_bytes = size_t{4} * channels;
    const size_t pattern_bytes = row_bytes * ROWS;
    const size_t data_at = TRACKER_PATTERNS_AT + pattern_bytes * patterns;
    if (b.size() < data_at) return std::nullopt;

    // Header first as a blank, filled in last.
    std::vector<uint8_t> out(KIT_HEADER_SIZE, 0);
    std::memcpy(out.data(), "GDM\xFE", 4);
    std::memcpy(out.data() + 4, b.data(), 20);  // the song's title
    out[68] = 0x0D;
    out[69] = 0x0A;
    out[70] = 0x1A;
    std::memcpy(out.data() + 71, "GMFS", 4);
    out[75] = 1;  // format version 1.0
    out[76] = 0;
    for (int c = 0; c < 32; ++c) {
        // The tracker's left, right, right, left channels.
        const bool right = (c & 3) == 1 || (c & 3) == 2;
        out[81 + c] = c < channels ? (right ? 15 : 0) : 255;
    }
    out[113] = 64;       // master volume
    out[114] = 6;        // speed
    out[115] = 125;      // tempo
    put16(out, 116, 1);  // converted from a tracker module

    const uint32_t orders_at = static_cast<uint32_t>(out.size());
    out.insert(out.end(), b.begin() + ORDERS_AT, b.begin() + ORDERS_AT + ORDER_ENTRIES);

    const uint32_t sample_headers_at = static_cast<uint32_t>(out.size());
    // The header stores this count less one, so there is at least one sample header, an empty one
    // if need be.
    const int written_samples = std::max(count, 1);
    for (int i = 0; i < written_samples; ++i) {
        const SampleInfo& s = samples[i];
        const size_t at = out.size();
        out.resize(at + KIT_SAMPLE_HEADER_SIZE, 0);
        std::memcpy(out.data() + at, s.name, 22);
        put32(out, at + 45, s.length);
        put32(out, at + 49, s.loop_start);
        put32(out, at + 53, s.loop_start + s.loop_length + 1);
        // Tracker files mark a sample without a loop by a loop of one word, so only loops of more
        // than 7 bytes set the loop bit.
        out[at + 57] = static_cast<uint8_t>(4 | (s.loop_length > 7 ? 1 : 0));
        put16(out, at + 58, FINETUNE_RATES[s.finetune]);
        out[at + 60] = s.volume;
        out[at + 61] = 255;
    }

    const uint32_t patterns_at = static_cast<uint32_t>(out.size());
    std::vector<uint8_t> packed;
    for (int p = 0; p < patterns; ++p) {
        // Two bytes held for the pattern's length, which is known only at the end and counts these
        // two as well.
        packed.assign(2, 0);
        const uint8_t* pattern = b.data() + TRACKER_PATTERNS_AT + pattern_bytes * p;
        for (int row = 0; row < ROWS; ++row) {
            for (int c = 0; c < channels; ++c) {
                const uint8_t* ev = pattern + row * row_bytes + 4 * c;
                const uint16_t period = static_cast<uint16_t>((ev[0] & 15) << 8 | ev[1]);
                Event e;
                // The sample number is split over two bytes. The event 11 AC 5C 40 (hex) holds
                // sample 0x15 = 21, period 0x1AC = 428, effect 12 and parameter 64.
                e.sample = static_cast<uint8_t>((ev[0] & 0xF0) | ev[2] >> 4);
                // No header is written for numbers above count, so such an event names no sample.
                if (e.sample > count) e.sample = 0;
                e.note = period_to_note(period);
                convert_effect(ev[2] & 15, ev[3], e);
                bool note = e.note != 0 || e.sample != 0;
                // The kit's reader counts the channels that events name, so
                // the first row names every channel once, with an empty note
                // where it has nothing to say.
                const bool name_it = p == 0 && row == 0;
                if (!note && !e.has_effect && !name_it) continue;
                // Forces the note bytes for an event that only names its channel. With neither
                // flag set, channel 0 would give the byte 0, which ends the row.
                if (!e.has_effect) note = true;
                packed.push_back(
                    static_cast<uint8_t>(c | (note ? 32 : 0) | (e.has_effect ? 64 : 0)));
                if (note) {
                    packed.push_back(e.note);
                    packed.push_back(e.sample);
                }
                if (e.has_effect) {
                    packed.push_back(e.effect);
                    packed.push_back(e.param);
                }
            }
            // Each event byte carries 32 or 64, so a zero is free to end the row; an empty row is
            // this byte alone.
            packed.push_back(0);
        }
        put16(packed, 0, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    // The sample data, signed made unsigned; what a short file lacks is silence.
    const uint32_t sample_data_at = static_cast<uint32_t>(out.size());
    size_t from = data_at;
    for (int i = 0; i < count; ++i) {
        // The samples lie end to end, so from runs on across them. Flipping the top bit turns
        // -128..127 into 0..255, and a missing byte into the centre, 128.
        for (uint32_t k = 0; k < samples[i].length; ++k, ++from) {
            const uint8_t v = from < b.size() ? b[from] : 0;
            out.push_back(v ^ 0x80);
        }
    }

    put32(out, 118, orders_at);
    out[122] = static_cast<uint8_t>(song_length - 1);
    put32(out, 123, patterns_at);
    out[127] = static_cast<uint8_t>(patterns - 1);
    put32(out, 128, sample_headers_at);
    put32(out, 132, sample_data_at);
    out[136] = static_cast<uint8_t>(written_samples - 1);
    const uint32_t end = static_cast<uint32_t>(out.size());
    put32(out, 137, end);  // no message, scrolly script or picture
    put32(out, 145, end);
    put32(out, 151, end);
    return out;
}

std::vector<uint8_t> silent_module() {
    std::vector<uint8_t> mod(TRACKER_PATTERNS_AT + 4 * ROWS, 0);
    std::memcpy(mod.data(), "silence", 7);
    mod[SONG_LENGTH_AT] = 1;
    std::memcpy(mod.data() + TRACKER_SIGNATURE_AT, "1CHN", 4);
    // Never empty: one channel and exactly one pattern of 4 * 64 bytes pass both of the
    // converter's size checks, since every order is 0.
    return *convert_module(mod, 1);
}

}  // namespace kw
