// The text dump of a page; see text_dump.h.
#include "screen/text_dump.h"

#include "screen/cp437.h"

namespace kw {

char32_t dump_char(uint8_t byte) {
    if (byte == 0) return U'\u2400';
    return unicode_of_cp437(byte);
}

std::string text_dump(const Page& page) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Room for the largest dump: at most three UTF-8 bytes for a character, two digits for a
    // colour, a line feed for each of the 50 lines and one for the empty line.
    out.reserve(PAGE_CELLS * 3 + PAGE_CELLS * 2 + 2 * SCREEN_ROWS + 1);
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLUMNS; ++x)
            append_utf8(out, dump_char(page[x + y * SCREEN_COLUMNS].ch));
        out += '\n';
    }
    out += '\n';
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLUMNS; ++x) {
            uint8_t c = page[x + y * SCREEN_COLUMNS].color;
            // The high half, the background, comes first: colour 0x1F is written as "1F".
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        out += '\n';
    }
    return out;
}

std::string text_dump(const TextScreen& screen) {
    return text_dump(screen.page(screen.visible_page()));
}

}  // namespace kw
