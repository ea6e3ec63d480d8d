// The display in an SDL window: pacing at 70 frames a second, rendering, and
// the letterboxed, sharp scaling.
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <string>
#include <thread>

namespace kw {
namespace {

// At 70 frames a second this is 14,285,714 ns, the fraction dropped.
constexpr auto FRAME = std::chrono::nanoseconds(1'000'000'000 / FRAMES_PER_SECOND);
// The original screen's shape: 640 x 350 shown as 4:3.
constexpr int SHAPE_W = 4;
constexpr int SHAPE_H = 3;
// Falling further behind than this drops frames instead of drawing a burst.
constexpr int MOST_FRAMES_BEHIND = 3;

}  // namespace

// A constructor that throws never reaches its destructor, so each failure below takes down by hand
// what was already built, with the window and renderer gone before the video subsystem is quit.
SdlDisplay::SdlDisplay(const char* title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw SdlDisplayError(std::string("no video: ") + SDL_GetError());
    }
    if (width <= 0 || height <= 0) {
        // 1.5 times the 640 x 480 shape, smaller when the screen is.
        width = 960;
        height = 720;
        SDL_Rect usable;
        // The 80 leaves room around the picture area for the window's frame. A usable height of
        // 768 gives a window 688 high and 917 wide.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h < height + 80) {
            height = std::max(480, usable.h - 80);
            width = height * SHAPE_W / SHAPE_H;
        }
    }
    window_.reset(SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw SdlDisplayError(std::string("no window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window_.get(), PICTURE_WIDTH / 2, 240);
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) {
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw SdlDisplayError(std::string("no renderer: ") + SDL_GetError());
    }
    SDL_RendererInfo info;
    // The enlarging step draws into a texture, so it needs a renderer that supports render
    // targets. Without one, compose_frame scales the picture straight to the window.
    can_enlarge_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
                   (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, PICTURE_WIDTH, PICTURE_HEIGHT));
    if (!picture_) {
        renderer_.reset();
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw SdlDisplayError(std::string("no texture: ") + SDL_GetError());
    }
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    SDL_ShowCursor(SDL_DISABLE);
    events_ = std::make_unique<SdlEvents>(window_.get(), [this] { layout(); });
    layout();
    next_frame_ = Clock::now();
    draw_frame();
}

SdlDisplay::~SdlDisplay() {
    // The order matters: the events object holds the window and a callback into this display,
    // textures belong to the renderer, and the renderer belongs to the window.
    events_.reset();
    enlarged_.reset();
    picture_.reset();
    renderer_.reset();
    window_.reset();
    SDL_ShowCursor(SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::layout() {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
    // At least 1 each way, so that dest_ never has a zero side for window_to_picture to divide by.
    out_w = std::max(out_w, 1);
    out_h = std::max(out_h, 1);
    out_w_ = out_w;
    out_h_ = out_h;
    // The renderer learns of a new size only from the window's events, which
    // not every window system sends for a switch to the full screen.
    SDL_RenderSetViewport(renderer_.get(), nullptr);
    int w = out_w;
    // The full width is tried first: 1920 x 1080 would need 1440 lines, so the height rules
    // instead and the picture is 1440 x 1080 with bars of 240.
    int h = out_w * SHAPE_H / SHAPE_W;
    if (h > out_h) {
        h = out_h;
        w = out_h * SHAPE_W / SHAPE_H;
    }
    dest_ = SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, std::max(w, 1), std::max(h, 1)};

    // Enlarge by the whole factors just above the final size, so that the
    // smoothing spreads no pixel over more than one line of the window.
    int fx = std::max(1, (dest_.w + PICTURE_WIDTH - 1) / PICTURE_WIDTH);
    // Both factors round up: for 1440 x 1080 they are 3 and 4, a texture of 1920 x 1400 that is
    // then shrunk to fit.
    int fy = std::max(1, (dest_.h + PICTURE_HEIGHT - 1) / PICTURE_HEIGHT);
    // A texture with the same factors is kept. Testing enlarged_ as well means that a creation
    // that failed is tried again at the next layout.
    if (!can_enlarge_ || (fx == enlarged_x_ && fy == enlarged_y_ && enlarged_)) return;
    enlarged_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, PICTURE_WIDTH * fx,
                                      PICTURE_HEIGHT * fy));
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear);
    enlarged_x_ = fx;
    enlarged_y_ = fy;
}

SDL_Point SdlDisplay::window_to_picture(int x, int y) const {
    int win_w = 1;
    int win_h = 1;
    int out_w = 1;
    int out_h = 1;
    SDL_GetWindowSize(window_.get(), &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
    // Window coordinates to drawable pixels (they differ on high-density screens).
    long px = static_cast<long>(x) * out_w / std::max(win_w, 1);
    long py = static_cast<long>(y) * out_h / std::max(win_h, 1);
    long pic_x = (px - dest_.x) * PICTURE_WIDTH / dest_.w;
    long pic_y = (py - dest_.y) * PICTURE_HEIGHT / dest_.h;
    return SDL_Point{
        static_cast<int>(std::clamp(pic_x, 0L, static_cast<long>(PICTURE_WIDTH - 1))),
        static_cast<int>(std::clamp(pic_y, 0L, static_cast<long>(PICTURE_HEIGHT - 1)))};
}

void SdlDisplay::draw_frame() {
    // Counted before composing, so the blinkers use the number of the frame being drawn.
    count_frame();
    compose_frame();
    SDL_RenderPresent(renderer_.get());
}

void SdlDisplay::compose_frame() {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
    // Comparing sizes at every frame catches a resize for which no event arrived.
    if (out_w != out_w_ || out_h != out_h_) layout();
    void* pixels = nullptr;
    int pitch = 0;
    // If the lock fails, the texture is not rewritten, and the rest of the frame is still drawn
    // from it.
    if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) == 0) {
        // SDL gives the pitch in bytes and may pad lines, while render_picture steps in pixels:
        // 2560 bytes are 640 pixels.
        render_picture(state(), blink_phase_at(frames()), static_cast<uint32_t*>(pixels),
                       pitch / static_cast<int>(sizeof(uint32_t)));
        SDL_UnlockTexture(picture_.get());
    }
    SDL_Renderer* r = renderer_.get();
    if (enlarged_) {
        SDL_SetRenderTarget(r, enlarged_.get());
        // This copy enlarges by whole factors with nearest scaling, so each pixel becomes an even
        // block; the smoothing comes only in the last copy to the window.
        SDL_RenderCopy(r, picture_.get(), nullptr, nullptr);
        // The target must be the window again before the clear, which also paints the bars black.
        SDL_SetRenderTarget(r, nullptr);
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, enlarged_ ? enlarged_.get() : picture_.get(), nullptr, &dest_);
}

void SdlDisplay::present_due_frame() {
    auto now = Clock::now();
    if (now < next_frame_) return;
    // Up to three frames late, about 43 ms, the old schedule stands and later calls catch up one
    // frame at a time; beyond that it restarts from now.
    if (now - next_frame_ > FRAME * MOST_FRAMES_BEHIND) next_frame_ = now;
    // Stepping from the due time rather than from now keeps small delays from adding up and
    // slowing the rate.
    next_frame_ += FRAME;
    draw_frame();
}

// Sleeps until the next frame is due and draws it, so a loop that calls this runs at the frame
// rate. Events are taken again at the end, so that input that came during the sleep is there when
// the caller goes on.
void SdlDisplay::wait_retrace() {
    events_->pump();
    auto now = Clock::now();
    if (now < next_frame_) std::this_thread::sleep_until(next_frame_);
    present_due_frame();
    events_->pump();
}

// Unlike wait_retrace this does not sleep for the next frame; it draws one only when it is already
// due, so busy code can call it often to keep the window alive.
void SdlDisplay::pump() {
    events_->pump();
    present_due_frame();
}

}  // namespace kw
