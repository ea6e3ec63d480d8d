// The board view: which part of the current board the viewport shows (the
// player followed, a locked view, the scroll offsets robots set), and the
// drawing of one frame of the game screen onto a page of the text screen.
#pragma once

#include <cstdint>

namespace kw {

struct World;
struct BoardHeader;

// The board cell shown in the viewport's top-left corner. It is worked out
// afresh for every frame and never stored.
struct ViewOrigin {
    int x = 0;
    int y = 0;
    bool operator==(const ViewOrigin&) const = default;
};

// Keeps an origin on the board: never negative, and never so far right or
// down that the viewport runs past the board's last column or row. On a board
// narrower or lower than the viewport that coordinate stays 0.
ViewOrigin clamp_view(const BoardHeader& header, ViewOrigin view);

// The view for a player at (player_x, player_y) on a board with this header.
ViewOrigin compute_view(const BoardHeader& header, int player_x, int player_y);
// The view of the world's current board and player.
ViewOrigin compute_view(const World& world);

}  // namespace kw
