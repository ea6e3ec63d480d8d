// Tracker module files made in memory for the tests and the benchmark: a
// header, samples, an order list and patterns, written as the format lays
// them out, so each test shows just the field it is about.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kw::test {

struct TrackerSample {
    uint32_t length = 0;  // bytes, even
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint8_t finetune = 0;
    uint8_t volume = 64;
};

struct TrackerEvent {
    int pattern = 0;
    int row = 0;
    int channel = 0;
    uint16_t period = 0;
    uint8_t sample = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct TrackerModule {
    std::string signature = "M.K.";
    int channels = 4;
    std::vector<TrackerSample> samples;  // up to 31
    std::vector<uint8_t> orders = {0};
    std::vector<TrackerEvent> events;
    // What fills the samples: a square wave of this many points per period.
    uint32_t wave_period = 32;
    // Bytes left off the end of the file.
    size_t cut = 0;

    int patterns() const {
        int p = 0;
        for (uint8_t o : orders) p = std::max(p, o + 1);
        return p;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(1084, 0);
        std::memcpy(b.data(), "test module", 11);
        for (size_t i = 0; i < samples.size() && i < 31; ++i) {
            const TrackerSample& s = samples[i];
            uint8_t* r = b.data() + 20 + 30 * i;
            r[22] = static_cast<uint8_t>(s.length / 2 >> 8);
            r[23] = static_cast<uint8_t>(s.length / 2);
            r[24] = s.finetune;
            r[25] = s.volume;
            r[26] = static_cast<uint8_t>(s.loop_start / 2 >> 8);
            r[27] = static_cast<uint8_t>(s.loop_start / 2);
            r[28] = static_cast<uint8_t>(s.loop_length / 2 >> 8);
            r[29] = static_cast<uint8_t>(s.loop_length / 2);
        }
        b[950] = static_cast<uint8_t>(orders.size());
        b[951] = 127;
        for (size_t i = 0; i < orders.size() && i < 128; ++i) b[952 + i] = orders[i];
        std::memcpy(b.data() + 1080, signature.data(), 4);
        const size_t pattern_bytes = 64 * 4 * static_cast<size_t>(channels);
        b.resize(b.size() + pattern_bytes * patterns(), 0);
        for (const TrackerEvent& e : events) {
            uint8_t* ev =
                b.data() + 1084 + pattern_bytes * e.pattern + 4 * (e.row * channels + e.channel);
            ev[0] = static_cast<uint8_t>((e.sample & 0xF0) | (e.period >> 8 & 15));
            ev[1] = static_cast<uint8_t>(e.period);
            ev[2] = static_cast<uint8_t>((e.sample & 15) << 4 | (e.effect & 15));
            ev[3] = e.param;
        }
        for (const TrackerSample& s : samples)
            for (uint32_t k = 0; k < s.length; ++k)
                b.push_back(static_cast<uint8_t>((k % wave_period) < wave_period / 2 ? 100 : -100));
        b.resize(b.size() - std::min(cut, b.size()));
        return b;
    }
};

}  // namespace kw::test
