// The headless speaker's recording; see headless_audio.h.
#include "platform/headless/headless_audio.h"

namespace kw {

namespace {

void append(std::vector<SpeakerSpan>& spans, uint16_t frequency, uint64_t ticks) {
    // Dropping empty spans before the merge lets equal neighbours join: a tone held 3 ticks,
    // another for 0, then the first for 2 become one span of 5.
    if (ticks == 0) return;
    if (!spans.empty() && spans.back().frequency == frequency) {
        spans.back().ticks += ticks;
    } else {
        spans.push_back({frequency, ticks});
    }
}

}  // namespace

void HeadlessAudio::change(uint16_t frequency) {
    if (frequency == current_) return;
    const uint64_t now = timer_.ticks();
    append(spans_, current_, now - since_);
    current_ = frequency;
    since_ = now;
}

std::vector<SpeakerSpan> HeadlessAudio::played() const {
    std::vector<SpeakerSpan> out = spans_;
    // Closes the sounding tone in the copy only, so reading does not disturb the recording.
    append(out, current_, timer_.ticks() - since_);
    return out;
}

std::vector<SpeakerSpan> HeadlessAudio::tones() const {
    std::vector<SpeakerSpan> out;
    for (const SpeakerSpan& s : played())
        if (s.frequency) out.push_back(s);
    return out;
}

void HeadlessAudio::clear() {
    spans_.clear();
    // current_ stays, so a tone still sounding is recorded again from this tick.
    since_ = timer_.ticks();
}

}  // namespace kw
