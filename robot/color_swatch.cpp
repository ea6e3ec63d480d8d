// The colour sample of colour values and wildcards.
#include "robot/color_swatch.h"

#include "robot/command_table.h"
#include "screen/text_screen.h"

namespace kw {
namespace {

// Draws a colour value as three cells: the value's range decides characters and colours, and one
// loop then writes them.
constexpr uint8_t SAMPLE_CHAR = 254;
// The foreground that stands out on each background.
constexpr uint8_t CONTRAST[16] = {15, 15, 15, 15, 15, 15, 15, 0, 15, 15, 0, 0, 15, 15, 0, 0};

}  // namespace

void color_swatch(TextScreen& screen, uint16_t value, int x, int y, int page) {
    uint8_t ch[3];
    uint8_t col[3];
    if (value < COLOR_ANY_BACKGROUND) {
        uint8_t c = static_cast<uint8_t>(value);
        ch[0] = ' ', ch[1] = SAMPLE_CHAR, ch[2] = ' ';
        col[0] = col[1] = col[2] = c;
    } else if (value < COLOR_ANY_FOREGROUND) {
        uint8_t f = static_cast<uint8_t>(value - COLOR_ANY_BACKGROUND);
        ch[0] = '?', ch[1] = SAMPLE_CHAR, ch[2] = '?';
        // Foreground 0 on background 0 could not be seen, so it is shown on background 8.
        col[0] = col[1] = col[2] = f == 0 ? 0x80 : f;
    } else if (value < COLOR_ANY) {
        uint8_t b = static_cast<uint8_t>(value - COLOR_ANY_FOREGROUND);
        ch[0] = ch[1] = ch[2] = '?';
        // The range check keeps b within 0 to 15, the bounds of CONTRAST. For 0x117, b is 7 and
        // the colour 0x70.
        col[0] = col[1] = col[2] = static_cast<uint8_t>((b << 4) | CONTRAST[b]);
    } else {
        ch[0] = ch[1] = ch[2] = '?';
        col[0] = 0x08, col[1] = 0x87, col[2] = 0x7F;
    }
    for (int i = 0; i < 3; ++i) screen.put_cell(ch[i], col[i], x + i, y, page);
}

}  // namespace kw
