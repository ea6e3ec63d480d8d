// What the world side and the robots ask of the music code: stopping the
// music, starting a board's module by name, the module's volume and order
// position, the sample files and module instruments robots play, and freeing
// cached samples when conventional memory runs short. The sound unit provides
// the real one; tests use a recording one.
//
// load_mod keeps the names the way the music code does: it sets the board's
// mod_name and the game's real_mod_playing to the module it starts, and "*"
// keeps whatever is playing.
//
// Module and sample names come from worlds: the music looks for them beside
// the world only (Files::find_beside) and treats a name it may not follow
// (absolute, "..", more than 12 characters) as a missing file.
//
// A period p plays at 3588780 / p hertz (at most 65535): a smaller period is
// a higher pitch. Period 0 plays nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class Music {
public:
    virtual ~Music() = default;
    // Stops and frees the module that plays; empties mod_name and
    // real_mod_playing.
    virtual void stop_music() = 0;
    // Loads and plays a module file; "*" keeps the music that is playing.
    virtual void load_mod(std::string_view name) = 0;
    // The module's volume, 0..255 (255 full), scaled by the player's music
    // volume setting before it reaches the kit (volume_mod).
    virtual void set_music_volume(uint8_t volume) = 0;
    // Frees the least used cached sample, or every one with `all`; 0 when
    // something was freed, 1 when the cache was empty.
    virtual int free_sample_cache(bool all) = 0;

    // The loaded module continues from that order position (jump_mod).
    virtual void jump_mod(int order) = 0;
    // Plays a sample file (a name from a world: untrusted) on the next pair
    // of sound-effect channels at the period's frequency. A file that cannot
    // be played reports through the error box and plays nothing.
    virtual void play_sample(uint16_t period, std::string_view name) = 0;
    // Plays instrument `instrument` of the loaded module on the next pair of
    // sound-effect channels at the period's frequency (spot_sample); an
    // instrument the module lacks plays nothing.
    virtual void spot_sample(uint16_t period, int instrument) = 0;
    // Stops both channels of every sound-effect pair (end_sample).
    virtual void end_sample() = 0;
    // Music is on: a device is configured and the player has not switched
    // music off in the game settings (music_on).
    virtual bool music_on() const = 0;
};

}  // namespace kw
