#include "platform/sdl/sdl_platform.h"

#include "platform/expanded_memory.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_timer.h"

namespace kw {

// In the order they depend on each other: the input listens to the window's
// events and the timer polls the input while it waits.
struct SdlPlatform::Backend {
    SdlDisplay display;
    SdlInput input{display};
    SdlTimer timer{input};
    ExpandedMemory ems;
    MemoryBudget memory;
    Files files;
};

SdlPlatform::SdlPlatform() : backend_(std::make_unique<Backend>()) {
    services_.display = &backend_->display;
    services_.input = &backend_->input;
    services_.timer = &backend_->timer;
    services_.ems = &backend_->ems;
    services_.memory = &backend_->memory;
    services_.files = &backend_->files;
}

SdlPlatform::~SdlPlatform() = default;

}  // namespace kw
