// The picture's place in a window and the mouse area's points; see pointer_area.h.
#include "platform/pointer_area.h"

#include <algorithm>

#include "platform/input.h"

namespace kw {

PictureRect letterbox(int window_w, int window_h) {
    if (window_w <= 0 || window_h <= 0) return {};
    PictureRect r;
    // The shapes are compared by cross-multiplying, in 64 bits so that large sizes cannot
    // overflow. A 1000 x 600 window gives 3000 > 2400, so the height rules: the picture is 800 x
    // 600 with x = 100.
    if (static_cast<int64_t>(window_w) * 3 > static_cast<int64_t>(window_h) * 4) {
        r.h = window_h;
        r.w = static_cast<int>(static_cast<int64_t>(window_h) * 4 / 3);
    } else {
        r.w = window_w;
        r.h = static_cast<int>(static_cast<int64_t>(window_w) * 3 / 4);
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

namespace {
uint16_t scale(int offset, int size, int points) {
    if (size <= 0) return 0;
    const int64_t p = static_cast<int64_t>(offset) * points / size;
    // Offsets left of or above the picture give 0, and those at or past its far edge give points -
    // 1.
    return static_cast<uint16_t>(std::clamp<int64_t>(offset < 0 ? 0 : p, 0, points - 1));
}
}  // namespace

Point points_of_window(int wx, int wy, PictureRect picture) {
    return {scale(wx - picture.x, picture.w, MOUSE_AREA_WIDTH),
            scale(wy - picture.y, picture.h, MOUSE_AREA_HEIGHT)};
}

void window_of_points(Point p, PictureRect picture, int& wx, int& wy) {
    // 2p + 1 over twice the width aims at the point's middle: in a picture 1280 wide, point 0
    // lands at offset 1, which scale turns back into 0.
    wx = picture.x + static_cast<int>((static_cast<int64_t>(2 * p.x + 1) * picture.w) /
                                      (2 * MOUSE_AREA_WIDTH));
    wy = picture.y + static_cast<int>((static_cast<int64_t>(2 * p.y + 1) * picture.h) /
                                      (2 * MOUSE_AREA_HEIGHT));
}

}  // namespace kw
