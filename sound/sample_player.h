// What a note string asks of the digital sound: playing a sample file at the
// period of a note, and whether digital sound effects are on at all. The
// music code provides the real one (it plays the sample on the next pair of
// sound-effect channels); tests use a recording one. Without one, sample
// notes play nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

class SamplePlayer {
public:
    virtual ~SamplePlayer() = default;
    // Plays the sample file at the period (a name that cannot be played
    // plays nothing: that is the sample player's concern).
    virtual void play_sample(uint16_t period, std::string_view name) = 0;
    // Digital sound is active on a device that can play sound effects, so a
    // note string's speaker version after its "_" is not needed.
    virtual bool plays_sample_effects() const = 0;
};

}  // namespace kw
