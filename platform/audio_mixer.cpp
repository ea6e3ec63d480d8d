// The speaker voice and the mixer; see audio_mixer.h.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/timer.h"

namespace kw {

namespace {

// How long the speaker takes to fade in or out.
constexpr double RAMP_SECONDS = 0.001;

// How far before the callback a rendered buffer ends, and how much of its
// distance from there the timeline makes good at each buffer.
constexpr double LEAD_US = 4000.0;
constexpr double FOLLOW = 0.25;

// The correction that smooths a square wave's jump at phase 0 over one
// frame on either side (a polynomial band-limited step).
double smooth_edge(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

SpeakerVoice::SpeakerVoice(int rate)
    : rate_(std::max(rate, 1)), ramp_(1.0 / (std::max(rate, 1) * RAMP_SECONDS)) {}

void SpeakerVoice::set_frequency(uint16_t frequency) {
    target_ = frequency < 2 ? 0 : frequency;
    // While fading out, the wave goes on at the frequency it had.
    if (target_) step_ = std::min(target_ / rate_, 0.5);
}

void SpeakerVoice::render(float* out, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        if (target_) {
            gain_ = std::min(1.0, gain_ + ramp_);
        } else if (gain_ > 0.0) {
            gain_ = std::max(0.0, gain_ - ramp_);
        }
        if (gain_ <= 0.0) {
            // Fully silent: the next tone starts at the top of its wave.
            phase_ = 0.0;
            continue;
        }
        double half = phase_ + 0.5;
        if (half >= 1.0) half -= 1.0;
        const double square =
            (phase_ < 0.5 ? 1.0 : -1.0) + smooth_edge(phase_, step_) - smooth_edge(half, step_);
        const float v = static_cast<float>(square * gain_) * SPEAKER_LEVEL;
        out[2 * i] += v;
        out[2 * i + 1] += v;
        phase_ += step_;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
}

AudioMixer::AudioMixer(int rate) : rate_(std::max(rate, 1)), voice_(rate_) {}

void AudioMixer::render(int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, CHUNK);
        std::fill_n(mix_.begin(), n * AUDIO_CHANNELS, 0.0f);
        voice_.set_frequency(speaker_.load(std::memory_order_relaxed));
        voice_.render(mix_.data(), n);
        // The music and the samples join the speaker here.
        if (AudioSource* source = source_.load(std::memory_order_acquire))
            source->mix(mix_.data(), n, rate_);
        for (size_t i = 0; i < n * AUDIO_CHANNELS; ++i) {
            const float v = std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f;
            out[i] = static_cast<int16_t>(std::lround(v));
        }
        out += n * AUDIO_CHANNELS;
        frames -= n;
    }
}

void SpeakerTimeline::change(uint16_t frequency, int64_t at_us) {
    std::lock_guard<std::mutex> hold(producers_);
    // The tick turns an idle speaker off on every tick: only changes count.
    if (frequency == latest_.load(std::memory_order_relaxed)) return;
    latest_.store(frequency, std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t next = (head + 1) % CAPACITY;
    if (next == tail_.load(std::memory_order_acquire)) {
        // The callback has stalled: it takes the latest tone when it runs.
        overflow_.store(true, std::memory_order_release);
        return;
    }
    ring_[head] = {frequency, at_us};
    head_.store(next, std::memory_order_release);
}

void SpeakerTimeline::render(int16_t* out, size_t frames, int64_t now_us) {
    const double frame_us = 1e6 / mixer_.rate();
    const double buffer_us = static_cast<double>(frames) * frame_us;
    // The buffer ends two ticks before now, so that the changes of its last
    // tick have all been made when it is rendered. The buffers follow one
    // another, drawn gently towards that aim: a device's clock never runs
    // quite at the steady clock's pace.
    const double wanted = static_cast<double>(now_us) - buffer_us - LEAD_US;
    if (!started_ || std::abs(cursor_us_ - wanted) > 2 * buffer_us) {
        cursor_us_ = wanted;
        started_ = true;
    } else {
        cursor_us_ += (wanted - cursor_us_) * FOLLOW;
    }
    size_t tail = tail_.load(std::memory_order_relaxed);
    if (overflow_.exchange(false, std::memory_order_acquire)) {
        tail = head_.load(std::memory_order_acquire);
        tail_.store(tail, std::memory_order_release);
        mixer_.set_speaker(latest_.load(std::memory_order_relaxed));
    }
    size_t done = 0;
    while (done < frames) {
        size_t upto = frames;
        const bool pending = tail != head_.load(std::memory_order_acquire);
        if (pending) {
            const double at = (static_cast<double>(ring_[tail].at_us) - cursor_us_) / frame_us;
            if (at < static_cast<double>(frames))
                upto = at <= static_cast<double>(done) ? done : static_cast<size_t>(at);
        }
        mixer_.render(out + done * AUDIO_CHANNELS, upto - done);
        done = upto;
        if (pending && done < frames) {
            mixer_.set_speaker(ring_[tail].frequency);
            tail = (tail + 1) % CAPACITY;
            tail_.store(tail, std::memory_order_release);
        }
    }
    cursor_us_ += buffer_us;
}

std::vector<int16_t> render_speaker_spans(std::span<const SpeakerSpan> spans, int rate,
                                          AudioSource* source) {
    const uint64_t r = static_cast<uint64_t>(std::max(rate, 1));
    uint64_t total_ticks = 0;
    for (const SpeakerSpan& s : spans) total_ticks += s.ticks;
    std::vector<int16_t> out(total_ticks * r / Timer::TICKS_PER_SECOND * AUDIO_CHANNELS);

    AudioMixer mixer(rate);
    mixer.set_source(source);
    uint64_t tick = 0;
    uint64_t frame = 0;
    for (const SpeakerSpan& s : spans) {
        tick += s.ticks;
        const uint64_t end = tick * r / Timer::TICKS_PER_SECOND;
        mixer.set_speaker(s.frequency);
        mixer.render(out.data() + frame * AUDIO_CHANNELS, end - frame);
        frame = end;
    }
    return out;
}

}  // namespace kw
