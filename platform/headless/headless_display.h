// The headless display of tests and tools: no window. It keeps the card's
// state for tests to read, renders a picture only when asked, and paces
// nothing: each wait for the retrace counts one frame of a virtual clock and
// returns at once.
#pragma once

#include <functional>

#include "platform/renderer.h"

namespace kw {

class HeadlessDisplay : public VideoDisplay {
public:
    // A VGA colour display unless a test gives other answers.
    HeadlessDisplay() = default;

    void wait_retrace() override;
    // Nothing to draw or handle: there is no window.
    void pump() override {}
    DisplayProbe probe() const override { return probe_; }

    void set_probe(DisplayProbe probe) { probe_ = probe; }
    // Called once for every frame that passes, so that a virtual clock kept
    // elsewhere (the headless timer) can advance with the display's frames.
    void on_frame(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    DisplayProbe probe_{8, -1, -1};
    std::function<void()> listener_;
};

}  // namespace kw
