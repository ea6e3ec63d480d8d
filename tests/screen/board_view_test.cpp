/*
 * Checks which board cell is shown in the viewport's top-left corner. The table drives the header
 * form of compute_view with the player's position given as arguments, and a last test checks that
 * the world form takes both from the world. The view either centres on the player or sits at a
 * locked position; then it is clamped to the board, moved by the scroll offset and clamped once
 * more.
 */
#include "screen/board_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "world/world.h"

namespace kw {
namespace {

// A negative locked_y means the view follows the player, whatever locked_x holds.
struct ViewCase {
    const char* what;
    int board_w, board_h, view_w, view_h;
    int locked_x, locked_y, offset_x, offset_y;
    int player_x, player_y;
    ViewOrigin expected;
};

TEST(BoardView, ViewOrigins) {
    // For a 100 x 100 board the origin can go no further than 100 - 74 = 26 and 100 - 21 = 79. The
    // first clamp matters with offsets: a player at (99, 99) gives (26, 79), and an offset of (-4,
    // -2) then moves that to (22, 77). On a board smaller than the viewport the limit would be
    // negative, so the origin stays 0.
    const ViewCase cases[] = {
        {"player near the top-left corner", 100, 100, 74, 21, -1, -1, 0, 0, 2, 2, {0, 0}},
        {"player in the bottom-right corner", 100, 100, 74, 21, -1, -1, 0, 0, 99, 99, {26, 79}},
        {"player in the middle", 100, 100, 74, 21, -1, -1, 0, 0, 50, 50, {13, 40}},
        {"offset added after the first clamp", 100, 100, 74, 21, -1, -1, 5, 0, 0, 10, {5, 0}},
        {"offset clamped again at the far edge", 100, 100, 74, 21, -1, -1, 5, 3, 99, 99, {26, 79}},
        {"negative offset at the far edge", 100, 100, 74, 21, -1, -1, -4, -2, 99, 99, {22, 77}},
        {"negative offset at the near edge", 100, 100, 74, 21, -1, -1, -4, -2, 0, 0, {0, 0}},
        {"locked view", 100, 100, 74, 21, 10, 20, 0, 0, 99, 99, {10, 20}},
        {"locked view with offsets", 100, 100, 74, 21, 10, 20, 3, -5, 0, 0, {13, 15}},
        {"locked view clamped to column 0", 100, 100, 74, 21, -3, 4, 0, 0, 50, 50, {0, 4}},
        {"locked view clamped at the far edge", 100, 100, 74, 21, 90, 90, 0, 0, 0, 0, {26, 79}},
        {"only the locked row decides", 100, 100, 74, 21, 30, -1, 0, 0, 50, 50, {13, 40}},
        {"board narrower than the viewport", 40, 100, 74, 21, -1, -1, 0, 0, 39, 60, {0, 50}},
        {"board lower than the viewport", 100, 10, 74, 21, -1, -1, 0, 5, 99, 9, {26, 0}},
        {"board smaller than the viewport, locked", 30, 10, 74, 21, 12, 12, 0, 0, 0, 0, {0, 0}},
        {"board exactly the viewport's size", 74, 21, 74, 21, -1, -1, 0, 0, 73, 20, {0, 0}},
        {"odd viewport halves round down", 100, 100, 5, 5, -1, -1, 0, 0, 50, 50, {48, 48}},
    };
    for (const ViewCase& c : cases) {
        BoardHeader h;
        h.board_width = static_cast<uint16_t>(c.board_w);
        h.board_height = static_cast<uint16_t>(c.board_h);
        h.viewport_width = static_cast<uint8_t>(c.view_w);
        h.viewport_height = static_cast<uint8_t>(c.view_h);
        h.locked_view_x = static_cast<int16_t>(c.locked_x);
        h.locked_view_y = static_cast<int16_t>(c.locked_y);
        h.scroll_offset_x = static_cast<int16_t>(c.offset_x);
        h.scroll_offset_y = static_cast<int16_t>(c.offset_y);
        EXPECT_EQ(compute_view(h, c.player_x, c.player_y), c.expected) << c.what;
    }
}

TEST(BoardView, WorldViewUsesTheCurrentBoardAndPlayer) {
    auto w = std::make_unique<World>();
    w->board.header.board_width = 100;
    w->board.header.board_height = 100;
    w->game.player_x = 99;
    w->game.player_y = 99;
    EXPECT_EQ(compute_view(*w), (ViewOrigin{26, 79}));
}

}  // namespace
}  // namespace kw
