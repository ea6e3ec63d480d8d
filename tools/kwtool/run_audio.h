// kwtool run's speaker: the run's sound effects play on a recording speaker
// on the run's own virtual clock, and --audio OUT.wav renders what it
// played through the window's synthesis into a 16-bit stereo WAV file at
// 44100 frames a second (the speaker alike in both channels). With the music
// attached, the board modules and the samples play through the sound kit,
// which renders itself in step with the same clock; the WAV mixes them in
// with their panning.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_timer.h"
#include "platform/sound_kit.h"
#include "sound/music_player.h"

namespace kw {
struct Context;
class Speaker;
}  // namespace kw

namespace kw::tool {

// Where kwtool finds the program's data files (the silent module): the
// program directory of a program installed or run from its build folder.
std::filesystem::path kwtool_program_dir();

class RunAudio {
public:
    explicit RunAudio(HeadlessTimer& timer) : timer_(timer), audio_(timer) {}
    ~RunAudio();
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    // The speaker sounds on this audio, driven by the run's clock, and the
    // context's platform has it as its audio.
    void attach(Context& ctx, Speaker& speaker);
    // The music and samples too: a sound kit capturing on the run's clock
    // and the music player over it (the silent module from program_dir)
    // become the context's music and the speaker's sample player.
    void attach_music(Context& ctx, const std::string& program_dir);
    // Writes what was played from the clock's start to now; false when the
    // file cannot be written.
    bool write_wav(const char* path) const;

    const HeadlessAudio& audio() const { return audio_; }

private:
    HeadlessTimer& timer_;
    HeadlessAudio audio_;
    Speaker* speaker_ = nullptr;
    Context* ctx_ = nullptr;
    std::unique_ptr<SoundKit> kit_;
    std::unique_ptr<MusicPlayer> music_;
};

}  // namespace kw::tool
