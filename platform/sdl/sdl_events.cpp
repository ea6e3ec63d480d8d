// Taking the window system's events: the window's own here, the rest to the
// input service's listener.
#include "platform/sdl/sdl_events.h"

namespace kw {

// The window is borrowed and must outlive this object; the callback may be empty, as it is tested
// before each call.
SdlEvents::SdlEvents(SDL_Window* window, std::function<void()> on_window_change)
    : window_(window), on_window_change_(std::move(on_window_change)) {}

bool SdlEvents::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain full screen bit, so this holds for either
    // kind of full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlEvents::toggle_fullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (on_window_change_) on_window_change_();
}

void SdlEvents::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    if (on_window_change_) on_window_change_();
                }
                // Over the window the program draws its own pointer.
                if (event.window.event == SDL_WINDOWEVENT_ENTER) SDL_ShowCursor(SDL_DISABLE);
                break;
            case SDL_KEYDOWN:
                // F11 belongs to the window: it never reaches the program.
                if (event.key.keysym.sym == SDLK_F11) {
                    // A held F11 repeats its key-down; only the first press switches, or the
                    // window would flip back and forth. The repeats are still swallowed.
                    if (event.key.repeat == 0) toggle_fullscreen();
                    break;
                }
                if (listener_) listener_->handle(event);
                break;
            case SDL_KEYUP:
                // The release is dropped like the press, so the listener gets no F11 key-up
                // without its key-down.
                if (event.key.keysym.sym == SDLK_F11) break;
                if (listener_) listener_->handle(event);
                break;
            case SDL_QUIT:
                // A listener takes over the close request, and quit_requested() then keeps its
                // value.
                if (listener_) {
                    listener_->handle(event);
                } else {
                    quit_requested_ = true;
                }
                break;
            default:
                if (listener_) listener_->handle(event);
                break;
        }
    }
}

}  // namespace kw
