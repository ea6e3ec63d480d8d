// The audio callback's work for a busy moment: a module of eight channels,
// four sample channels and the speaker, rendered a buffer of 512 frames at a
// time as the window's callback renders them. The "core_percent" counter is
// the share of one core the callback takes (CPU time over the audio's time,
// in per cent); it should stay under 2.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/sound_kit.h"
#include "sound/module_file.h"
#include "tests/bench/bench_check.h"
#include "tests/sound/tracker_builder.h"

namespace kw {
namespace {

std::vector<uint8_t> eight_channel_module() {
    test::TrackerModule m;
    m.channels = 8;
    m.signature = "8CHN";
    m.samples = {{8000, 0, 8000, 0, 64}, {6000, 1000, 5000, 3, 50}};
    const uint16_t periods[] = {428, 339, 285, 214, 254, 170, 143, 190};
    for (int c = 0; c < 8; ++c)
        for (int row = 0; row < 64; row += 4)
            m.events.push_back({0, row, c, periods[(c + row) % 8], static_cast<uint8_t>(1 + c % 2),
                                static_cast<uint8_t>(c % 2 ? 4 : 0), 0x44});
    return *convert_module(m.bytes(), 8);
}

void BM_AudioCallback(benchmark::State& state) {
    constexpr size_t FRAMES = 512;
    SoundKit kit(nullptr);
    kit.capture([] { return uint64_t{0}; }, AUDIO_RATE);
    bench::must(kit.start(45) == KIT_READY, "the kit");
    std::array<int, KIT_CHANNELS> channels{};
    bench::must(kit.load_module(eight_channel_module(), channels) == 0, "the module");
    kit.set_channels(12);
    kit.start_music();
    std::vector<uint8_t> sample(KIT_MAX_SAMPLE);
    for (size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<uint8_t>(i * 7);
    bench::must(kit.register_sample(250, sample) == KIT_SAMPLE_COPIED, "the sample");
    AudioMixer mixer(AUDIO_RATE);
    mixer.set_source(&kit);
    mixer.set_speaker(440);
    std::vector<int16_t> out(FRAMES * AUDIO_CHANNELS);
    int64_t buffers = 0;
    for (auto _ : state) {
        // The samples start again now and then, as effects do.
        if (buffers % 64 == 0)
            for (int c = 8; c < 12; ++c) kit.play_sample(c, 250, 11025 + 2000 * c, 48);
        mixer.render(out.data(), FRAMES);
        benchmark::DoNotOptimize(out.data());
        ++buffers;
    }
    // Time over (audio seconds / 100) is the per cent of a core.
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(buffers) * FRAMES / AUDIO_RATE / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioCallback);

}  // namespace
}  // namespace kw
