// Pictures of the text screen: the PCX screenshot and PNG pictures.
#include "screen/screenshot.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/renderer.h"
#include "screen/charset_palette.h"
#include "screen/text_screen.h"
#include "world/little_endian.h"

namespace kw {
namespace {

constexpr int PLANES = 4;
constexpr int PCX_LINE_BYTES = SCREEN_COLUMNS;
// A PCX byte with both top bits set is a run code whose low six bits are the count, so 193 (0xC1)
// means one copy of the next byte.
constexpr uint8_t PCX_RUN_OF_ONE = 193;
constexpr uint8_t PCX_FIRST_RUN_CODE = 192;
constexpr int SCREENSHOT_NAMES = 10;

void write_pcx_header(std::span<uint8_t> out, const Palette& palette) {
    ByteWriter w(out);
    w.u8(10);  // signature
    w.u8(5);   // version with a 16-colour palette
    w.u8(1);   // run-length encoded
    w.u8(1);   // bits per pixel in each plane
    w.u16(0);
    w.u16(0);
    w.u16(PICTURE_WIDTH - 1);
    w.u16(PICTURE_HEIGHT - 1);
    w.u16(300);
    w.u16(300);
    for (int i = 0; i < TEXT_COLORS; ++i) {
        Rgb6 c = palette.get_rgb(i);
        // The palette's levels have 6 bits, so times 4 spreads 0..63 over 0..252.
        w.u8(static_cast<uint8_t>(c.r * 4));
        w.u8(static_cast<uint8_t>(c.g * 4));
        w.u8(static_cast<uint8_t>(c.b * 4));
    }
    w.u8(0);
    w.u8(PLANES);
    w.u16(PCX_LINE_BYTES);
    w.u16(1);  // colour palette
    w.u16(PICTURE_WIDTH);
    w.u16(PICTURE_HEIGHT);
    // The rest of the 128 bytes stays zero.
}

void put_u32_be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, type, data, CRC. The length counts the data alone, while the CRC
// covers type and data, which is why start is taken after the length has been written.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put_u32_be(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32_be(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> pcx_picture(const TextScreen& screen, int page, const Charset& charset,
                                 const Palette& palette) {
    // The header area is zero-filled at its full size, so write_pcx_header can write in place and
    // skip the unused tail.
    std::vector<uint8_t> out(PCX_HEADER_SIZE, 0);
    write_pcx_header(out, palette);
    // At most two bytes for every byte of picture data.
    out.reserve(PCX_HEADER_SIZE + 2 * PICTURE_HEIGHT * PLANES * PCX_LINE_BYTES);
    const Page& cells = screen.page(page);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        // Each of a text row's glyph lines becomes one picture line, stored as four plane lines of
        // 80 bytes, one byte for each cell.
        for (int k = 0; k < GLYPH_ROWS; ++k) {
            for (int p = 0; p < PLANES; ++p) {
                for (int c = 0; c < SCREEN_COLUMNS; ++c) {
                    const ScreenCell cell = cells[c + r * SCREEN_COLUMNS];
                    const uint8_t g = charset.get_char_row(cell.ch, k);
                    uint8_t byte = 0;
                    // Bit p of the colour is the foreground's share of plane p and bit 4 + p the
                    // background's. With colour 0x1F and glyph row 0x18, plane 0 has both bits set
                    // and gets 0xFF, while planes 1 to 3 have only the foreground bit and get
                    // 0x18.
                    if ((cell.color >> p) & 1) byte = g;
                    if ((cell.color >> (4 + p)) & 1) byte = static_cast<uint8_t>(byte | ~g);
                    // A plain byte of 192 or more would be read as a run code, so it is written as
                    // a run of one: 0xFF becomes 193, 0xFF. Equal neighbours are not merged.
                    if (byte >= PCX_FIRST_RUN_CODE) out.push_back(PCX_RUN_OF_ONE);
                    out.push_back(byte);
                }
            }
        }
    }
    return out;
}

// Tries the digits upward, so a gap is filled first: with screen0 and screen2 present it returns
// 1. With all ten present it returns 9.
int screenshot_digit(const std::function<bool(const std::string& name)>& exists) {
    for (int d = 0; d < SCREENSHOT_NAMES; ++d) {
        if (!exists("screen" + std::to_string(d) + ".pcx")) return d;
    }
    return SCREENSHOT_NAMES - 1;
}

void save_screenshot(Files& files, const TextScreen& screen, const Charset& charset,
                     const Palette& palette) {
    int digit = screenshot_digit([&](const std::string& name) { return files.exists(name); });
    std::string name = "screen" + std::to_string(digit) + ".pcx";
    // The picture is complete in memory before the file is created.
    std::vector<uint8_t> bytes = pcx_picture(screen, screen.draw_page(), charset, palette);
    File file = files.create(name);
    if (!file.is_open()) return;
    if (!file.write(bytes)) {
        // The file is closed before it is removed, since some systems refuse to delete an open
        // file.
        file.close();
        // Best effort: a picture that could not be written and cannot be
        // deleted either is still nothing to report.
        (void)files.remove(name);
    }
}

std::vector<uint8_t> png_bytes(const Picture& picture) {
    // Each line: filter type 0, then red, green, blue for every pixel.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(PICTURE_HEIGHT) * (1 + PICTURE_WIDTH * 3));
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        raw.push_back(0);
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
            // everything above.
            uint32_t p = picture.at(x, y);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    // packed_size goes into compress2 as the room available and comes back as the bytes used.
    // compressBound gives room for the worst case, and the resize below cuts off the unused end.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        // An empty result is the failure signal that write_png tests for.
        return {};
    }
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32_be(header, PICTURE_WIDTH);
    put_u32_be(header, PICTURE_HEIGHT);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

bool write_png(Files& files, const Picture& picture, std::string_view name) {
    std::vector<uint8_t> bytes = png_bytes(picture);
    // Checked before the file is created, so a failed compression does not touch a file of that
    // name.
    if (bytes.empty()) return false;
    File file = files.create(name);
    return file.is_open() && file.write(bytes);
}

Picture render_page(const TextScreen& screen, int page, const Charset& charset,
                    const Palette& palette) {
    VideoState state;
    std::copy(charset.bytes().begin(), charset.bytes().end(), state.font.begin());
    for (int i = 0; i < TEXT_COLORS; ++i) {
        // Each colour number maps to the register of the same number, so a cell's colour n shows
        // palette entry n.
        state.palette_registers[i] = static_cast<uint8_t>(i);
        state.color_registers[i] = palette.get_rgb(i);
    }
    // The state refers to the screen's own cells, which must stay in place until render_picture
    // returns.
    state.page = screen.page(page).data();
    // With blinking off, the colour byte's top bit selects a bright background, matching the
    // fourth background plane of pcx_picture.
    state.blink = false;
    state.cursor_shape = CURSOR_HIDDEN;
    Picture picture;
    // render_picture gets only a raw pointer, so the pixels need their full size beforehand.
    picture.pixels.resize(static_cast<size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT);
    render_picture(state, BlinkPhase{}, picture.pixels.data(), PICTURE_WIDTH);
    return picture;
}

}  // namespace kw
