// Sample files from a world: the first two bytes are the period it is played
// at, the rest is the file. The music player caches it and plays it on a
// pair; the kit mixes it for a moment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/sound_kit.h"
#include "sound/module_file.h"
#include "sound/music_player.h"
#include "tests/fuzz/fuzz_owners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    kw::fuzz::FuzzOwners o;
    if (!o.ready) std::abort();
    const uint16_t period = static_cast<uint16_t>(data[0] | data[1] << 8);
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    if (!o.write_file("A.SAM", bytes)) return 0;
    if (!o.write_file(std::string(kw::SILENT_MODULE_FILE), kw::silent_module())) return 0;
    uint64_t now = 0;
    kw::SoundKit kit(nullptr);
    kit.capture([&now] { return now; }, kw::AUDIO_RATE);
    kw::MusicPlayer player(o.ctx, kit, o.dir.path());
    player.setup().device = kw::DEVICE_SB16;
    player.setup().pairs = 1;
    player.setup().finish();
    player.start_sound();
    player.play_sample(period, "A.SAM");
    // Files of fewer than 4 bytes are refused; every other one is cached
    // (period 0 plays nothing and caches nothing).
    const bool cached = player.cache_slot(0).uses > 0;
    if (cached != (period != 0 && bytes.size() >= 4)) std::abort();
    now += 6000;
    player.play_sample(period, "a.sam");
    now += 6000;
    for (float f : kit.captured())
        if (!(f > -2.0f && f < 2.0f)) std::abort();
    player.end_sample();
    return 0;
}
