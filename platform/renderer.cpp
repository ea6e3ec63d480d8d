// The card's state and the renderer shared by the display backends.
#include "platform/renderer.h"

#include <algorithm>
#include <cstring>

#include "data/builtin_charsets.h"

namespace kw {
namespace {

// For every glyph row byte, its eight pixels as all-ones (set) or zero (clear)
// words, leftmost first; a pixel is then bg ^ (mask & (fg ^ bg)).
struct RowMasks {
    std::array<std::array<uint32_t, 8>, 256> rows{};
};
constexpr RowMasks make_row_masks() {
    RowMasks m;
    for (int b = 0; b < 256; ++b) {
        // Bit 7 is the leftmost pixel: 0x81 sets words 0 and 7 and leaves the six between them
        // zero.
        for (int i = 0; i < 8; ++i) m.rows[b][i] = (b & (0x80 >> i)) ? 0xFFFFFFFFu : 0u;
    }
    return m;
}
constexpr RowMasks ROW_MASKS = make_row_masks();

// The palette registers after a mode set: the text colours' standard registers.
constexpr std::array<uint8_t, TEXT_COLORS> MODE_PALETTE_REGISTERS = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr int CURSOR_UNDERLINE_FIRST_ROW = GLYPH_ROWS - 2;

}  // namespace

// The two blinkers together repeat every 32 frames: both show in frames 0 to 7, text alone in 8 to
// 15, the cursor alone in 16 to 23, and neither in 24 to 31.
BlinkPhase blink_phase_at(uint64_t frame) {
    return BlinkPhase{(frame & 16) == 0, (frame & 8) == 0};
}

Rgb6 ega_register_color(int v) {
    // Each component adds 42 for its high bit and 21 for its low one, so the sum reaches 63 at
    // most. Register 20 (0x14) has red's high bit and green's low bit, which gives 42, 21, 0:
    // brown.
    auto level = [v](int high, int low) {
        return static_cast<uint8_t>(((v & high) ? 42 : 0) + ((v & low) ? 21 : 0));
    };
    return Rgb6{level(0x04, 0x20), level(0x02, 0x10), level(0x01, 0x08)};
}

std::array<uint32_t, TEXT_COLORS> shown_pixels(const VideoState& state) {
    std::array<uint32_t, TEXT_COLORS> out{};
    for (int i = 0; i < TEXT_COLORS; ++i) {
        out[i] = pixel_of(state.color_registers[state.palette_registers[i] & 63]);
    }
    return out;
}

// Each text row's colours are worked out once and then reused for all its glyph rows. The cursor
// is drawn last, over the finished cells. pitch counts pixels, not bytes.
void render_picture(const VideoState& state, BlinkPhase phase, uint32_t* pixels, int pitch) {
    if (state.page == nullptr) {
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            std::fill_n(pixels + static_cast<ptrdiff_t>(y) * pitch, PICTURE_WIDTH, 0u);
        }
        return;
    }
    const auto colors = shown_pixels(state);
    const ScreenCell* page = state.page;
    std::array<uint32_t, SCREEN_COLUMNS> bg{};
    std::array<uint32_t, SCREEN_COLUMNS> diff{};
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        const ScreenCell* row_cells = page + r * SCREEN_COLUMNS;
        for (int c = 0; c < SCREEN_COLUMNS; ++c) {
            uint8_t color = row_cells[c].color;
            int f = color & 15;
            // With blink on, bit 7 of the colour makes the text blink and only three bits are left
            // for the background; with it off, all four upper bits choose the background. 0x9E is
            // colour 14 on 1, blinking, or steady 14 on 9.
            int b = state.blink ? (color >> 4) & 7 : color >> 4;
            // In the hidden phase the foreground becomes the background, so diff is 0 and the
            // glyph vanishes without a separate path in the pixel loop.
            if (state.blink && (color & 0x80) && !phase.text_on) f = b;
            bg[c] = colors[b];
            diff[c] = colors[f] ^ colors[b];
        }
        for (int k = 0; k < GLYPH_ROWS; ++k) {
            uint32_t* out = pixels + static_cast<ptrdiff_t>(r * GLYPH_ROWS + k) * pitch;
            for (int c = 0; c < SCREEN_COLUMNS; ++c) {
                const auto& mask = ROW_MASKS.rows[state.font[row_cells[c].ch * GLYPH_ROWS + k]];
                const uint32_t b = bg[c];
                const uint32_t d = diff[c];
                // Built in a local block first, so that the eight pixels go out
                // as one store the compiler need not check against the table.
                std::array<uint32_t, 8> eight;
                // A set mask leaves b ^ d, which is the foreground, and a clear one leaves b, so
                // no pixel needs a branch.
                for (int i = 0; i < 8; ++i) eight[i] = b ^ (mask[i] & d);
                std::memcpy(out + c * 8, eight.data(), sizeof eight);
            }
        }
    }
    if (!phase.cursor_on || state.cursor_shape == CURSOR_HIDDEN) return;
    // move_cursor stores positions unchecked, so this test is what keeps the cell lookup and the
    // fill below inside the page and the picture.
    if (state.cursor_x < 0 || state.cursor_x >= SCREEN_COLUMNS || state.cursor_y < 0 ||
        state.cursor_y >= SCREEN_ROWS) {
        return;
    }
    // The ink is the foreground colour of the cell under the cursor, taken from the cell itself,
    // so it stays visible while blinking text there is hidden.
    const uint32_t ink = colors[page[state.cursor_x + state.cursor_y * SCREEN_COLUMNS].color & 15];
    int first = state.cursor_shape == CURSOR_BLOCK ? 0 : CURSOR_UNDERLINE_FIRST_ROW;
    for (int k = first; k < GLYPH_ROWS; ++k) {
        uint32_t* out = pixels + static_cast<ptrdiff_t>(state.cursor_y * GLYPH_ROWS + k) * pitch +
                        state.cursor_x * 8;
        std::fill_n(out, 8, ink);
    }
}

VideoDisplay::VideoDisplay() {
    set_text_mode(350);
}

// Only the address is kept. Later changes to the cells show in the next rendering, and the cells
// must stay alive until another page is shown or this one is released.
void VideoDisplay::show_page(std::span<const ScreenCell, PAGE_CELLS> cells) {
    state_.page = cells.data();
}

void VideoDisplay::release_page(std::span<const ScreenCell, PAGE_CELLS> cells) {
    // Releasing a page that is no longer on show leaves the current one alone.
    if (state_.page == cells.data()) state_.page = nullptr;
}

void VideoDisplay::set_glyph(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows) {
    std::memcpy(state_.font.data() + ch * GLYPH_ROWS, rows.data(), GLYPH_ROWS);
}

void VideoDisplay::set_font(std::span<const uint8_t, CHARSET_SIZE> glyphs) {
    std::memcpy(state_.font.data(), glyphs.data(), CHARSET_SIZE);
}

void VideoDisplay::set_palette_register(int index, uint8_t value) {
    if (index < 0 || index >= TEXT_COLORS) return;
    state_.palette_registers[index] = static_cast<uint8_t>(value & 63);
}

void VideoDisplay::set_color_register(int index, Rgb6 color) {
    if (index < 0 || index >= COLOR_REGISTERS) return;
    // Components are cut to their low six bits, not clamped, so 64 becomes 0.
    state_.color_registers[index] =
        Rgb6{static_cast<uint8_t>(color.r & 63), static_cast<uint8_t>(color.g & 63),
             static_cast<uint8_t>(color.b & 63)};
}

void VideoDisplay::set_blink(bool on) {
    state_.blink = on;
}

void VideoDisplay::set_cursor_shape(CursorShape shape) {
    state_.cursor_shape = shape;
}

void VideoDisplay::move_cursor(int x, int y) {
    state_.cursor_x = x;
    state_.cursor_y = y;
}

// Any request other than 400 gives 350 lines. Font, palettes, blink and cursor shape go back to
// their defaults, while the page on show and the cursor position are kept.
void VideoDisplay::set_text_mode(int scan_lines) {
    state_.scan_lines = scan_lines == 400 ? 400 : 350;
    set_font(ascii_charset());
    state_.palette_registers = MODE_PALETTE_REGISTERS;
    for (int v = 0; v < COLOR_REGISTERS; ++v) state_.color_registers[v] = ega_register_color(v);
    state_.blink = true;
    state_.cursor_shape = CURSOR_UNDERLINE;
}

Picture VideoDisplay::picture() const {
    Picture p;
    p.pixels.resize(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
    render_picture(state_, blink_phase_at(frames_), p.pixels.data(), PICTURE_WIDTH);
    return p;
}

}  // namespace kw
