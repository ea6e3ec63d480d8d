// The configuration file "kwarthel.cfg" and the settings it records: the
// digital sound device and its quality, the speaker's sound effects, the game
// speed, the sound-effect channel pairs, the sound card's port, DMA channel
// and interrupt, and the music and sample volumes.
//
// The file is 15 bytes, little-endian:
//
//   0  1  126 ("~"), the current form
//   1  1  device 0..6
//   2  2  quality index 0..2
//   4  1  speaker sound effects: 1 on, 0 off
//   5  1  game speed 1..9
//   6  1  sound-effect channel pairs 0..4
//   7  2  port (-1 autodetect)
//   9  2  DMA channel (255 autodetect)
//  11  2  interrupt (255 autodetect)
//  13  1  music volume 1..8
//  14  1  sample volume 1..8
//
// A file beginning with 127 is the older form without the two volumes; any
// other first byte is the oldest form, of which only a speed at offset 4 is
// used. The sound kit reads SoundConfig as the configuration step left it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/command_line.h"
#include "sound/sound_setup.h"

namespace kw {

class Files;

inline constexpr uint8_t CONFIG_FORM_CURRENT = 126;
inline constexpr uint8_t CONFIG_FORM_OLDER = 127;
inline constexpr size_t CONFIG_FILE_SIZE = 15;
inline constexpr size_t CONFIG_OLDER_SIZE = 13;

inline constexpr int DEVICE_COUNT = 7;
// The one device that cannot play digital sound effects.
inline constexpr uint8_t DEVICE_NO_DIGITAL_SFX = DEVICE_GUS;

struct SoundConfig {
    uint8_t device = DEVICE_NONE;
    uint16_t quality = 0;  // 0 Low, 1 Medium, 2 High
    bool speaker_sfx = true;
    uint8_t game_speed = 4;
    uint8_t sfx_pairs = 2;
    int16_t port = -1;
    int16_t dma = 255;
    int16_t irq = 255;
    uint8_t music_volume = 8;
    uint8_t sample_volume = 8;
    // Worked out at the end of the configuration step: the mixing-rate code
    // (0, or 15, 30, 45 for Low, Medium, High) and whether music plays.
    uint8_t mixing_rate = 0;
    bool music_on = false;

    bool operator==(const SoundConfig&) const = default;
};

// The settings before the file is read: the defaults, with the sound card
// settings of the command line.
SoundConfig startup_config(const StartOptions& options);

enum class ConfigRead : uint8_t {
    READ,       // the current or the older form
    FIRST_RUN,  // missing, unreadable, or the oldest form
};

// Reads a file's bytes into the settings. The port, DMA channel and interrupt
// are taken only when the command line did not set them; values out of their
// ranges are brought back into them (a speed of 0 or above 9 becomes 4).
ConfigRead parse_config(std::span<const uint8_t> bytes, bool sound_settings_given,
                        SoundConfig& config);
// The 15 bytes of the current form.
std::array<uint8_t, CONFIG_FILE_SIZE> config_bytes(const SoundConfig& config);

// The file operations; a file that cannot be read is a first run, one that
// cannot be written leaves the settings for this run only.
ConfigRead read_config(Files& files, const std::string& path, bool sound_settings_given,
                       SoundConfig& config);
bool write_config(Files& files, const std::string& path, const SoundConfig& config);
// Writes the speed at offset 5 and the volumes at 13 and 14 of the existing
// file; nothing when it cannot be opened.
bool update_config(Files& files, const std::string& path, const SoundConfig& config);

// The mixing-rate code and music_on from the device and quality.
void finish_sound_settings(SoundConfig& config);

// What the sound system takes from the settings the step left: the device,
// quality, channel pairs, volumes and whether music plays.
SoundSetup sound_setup_of(const SoundConfig& config);

// The device's name as the device menu lists it (G's on one line).
std::string_view device_name(uint8_t device);
// The device's name as the configuration panel shows it.
std::string_view device_panel_name(uint8_t device);
std::string_view quality_name(uint16_t quality);

}  // namespace kw
