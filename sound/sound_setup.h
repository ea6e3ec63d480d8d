// The sound device settings the music code works with, as the configuration
// step leaves them: start-up fills this from the configuration file and its
// menus, the game settings change the volumes and music_on.
#pragma once

#include <cstdint>

namespace kw {

enum SoundDevice : uint8_t {
    DEVICE_NONE = 0,
    DEVICE_SB1 = 1,
    DEVICE_SB2 = 2,
    DEVICE_SBPRO = 3,
    DEVICE_SB16 = 4,
    DEVICE_PAS16 = 5,
    // Plays music but no digital sound effects.
    DEVICE_GUS = 6,
};

struct SoundSetup {
    uint8_t device = DEVICE_NONE;  // 0..6
    uint8_t quality = 0;           // 0 Low, 1 Medium, 2 High
    uint8_t pairs = 0;             // sound-effect channel pairs, 0..4
    uint8_t music_volume = 8;      // 1..8
    uint8_t sample_volume = 8;     // 1..8
    bool music_on = false;

    // The mixing-rate code: 0 without a device, 15, 30 or 45 by quality, and
    // always 45 for the device that plays no sound effects.
    int rate_code() const {
        if (device == DEVICE_NONE) return 0;
        if (device == DEVICE_GUS) return 45;
        return 15 * (quality > 2 ? 3 : quality + 1);
    }
    // What the configuration step ends with: music is on with any device.
    void finish() { music_on = device != DEVICE_NONE; }
};

}  // namespace kw
