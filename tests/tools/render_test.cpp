// kwtool render, run as the built program on worlds the program wrote: the
// pictures are decoded here (PCX) or by ImageMagick (PNG) and compared cell by
// cell with the glyphs and colours the frame must show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "robot/counters.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"

namespace kw::test {
namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 350;

// A 16-colour picture: a colour number for every pixel.
struct Indexed {
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * WIDTH + x)]; }
};

// Reads the PCX picture the screenshot writer makes (four planes of 80 bytes
// a line, runs coded as 192 + count, byte); false when it is not one.
bool decode_pcx(const std::vector<uint8_t>& file, Indexed& out) {
    if (file.size() < 128 || file[0] != 10 || file[65] != 4) return false;
    if (file[8] + file[9] * 256 != WIDTH - 1 || file[10] + file[11] * 256 != HEIGHT - 1)
        return false;
    std::vector<uint8_t> bytes;
    for (size_t i = 128; i < file.size(); ++i) {
        int count = 1;
        uint8_t value = file[i];
        if (value >= 192) {
            if (i + 1 >= file.size()) return false;
            count = value & 63;
            value = file[++i];
        }
        bytes.insert(bytes.end(), static_cast<size_t>(count), value);
    }
    if (bytes.size() != static_cast<size_t>(HEIGHT * 4 * 80)) return false;
    out.pixels.assign(static_cast<size_t>(WIDTH * HEIGHT), 0);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int p = 0; p < 4; ++p) {
            const uint8_t* line = &bytes[static_cast<size_t>((y * 4 + p) * 80)];
            for (int x = 0; x < WIDTH; ++x) {
                if (line[x / 8] & (0x80 >> (x % 8)))
                    out.pixels[static_cast<size_t>(y * WIDTH + x)] |= static_cast<uint8_t>(1 << p);
            }
        }
    }
    return true;
}

bool have_convert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// The RGB pixels of a PNG through ImageMagick, as 0xRRGGBB.
std::vector<uint32_t> decode_png(const std::string& path) {
    std::vector<uint32_t> rgb;
    const std::string command = "convert '" + path + "' -depth 8 rgb:-";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return rgb;
    std::array<uint8_t, 3> px;
    while (std::fread(px.data(), 1, 3, pipe) == 3)
        rgb.push_back(static_cast<uint32_t>(px[0] << 16 | px[1] << 8 | px[2]));
    ::pclose(pipe);
    return rgb;
}

// The RGB pixels of a PNG as the program writes them (8-bit RGB, every line
// with filter 0), as 0xRRGGBB; empty for any other PNG. Needs no ImageMagick.
std::vector<uint32_t> decode_own_png(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> packed;
    auto be32 = [&](size_t at) {
        return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
               uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = be32(at);
        if (at + 12 + length > file.size()) return {};
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            packed.insert(packed.end(), file.begin() + static_cast<long>(at + 8),
                          file.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    const size_t line = 1 + 3 * WIDTH;
    std::vector<uint8_t> raw(line * HEIGHT);
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        return {};
    std::vector<uint32_t> rgb;
    for (int y = 0; y < HEIGHT; ++y) {
        const uint8_t* p = &raw[static_cast<size_t>(y) * line];
        if (p[0] != 0) return {};
        for (int x = 0; x < WIDTH; ++x, p += 3)
            rgb.push_back(static_cast<uint32_t>(p[1] << 16 | p[2] << 8 | p[3]));
    }
    return rgb;
}

// One screen cell the picture must show.
struct Cell {
    int x, y;
    uint8_t ch, color;
    const char* what;
};

// The colour number of every pixel of a cell, glyph bits in the foreground
// and the rest in the background (bright backgrounds, no blinking).
std::array<uint8_t, 8 * GLYPH_ROWS> cell_pixels(const Charset& charset, uint8_t ch, uint8_t color) {
    std::array<uint8_t, 8 * GLYPH_ROWS> out{};
    for (int k = 0; k < GLYPH_ROWS; ++k) {
        const uint8_t g = charset.get_char_row(ch, k);
        for (int j = 0; j < 8; ++j)
            out[static_cast<size_t>(k * 8 + j)] =
                (g & (0x80 >> j)) ? (color & 0x0F) : static_cast<uint8_t>(color >> 4);
    }
    return out;
}

std::array<uint8_t, 8 * GLYPH_ROWS> picture_cell(const Indexed& picture, int x, int y) {
    std::array<uint8_t, 8 * GLYPH_ROWS> out{};
    for (int k = 0; k < GLYPH_ROWS; ++k)
        for (int j = 0; j < 8; ++j)
            out[static_cast<size_t>(k * 8 + j)] = picture.at(x * 8 + j, y * GLYPH_ROWS + k);
    return out;
}

constexpr uint8_t EDGING = 3;
constexpr uint8_t TIME_COLOR = EDGING * 16 + 15;
constexpr uint8_t BLOCK_COLOR = 0x4E;

// Board 2 of 100 x 50 with the default 74 x 21 viewport at (3, 2): the player
// at (90, 45) puts the view origin at (26, 29), so the player shows at screen
// cell (67, 18) and the block east of him at (68, 18). The world has its own
// glyph for 'A', its own colour 4 and edging colour 3; the board has a time
// limit of 75 seconds and a message on its timer.
struct RenderTool : ::testing::Test {
    FileSide s;
    RenderTool() {
        World& w = s.world();
        w.header.edging_color = EDGING;
        s.palette.set_rgb(4, 63, 20, 40);
        std::array<uint8_t, GLYPH_ROWS> glyph{};
        for (int k = 0; k < GLYPH_ROWS; ++k) glyph[static_cast<size_t>(k)] = k % 2 ? 0xF0 : 0x3C;
        s.charset.set_glyph('A', glyph);
        s.t.store.store_current();

        s.t.store.new_board(2, false);
        Board& b = s.board();
        const int stride = b.header.array_width;
        b.level_id[0] = SPACE;  // a new board has its player at (0, 0)
        b.level_id[90 + 45 * stride] = PLAYER;
        b.level_id[91 + 45 * stride] = CUSTOM_BLOCK;
        b.level_param[91 + 45 * stride] = 'A';
        b.level_color[91 + 45 * stride] = BLOCK_COLOR;
        b.header.time_limit = 75;
        std::strcpy(b.header.bottom_message, "Hello");
        b.header.message_timer = 80;
        s.t.store.store_current();
    }

    // Every cell the frame must show in a known way.
    std::vector<Cell> known_cells() const {
        // A world is loaded with the message's flashing colour at 15.
        constexpr uint8_t white = 15;
        return {
            {0, 0, 177, EDGING, "edge"},
            {2, 1, 201, EDGING, "frame's top left corner"},
            {40, 1, 205, EDGING, "frame's top bar"},
            {77, 10, 186, EDGING, "frame's right bar"},
            {68, 18, 'A', BLOCK_COLOR, "the block beside the player, in the world's glyph"},
            {0, 24, ' ', TIME_COLOR, "blank before the time"},
            {1, 24, '1', TIME_COLOR, "minutes"},
            {2, 24, ':', TIME_COLOR, "colon"},
            {3, 24, '1', TIME_COLOR, "tens of seconds"},
            {4, 24, '5', TIME_COLOR, "seconds"},
            {5, 24, ' ', TIME_COLOR, "blank after the time"},
            {37, 24, ' ', white, "message's left edge"},
            {38, 24, 'H', white, "message"},
            {42, 24, 'o', white, "message's end"},
            {43, 24, ' ', white, "message's right edge"},
        };
    }

    std::string stderr_text() const {
        const std::vector<uint8_t> bytes = s.read("stderr.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    void expect_known_cells(const Indexed& picture) const {
        for (const Cell& c : known_cells()) {
            EXPECT_EQ(picture_cell(picture, c.x, c.y), cell_pixels(s.charset, c.ch, c.color))
                << c.what << " at (" << c.x << ", " << c.y << ")";
        }
    }
};

TEST_F(RenderTool, PcxShowsTheBoardAsTheGameFrameDoes) {
    ASSERT_EQ(s.save("LOOK.KWT"), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "render LOOK.KWT --board 2 -o look.Pcx"), 0) << stderr_text();
    const std::vector<uint8_t> file = s.read("look.Pcx");
    Indexed picture;
    ASSERT_TRUE(decode_pcx(file, picture));
    // The world's own colour 4 in the picture's palette.
    EXPECT_EQ(file[16 + 4 * 3], 63 * 4);
    EXPECT_EQ(file[16 + 4 * 3 + 1], 20 * 4);
    EXPECT_EQ(file[16 + 4 * 3 + 2], 40 * 4);
    expect_known_cells(picture);
    // The player's own cell is not blank: he is drawn.
    EXPECT_NE(picture_cell(picture, 67, 18), cell_pixels(s.charset, ' ', 0));
}

TEST_F(RenderTool, PngHoldsTheSamePicture) {
    if (!have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    ASSERT_EQ(s.save("LOOK.KWT"), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "render LOOK.KWT --board 2 -o look.pcx"), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "render LOOK.KWT -o look.PNG --board 2"), 0);
    Indexed picture;
    ASSERT_TRUE(decode_pcx(s.read("look.pcx"), picture));
    const std::vector<uint32_t> rgb = decode_png(s.path("look.PNG"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(WIDTH * HEIGHT));
    int differences = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        differences += rgb[i] != pixel_of(s.palette.get_rgb(picture.pixels[i]));
    EXPECT_EQ(differences, 0);
}

// kwtool run's PNG is the display's own picture: it must show the display
// state the program plays in (the cursor hidden, bright backgrounds), as its
// PCX does. The default edging colour 8 puts bit 7 in the time corner's
// colour, so with blinking the corner would lose its background and digits.
TEST_F(RenderTool, RunShowsTheDisplayStateOfTheProgram) {
    s.world().header.edging_color = 8;
    s.world().header.first_board = 2;
    ASSERT_EQ(s.save("PLAY.KWT"), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "run PLAY.KWT --cycles 3 --screen play.pcx"), 0)
        << stderr_text();
    ASSERT_EQ(kwtool(s.t.dir.path, "run PLAY.KWT --cycles 3 --screen play.png"), 0)
        << stderr_text();
    Indexed picture;
    ASSERT_TRUE(decode_pcx(s.read("play.pcx"), picture));
    const std::vector<uint32_t> rgb = decode_own_png(s.read("play.png"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(WIDTH * HEIGHT));
    int differences = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        differences += rgb[i] != pixel_of(s.palette.get_rgb(picture.pixels[i]));
    EXPECT_EQ(differences, 0);
    // The time corner: dark grey behind white digits.
    EXPECT_EQ(picture_cell(picture, 0, 24), cell_pixels(s.charset, ' ', 0x8F));
}

TEST_F(RenderTool, ASavedGameShowsItsOwnTime) {
    s.world().current_board = 2;  // a game saved on board 2, from the stored boards
    CounterEntry& time = s.world().counters[COUNTER_TIME];
    std::strcpy(time.name, "TIME");
    time.value = 600;
    ASSERT_EQ(s.save("GAME.SAV", true), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "render GAME.SAV --board 2 -o game.pcx"), 0) << stderr_text();
    Indexed picture;
    ASSERT_TRUE(decode_pcx(s.read("game.pcx"), picture));
    const char* corner = " 10:00 ";
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(picture_cell(picture, x, 24),
                  cell_pixels(s.charset, static_cast<uint8_t>(corner[x]), TIME_COLOR))
            << "column " << x;
    }
}

TEST_F(RenderTool, ProtectedWorldsNeedTheirPassword) {
    s.set_password(NO_EDIT_PROTECTION, "Secret");
    ASSERT_EQ(s.save("LOCKED.KWT"), 0);
    EXPECT_EQ(kwtool(s.t.dir.path, "render LOCKED.KWT --board 2 -o a.pcx"), 1);
    EXPECT_EQ(kwtool(s.t.dir.path, "render LOCKED.KWT --board 2 -o a.pcx --password nope"), 1);
    ASSERT_EQ(kwtool(s.t.dir.path, "render LOCKED.KWT --board 2 -o a.pcx --password SECRET"), 0);
    Indexed picture;
    ASSERT_TRUE(decode_pcx(s.read("a.pcx"), picture));
    expect_known_cells(picture);
}

TEST_F(RenderTool, FailuresGiveTheirExitCodes) {
    ASSERT_EQ(s.save("GOOD.KWT"), 0);
    s.write("JUNK.KWT", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'l', 'd'});
    const struct {
        const char* args;
        int status;
        const char* output;  // must not be left behind
    } cases[] = {
        {"render GOOD.KWT --board 2 -o out.gif", 2, "out.gif"},
        {"render GOOD.KWT --board 2 -o png", 2, "png"},
        {"render GOOD.KWT -o out.png", 2, "out.png"},
        {"render GOOD.KWT --board 150 -o out.png", 2, "out.png"},
        {"render GOOD.KWT --board x -o out.png", 2, "out.png"},
        {"render --board 2 -o out.png", 2, "out.png"},
        {"render GOOD.KWT --board 7 -o out.png", 1, "out.png"},
        {"render MISSING.KWT --board 0 -o out.png", 1, "out.png"},
        {"render JUNK.KWT --board 0 -o out.png", 1, "out.png"},
        {"render GOOD.KWT --board 2 -o nodir/out.png", 1, "nodir/out.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kwtool(s.t.dir.path, c.args), c.status) << c.args;
        EXPECT_FALSE(s.read("stderr.txt").empty()) << c.args;
        EXPECT_TRUE(s.read(c.output).empty()) << c.args;
    }
    // The title board is a board like any other.
    EXPECT_EQ(kwtool(s.t.dir.path, "render GOOD.KWT --board 0 -o out.png"), 0);
    EXPECT_FALSE(s.read("out.png").empty());
}

}  // namespace
}  // namespace kw::test
