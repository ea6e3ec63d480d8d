// The text window frame that scrolls, signs, the scroll editor, the help
// viewer and the robots' message box share: a title bar, the body and a
// bottom bar with its key line, drawn in the five scroll colours.
#pragma once

#include <cstdint>

#include "ui/toolkit.h"

namespace kw {

// The scroll colours in the order the world keeps them.
struct TextFrameColors {
    uint8_t base = 0x8F;
    uint8_t corner = 0x87;
    uint8_t pointer = 0x80;
    uint8_t title = 0x8F;
    uint8_t arrow = 0x8E;
};

enum TextWindow : uint8_t {
    TEXT_WINDOW_SCROLL = 0,
    TEXT_WINDOW_SIGN = 1,
    TEXT_WINDOW_SCROLL_EDITOR = 2,
    TEXT_WINDOW_HELP = 3,
    TEXT_WINDOW_ROBOT_BOX = 4,
};

// The body's rows and columns.
constexpr int TEXT_FRAME_LEFT = 5;
constexpr int TEXT_FRAME_RIGHT = 74;
constexpr int TEXT_FRAME_TITLE_ROW = 4;
constexpr int TEXT_FRAME_CURRENT_ROW = 12;

// Draws the frame of a window type (0..4; others draw as the robot box) on
// the visible page, the pointer hidden while it draws.
void draw_text_frame(Toolkit& tk, const TextFrameColors& colors, int type);

}  // namespace kw
