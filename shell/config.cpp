/*
 * Converts the sound and speed settings between SoundConfig and the bytes of the configuration
 * file, and reads, replaces or patches that file. Reading starts from the settings of
 * startup_config and overwrites only what the file's form holds, so missing fields keep their
 * earlier values. finish_sound_settings then derives the mixing rate and music flag, and has to
 * run before sound_setup_of, which copies the flag.
 */
#include "shell/config.h"

#include <algorithm>

#include "platform/files.h"

namespace kw {
namespace {

// Indexed by device number, so the order has to match the numbers stored in the file.
constexpr std::string_view DEVICE_NAMES[DEVICE_COUNT] = {
    "None",
    "Soundblaster 1.xx",
    "Soundblaster 2.xx",
    "Soundblaster PRO",
    "Soundblaster 16",
    "Pro Audio Spectrum 16",
    "Gravis Ultra-Sound (cannot play digital sound effects)",
};

constexpr std::string_view QUALITY_NAMES[] = {"Low", "Medium", "High"};

constexpr size_t SPEED_OLDEST = 4;  // where the oldest form keeps its speed

// The caller must make sure that at + 1 is inside the span. Bytes 0x30 0x02 give 0x0230 (560), and
// 0xFF 0xFF give -1.
int16_t word_at(std::span<const uint8_t> b, size_t at) {
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

void put_word(std::array<uint8_t, CONFIG_FILE_SIZE>& b, size_t at, int16_t value) {
    // Going through the unsigned type lets -1 split into 0xFF 0xFF, which word_at reads back as
    // -1.
    const auto v = static_cast<uint16_t>(value);
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint8_t valid_speed(uint8_t speed) {
    return speed == 0 || speed > 9 ? 4 : speed;
}

uint8_t clamp_u8(int value, int low, int high) {
    return static_cast<uint8_t>(std::clamp(value, low, high));
}

}  // namespace

SoundConfig startup_config(const StartOptions& options) {
    SoundConfig c;
    c.port = options.sound_port;
    c.irq = options.sound_irq;
    c.dma = options.sound_dma;
    return c;
}

ConfigRead parse_config(std::span<const uint8_t> b, bool sound_settings_given,
                        SoundConfig& config) {
    if (b.empty()) return ConfigRead::FIRST_RUN;
    const uint8_t form = b[0];
    if (form != CONFIG_FORM_CURRENT && form != CONFIG_FORM_OLDER) {
        // The size test guards the read at offset 4; a shorter file leaves the speed unchanged.
        if (b.size() > SPEED_OLDEST) config.game_speed = valid_speed(b[SPEED_OLDEST]);
        return ConfigRead::FIRST_RUN;
    }
    // A file cut short cannot be read: a first run with the settings as they were.
    const size_t needed = form == CONFIG_FORM_CURRENT ? CONFIG_FILE_SIZE : CONFIG_OLDER_SIZE;
    if (b.size() < needed) return ConfigRead::FIRST_RUN;
    config.device = clamp_u8(b[1], 0, DEVICE_COUNT - 1);
    // The cast makes a negative word large, so -1 becomes 65535 and is cut to 2, not taken as
    // below the range.
    config.quality = std::min<uint16_t>(static_cast<uint16_t>(word_at(b, 2)), 2);
    config.speaker_sfx = b[4] != 0;
    config.game_speed = valid_speed(b[5]);
    config.sfx_pairs = clamp_u8(b[6], 0, 4);
    // Settings from the command line are already in config and must not be overwritten by the
    // file's.
    if (!sound_settings_given) {
        config.port = word_at(b, 7);
        config.dma = word_at(b, 9);
        config.irq = word_at(b, 11);
    }
    // The older form ends at offset 12, so its volumes keep the values config came in with, 8 from
    // startup_config.
    if (form == CONFIG_FORM_CURRENT) {
        config.music_volume = clamp_u8(b[13], 1, 8);
        config.sample_volume = clamp_u8(b[14], 1, 8);
    }
    return ConfigRead::READ;
}

std::array<uint8_t, CONFIG_FILE_SIZE> config_bytes(const SoundConfig& c) {
    std::array<uint8_t, CONFIG_FILE_SIZE> b{};
    b[0] = CONFIG_FORM_CURRENT;
    b[1] = c.device;
    put_word(b, 2, static_cast<int16_t>(c.quality));
    b[4] = c.speaker_sfx ? 1 : 0;
    b[5] = c.game_speed;
    b[6] = c.sfx_pairs;
    put_word(b, 7, c.port);
    put_word(b, 9, c.dma);
    put_word(b, 11, c.irq);
    b[13] = c.music_volume;
    b[14] = c.sample_volume;
    return b;
}

ConfigRead read_config(Files& files, const std::string& path, bool sound_settings_given,
                       SoundConfig& config) {
    File f = files.open(path, OpenMode::READ);
    if (!f.is_open()) return ConfigRead::FIRST_RUN;
    // Only the first 15 bytes matter; anything after them is ignored.
    std::array<uint8_t, CONFIG_FILE_SIZE> bytes{};
    // Only the bytes actually read are passed on, so parse_config can tell a short file from one
    // that really holds zeros.
    const size_t got = f.read(bytes);
    return parse_config(std::span<const uint8_t>(bytes.data(), got), sound_settings_given, config);
}

bool write_config(Files& files, const std::string& path, const SoundConfig& config) {
    const std::array<uint8_t, CONFIG_FILE_SIZE> bytes = config_bytes(config);
    // Written beside the old file and put in its place, so that a full disk
    // never leaves half a file.
    std::string fresh;
    File f = files.create_beside(path, fresh);
    if (!f.is_open()) return false;
    const bool written = f.write(bytes);
    // Closed before the replace, so the new file is complete and no longer open when it takes the
    // old one's name. On failure the new file is removed and the old one is left in place.
    f.close();
    if (!written || !files.replace(fresh, path)) {
        (void)files.remove(fresh);
        return false;
    }
    return true;
}

bool update_config(Files& files, const std::string& path, const SoundConfig& config) {
    File f = files.open(path, OpenMode::UPDATE);
    if (!f.is_open()) return false;
    const uint8_t speed = config.game_speed;
    const uint8_t volumes[2] = {config.music_volume, config.sample_volume};
    // A failed seek skips its write, so the bytes never land at a wrong offset. A failure at
    // offset 13 can leave the speed updated and the volumes old.
    if (!f.seek(5) || !f.write(std::span<const uint8_t>(&speed, 1))) return false;
    return f.seek(13) && f.write(volumes);
}

void finish_sound_settings(SoundConfig& c) {
    if (c.device == DEVICE_NONE) {
        c.mixing_rate = 0;
    } else if (c.device == DEVICE_NO_DIGITAL_SFX) {
        c.mixing_rate = 45;
    } else {
        // Quality 0 gives 15, 1 gives 30 and 2 gives 45; anything higher counts as 2.
        c.mixing_rate = static_cast<uint8_t>(15 * (std::min<uint16_t>(c.quality, 2) + 1));
    }
    c.music_on = c.device != DEVICE_NONE;
}

std::string_view device_name(uint8_t device) {
    return DEVICE_NAMES[std::min<int>(device, DEVICE_COUNT - 1)];
}

std::string_view device_panel_name(uint8_t device) {
    // The full name has 54 characters and would run past the right edge of the panel, whose values
    // start at column 43.
    if (device == DEVICE_NO_DIGITAL_SFX) return "Gravis Ultra-Sound (no sfx)";
    return device_name(device);
}

std::string_view quality_name(uint16_t quality) {
    return QUALITY_NAMES[std::min<uint16_t>(quality, 2)];
}

SoundSetup sound_setup_of(const SoundConfig& config) {
    SoundSetup s;
    s.device = config.device;
    // Limited to 2 before narrowing; a plain cast would turn 256 into 0.
    s.quality = static_cast<uint8_t>(config.quality > 2 ? 2 : config.quality);
    s.pairs = config.sfx_pairs;
    s.music_volume = config.music_volume;
    s.sample_volume = config.sample_volume;
    s.music_on = config.music_on;
    return s;
}

}  // namespace kw
