// kwtool run's speaker and --audio; see run_audio.h.
#include "tools/kwtool/run_audio.h"

#include "platform/audio_mixer.h"
#include "platform/platform.h"
#include "platform/wav_file.h"
#include "sound/speaker.h"
#include "tools/kwtool/tool_files.h"
#include "world/context.h"

namespace kw::tool {

RunAudio::~RunAudio() {
    timer_.set_tick_listener(nullptr);
    if (speaker_) speaker_->set_audio(nullptr);
}

void RunAudio::attach(Context& ctx, Speaker& speaker) {
    speaker_ = &speaker;
    speaker.set_audio(&audio_);
    ctx.speaker = &speaker;
    if (ctx.platform) ctx.platform->audio = &audio_;
    timer_.set_tick_listener(&speaker);
}

bool RunAudio::write_wav(const char* path) const {
    const std::vector<SpeakerSpan> spans = audio_.played();
    const std::vector<int16_t> samples = render_speaker_spans(spans, AUDIO_RATE, audio_.source());
    // Through kwtool's one writer, so that a failed write leaves no part of a file.
    Files files;
    return write_whole_file(files, path, wav_bytes(samples, AUDIO_RATE, AUDIO_CHANNELS));
}

}  // namespace kw::tool
