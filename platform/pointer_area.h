// Where the text screen's picture sits in a window, and the window's pointer
// positions turned into the mouse area's 640 x 350 points and back. The
// picture keeps the 4:3 shape of the original screen (its 350 lines as tall as
// 480 square pixels) and is centred, with bars on the two sides that are left
// over.
#pragma once

#include <cstdint>

namespace kw {

struct PictureRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PictureRect&) const = default;
};

// The largest 4:3 rectangle centred in a window of the given size.
PictureRect letterbox(int window_w, int window_h);

struct Point {
    uint16_t x = 0;
    uint16_t y = 0;
    bool operator==(const Point&) const = default;
};

// The point of the mouse area under a window position; positions on the bars
// give the nearest point of the picture's edge.
Point points_of_window(int wx, int wy, PictureRect picture);
// The window position at the middle of a point of the mouse area.
void window_of_points(Point p, PictureRect picture, int& wx, int& wy);

}  // namespace kw
