// The view origin of the board view.
#include "screen/board_view.h"

#include "world/world.h"

namespace kw {

ViewOrigin clamp_view(const BoardHeader& h, ViewOrigin v) {
    // A board narrower (or lower) than the viewport is shown from its first
    // column (row) whatever the player's position or the offsets say.
    auto clamp = [](int origin, int board, int viewport) {
        if (origin < 0 || board < viewport) return 0;
        return origin > board - viewport ? board - viewport : origin;
    };
    return {clamp(v.x, h.board_width, h.viewport_width),
            clamp(v.y, h.board_height, h.viewport_height)};
}

ViewOrigin compute_view(const BoardHeader& h, int player_x, int player_y) {
    // A locked view is named by its row: a locked row locks the whole view.
    if (h.locked_view_y != -1) {
        return clamp_view(
            h, {h.locked_view_x + h.scroll_offset_x, h.locked_view_y + h.scroll_offset_y});
    }
    // Clamping before the offsets are added lets a scroll offset move the view
    // away from a board edge even while the player stands at that edge.
    ViewOrigin v =
        clamp_view(h, {player_x - h.viewport_width / 2, player_y - h.viewport_height / 2});
    return clamp_view(h, {v.x + h.scroll_offset_x, v.y + h.scroll_offset_y});
}

ViewOrigin compute_view(const World& world) {
    return compute_view(world.board.header, world.game.player_x, world.game.player_y);
}

}  // namespace kw
