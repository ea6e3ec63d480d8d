// The information box; see info_box.h.
#include "game/info_box.h"

#include <string>

#include "platform/expanded_memory.h"
#include "platform/memory_budget.h"
#include "platform/platform.h"
#include "screen/text_screen.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {

namespace {

// Both sizes include the frame, which leaves 13 columns and 11 rows inside. The longest labels
// fill those 13 columns exactly.
constexpr int WIDTH = 15;
constexpr int HEIGHT = 13;
// Top and left edges are light, bottom and right dark, and the two corners where they meet take
// CORNER, which makes the box look raised.
constexpr uint8_t LIGHT = 0x4C;
constexpr uint8_t DARK = 0x40;
constexpr uint8_t CORNER = 0x46;
constexpr uint8_t LABEL = 0x4E;
constexpr uint8_t FIGURE = 0x4F;

// One label a row from top + 1. The gaps are where draw_info_box puts its figures, so changing a
// label's spacing means changing the columns there.
constexpr const char* LABELS[] = {"X/Y:     /",    "Board:",        "Mem:        k",
                                  "EMS:        k", "Robot memory-", "  . /61k    %"};

// Cells off the screen (the debug window reaches below it) are not drawn.
void put(TextScreen& s, uint8_t ch, uint8_t color, int x, int y, int page) {
    if (x < 0 || y < 0 || x >= SCREEN_COLUMNS || y >= SCREEN_ROWS) return;
    s.put_cell(ch, color, x, y, page);
}

void text(TextScreen& s, std::string_view t, uint8_t color, int x, int y, int page) {
    for (size_t i = 0; i < t.size(); ++i)
        put(s, static_cast<uint8_t>(t[i]), color, x + static_cast<int>(i), y, page);
}

// A decimal number whose last digit is in column `last`.
void number_ending(TextScreen& s, uint32_t value, int last, int y, int page) {
    // The start is counted back from the last column: 640 ending in column 12 starts in column 10.
    const std::string digits = std::to_string(value);
    text(s, digits, FIGURE, last + 1 - static_cast<int>(digits.size()), y, page);
}

void frame(TextScreen& s, int left, int top, int page) {
    const int right = left + WIDTH - 1;
    const int bottom = top + HEIGHT - 1;
    // The box characters of code page 437.
    constexpr uint8_t H = 196, V = 179, TL = 218, TR = 191, BL = 192, BR = 217;
    put(s, TL, LIGHT, left, top, page);
    put(s, TR, CORNER, right, top, page);
    put(s, BL, CORNER, left, bottom, page);
    put(s, BR, DARK, right, bottom, page);
    for (int x = left + 1; x < right; ++x) {
        put(s, H, LIGHT, x, top, page);
        put(s, H, DARK, x, bottom, page);
    }
    for (int y = top + 1; y < bottom; ++y) {
        put(s, V, LIGHT, left, y, page);
        put(s, V, DARK, right, y, page);
        // The spaces wipe what was behind the box, so the frame has to be drawn before the labels
        // and figures.
        for (int x = left + 1; x < right; ++x) put(s, ' ', LIGHT, x, y, page);
    }
}

}  // namespace

// Each figure is drawn only when its source is present; otherwise its label stands alone, except
// that EMS then shows 0.
void InformationBox::draw_info_box(TextScreen& s, int left, int top, int page) {
    frame(s, left, top, page);
    for (int i = 0; i < 6; ++i) text(s, LABELS[i], LABEL, left + 1, top + 1 + i, page);
    if (ctx_.world) number_ending(s, ctx_.world->current_board, left + 13, top + 2, page);
    if (ctx_.platform && ctx_.platform->memory)
        number_ending(s, static_cast<uint32_t>(ctx_.platform->memory->free_bytes() / 1024),
                      left + 12, top + 3, page);
    // Expanded memory comes in pages of 16 KB, so 64 free pages show as 1024.
    if (ctx_.platform && ctx_.platform->ems)
        number_ending(s, static_cast<uint32_t>(ctx_.platform->ems->free_pages()) * 16, left + 12,
                      top + 4, page);
    else number_ending(s, 0, left + 12, top + 4, page);
    if (ctx_.memory) {
        // The whole part and the tenth go either side of the point printed at left + 3, and the
        // percentage ends just before its sign.
        const RobotMemory::FreeDisplay f = ctx_.memory->free_display();
        number_ending(s, f.whole, left + 2, top + 6, page);
        number_ending(s, f.tenth, left + 4, top + 6, page);
        number_ending(s, f.percent, left + 12, top + 6, page);
    }
}

}  // namespace kw
