// The glyphs of the character set and the colours of the palette. Files the
// programs name are looked for beside the world, and only there.
#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "game/engine.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "robot/command_cells.h"
#include "robot/commands_sound.h"
#include "screen/charset_palette.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Runs the commands that edit glyphs and colours, sorted by look_command into char_command for the
// charset and palette_command for the palette. A glyph edit works on a copy: the rows are fetched,
// changed in memory by scroll_glyph or flip_glyph, and reach the charset only through set_glyph.
// Direct colour changes and a loaded palette also raise the engine's palette_dirty flag. Both
// loaders get their path from program_file, and a file it turns down leaves everything as it was.
enum LookCommand : uint8_t {
    CMD_CHAR_EDIT = 123,
    CMD_SCROLL_CHAR = 204,
    CMD_FLIP_CHAR = 205,
    CMD_COPY_CHAR = 206,
    CMD_INTENSITY_ALL = 211,
    CMD_INTENSITY_OF = 212,
    CMD_COLOR_FADE_OUT = 213,
    CMD_COLOR_FADE_IN = 214,
    CMD_SET_COLOR = 215,
    CMD_LOAD_CHAR_SET = 216,
    CMD_LOAD_PALETTE = 222,
};

constexpr size_t ROWS = GLYPH_ROWS;
// The language's real directions (the cell operations count from 0).
constexpr int TO_NORTH = 1, TO_SOUTH = 2, TO_EAST = 3, TO_WEST = 4;
// Also the size of the read buffer in load_palette, so a longer file can never yield a colour
// index past the table.
constexpr size_t PALETTE_FILE_BYTES = 3 * TEXT_COLORS;

using Glyph = std::array<uint8_t, ROWS>;

// Keeps the low eight bits, so 256 names character 0 and -1 names 255.
uint8_t char_number(CommandTurn& t, int k) {
    return static_cast<uint8_t>(t.value(k));
}

// The mask wraps any number, negative ones too, into the table; this holds only while TEXT_COLORS
// is a power of two.
int color_number(CommandTurn& t, int k) {
    return t.value(k) & (TEXT_COLORS - 1);
}

void mark_palette(CommandTurn& t) {
    if (t.ctx.engine) t.ctx.engine->cycle.palette_dirty = true;
}

// The full path of a file the program names (its text expanded), when the
// name stays beside the world and a plain file of that name is there (a
// directory or a pipe is no character set: opening a pipe could wait
// forever).
std::optional<std::string> program_file(CommandTurn& t, int k) {
    Platform* p = t.ctx.platform;
    if (!p || !p->files) return std::nullopt;
    const ExpandedText name = t.expanded(k);
    std::optional<std::string> path = p->files->find_beside(t.world.file_name, name.view());
    std::error_code ec;
    // The error_code form answers false when the file cannot be examined, where the plain form
    // would throw.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    return path;
}

// Returns a copy, so changes to it show only once they are handed to set_glyph.
Glyph glyph_of(const Charset& charset, uint8_t ch) {
    Glyph g{};
    charset.get_glyph(ch, g);
    return g;
}

void char_command(CommandTurn& t, Charset& charset) {
    const uint8_t ch = char_number(t, 1);
    switch (t.command) {
        case CMD_CHAR_EDIT: {
            Glyph g{};
            for (size_t r = 0; r < ROWS; ++r) {
                // Parameter 1 is the character, so row r comes from parameter r + 2, cut to its
                // low eight bits.
                g[r] = static_cast<uint8_t>(t.value(static_cast<int>(r) + 2));
            }
            charset.set_glyph(ch, g);
            break;
        }
        case CMD_SCROLL_CHAR:
        case CMD_FLIP_CHAR: {
            const int dir = turn_dir(t, 2);
            // Without a real direction the glyph is left untouched.
            if (!is_real_dir(dir)) break;
            Glyph g = glyph_of(charset, ch);
            if (t.command == CMD_SCROLL_CHAR) {
                scroll_glyph(g, dir);
            } else {
                flip_glyph(g, dir);
            }
            charset.set_glyph(ch, g);
            break;
        }
        // The source is parameter 1 and the destination parameter 2.
        case CMD_COPY_CHAR: charset.set_glyph(char_number(t, 2), glyph_of(charset, ch)); break;
        case CMD_LOAD_CHAR_SET:
            // Parameter 1 is the file name here, so ch goes unused.
            if (Platform* p = t.ctx.platform; p && p->files) {
                if (const std::optional<std::string> path = program_file(t, 1)) {
                    (void)charset.load_charset_file(*p->files, *path);
                }
            }
            break;
        default: break;
    }
}

// LOAD PALETTE: the colours in order, three bytes each; a short file sets
// the colours it holds whole. A file that is not there changes nothing.
void load_palette(CommandTurn& t, Palette& palette) {
    const std::optional<std::string> path = program_file(t, 1);
    if (!path) return;
    // A path from program_file implies that platform and files are both set, so neither is tested
    // again.
    File file = t.ctx.platform->files->open(*path, OpenMode::READ);
    if (!file.is_open()) return;
    std::array<uint8_t, PALETTE_FILE_BYTES> bytes{};
    const size_t n = file.read(bytes);
    // Whole triples only: 10 bytes read set colours 0 to 2 and the tenth byte is dropped.
    for (size_t c = 0; c < n / 3; ++c) {
        palette.set_rgb(static_cast<int>(c), bytes[3 * c], bytes[3 * c + 1], bytes[3 * c + 2]);
    }
    mark_palette(t);
}

void palette_command(CommandTurn& t, Palette& palette) {
    switch (t.command) {
        case CMD_SET_COLOR:
            palette.set_rgb(color_number(t, 1), t.value(2), t.value(3), t.value(4));
            mark_palette(t);
            break;
        case CMD_INTENSITY_ALL:
            palette.set_all_intensity(t.value(1));
            mark_palette(t);
            break;
        case CMD_INTENSITY_OF:
            palette.set_intensity(color_number(t, 1), t.value(2));
            mark_palette(t);
            break;
        case CMD_COLOR_FADE_OUT: palette.fade_out(); break;
        case CMD_COLOR_FADE_IN: palette.fade_in(); break;
        case CMD_LOAD_PALETTE: load_palette(t, palette); break;
        default: break;
    }
}

}  // namespace

// Moves the glyph one pixel with wraparound: what leaves one edge comes back at the opposite one,
// so no pixel is lost. The vertical cases rotate the order of the rows, the horizontal ones the
// bits within each row.
void scroll_glyph(std::span<uint8_t, GLYPH_ROWS> rows, int dir) {
    switch (dir) {
        case TO_NORTH: std::rotate(rows.begin(), rows.begin() + 1, rows.end()); break;
        case TO_SOUTH: std::rotate(rows.begin(), rows.end() - 1, rows.end()); break;
        case TO_EAST:
            // The high bit is the left pixel: 0x81 gives 0x40 | 0x4080, and the cast trims that to
            // 0xC0.
            for (uint8_t& r : rows) r = static_cast<uint8_t>((r >> 1) | (r << 7));
            break;
        case TO_WEST:
            for (uint8_t& r : rows) r = static_cast<uint8_t>((r << 1) | (r >> 7));
            break;
        default: break;
    }
}

// North and south both turn the glyph upside down, east and west both mirror it left to right;
// flipping twice on one axis restores it.
void flip_glyph(std::span<uint8_t, GLYPH_ROWS> rows, int dir) {
    if (dir == TO_NORTH || dir == TO_SOUTH) {
        std::reverse(rows.begin(), rows.end());
        return;
    }
    if (dir != TO_EAST && dir != TO_WEST) return;
    for (uint8_t& r : rows) {
        uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit) {
            // Bit b lands at 7 - b, so 0x13 (bits 0, 1 and 4) becomes 0xC8 (bits 7, 6 and 3).
            if (r & (1u << bit)) mirrored = static_cast<uint8_t>(mirrored | (0x80u >> bit));
        }
        r = mirrored;
    }
}

Outcome look_command(CommandTurn& t) {
    // A character command has to be listed here; any other number goes to palette_command, which
    // ignores those it does not know.
    if (t.command == CMD_CHAR_EDIT || t.command == CMD_SCROLL_CHAR || t.command == CMD_FLIP_CHAR ||
        t.command == CMD_COPY_CHAR || t.command == CMD_LOAD_CHAR_SET) {
        if (t.ctx.charset) char_command(t, *t.ctx.charset);
    } else if (t.ctx.palette) {
        palette_command(t, *t.ctx.palette);
    }
    return Outcome::FINISH;
}

}  // namespace kw
