#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/expanded_memory.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_timer.h"

namespace kw {

// In the order they depend on each other: the input listens to the window's
// events and the timer polls the input while it waits.
struct SdlPlatform::Backend {
    // Opened once, first, so that it outlives the tick thread that drives the
    // speaker; silent when there is no audio device.
    SdlAudio audio;
    SdlDisplay display;
    SdlInput input{display};
    SdlTimer timer{input};
    ExpandedMemory ems;
    MemoryBudget memory;
    Files files;
};

SdlPlatform::SdlPlatform() : backend_(std::make_unique<Backend>()) {
    // Without a window system SDL falls back on drivers that show nothing;
    // the program would then wait for keys nobody can give. They are taken
    // only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        throw std::runtime_error("no window system to open a window on");
    services_.display = &backend_->display;
    services_.input = &backend_->input;
    services_.timer = &backend_->timer;
    services_.ems = &backend_->ems;
    services_.memory = &backend_->memory;
    services_.files = &backend_->files;
    services_.audio = &backend_->audio;
}

SdlPlatform::~SdlPlatform() = default;

}  // namespace kw
