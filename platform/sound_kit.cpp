// The sound kit over libxmp and the kit's own sample mixer; see sound_kit.h.
#include "platform/sound_kit.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>

namespace kw {
namespace {

xmp_context context(void* x) {
    return static_cast<xmp_context>(x);
}

// Codes up to 15 take the nearest sample, 16 to 30 interpolate linearly and 31 upwards use
// splines. mix_voices() changes over at the same 15, but stays linear above 30.
int interpolation(int rate_code) {
    if (rate_code <= 15) return XMP_INTERP_NEAREST;
    if (rate_code <= 30) return XMP_INTERP_LINEAR;
    return XMP_INTERP_SPLINE;
}

// play_sample() asks this first: a number in the range means a registered sample, any other an
// instrument of the loaded module.
bool is_cached_number(int number) {
    return number >= KIT_FIRST_SAMPLE && number <= KIT_LAST_SAMPLE;
}

}  // namespace

SoundKit::SoundKit(Audio* audio) : audio_(audio) {
    // Just left of the middle: 7 of 15 gives the left side 8/15 of the level and the right 7/15.
    panning_.fill(7);
}

SoundKit::~SoundKit() {
    shut_down();
}

int SoundKit::start(int rate_code) {
    const bool device = audio_ && audio_->device_open();
    // Without a device the kit can still run for a capture, but then capture() has to be called
    // before start().
    if (!device && !capture_now_) return KIT_NO_OUTPUT;
    {
        std::lock_guard<std::mutex> hold(lock_);
        rate_code_ = rate_code;
        started_ = true;
    }
    // Done after the lock is released, as mix() takes the same lock, which is not recursive.
    if (device) audio_->set_source(this);
    return KIT_READY;
}

void SoundKit::shut_down() {
    if (audio_ && started_ && audio_->device_open()) audio_->set_source(nullptr);
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    release_module();
    // Voices hold bare pointers into the sample data, so they are reset before the data is
    // cleared.
    for (Voice& v : voices_) v = Voice{};
    for (Sample& s : samples_) s.data.clear();
    started_ = false;
}

// Call with lock_ held. Voices on module instruments are reset first, as they point into the
// module's data; then libxmp is taken down in the reverse order of its setup: player, module,
// context.
void SoundKit::release_module() {
    // The module's instruments may be sounding on sample channels.
    for (Voice& v : voices_)
        if (v.active && !is_cached_number(v.number)) v = Voice{};
    if (xmp_) {
        xmp_context x = context(xmp_);
        if (playing_) xmp_end_player(x);
        if (loaded_) xmp_release_module(x);
        xmp_free_context(x);
    }
    xmp_ = nullptr;
    loaded_ = false;
    playing_ = false;
}

// The module is parsed into a fresh context before the lock is taken, so mixing can go on
// meanwhile and a failed load leaves the current module in place. Returns 0 or a negative libxmp
// code. The new module stays silent until start_music().
int SoundKit::load_module(std::span<const uint8_t> bytes, std::array<int, KIT_CHANNELS>& channels) {
    channels.fill(-1);
    if (bytes.empty()) return -XMP_ERROR_FORMAT;
    xmp_context fresh = xmp_create_context();
    if (!fresh) return -XMP_ERROR_SYSTEM;
    const int status =
        xmp_load_module_from_memory(fresh, bytes.data(), static_cast<long>(bytes.size()));
    if (status != 0) {
        xmp_free_context(fresh);
        return status == 0 ? -XMP_ERROR_LOAD : status;
    }
    xmp_module_info info{};
    xmp_get_module_info(fresh, &info);
    // A module with 4 channels fills the first entries with 0, 1, 2, 3 and leaves the others at
    // -1; channels beyond KIT_CHANNELS are not listed.
    const int used = std::clamp(info.mod ? info.mod->chn : 0, 0, KIT_CHANNELS);
    for (int c = 0; c < used; ++c) channels[c] = c;

    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    release_module();
    xmp_ = fresh;
    loaded_ = true;
    return 0;
}

// mix_voices() goes through channels below this count only; a voice on a higher one stays active
// but does not advance.
void SoundKit::set_channels(int count) {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    channels_ = std::clamp(count, 0, KIT_CHANNELS);
}

// Call with lock_ held. The setting is made on a running player, so it is applied again after each
// xmp_start_player().
void SoundKit::apply_interpolation() {
    if (xmp_ && playing_)
        xmp_set_player(context(xmp_), XMP_PLAYER_INTERP, interpolation(rate_code_));
}

void SoundKit::start_music() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    if (!loaded_) return;
    xmp_context x = context(xmp_);
    // A running player is ended first, so a second call starts the music again from the beginning.
    if (playing_) xmp_end_player(x);
    playing_ = xmp_start_player(x, player_rate_, 0) == 0;
    apply_interpolation();
}

void SoundKit::stop_music() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    // playing_ stays true, as the player still exists and must later be closed with
    // xmp_end_player().
    if (playing_) xmp_stop_module(context(xmp_));
}

// Ends the player but keeps the module loaded, so start_music() can play it again and
// play_sample() can still use its instruments.
void SoundKit::end_output() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    if (playing_) xmp_end_player(context(xmp_));
    playing_ = false;
}

void SoundKit::free_module() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    release_module();
}

void SoundKit::jump(int order) {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    if (!playing_) return;
    xmp_module_info info{};
    xmp_get_module_info(context(xmp_), &info);
    // Positions outside the song are ignored: with 20 orders, 0 to 19 are accepted.
    if (!info.mod || order < 0 || order >= info.mod->len) return;
    xmp_set_position(context(xmp_), order);
}

void SoundKit::music_volume(int left, int right) {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    // 63 is full level, 21 a third of it; values outside 0 to 63 are clamped.
    left_ = static_cast<float>(std::clamp(left, 0, 63)) / 63.0f;
    right_ = static_cast<float>(std::clamp(right, 0, 63)) / 63.0f;
}

SoundKit::ModuleShape SoundKit::module_shape() {
    std::lock_guard<std::mutex> hold(lock_);
    ModuleShape shape;
    if (!loaded_) return shape;
    xmp_module_info info{};
    xmp_get_module_info(context(xmp_), &info);
    if (!info.mod) return shape;
    shape.channels = info.mod->chn;
    shape.orders = info.mod->len;
    shape.patterns = info.mod->pat;
    for (int i = 0; i < info.mod->smp; ++i) {
        const xmp_sample& s = info.mod->xxs[i];
        // libxmp gives the length in samples, so 1000 samples of 16 bits count as 2000 bytes.
        shape.sample_bytes.push_back(s.flg & XMP_SAMPLE_16BIT ? s.len * 2 : s.len);
    }
    return shape;
}

int SoundKit::instrument_count() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!loaded_) return 0;
    xmp_module_info info{};
    xmp_get_module_info(context(xmp_), &info);
    return info.mod ? info.mod->ins : 0;
}

int SoundKit::register_sample(int number, std::span<const uint8_t> data) {
    if (!is_cached_number(number) || data.empty() || data.size() > KIT_MAX_SAMPLE)
        return KIT_SAMPLE_REFUSED;
    // Copied and converted before the lock is taken, to keep the mixer waiting less: 0x80 becomes
    // 0, 0xFF becomes 127 and 0x00 becomes -128.
    std::vector<int8_t> copy(data.size());
    // Unsigned data around 128 becomes signed around 0.
    for (size_t i = 0; i < data.size(); ++i) copy[i] = static_cast<int8_t>(data[i] ^ 0x80);
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    // A voice still playing this number points into the old data, so it is reset before the data
    // is replaced.
    for (Voice& v : voices_)
        if (v.active && v.number == number) v = Voice{};
    samples_[number - KIT_FIRST_SAMPLE].data = std::move(copy);
    return KIT_SAMPLE_COPIED;
}

void SoundKit::free_sample(int number) {
    if (!is_cached_number(number)) return;
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    for (Voice& v : voices_)
        if (v.active && v.number == number) v = Voice{};
    samples_[number - KIT_FIRST_SAMPLE].data = {};
}

// The voice is built aside and stored in the channel at the very end, so a refused call leaves
// whatever the channel was playing. It borrows the sample data rather than copying it.
void SoundKit::play_sample(int channel, int number, uint32_t frequency, int volume) {
    if (channel < 0 || channel >= KIT_CHANNELS || frequency == 0) return;
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    Voice v;
    if (is_cached_number(number)) {
        const Sample& s = samples_[number - KIT_FIRST_SAMPLE];
        if (s.data.empty()) return;
        v.data8 = s.data.data();
        v.length = static_cast<uint32_t>(s.data.size());
    } else {
        if (!loaded_ || number < 1) return;
        xmp_module_info info{};
        xmp_get_module_info(context(xmp_), &info);
        if (!info.mod || number > info.mod->ins) return;
        const xmp_instrument& ins = info.mod->xxi[number - 1];
        if (ins.nsm < 1 || !ins.sub) return;
        const int sid = ins.sub[0].sid;
        if (sid < 0 || sid >= info.mod->smp) return;
        const xmp_sample& s = info.mod->xxs[sid];
        if (!s.data || s.len <= 0) return;
        if (s.flg & XMP_SAMPLE_16BIT) {
            v.data16 = reinterpret_cast<const int16_t*>(s.data);
        } else {
            v.data8 = reinterpret_cast<const int8_t*>(s.data);
        }
        v.length = static_cast<uint32_t>(s.len);
        if ((s.flg & XMP_SAMPLE_LOOP) && s.lpe > s.lps && s.lps >= 0) {
            v.loop = true;
            v.loop_start = static_cast<uint32_t>(s.lps);
            // The loop end is cut to the data: with 500 samples, a loop from 100 to 600 becomes
            // 100 to 500. If nothing is left between the ends, the sample plays once.
            v.loop_end = std::min(static_cast<uint32_t>(s.lpe), v.length);
            if (v.loop_end <= v.loop_start) v.loop = false;
        }
    }
    v.number = number;
    v.frequency = frequency;
    v.volume = static_cast<float>(std::clamp(volume, 0, 64)) / 64.0f;
    v.active = true;
    voices_[channel] = v;
}

void SoundKit::silence(int channel) {
    if (channel < 0 || channel >= KIT_CHANNELS) return;
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    voices_[channel] = Voice{};
}

void SoundKit::set_panning(int channel, int panning) {
    if (channel < 0 || channel >= KIT_CHANNELS) return;
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    panning_[channel] = std::clamp(panning, 0, 15);
}

bool SoundKit::channel_playing(int channel) {
    if (channel < 0 || channel >= KIT_CHANNELS) return false;
    std::lock_guard<std::mutex> hold(lock_);
    // During a capture this first mixes up to the present, so a sample that has run out by now is
    // no longer reported as playing.
    catch_up_locked();
    return voices_[channel].active;
}

// The clock counts frames at the given rate. Setting player_rate_ as well makes music started
// afterwards run at that rate from the beginning.
void SoundKit::capture(std::function<uint64_t()> now, int rate) {
    std::lock_guard<std::mutex> hold(lock_);
    capture_now_ = std::move(now);
    capture_rate_ = std::max(rate, 1);
    player_rate_ = capture_rate_;
    captured_.clear();
}

void SoundKit::catch_up() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
}

// Call with lock_ held and before changing any state, so that the frames already due are mixed
// with the old settings. With 400 frames captured and the clock at 1000, it adds 600.
void SoundKit::catch_up_locked() {
    if (!capture_now_) return;
    const uint64_t now = capture_now_();
    const uint64_t have = captured_.size() / AUDIO_CHANNELS;
    if (now <= have) return;
    const size_t frames = static_cast<size_t>(now - have);
    captured_.resize(captured_.size() + frames * AUDIO_CHANNELS, 0.0f);
    // Before start() the new frames stay silent but still count, which keeps later sound at its
    // right time.
    if (started_) mix_locked(captured_.data() + have * AUDIO_CHANNELS, frames, capture_rate_);
}

std::vector<float> SoundKit::captured() {
    std::lock_guard<std::mutex> hold(lock_);
    catch_up_locked();
    return captured_;
}

// Sound is added to what the buffer already holds; before start() the buffer is left as it is.
void SoundKit::mix(float* out, size_t frames, int rate) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!started_) return;
    mix_locked(out, frames, rate);
}

void SoundKit::mix_locked(float* out, size_t frames, int rate) {
    if (rate != player_rate_ && rate > 0) {
        // The device gave a rate of its own: the player follows it.
        player_rate_ = rate;
        if (playing_) {
            xmp_context x = context(xmp_);
            xmp_frame_info where{};
            // The player takes its rate only when started, so it has to be restarted. The position
            // is read before the player ends; only the order is restored, so music resumes at the
            // start of that order.
            xmp_get_frame_info(x, &where);
            xmp_end_player(x);
            playing_ = xmp_start_player(x, player_rate_, 0) == 0;
            apply_interpolation();
            if (playing_) xmp_set_position(x, where.pos);
        }
    }
    mix_music(out, frames, rate);
    mix_voices(out, frames, rate);
}

void SoundKit::mix_music(float* out, size_t frames, int /*rate*/) {
    if (!playing_) return;
    xmp_context x = context(xmp_);
    const size_t chunk = music_buffer_.size() / AUDIO_CHANNELS;
    const float scale = KIT_MUSIC_LEVEL / 32768.0f;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(chunk, frames - done);
        // The last argument, 0, turns off libxmp's loop check, so the song repeats. Any non-zero
        // result ends the music for this call, and the remaining frames get none.
        if (xmp_play_buffer(x, music_buffer_.data(),
                            static_cast<int>(n * AUDIO_CHANNELS * sizeof(int16_t)), 0) != 0) {
            return;
        }
        float* o = out + done * AUDIO_CHANNELS;
        for (size_t i = 0; i < n; ++i) {
            o[2 * i] += static_cast<float>(music_buffer_[2 * i]) * scale * left_;
            o[2 * i + 1] += static_cast<float>(music_buffer_[2 * i + 1]) * scale * right_;
        }
        done += n;
    }
}

void SoundKit::mix_voices(float* out, size_t frames, int rate) {
    const bool linear = rate_code_ > 15;
    for (int c = 0; c < channels_; ++c) {
        Voice& v = voices_[c];
        if (!v.active) continue;
        // Source samples per output frame: 11025 Hz into a 44100 Hz output steps by 0.25. Worked
        // out on each call, so it follows a changed rate.
        v.step = static_cast<double>(v.frequency) / static_cast<double>(std::max(rate, 1));
        const float pan = static_cast<float>(panning_[c]) / 15.0f;
        const float gl = KIT_SAMPLE_LEVEL * v.volume * (1.0f - pan);
        const float gr = KIT_SAMPLE_LEVEL * v.volume * pan;
        const double end = v.loop ? v.loop_end : v.length;
        for (size_t i = 0; i < frames; ++i) {
            if (v.position >= end) {
                if (!v.loop) {
                    v = Voice{};
                    break;
                }
                const double span = v.loop_end - v.loop_start;
                // The overshoot is kept, so the pitch stays even: in a loop from 100 to 300,
                // position 305.5 becomes 105.5.
                v.position = v.loop_start + std::fmod(v.position - v.loop_start, span);
            }
            const uint32_t at = static_cast<uint32_t>(v.position);
            auto point = [&](uint32_t p) {
                if (v.data16) return static_cast<float>(v.data16[p]) / 32768.0f;
                return static_cast<float>(v.data8[p]) / 128.0f;
            };
            float s = point(at);
            if (linear) {
                uint32_t next = at + 1;
                // The last sample has no right neighbour: a loop blends into its start, a single
                // play repeats the sample, and neither reads past the end.
                if (next >= static_cast<uint32_t>(end)) next = v.loop ? v.loop_start : at;
                const float f = static_cast<float>(v.position - at);
                s += (point(next) - s) * f;
            }
            out[2 * i] += s * gl;
            out[2 * i + 1] += s * gr;
            v.position += v.step;
        }
    }
}

}  // namespace kw
