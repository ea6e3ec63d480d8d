// The one place where the SDL backend takes events from the window system.
//
// Pumping happens on the main thread whenever the program polls or waits (the
// display's pump and retrace, the input and timer services). The window's own
// events are handled here: a resize redraws the letterbox, F11 switches
// between a window and the full screen. Every other event (keys, mouse,
// closing the window) goes to the listener, which the input service installs
// to turn them into scan codes, typed keys and mouse events.
#pragma once

#include <SDL.h>

#include <functional>

namespace kw {

class SdlEventListener {
public:
    virtual ~SdlEventListener() = default;
    virtual void handle(const SDL_Event& event) = 0;
};

class SdlEvents {
public:
    // `on_window_change` is told when the window's size or mode changed.
    SdlEvents(SDL_Window* window, std::function<void()> on_window_change);

    void pump();
    void set_listener(SdlEventListener* listener) { listener_ = listener; }

    void toggle_fullscreen();
    bool fullscreen() const;
    // A close request that no listener took (so that a program without input
    // service can still be ended).
    bool quit_requested() const { return quit_requested_; }

private:
    SDL_Window* window_;
    std::function<void()> on_window_change_;
    SdlEventListener* listener_ = nullptr;
    bool quit_requested_ = false;
};

}  // namespace kw
