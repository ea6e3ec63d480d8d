// The character set, the palette with its intensities and fades, and the
// classification of the display.
#include "screen/charset_palette.h"

#include <algorithm>
#include <cstring>

#include "data/builtin_charsets.h"
#include "platform/files.h"

namespace kw {

const std::array<Rgb6, TEXT_COLORS> DEFAULT_PALETTE = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// Each number is also the EGA colour of the matching default entry, so the table serves both kinds
// of display. register_unused lists the numbers below 64 that are left out here, so the two must
// change together.
const std::array<uint8_t, TEXT_COLORS> COLOR_REGISTER = {0,  1,  2,  3,  4,  5,  20, 7,
                                                         56, 57, 58, 59, 60, 61, 62, 63};

namespace {

// Ten steps of 10 cover the full range of 100, so a fade reaches its end from any starting
// intensity.
constexpr int FADE_STEPS = 10;
constexpr int FADE_STEP = 10;
constexpr int MAX_COMPONENT = 63;
constexpr int MAX_INTENSITY = 100;

// Arguments come from robot counters and files as 16-bit numbers; only their
// low byte counts, read as a signed byte.
int signed_low_byte(int value) {
    // 200 becomes -56, which the callers clamp to 0, and 300 becomes 44.
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

bool is_color(int color) {
    return color >= 0 && color < TEXT_COLORS;
}

// The display-combination service's active display code to a class.
constexpr std::array<uint8_t, 13> COMBINATION_CLASS = {
    DISPLAY_NONE,     DISPLAY_MONOCHROME, DISPLAY_CGA,      DISPLAY_CGA, DISPLAY_EGA,
    DISPLAY_EGA_MONO, DISPLAY_CGA,        DISPLAY_VGA_MONO, DISPLAY_VGA, DISPLAY_CGA,
    DISPLAY_MCGA,     DISPLAY_MCGA_MONO,  DISPLAY_MCGA,
};

// The colour registers no text colour uses: set to colour 0 so that nothing
// the card might show through them stands out.
bool register_unused(int r) {
    return r == 6 || (r >= 8 && r <= 19) || (r >= 21 && r <= 55);
}

// Bands of 16 give the four levels: 21 yields the low bit, 42 the high bit and 63 both.
uint8_t ega_level(uint8_t component, uint8_t high, uint8_t low) {
    if (component < 16) return 0;
    if (component < 32) return low;
    if (component < 48) return high;
    return static_cast<uint8_t>(high | low);
}

}  // namespace

// ---------------------------------------------------------------- charset

Charset::Charset(Display& display) : display_(display) {
    // dirty_ stays false, so upload_charset_if_dirty sends nothing for this first set; it takes
    // init_charset or upload_charset to send it.
    std::memcpy(glyphs_.data(), default_charset().data(), CHARSET_SIZE);
}

int Charset::init_charset() {
    set_default_charset();
    return 0;
}

void Charset::upload_charset() {
    display_.set_font(glyphs_);
    dirty_ = false;
}

void Charset::upload_charset_if_dirty() {
    if (dirty_) upload_charset();
}

void Charset::set_char_row(uint8_t ch, int row, uint8_t bits) {
    // Without the check, row 14 would land in the first row of the next char.
    if (row < 0 || row >= GLYPH_ROWS) return;
    glyphs_[ch * GLYPH_ROWS + row] = bits;
    dirty_ = true;
}

uint8_t Charset::get_char_row(uint8_t ch, int row) const {
    if (row < 0 || row >= GLYPH_ROWS) return 0;
    return glyphs_[ch * GLYPH_ROWS + row];
}

void Charset::set_glyph(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows) {
    std::memcpy(glyphs_.data() + ch * GLYPH_ROWS, rows.data(), GLYPH_ROWS);
    dirty_ = true;
}

void Charset::set_glyph_now(uint8_t ch, std::span<const uint8_t, GLYPH_ROWS> rows) {
    std::memcpy(glyphs_.data() + ch * GLYPH_ROWS, rows.data(), GLYPH_ROWS);
    // Only this glyph is sent and dirty_ is left as it was, so earlier unsent changes to other
    // glyphs still wait for their upload.
    display_.set_glyph(ch, rows);
}

void Charset::get_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out) const {
    std::memcpy(out.data(), glyphs_.data() + ch * GLYPH_ROWS, GLYPH_ROWS);
}

void Charset::set_charset(std::span<const uint8_t, CHARSET_SIZE> glyphs) {
    std::memcpy(glyphs_.data(), glyphs.data(), CHARSET_SIZE);
    upload_charset();
}

void ascii_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out) {
    std::memcpy(out.data(), ascii_charset().data() + size_t{ch} * GLYPH_ROWS, GLYPH_ROWS);
}

void default_glyph(uint8_t ch, std::span<uint8_t, GLYPH_ROWS> out) {
    std::memcpy(out.data(), default_charset().data() + size_t{ch} * GLYPH_ROWS, GLYPH_ROWS);
}

void Charset::set_default_charset() {
    set_charset(default_charset());
}

void Charset::set_ascii_charset() {
    set_charset(ascii_charset());
}

void Charset::read_charset_bytes(std::span<const uint8_t> bytes) {
    size_t n = std::min(bytes.size(), static_cast<size_t>(CHARSET_SIZE));
    // 1400 bytes replace the first 100 glyphs and leave the rest. The test keeps an empty span,
    // whose pointer may be null, away from memcpy.
    if (n > 0) std::memcpy(glyphs_.data(), bytes.data(), n);
    dirty_ = true;
}

constexpr int FILE_FAILED = 255;

int Charset::save_charset_file(Files& files, std::string_view name) const {
    File file = files.create(name);
    // The file is created before the write, so a failed write returns 255 with the file already
    // created.
    if (!file.is_open() || !file.write(glyphs_)) return FILE_FAILED;
    return 0;
}

int Charset::read_charset_file(Files& files, std::string_view name) {
    File file = files.open(name, OpenMode::READ);
    if (!file.is_open()) return FILE_FAILED;
    std::array<uint8_t, CHARSET_SIZE> bytes{};
    size_t n = file.read(bytes);
    // Only the n bytes read are passed on, so the zeros filling the rest of the array never
    // overwrite glyphs. An empty file still returns 0 and marks the buffer changed.
    read_charset_bytes(std::span<const uint8_t>(bytes.data(), n));
    return 0;
}

int Charset::load_charset_file(Files& files, std::string_view name) {
    int result = read_charset_file(files, name);
    if (result == 0) upload_charset();
    return result;
}

// ---------------------------------------------------------------- display class

std::string_view display_class_name(uint8_t display_class) {
    switch (display_class) {
        case DISPLAY_EGA_MONO: return "EGA mono";
        case DISPLAY_EGA: return "EGA";
        case DISPLAY_VGA_MONO: return "VGA mono";
        case DISPLAY_VGA: return "VGA+";
        case DISPLAY_MCGA_MONO: return "MCGA mono";
        case DISPLAY_MCGA: return "MCGA";
        default: return "";
    }
}

uint8_t ega_color(Rgb6 color) {
    // Default colour 6 (42, 21, 0) gives 0x04 for red, 0x10 for green and nothing for blue: 0x14,
    // or 20.
    return static_cast<uint8_t>(ega_level(color.r, 0x04, 0x20) | ega_level(color.g, 0x02, 0x10) |
                                ega_level(color.b, 0x01, 0x08));
}

// ---------------------------------------------------------------- palette

Palette::Palette(Display& display) : display_(display) {
    palette_ = DEFAULT_PALETTE;
    shown_ = DEFAULT_PALETTE;
    intensity_.fill(MAX_INTENSITY);
    fade_intensity_.fill(MAX_INTENSITY);
    classify_display();
}

bool Palette::classify_display() {
    DisplayProbe probe = display_.probe();
    // The answers are tried in order and a negative one passes to the next. A combination code of
    // 13 or more, past the end of the table, counts as CGA.
    if (probe.combination >= 0) {
        display_class_ = probe.combination < static_cast<int>(COMBINATION_CLASS.size())
                             ? COMBINATION_CLASS[probe.combination]
                             : static_cast<uint8_t>(DISPLAY_CGA);
    } else if (probe.ega >= 0) {
        display_class_ = probe.ega == 1 ? DISPLAY_EGA_MONO : DISPLAY_EGA;
    } else if (probe.equipment == 2) {
        display_class_ = DISPLAY_MONOCHROME;
    } else if (probe.equipment == 1) {
        display_class_ = DISPLAY_CGA;
    } else {
        display_class_ = DISPLAY_NONE;
    }
    // This overwrites the effect of force_ega, which therefore has to be called after the
    // classification.
    vga_colors_ = display_class_ > DISPLAY_EGA;
    return display_class_ >= DISPLAY_EGA_MONO;
}

void Palette::init_palette() {
    display_.wait_retrace();
    for (int i = 0; i < TEXT_COLORS; ++i) {
        // Points each text colour at the register that set_color_register later fills, so
        // send_palette on a VGA depends on this mapping.
        display_.set_palette_register(i, COLOR_REGISTER[i]);
        intensity_[i] = MAX_INTENSITY;
        fade_intensity_[i] = MAX_INTENSITY;
        palette_[i] = DEFAULT_PALETTE[i];
        shown_[i] = DEFAULT_PALETTE[i];
        if (vga_colors_) display_.set_color_register(COLOR_REGISTER[i], shown_[i]);
    }
    // Ends a fade at once: the saved intensities were already replaced by 100 in the loop, so
    // there is nothing left to fade back to.
    faded_ = false;
}

// Works from palette_ and not from the previous shown_, so rounding never builds up over repeated
// changes. A component of 63 at 10 percent gives 6.
void Palette::recompute(int color) {
    const Rgb6 c = palette_[color];
    const int in = intensity_[color];
    shown_[color] = Rgb6{static_cast<uint8_t>(c.r * in / 100), static_cast<uint8_t>(c.g * in / 100),
                         static_cast<uint8_t>(c.b * in / 100)};
}

void Palette::set_rgb(int color, int red, int green, int blue) {
    if (!is_color(color)) return;
    auto component = [](int v) {
        return static_cast<uint8_t>(std::clamp(signed_low_byte(v), 0, MAX_COMPONENT));
    };
    palette_[color] = Rgb6{component(red), component(green), component(blue)};
    // Changes memory only; the display keeps the old colour until send_palette.
    recompute(color);
}

Rgb6 Palette::get_rgb(int color) const {
    return is_color(color) ? palette_[color] : Rgb6{};
}

void Palette::store_intensity(int color, int percent) {
    uint8_t value = static_cast<uint8_t>(std::clamp(percent, 0, MAX_INTENSITY));
    // While faded, intensity_ and shown_ stay at black and only the level to return to changes.
    // The fades rely on this and call here with faded_ false, or their steps would not reach
    // shown_.
    if (faded_) {
        fade_intensity_[color] = value;
        return;
    }
    intensity_[color] = value;
    recompute(color);
}

void Palette::set_intensity(int color, int percent) {
    if (!is_color(color)) return;
    store_intensity(color, signed_low_byte(percent));
}

void Palette::set_all_intensity(int percent) {
    for (int i = 0; i < TEXT_COLORS; ++i) set_intensity(i, percent);
}

int Palette::get_intensity(int color) const {
    if (!is_color(color)) return 0;
    return faded_ ? fade_intensity_[color] : intensity_[color];
}

Rgb6 Palette::shown_color(int color) const {
    return is_color(color) ? shown_[color] : Rgb6{};
}

void Palette::send_palette(bool wait) {
    // Because of this test a fade-out sets faded_ only after its last send, and a fade-in clears
    // it before its first.
    if (faded_) return;
    if (wait) display_.wait_retrace();
    if (vga_colors_) {
        for (int i = 0; i < TEXT_COLORS; ++i)
            display_.set_color_register(COLOR_REGISTER[i], shown_[i]);
        for (int r = 0; r < COLOR_REGISTERS; ++r) {
            if (register_unused(r)) display_.set_color_register(r, shown_[0]);
        }
        return;
    }
    // Without colour registers the nearest of the 64 colours is chosen, so small intensity changes
    // may not show.
    for (int i = 0; i < TEXT_COLORS; ++i) display_.set_palette_register(i, ega_color(shown_[i]));
}

void Palette::fade_out() {
    // A second fade-out would save the zeros of the first over the intensities to come back to.
    if (faded_) return;
    fade_intensity_ = intensity_;
    for (int step = 0; step < FADE_STEPS; ++step) {
        for (int i = 0; i < TEXT_COLORS; ++i) {
            // An intensity of 35 goes 25, 15, 5, 0 and then stays 0 for the remaining steps.
            store_intensity(i, std::max(intensity_[i] - FADE_STEP, 0));
        }
        send_palette(true);
    }
    faded_ = true;
}

void Palette::fade_in() {
    if (!faded_) return;
    faded_ = false;
    for (int step = 0; step < FADE_STEPS; ++step) {
        for (int i = 0; i < TEXT_COLORS; ++i) {
            // Each colour climbs from 0 and stops at its own saved level: 35 is reached as 10, 20,
            // 30, 35.
            store_intensity(
                i, std::min(intensity_[i] + FADE_STEP, static_cast<int>(fade_intensity_[i])));
        }
        send_palette(true);
    }
}

void Palette::fade_out_now() {
    if (faded_) return;
    fade_intensity_ = intensity_;
    // Reads nothing back from intensity_, so the copy above must come first.
    for (int i = 0; i < TEXT_COLORS; ++i) store_intensity(i, 0);
    send_palette(true);
    faded_ = true;
}

void Palette::fade_in_now() {
    if (!faded_) return;
    faded_ = false;
    for (int i = 0; i < TEXT_COLORS; ++i) store_intensity(i, fade_intensity_[i]);
    send_palette(true);
}

// Intensities are kept, unlike in init_palette, so a darkened colour stays darkened. While the
// screen is faded out the send does nothing and the colours appear with the fade-in.
void Palette::load_default_palette() {
    for (int i = 0; i < TEXT_COLORS; ++i) {
        set_rgb(i, DEFAULT_PALETTE[i].r, DEFAULT_PALETTE[i].g, DEFAULT_PALETTE[i].b);
    }
    send_palette(true);
}

void load_default_charset_and_palette(Charset& charset, Palette& palette) {
    charset.set_default_charset();
    palette.load_default_palette();
}

}  // namespace kw
