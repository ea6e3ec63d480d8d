// The board view: which part of the current board the viewport shows (the
// player followed, a locked view, the scroll offsets robots set), and the
// drawing of one frame of the game screen onto a page of the text screen:
// the edge and frame, the viewport cell by cell with the overlay laid over
// the board, the time left and the bottom message. The game cycle draws a
// frame on the hidden page and then shows it; the editor draws its own board
// display through draw_cell.
#pragma once

#include <cstdint>

namespace kw {

struct World;
struct BoardHeader;
class TextScreen;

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

// The two switches the editor keeps beside the board's overlay_mode; they are
// never stored. While the overlay is edited it is drawn as it is; while "Show
// level" is on the overlay is not drawn at all.
struct OverlayEditing {
    bool editing = false;
    bool show_level = false;
};

// Draws one cell of the current board: board cell (bx, by) at screen cell
// (sx, sy), with the overlay taken from (bx, by) for a normal overlay and
// from (ox, oy) for a static one. A board position outside the board shows a
// blank; an overlay position outside it shows no overlay.
void draw_cell(const World& world, TextScreen& screen, int sx, int sy, int bx, int by, int ox,
               int oy, int page, OverlayEditing overlay = {});

// Char 177 in the world's edging colour around the viewport, and the
// double-line frame. At game speed 1 only the screen outside the viewport and
// its frame is filled, which is all a frame needs.
void draw_edge(const World& world, TextScreen& screen, int page, int game_speed);

// Every viewport cell, with the overlay position taken within the viewport so
// that a static overlay stays fixed to it.
void draw_viewport(const World& world, TextScreen& screen, ViewOrigin view, int page);

// What draws the information box (the editor's, also shown during play while
// the debug window is on) with its top-left corner at (left, top).
class InfoBoxPainter {
public:
    virtual ~InfoBoxPainter() = default;
    virtual void draw_info_box(TextScreen& screen, int left, int top, int page) = 0;
};

struct FrameOptions {
    bool playing = true;  // false while the title screen runs the world as a demonstration
    int page = 0;
    int game_speed = 4;
    bool debug_window_on = false;
    InfoBoxPainter* info_box = nullptr;  // drawn while debug_window_on is set
};

// The TIME counter's fixed entry in the counter table (one of the nine
// inventory counters, which are never renamed).
constexpr int TIME_COUNTER_ENTRY = 7;

// Composes one whole frame of the game screen. While not playing the player
// is made invisible in the world's tables (his colour 0, his chars blanks)
// until the tables are next reloaded or reset.
void draw_game_frame(World& world, TextScreen& screen, const FrameOptions& frame);

}  // namespace kw
