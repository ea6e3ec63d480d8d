// What the world side asks of the music code: stopping the music, starting a
// board's module by name, the music volume, and freeing cached samples when
// conventional memory runs short. The sound unit provides the real one;
// tests use a recording one.
//
// load_mod keeps the names the way the music code does: it sets the board's
// mod_name and the game's real_mod_playing to the module it starts, and "*"
// keeps whatever is playing.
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
    virtual void set_music_volume(uint8_t volume) = 0;
    // Frees the least used cached sample, or every one with `all`; 0 when
    // something was freed, 1 when the cache was empty.
    virtual int free_sample_cache(bool all) = 0;
    // Whether module music is switched on (a device that plays it, and music
    // chosen in the sound setup); what plays nothing says no.
    virtual bool music_on() const { return false; }
};

}  // namespace kw
