// kwtool run's speaker: the run's sound effects play on a recording speaker
// on the run's own virtual clock, and --audio OUT.wav renders what it
// played through the window's synthesis into a 16-bit stereo WAV file at
// 44100 frames a second (the speaker alike in both channels; the music and
// samples join through the audio's source when there are any).
#pragma once

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_timer.h"

namespace kw {
struct Context;
class Speaker;
}  // namespace kw

namespace kw::tool {

class RunAudio {
public:
    explicit RunAudio(HeadlessTimer& timer) : timer_(timer), audio_(timer) {}
    ~RunAudio();
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    // The speaker sounds on this audio, driven by the run's clock, and the
    // context's platform has it as its audio.
    void attach(Context& ctx, Speaker& speaker);
    // Writes what was played from the clock's start to now; false when the
    // file cannot be written.
    bool write_wav(const char* path) const;

    const HeadlessAudio& audio() const { return audio_; }

private:
    HeadlessTimer& timer_;
    HeadlessAudio audio_;
    Speaker* speaker_ = nullptr;
};

}  // namespace kw::tool
