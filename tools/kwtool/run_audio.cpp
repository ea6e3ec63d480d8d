// kwtool run's speaker and --audio; see run_audio.h.
#include "tools/kwtool/run_audio.h"

#include "platform/audio_mixer.h"
#include "platform/platform.h"
#include "platform/wav_file.h"
#include "shell/program_paths.h"
#include "shell/startup.h"
#include "sound/speaker.h"
#include "tools/kwtool/tool_files.h"
#include "world/context.h"

namespace kw::tool {
namespace {

// Plays back what the kit captured, frame by frame, as the WAV's source.
class CapturedSource : public AudioSource {
public:
    explicit CapturedSource(std::vector<float> frames) : frames_(std::move(frames)) {}
    void mix(float* out, size_t frames, int /*rate*/) override {
        // The bound counts samples, not frames, since out holds AUDIO_CHANNELS values per frame.
        // at_ carries over between calls, so each block goes on where the last stopped; once the
        // capture is used up, the rest of out stays as it was.
        for (size_t i = 0; i < frames * AUDIO_CHANNELS && at_ < frames_.size(); ++i)
            out[i] += frames_[at_++];
    }

private:
    std::vector<float> frames_;
    size_t at_ = 0;
};

}  // namespace

std::filesystem::path kwtool_program_dir() {
    std::error_code error;
    // On Linux this link names the running binary; if it cannot be read, the current directory
    // stands in.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return find_program_paths(self, {}, {}).program_dir;
}

RunAudio::~RunAudio() {
    // The timer and the speaker are held only by reference and pointer, so both must still exist
    // here; they are unhooked before the members they point to are destroyed.
    timer_.set_tick_listener(nullptr);
    if (speaker_) speaker_->set_audio(nullptr);
    if (music_) {
        if (speaker_) speaker_->set_sample_player(nullptr);
        // Cleared only if it is still this player, so one installed since then stays.
        if (ctx_ && ctx_->music == music_.get()) ctx_->music = nullptr;
        music_->stop_sound();
    }
}

void RunAudio::attach_music(Context& ctx, const std::string& program_dir) {
    ctx_ = &ctx;
    kit_ = std::make_unique<SoundKit>(nullptr);
    const HeadlessTimer& timer = timer_;
    // Multiplying before dividing keeps the fraction: at 44100 frames a second, 500000 us gives
    // frame 22050.
    kit_->capture([&timer] { return timer.now_us() * AUDIO_RATE / 1'000'000; }, AUDIO_RATE);
    music_ = std::make_unique<MusicPlayer>(ctx, *kit_, program_dir);
    music_->setup() = default_sound_setup();
    music_->set_program_mode(2);  // a run shows no music warnings
    ctx.music = music_.get();
    // Needs attach() to have run first; without a speaker the player is not connected here.
    if (speaker_) speaker_->set_sample_player(music_.get());
    music_->start_sound();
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
    // A new source starts at frame 0, so each call renders from the beginning.
    CapturedSource music(kit_ ? kit_->captured() : std::vector<float>{});
    AudioSource* source = kit_ ? &music : audio_.source();
    const std::vector<int16_t> samples = render_speaker_spans(spans, AUDIO_RATE, source);
    // Through kwtool's one writer, so that a failed write leaves no part of a file.
    Files files;
    return write_whole_file(files, path, wav_bytes(samples, AUDIO_RATE, AUDIO_CHANNELS));
}

}  // namespace kw::tool
