// The world editor's state: what the next placement puts down (the buffer),
// where the cursor and the view stand, the menu shown on the status lines,
// the switches, and the flags that say what the next pass must draw again.
#pragma once

#include <cstdint>

namespace kw {

enum EditorMode : int16_t {
    MODE_CURRENT = 0,
    MODE_DRAWING = 1,
    MODE_TEXT = 2,
    MODE_BLOCK_CORNER = 3,  // the first corner is set
    MODE_BLOCK_PLACE = 4,
    MODE_IMPORT = 5,     // placing an ANSi picture
    MODE_OVERLAY = 128,  // bit: the overlay is edited
    MODE_MASK = 127,
};

// The six menus of the status lines, in the order PgDn walks them.
enum EditorStatusMenu : uint8_t {
    MENU_WORLD = 0,
    MENU_BOARD = 1,
    MENU_THING = 2,
    MENU_CURSOR = 3,
    MENU_SHOW = 4,
    MENU_MISC = 5,
};
constexpr int STATUS_MENU_COUNT = 6;

// What `block_command` holds in the placing mode of an imported picture: the
// thing the picture becomes (CustomBlock, CustomFloor or Text), or this for
// the overlay.
constexpr uint8_t PICTURE_AS_OVERLAY = 0;

constexpr int EDIT_ROWS = 19;  // rows 0..18 show the board
constexpr int EDIT_COLUMNS = 80;
constexpr uint8_t INFO_RIGHT = 65;  // the information box's column on the right
constexpr uint8_t INFO_LEFT = 0;

struct EditorState {
    int16_t mode = MODE_CURRENT;
    int16_t buffer_color = 7;
    int16_t buffer_id = 0;
    // For the things that own a record: the slot of that record (0: the
    // editor's own copy, not on the board).
    int16_t buffer_param = 0;
    uint8_t menu = MENU_WORLD;
    bool default_colors = false;
    bool debug_window_on = false;
    uint8_t info_column = INFO_RIGHT;
    int16_t cursor_x = 0;
    int16_t cursor_y = 0;
    int16_t view_x = 0;
    int16_t view_y = 0;
    bool modified = false;
    bool redraw_board = true;
    bool redraw_status = true;
    bool restore_palette = true;
    int16_t corner_x = 0;
    int16_t corner_y = 0;
    int16_t corner2_x = 0;
    int16_t corner2_y = 0;
    uint8_t block_command = 0;
    bool show_level = true;

    int board_x() const { return cursor_x + view_x; }
    int board_y() const { return cursor_y + view_y; }
    int base_mode() const { return mode & MODE_MASK; }
    bool overlay_editing() const { return (mode & MODE_OVERLAY) != 0; }
    void redraw_all() {
        redraw_board = true;
        redraw_status = true;
    }
};

}  // namespace kw
