// The display in a real window. The card's state (platform/renderer.h) is
// rendered into a 640 x 350 picture at 70 frames a second and scaled into the
// window keeping the 4:3 shape of the original screen (the 350 lines shown as
// tall as 480 square pixels would be), letterboxed in black. The scaling is
// sharp: the picture is first enlarged by whole pixels, then smoothed only
// the last fraction of the way. The window can be resized; F11 switches to the
// full screen and back; the system pointer is hidden over the window, as the
// program draws its own.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "platform/renderer.h"
#include "platform/sdl/sdl_events.h"

namespace kw {

// The window could not be made (no display, no video driver).
struct SdlDisplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SdlDisplay : public VideoDisplay {
public:
    // Opens the window (width x height; 0 chooses a size that fits the screen).
    explicit SdlDisplay(const char* title = "Kwarthel", int width = 0, int height = 0);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    void wait_retrace() override;
    void pump() override;
    // A VGA colour display.
    DisplayProbe probe() const override { return DisplayProbe{8, -1, -1}; }

    SdlEvents& events() { return *events_; }
    SDL_Window* window() const { return window_.get(); }

    // Where the picture lies in the window's drawable area, in its pixels.
    SDL_Rect picture_rect() const { return dest_; }
    // A point of the window (in window coordinates, as mouse events give them)
    // as a point of the 640 x 350 picture, clamped to it.
    SDL_Point window_to_picture(int x, int y) const;

    // Draws a frame now (what a due frame does): composes it and shows it.
    void draw_frame();
    // Composes the frame in the window's back buffer without showing it (a
    // test reads the buffer's pixels before it is shown and undefined).
    void compose_frame();

private:
    using Clock = std::chrono::steady_clock;
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };

    void layout();
    void present_due_frame();

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> picture_;
    std::unique_ptr<SDL_Texture, TextureDeleter> enlarged_;
    std::unique_ptr<SdlEvents> events_;
    SDL_Rect dest_{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    int out_w_ = 0;
    int out_h_ = 0;
    int enlarged_x_ = 0;
    int enlarged_y_ = 0;
    bool can_enlarge_ = false;
    Clock::time_point next_frame_;
};

}  // namespace kw
