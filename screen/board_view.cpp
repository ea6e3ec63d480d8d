// The board view: view origin, cells with their overlay, edge, viewport and
// the whole game frame.
#include "screen/board_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "screen/text_screen.h"
#include "screen/thing_appearance.h"
#include "world/world.h"

namespace kw {

// Works out which part of the board the screen shows and draws one game frame from the world into
// a page of the text screen. A view origin is the board cell shown at the viewport's top left
// corner; it is kept so that the viewport stays on the board wherever the board is large enough.
// The frame is painted in layers, with edge and border first, then the viewport cells, then time,
// message and debug window, so later parts overwrite earlier ones. Cells are drawn one at a time,
// and each merges the level with the overlay by the board's overlay mode.
ViewOrigin clamp_view(const BoardHeader& h, ViewOrigin v) {
    // A board narrower (or lower) than the viewport is shown from its first
    // column (row) whatever the player's position or the offsets say.
    auto clamp = [](int origin, int board, int viewport) {
        // The size test comes first because board - viewport would be negative for a small board.
        // With a board of 100 columns and a viewport of 80, an origin of 30 becomes 20, the last
        // one that still fills the viewport.
        if (origin < 0 || board < viewport) return 0;
        return origin > board - viewport ? board - viewport : origin;
    };
    return {clamp(v.x, h.board_width, h.viewport_width),
            clamp(v.y, h.board_height, h.viewport_height)};
}

// Without a lock the view is centred on the player, clamped, shifted by the scroll offsets and
// clamped again.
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
    // With a viewport of 80 on a board of 100, a player at column 5 and an offset of 3, the
    // centred origin -35 was clamped to 0 and becomes 3 here. Adding the offset to -35 directly
    // would have left the view at 0. The second clamp keeps the shifted view on the board.
    return clamp_view(h, {v.x + h.scroll_offset_x, v.y + h.scroll_offset_y});
}

ViewOrigin compute_view(const World& world) {
    return compute_view(world.board.header, world.game.player_x, world.game.player_y);
}

namespace {

constexpr uint8_t EDGE_CHAR = 177;
constexpr uint8_t FRAME_TOP_LEFT = 201;
constexpr uint8_t FRAME_TOP_RIGHT = 187;
constexpr uint8_t FRAME_BOTTOM_LEFT = 200;
constexpr uint8_t FRAME_BOTTOM_RIGHT = 188;
constexpr uint8_t FRAME_HORIZONTAL = 205;
constexpr uint8_t FRAME_VERTICAL = 186;
constexpr uint8_t BLIND_CHAR = 176;
constexpr uint8_t BLIND_COLOR = 8;
constexpr uint8_t DEBUG_XY_COLOR = 79;
constexpr int LAST_COLUMN = SCREEN_COLUMNS - 1;
constexpr int LAST_ROW = SCREEN_ROWS - 1;

// The layer index of a board position, or -1 when it lies outside the board.
int board_index(const BoardHeader& h, int x, int y) {
    // A column at or past array_width would otherwise give the index of a cell in the next row.
    if (x < 0 || y < 0 || x >= h.board_width || y >= h.board_height || x >= h.array_width) {
        return -1;
    }
    int index = x + y * h.array_width;
    // The layers hold LAYER_SIZE cells whatever the header says, so a position past that counts as
    // outside the board.
    return index < LAYER_SIZE ? index : -1;
}

bool overlay_shown(const BoardHeader& h, OverlayEditing overlay) {
    // Mode 3 keeps the overlay in memory without drawing it.
    return (h.overlay_mode == 1 || h.overlay_mode == 2) && !overlay.show_level;
}

// Draws the digits of value, right after the last cell drawn; returns the next column.
int put_number(TextScreen& screen, int value, int min_digits, int x, int y, uint8_t color,
               int page) {
    // Twelve characters hold any 32-bit int with its sign, so the conversion cannot run out of
    // room.
    std::array<char, 12> digits{};
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    int count = static_cast<int>(end - digits.data());
    // Pads with leading zeros, so 5 with min_digits 2 gives 05. A longer number is written in
    // full, and the returned column moves along with it.
    for (int i = count; i < min_digits; ++i) screen.put_cell('0', color, x++, y, page);
    for (int i = 0; i < count; ++i) {
        screen.put_cell(static_cast<uint8_t>(digits[i]), color, x++, y, page);
    }
    return x;
}

void draw_time(const World& world, TextScreen& screen, int page) {
    // The inventory counters never hold a negative value; a file that says
    // otherwise shows no time.
    int t = world.counters[TIME_COUNTER_ENTRY].value;
    if (t <= 0) return;
    uint8_t edging = world.header.edging_color;
    // The edging colour becomes the background with foreground 15 on it. Edging 15 would make both
    // the same and hide the digits, so it takes 240, which is foreground 0 on background 15.
    uint8_t color = edging == 15 ? uint8_t{240} : static_cast<uint8_t>(edging * 16 + 15);
    screen.put_cell(' ', color, 0, LAST_ROW, page);
    // 125 seconds show as 2:05. Minutes are not padded, so the colon and seconds follow from the
    // returned column.
    int x = put_number(screen, t / 60, 1, 1, LAST_ROW, color, page);
    screen.put_cell(':', color, x++, LAST_ROW, page);
    x = put_number(screen, t % 60, 2, x, LAST_ROW, color, page);
    screen.put_cell(' ', color, x, LAST_ROW, page);
}

void draw_message(const World& world, TextScreen& screen, int page) {
    const BoardHeader& h = world.board.header;
    if (h.message_timer == 0) return;
    std::string_view text(h.bottom_message, sizeof h.bottom_message);
    // The message may fill its whole array without a terminating zero. The view is bounded by the
    // array size, and when no zero is found the whole array is the text.
    text = text.substr(0, text.find('\0'));
    uint8_t color = world.game.scroll_flash_color;
    int length = color_string_length(text);
    // Column 255 asks for centring: a length of 11 starts at column 35. A long message can start
    // left of column 0, which is why the edge cells below are checked against the screen.
    int x = h.message_column == 255 ? 40 - length / 2 : h.message_column;
    screen.draw_color_string(text, x, h.message_row, color, page);
    if (world.game.message_edges) {
        if (x >= 1) screen.put_cell(' ', color, x - 1, h.message_row, page);
        if (x + length < SCREEN_COLUMNS)
            screen.put_cell(' ', color, x + length, h.message_row, page);
    }
}

void draw_debug_window(const World& world, TextScreen& screen, const FrameOptions& frame) {
    constexpr int LEFT = 65;
    constexpr int TOP = 17;
    constexpr int XY_ROW = 18;
    if (frame.info_box) frame.info_box->draw_info_box(screen, LEFT, TOP, frame.page);
    // Three digits each: the widest board has 400 columns.
    put_number(screen, world.game.player_x % 1000, 3, 72, XY_ROW, DEBUG_XY_COLOR, frame.page);
    put_number(screen, world.game.player_y % 1000, 3, 76, XY_ROW, DEBUG_XY_COLOR, frame.page);
}

}  // namespace

// sx, sy is the place on the screen, bx, by the board cell, and ox, oy the cell's position within
// the viewport, which matters only to an overlay that does not scroll.
void draw_cell(const World& world, TextScreen& screen, int sx, int sy, int bx, int by, int ox,
               int oy, int page, OverlayEditing overlay) {
    const Board& b = world.board;
    const BoardHeader& h = b.header;
    int i = board_index(h, bx, by);
    auto draw_level = [&] {
        // The view runs past a board smaller than the viewport, and those cells come out blank.
        if (i < 0) {
            screen.put_cell(' ', 7, sx, sy, page);
        } else {
            screen.put_cell(cell_char(world, i), cell_color(world, i), sx, sy, page);
        }
    };
    if (!overlay_shown(h, overlay)) {
        draw_level();
        return;
    }
    // In mode 1 the overlay scrolls with the board and shares the level's index. In mode 2 it
    // stays fixed to the viewport, so the viewport position picks its cell.
    int o = h.overlay_mode == 1 ? i : board_index(h, ox, oy);
    if (o < 0) {
        draw_level();
        return;
    }
    uint8_t oc = b.overlay_char[o];
    uint8_t ol = b.overlay_color[o];
    // While editing, the overlay cell is shown exactly as stored, spaces and background included,
    // with no level showing through.
    if (overlay.editing) {
        screen.put_cell(oc, ol, sx, sy, page);
    } else if (oc == ' ') {
        draw_level();  // spaces in the overlay are transparent
    } else if ((ol & 0xF0) == 0) {
        // An overlay colour with background 0 takes the background of the level beneath: 0x0E over
        // 0x1F gives 0x1E. In mode 2 the overlay can lie over a place outside the board, which
        // counts as background 0.
        uint8_t under = i < 0 ? uint8_t{0} : cell_color(world, i);
        screen.put_cell(oc, static_cast<uint8_t>((ol & 0x0F) | (under & 0xF0)), sx, sy, page);
    } else {
        screen.put_cell(oc, ol, sx, sy, page);
    }
}

void draw_edge(const World& world, TextScreen& screen, int page, int game_speed) {
    const BoardHeader& h = world.board.header;
    const uint8_t c = world.header.edging_color;
    const int vx = h.viewport_x, vy = h.viewport_y, vw = h.viewport_width, vh = h.viewport_height;
    // At speed 1 only the area around the viewport is filled and the viewport's cells keep what
    // the page held. At other speeds the whole page is cleared, so the viewport must be drawn
    // afterwards.
    if (game_speed == 1) {
        // Row vy - 1 belongs to the frame, so with vy 3 only rows 0 and 1 are filled.
        if (vy > 1) screen.fill_cells((vy - 1) * SCREEN_COLUMNS, 0, 0, EDGE_CHAR, c, page);
        if (vy + vh < LAST_ROW) {
            int first = vy + vh + 1;
            screen.fill_cells((SCREEN_ROWS - first) * SCREEN_COLUMNS, 0, first, EDGE_CHAR, c, page);
        }
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            // This fill also covers the frame's column vx - 1, so the frame has to be drawn after
            // it. The minimum keeps the fill from running on into the next row.
            if (vx > 1) screen.fill_cells(std::min(vx, SCREEN_COLUMNS), 0, row, EDGE_CHAR, c, page);
            if (vx + vw < LAST_COLUMN) {
                int first = vx + vw + 1;
                screen.fill_cells(SCREEN_COLUMNS - first, first, row, EDGE_CHAR, c, page);
            }
        }
    } else {
        screen.clear_page(EDGE_CHAR, c, page);
    }
    // The frame; put_cell drops whatever falls off the page.
    if (vx > 0) {
        for (int row = vy; row < vy + vh; ++row)
            screen.put_cell(FRAME_VERTICAL, c, vx - 1, row, page);
        // A corner is drawn only where both sides that meet there have room on the screen.
        if (vy > 0) screen.put_cell(FRAME_TOP_LEFT, c, vx - 1, vy - 1, page);
    }
    if (vx + vw < SCREEN_COLUMNS) {
        for (int row = vy; row < vy + vh; ++row)
            screen.put_cell(FRAME_VERTICAL, c, vx + vw, row, page);
        if (vy > 0) screen.put_cell(FRAME_TOP_RIGHT, c, vx + vw, vy - 1, page);
    }
    if (vy > 0) {
        for (int col = vx; col < vx + vw; ++col)
            screen.put_cell(FRAME_HORIZONTAL, c, col, vy - 1, page);
    }
    if (vy + vh <= LAST_ROW) {
        for (int col = vx; col < vx + vw; ++col)
            screen.put_cell(FRAME_HORIZONTAL, c, col, vy + vh, page);
        if (vx > 0) screen.put_cell(FRAME_BOTTOM_LEFT, c, vx - 1, vy + vh, page);
        if (vx + vw < SCREEN_COLUMNS)
            screen.put_cell(FRAME_BOTTOM_RIGHT, c, vx + vw, vy + vh, page);
    }
}

void draw_viewport(const World& world, TextScreen& screen, ViewOrigin view, int page) {
    const BoardHeader& h = world.board.header;
    for (int i = 0; i < h.viewport_height; ++i) {
        for (int j = 0; j < h.viewport_width; ++j) {
            draw_cell(world, screen, h.viewport_x + j, h.viewport_y + i, view.x + j, view.y + i, j,
                      i, page);
        }
    }
}

// The world is not const because a frame drawn while not playing changes its character table.
void draw_game_frame(World& world, TextScreen& screen, const FrameOptions& frame) {
    draw_edge(world, screen, frame.page, frame.game_speed);
    if (!frame.playing) {
        auto& chars = world.things.id_chars;
        // This must come before any cell is drawn, since it blanks the player's four characters
        // and zeroes the colour entry. The entries are not put back afterwards, so the change
        // outlasts the frame.
        chars[PLAYER_COLOR] = 0;
        std::fill(chars.begin() + PLAYER_CHARS, chars.begin() + PLAYER_CHARS + 4, uint8_t{32});
    }
    ViewOrigin view = compute_view(world);
    const BoardHeader& h = world.board.header;
    if (world.game.blind_timer != 0) {
        // Only the player shows; creatures moving in the viewport stay hidden.
        for (int i = 0; i < h.viewport_height; ++i) {
            for (int j = 0; j < h.viewport_width; ++j) {
                screen.put_cell(BLIND_CHAR, BLIND_COLOR, h.viewport_x + j, h.viewport_y + i,
                                frame.page);
            }
        }
        int px = world.game.player_x - view.x;
        int py = world.game.player_y - view.y;
        // A locked view or a scroll offset can leave the player outside the viewport, and drawing
        // there would overwrite the edge.
        if (frame.playing && px >= 0 && py >= 0 && px < h.viewport_width &&
            py < h.viewport_height) {
            draw_cell(world, screen, h.viewport_x + px, h.viewport_y + py, world.game.player_x,
                      world.game.player_y, px, py, frame.page);
        }
    } else {
        draw_viewport(world, screen, view, frame.page);
    }
    // Time and message go on top of the edge and viewport, and the message covers the time where
    // they share cells.
    draw_time(world, screen, frame.page);
    draw_message(world, screen, frame.page);
    if (frame.debug_window_on) draw_debug_window(world, screen, frame);
}

}  // namespace kw
