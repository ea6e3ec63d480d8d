// The headless backend's services, owned together: tests and kwtool create
// one, shape it (expanded memory off or small, a small conventional budget,
// a directory and disk space of its own) and hand out its Platform.
#pragma once

#include "platform/expanded_memory.h"
#include "platform/files.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "platform/memory_budget.h"
#include "platform/platform.h"

namespace kw {

struct HeadlessOptions {
    int ems_pages = EMS_DEFAULT_PAGES;  // 0: no expanded memory ("-noems")
    size_t conventional_memory = DEFAULT_CONVENTIONAL_MEMORY;
};

class HeadlessPlatform {
public:
    explicit HeadlessPlatform(const HeadlessOptions& options = {})
        : ems(options.ems_pages), memory(options.conventional_memory) {
        services.display = &display;
        services.input = &input;
        services.timer = &timer;
        // Each frame the display waits for moves the virtual clock on.
        display.on_frame([this] { timer.advance_frame(); });
        services.ems = &ems;
        services.memory = &memory;
        services.files = &files;
        services.audio = &audio;
    }
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    HeadlessDisplay display;
    HeadlessTimer timer;
    HeadlessInput input{timer};  // plays its script against the timer's clock
    HeadlessAudio audio{timer};  // records the speaker against the same clock
    ExpandedMemory ems;
    MemoryBudget memory;
    Files files;
    Platform services;
};

}  // namespace kw
