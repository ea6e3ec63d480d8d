// The picture's letterbox in a window and window positions as mouse points.
#include <gtest/gtest.h>

#include "platform/pointer_area.h"

namespace kw {
namespace {

TEST(PointerArea, LetterboxKeepsFourByThree) {
    EXPECT_EQ(letterbox(640, 480), (PictureRect{0, 0, 640, 480}));
    EXPECT_EQ(letterbox(1000, 480), (PictureRect{180, 0, 640, 480}));  // bars left and right
    EXPECT_EQ(letterbox(640, 700), (PictureRect{0, 110, 640, 480}));   // bars above and below
    EXPECT_EQ(letterbox(0, 480), (PictureRect{}));
}

TEST(PointerArea, WindowPositionsBecomePoints) {
    const PictureRect r = letterbox(1000, 480);  // x 180..819, 480 lines for 350 points
    EXPECT_EQ(points_of_window(180, 0, r), (Point{0, 0}));
    EXPECT_EQ(points_of_window(819, 479, r), (Point{639, 349}));
    EXPECT_EQ(points_of_window(100, -5, r), (Point{0, 0}));        // on the bar
    EXPECT_EQ(points_of_window(900, 900, r), (Point{639, 349}));   // beyond the picture
    // Cell (10, 5) starts at point (80, 70): window x 260, y 96.
    EXPECT_EQ(points_of_window(260, 96, r), (Point{80, 70}));
    for (const Point p : {Point{0, 0}, Point{80, 70}, Point{639, 349}, Point{333, 171}}) {
        int wx = 0;
        int wy = 0;
        window_of_points(p, r, wx, wy);
        EXPECT_EQ(points_of_window(wx, wy, r), p) << p.x << "," << p.y;
    }
    // A window smaller than the picture still maps every point back.
    const PictureRect small = letterbox(320, 240);
    int wx = 0;
    int wy = 0;
    window_of_points({639, 349}, small, wx, wy);
    EXPECT_EQ(points_of_window(wx, wy, small).x / 8, 79);
    EXPECT_EQ(points_of_window(wx, wy, small).y / 14, 24);
}

}  // namespace
}  // namespace kw
