// The SDL backend's services owned together, for the program kwarthel: the
// window with its display, the keyboard and mouse, the tick thread, and the
// expanded memory, conventional-memory budget and files every backend has.
// This header keeps SDL to itself, so that the program's entry can make the
// backend without including SDL.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace kw {

class SdlPlatform {
public:
    // Opens the window; throws a std::runtime_error when SDL cannot give one
    // (no video device, no window system). SDL's drivers that show nothing
    // (offscreen, dummy) count as none unless SDL_VIDEODRIVER names them.
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Platform& services() { return services_; }

private:
    struct Backend;
    std::unique_ptr<Backend> backend_;
    Platform services_;
};

}  // namespace kw
