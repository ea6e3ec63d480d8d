// Module files from a world: the first byte chooses the file's name (a name
// ending in WOW makes a "M.K." file eight channels), the rest is the file.
// The music player reads, classifies and converts it and hands it to the kit,
// which plays it and its instruments for a moment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/sound_kit.h"
#include "sound/module_file.h"
#include "sound/music_player.h"
#include "tests/fuzz/fuzz_owners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kw::fuzz::FuzzOwners o;
    if (!o.ready) std::abort();
    const char* name = data[0] & 1 ? "SONG.WOW" : "SONG.MOD";
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    // What the converter writes is a module of the kit's format that the
    // kit reads with the channels the signature gave.
    const kw::ModuleClass kind = kw::classify_module(bytes, name);
    if (kind.kind == kw::ModuleKind::TRACKER) {
        if (auto converted = kw::convert_module(bytes, kind.channels)) {
            if (kw::classify_module(*converted, name).kind != kw::ModuleKind::KIT_FORMAT)
                std::abort();
            kw::SoundKit kit(nullptr);
            std::array<int, kw::KIT_CHANNELS> channels{};
            if (kit.load_module(*converted, channels) != 0) std::abort();
            if (kit.module_shape().channels != kind.channels) std::abort();
        }
    }

    if (!o.write_file(name, bytes)) return 0;
    if (!o.write_file(std::string(kw::SILENT_MODULE_FILE), kw::silent_module())) return 0;
    uint64_t now = 0;
    kw::SoundKit kit(nullptr);
    kit.capture([&now] { return now; }, kw::AUDIO_RATE);
    kw::MusicPlayer player(o.ctx, kit, o.dir.path());
    player.setup().device = kw::DEVICE_SB16;
    player.setup().quality = data[0] >> 1 & 3;
    player.setup().pairs = 2;
    player.setup().finish();
    player.start_sound();
    player.load_mod(name);
    if (player.music_state() == kw::MUSIC_NONE) std::abort();
    if (std::strcmp(o.world->board.header.mod_name, name) != 0) std::abort();
    for (int instrument = 0; instrument < 4; ++instrument) {
        player.spot_sample(static_cast<uint16_t>(60 + 300 * instrument), instrument);
        now += 2000;
    }
    player.jump_mod(data[0]);
    now += 4000;
    for (float f : kit.captured())
        if (!(f > -8.0f && f < 8.0f)) std::abort();
    return 0;
}
