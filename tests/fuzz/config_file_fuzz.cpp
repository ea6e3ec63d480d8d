// Configuration file bytes from outside: "kwarthel.cfg" may hold anything.
// Reading it must keep every setting in its range, whether or not the
// command line gave the sound card, and writing the result back and reading
// it again must give the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shell/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (bool given : {false, true}) {
        kw::StartOptions options;
        kw::SoundConfig config = kw::startup_config(options);
        const kw::ConfigRead read = kw::parse_config(bytes, given, config);
        if (config.device > 6 || config.quality > 2 || config.game_speed < 1 ||
            config.game_speed > 9 || config.sfx_pairs > 4 || config.music_volume < 1 ||
            config.music_volume > 8 || config.sample_volume < 1 || config.sample_volume > 8)
            std::abort();
        kw::finish_sound_settings(config);
        if (read != kw::ConfigRead::READ) continue;
        const auto again = kw::config_bytes(config);
        kw::SoundConfig reread = kw::startup_config(options);
        if (kw::parse_config(again, false, reread) != kw::ConfigRead::READ) std::abort();
        kw::finish_sound_settings(reread);
        if (!(reread == config)) std::abort();
    }
    return 0;
}
