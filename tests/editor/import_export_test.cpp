// Import and export of boards, the character set, the palette, the sound
// effects and pictures, through the functions the editor's menus call.
#include "editor/import_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "services/progress_meter.h"
#include "sound/note_string.h"
#include "tests/support/random_board.h"
#include "tests/support/test_context.h"
#include "world/things.h"
#include "world/world_file.h"
#include "world/world_look.h"

namespace kw {
namespace {

// Tests mostly pass bare file names to the import and export functions and read the results back
// through path(), so both must resolve to the same directory, t.dir.path. Assertions compare whole
// files or board snapshots, plus the code of the last report when a call is expected to fail.
class ImportExport : public WorldFixture {
protected:
    std::string path(const std::string& name) { return t.dir.path + "/" + name; }
    std::vector<uint8_t> file_bytes(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void write_text(const std::string& name, const std::string& text) {
        write_bytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // Returns 0 when nothing was reported, so a failure that gives no report shows up as a code
    // mismatch instead of a read from an empty list.
    uint16_t last_code() {
        return t.reporter.reports().empty() ? 0 : t.reporter.reports().back().code;
    }
    // The row stride is array_width, not board_width. Tests shrink the board to a few columns
    // while the layer arrays keep their layout, and with board_width as the stride, rows after the
    // first would be read from the wrong place.
    int at(int x, int y) { return y * board().header.array_width + x; }
    // A cleared board without the player, whom pictures never draw over.
    void clear_without_player() {
        // The loop runs over the whole id layer and not just the board's rectangle, so a later
        // change of board size cannot bring the player back into view. Only the id changes;
        // parameter and colour stay.
        clear_board(ctx(), true);
        for (auto& id : board().level_id)
            if (id == PLAYER) id = SPACE;
    }
    // Starts with its defaults, and a test fills in only the callbacks it needs. GoogleTest builds
    // a new fixture for each test, so hooks never carry over between tests, but they do stay set
    // until the end of one.
    ImportHooks hooks;
};

TEST_F(ImportExport, BoardRoundTripGivesTheSameBoardAndName) {
    // The fixed seed makes a failure repeatable, while one generator shared by the four rounds
    // still gives each round its own board.
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        make_random_board(world(), t.memory, rng);
        std::snprintf(world().board_names[0], BOARD_NAME_FIELD, "Board %d", round);
        // Taken after the name is set and before the export, so it describes exactly the state
        // that the file should bring back.
        std::vector<uint8_t> before = board_snapshot(world(), t.memory);
        ASSERT_EQ(export_board(ctx(), "b.kwb"), 0);
        std::vector<uint8_t> file = file_bytes("b.kwb");
        // Must stop the test on failure, because the next check reads four bytes from the start of
        // the file.
        ASSERT_GE(file.size(), 29u);
        EXPECT_EQ((std::vector<uint8_t>(file.begin(), file.begin() + 4)),
                  (std::vector<uint8_t>{255, 'K', 'B', '2'}));

        // Both the board and its name are wiped before the import; otherwise an import that did
        // nothing would still match the snapshot.
        clear_board(ctx(), false);
        std::memset(world().board_names[0], 0, BOARD_NAME_FIELD);
        ASSERT_EQ(import_board(ctx(), "b.kwb", hooks), 0);
        EXPECT_EQ(board_snapshot(world(), t.memory), before);
        EXPECT_STREQ(world().board_names[0],
                     (std::string("Board ") + std::to_string(round)).c_str());
        // And exporting again gives the same file, byte for byte.
        ASSERT_EQ(export_board(ctx(), "c.kwb"), 0);
        EXPECT_EQ(file_bytes("c.kwb"), file);
    }
    EXPECT_TRUE(t.reporter.reports().empty());
}

TEST_F(ImportExport, BadBoardFilesAreRefusedAndLeaveTheBoard) {
    place_thing(world(), 3, 3, CUSTOM_BLOCK, 0x1F, 'Q');
    ASSERT_EQ(export_board(ctx(), "good.kwb"), 0);
    std::vector<uint8_t> good = file_bytes("good.kwb");
    std::vector<uint8_t> newer = good;
    // Byte 3 is the last of the four header bytes 255, 'K', 'B', '2'. Changing it gives a code of
    // its own, 0x1601, while damage to byte 1 gives the same 0x1502 as a truncated file.
    newer[3] = '3';
    std::vector<uint8_t> wrong_magic = good;
    wrong_magic[1] = 'X';
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // Ten bytes hold the full four-byte header but fall short of the 29 bytes that the round trip
    // expects as a minimum, so the refusal has to come from the length.
    std::vector<uint8_t> tiny(good.begin(), good.begin() + 10);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t code;
    } cases[] = {
        {"newer.kwb", newer, 0x1601},
        {"magic.kwb", wrong_magic, 0x1502},
        {"cut.kwb", cut, 0x1502},
        {"tiny.kwb", tiny, 0x1502},
    };
    clear_board(ctx(), false);
    // The board now differs from the one in good.kwb: a floor at (5, 5) instead of a block at (3,
    // 3). Even a partly applied import would therefore change the snapshot.
    place_thing(world(), 5, 5, CUSTOM_FLOOR, 0x2E, 'Z');
    std::vector<uint8_t> before = board_snapshot(world(), t.memory);
    for (const Case& c : cases) {
        write_bytes(c.name, c.bytes);
        EXPECT_EQ(import_board(ctx(), c.name, hooks), 1) << c.name;
        EXPECT_EQ(last_code(), c.code) << c.name;
        // Checked after every case, so one snapshot serves them all: each case starts from the
        // board that the previous one left unchanged.
        EXPECT_EQ(board_snapshot(world(), t.memory), before) << c.name;
    }
    EXPECT_EQ(import_board(ctx(), "missing.kwb", hooks), 1);
    EXPECT_EQ(last_code(), 0x1501);
}

TEST_F(ImportExport, CharsetPaletteAndSoundEffectsRoundTrip) {
    std::array<uint8_t, CHARSET_SIZE> glyphs{};
    // The cast wraps at 256. As 7 is odd, any 256 neighbouring bytes are all different, so a
    // shifted or repeated block would not compare equal.
    for (size_t n = 0; n < glyphs.size(); ++n) glyphs[n] = static_cast<uint8_t>(n * 7 + 3);
    t.ctx.look->set_charset(glyphs);
    // The three components follow different formulas, so swapped channels would show. All stay
    // within 0 to 63 (at most 60, 63 and 30), the range that import clamps to, so nothing is
    // altered on the way.
    for (int c = 0; c < 16; ++c) t.ctx.look->set_rgb(c, c * 4, 63 - c, c * 2);
    world().custom_sfx_on = 1;
    for (int n = 0; n < SFX_COUNT; ++n)
        std::snprintf(world().custom_sfx[n], SFX_FIELD, "cdefg%d", n);

    ASSERT_EQ(export_charset(ctx(), "a.chr"), 0);
    ASSERT_EQ(export_palette(ctx(), "a.pal"), 0);
    ASSERT_EQ(export_sfx(ctx(), "a.sfx"), 0);
    std::vector<uint8_t> chr = file_bytes("a.chr"), pal = file_bytes("a.pal"),
                         sfx = file_bytes("a.sfx");
    ASSERT_EQ(chr.size(), 3584u);
    // Sixteen colours of three bytes each. Colour 5 starts at byte 15, and its red was set to 5 *
    // 4 = 20, which the check on pal[3 * 5] confirms.
    ASSERT_EQ(pal.size(), 48u);
    ASSERT_EQ(sfx.size(), 50u * 69u);
    EXPECT_EQ(pal[3 * 5], 20);
    // Records have a fixed 69 bytes, so effect 12 starts at byte 828. Building the string from a
    // pointer stops at the record's terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sfx[69 * 12])), "cdefg12");

    // Everything is reset before the import, and custom effects are switched off, so the later
    // check proves that import_sfx itself turns them on.
    t.ctx.look->load_defaults();
    world().custom_sfx_on = 0;
    std::memset(world().custom_sfx, 0, sizeof world().custom_sfx);
    ASSERT_EQ(import_charset(ctx(), "a.chr"), 0);
    ASSERT_EQ(import_palette(ctx(), "a.pal"), 0);
    ASSERT_EQ(import_sfx(ctx(), "a.sfx"), 0);
    EXPECT_EQ(world().custom_sfx_on, 1);
    ASSERT_EQ(export_charset(ctx(), "b.chr"), 0);
    ASSERT_EQ(export_palette(ctx(), "b.pal"), 0);
    ASSERT_EQ(export_sfx(ctx(), "b.sfx"), 0);
    // Exporting a second time and comparing files checks every glyph, colour and effect at once,
    // without reading the values back one by one.
    EXPECT_EQ(file_bytes("b.chr"), chr);
    EXPECT_EQ(file_bytes("b.pal"), pal);
    EXPECT_EQ(file_bytes("b.sfx"), sfx);
}

TEST_F(ImportExport, SoundEffectsExportTheBuiltInOnesWithoutCustomEffects) {
    // With the flag off, each record must hold the text of builtin_sfx(n) rather than whatever is
    // in the custom table.
    world().custom_sfx_on = 0;
    ASSERT_EQ(export_sfx(ctx(), "b.sfx"), 0);
    std::vector<uint8_t> sfx = file_bytes("b.sfx");
    ASSERT_EQ(sfx.size(), 50u * 69u);
    for (int n = 0; n < SFX_COUNT; ++n)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sfx[69 * n])), builtin_sfx(n));
}

TEST_F(ImportExport, ShortAndOverlongFilesApplyOnlyWholeEntries) {
    // Presets every colour to 1, 1, 1 so that one the file does not fully define can be recognised
    // afterwards.
    for (int c = 0; c < 16; ++c) t.ctx.look->set_rgb(c, 1, 1, 1);
    // Seven bytes: two whole colours, the third cut short; values clamp.
    write_bytes("short.pal", {63, 0, 63, 99, 10, 20, 30});
    ASSERT_EQ(import_palette(ctx(), "short.pal"), 0);
    EXPECT_EQ(t.ctx.look->get_rgb(0).r, 63);
    // The second entry is 99, 10, 20, and its red is brought down to 63. The seventh byte, 30,
    // would be the red of colour 2, but that entry lacks two bytes, so the preset 1 must remain.
    EXPECT_EQ(t.ctx.look->get_rgb(1).r, 63);
    EXPECT_EQ(t.ctx.look->get_rgb(2).r, 1);

    // Records with no terminating zero and a file cut inside record 2.
    std::vector<uint8_t> sfx(69 * 2 + 30, 'a');
    // The file has 168 bytes: two whole records of 69 and 30 bytes of a third. Record 2 gets a
    // known text first, to show that the incomplete record does not overwrite it.
    std::snprintf(world().custom_sfx[2], SFX_FIELD, "kept");
    write_bytes("long.sfx", sfx);
    ASSERT_EQ(import_sfx(ctx(), "long.sfx"), 0);
    // All 69 bytes of the record are 'a', but only 68 survive because the last place in the field
    // is needed for the terminating zero.
    EXPECT_EQ(std::string(world().custom_sfx[0]), std::string(68, 'a'));
    EXPECT_EQ(std::string(world().custom_sfx[2]), "kept");

    EXPECT_EQ(import_charset(ctx(), "none.chr"), 1);
    EXPECT_EQ(last_code(), 0x1801);
    EXPECT_EQ(import_palette(ctx(), "none.pal"), 1);
    EXPECT_EQ(last_code(), 0x2401);
    // The successful import before this may have switched the effects on. Clearing the flag lets
    // the last check show that a failed import leaves it off.
    world().custom_sfx_on = 0;
    EXPECT_EQ(import_sfx(ctx(), "none.sfx"), 1);
    EXPECT_EQ(last_code(), 0x3001);
    EXPECT_EQ(world().custom_sfx_on, 0);
}

TEST_F(ImportExport, TextExportIsCutTo79ColumnsAnd24Rows) {
    struct Case {
        int width, height;
        size_t lines, columns;
    } cases[] = {{100, 50, 24, 79}, {10, 5, 5, 10}, {79, 24, 24, 79}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        board().header.board_width = static_cast<uint16_t>(c.width);
        board().header.board_height = static_cast<uint16_t>(c.height);
        ASSERT_EQ(export_board_picture(ctx(), "b.txt", true), 0);
        std::vector<uint8_t> text = file_bytes("b.txt");
        // Each row ends in two extra bytes, carriage return and line feed. A 100 x 50 board is cut
        // to 24 rows of 79 + 2 bytes, 1944 in all, while a 10 x 5 board gives 5 rows of 12.
        EXPECT_EQ(text.size(), c.lines * (c.columns + 2)) << c.width << "x" << c.height;
        // The size is tested again here because EXPECT_EQ lets the test go on after a failure, and
        // a shorter file would be indexed past its end.
        for (size_t l = 0; l < c.lines && text.size() == c.lines * (c.columns + 2); ++l) {
            EXPECT_EQ(text[l * (c.columns + 2) + c.columns], '\r');
            EXPECT_EQ(text[l * (c.columns + 2) + c.columns + 1], '\n');
        }
    }
}

TEST_F(ImportExport, PicturesReplaceCharsTheFileCannotHold) {
    board().header.board_width = 8;
    board().header.board_height = 1;
    const uint8_t shown[] = {0, 7, 8, 9, 10, 13, 27, 'k'};
    // Pairs with the array above by position: 0 becomes a blank, 9 becomes 111 ('o'), 27 becomes
    // 45 ('-'), and both 8 and 10 become 219. An ordinary character such as 'k' passes through
    // unchanged.
    const uint8_t written[] = {32, 249, 219, 111, 219, 14, 45, 'k'};
    for (int x = 0; x < 8; ++x) place_thing(world(), x, 0, CUSTOM_BLOCK, 7, shown[x]);
    ASSERT_EQ(export_board_picture(ctx(), "r.txt", true), 0);
    std::vector<uint8_t> text = file_bytes("r.txt");
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.begin() + 8),
              std::vector<uint8_t>(std::begin(written), std::end(written)));
}

TEST_F(ImportExport, PicturesShowTheLayersAsked) {
    clear_without_player();
    board().header.board_width = 3;
    board().header.board_height = 1;
    board().header.overlay_mode = 1;
    for (int x = 0; x < 3; ++x) place_thing(world(), x, 0, CUSTOM_BLOCK, 7, 'a');
    board().overlay_char[at(0, 0)] = 'o';
    // A blank in the overlay lets the level show through in the combined picture, giving "oap".
    // When the overlay is exported alone, the same cell is written as a blank, giving "o p".
    board().overlay_char[at(1, 0)] = ' ';
    board().overlay_char[at(2, 0)] = 'p';
    struct Case {
        PictureLayers layers;
        const char* row;
    } cases[] = {{PictureLayers::LEVEL, "aaa"},
                 {PictureLayers::OVERLAY_OVER_LEVEL, "oap"},
                 {PictureLayers::OVERLAY, "o p"}};
    for (const Case& c : cases) {
        // The numbers are the first and last corner, both included: columns 0 to 2 of row 0 give
        // three characters.
        ASSERT_EQ(export_picture(ctx(), "l.txt", 0, 0, 2, 0, true, c.layers), 0);
        std::vector<uint8_t> text = file_bytes("l.txt");
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string(c.row) + "\r\n") << c.row;
    }
    // A block from the middle of the board starts at its own corner.
    ASSERT_EQ(export_picture(ctx(), "m.txt", 1, 0, 2, 0, true, PictureLayers::OVERLAY), 0);
    std::vector<uint8_t> text = file_bytes("m.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), " p\r\n");
}

TEST_F(ImportExport, AnsiExportWritesColourChanges) {
    board().header.board_width = 4;
    board().header.board_height = 1;
    place_thing(world(), 0, 0, CUSTOM_BLOCK, 0x07, 'a');  // no change
    place_thing(world(), 1, 0, CUSTOM_BLOCK, 0x09, 'b');  // bright blue
    place_thing(world(), 2, 0, CUSTOM_BLOCK, 0x14, 'c');  // red on blue, not bright
    place_thing(world(), 3, 0, CUSTOM_BLOCK, 0x94, 'd');  // blinking
    ASSERT_EQ(export_board_picture(ctx(), "c.ans", false), 0);
    std::vector<uint8_t> b = file_bytes("c.ans");
    std::string s(b.begin(), b.end());
    // The export opens with a reset and a clear. 'a' has the default colour 7 and needs no code;
    // 'b' adds bright and blue. 'c' is not bright, so a reset comes first and both its colours
    // follow. 'd' differs from 'c' only by blinking, so a lone 5 is enough. A final reset closes
    // the file.
    EXPECT_EQ(s,
              "\x1b[0m\x1b[2J"
              "a\x1b[1;34mb\x1b[0;31;44mc\x1b[5md\r\n\x1b[0m");
}

TEST_F(ImportExport, AnsiRoundTripKeepsCharsAndColours) {
    // A colour change at almost every cell makes long lines, which the
    // export breaks with a saved and restored position.
    board().header.board_width = 79;
    // 79 x 24 is the largest picture the text export test allows, so no cell of this board should
    // be cut off.
    board().header.board_height = 24;
    std::mt19937 rng(3);
    std::vector<std::pair<uint8_t, uint8_t>> cells;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 79; ++x) {
            // Characters run from 33 to 122. That leaves out blanks, which may come back as Space
            // instead of a block, and the control codes that an export replaces. Colours use all
            // 256 values, blinking included.
            uint8_t ch = static_cast<uint8_t>(33 + rng() % 90);
            uint8_t color = static_cast<uint8_t>(rng() % 256);
            place_thing(world(), x, y, CUSTOM_BLOCK, color, ch);
            cells.emplace_back(ch, color);
        }
    ASSERT_EQ(export_board_picture(ctx(), "r.ans", false), 0);
    std::string ansi = [&] {
        std::vector<uint8_t> b = file_bytes("r.ans");
        return std::string(b.begin(), b.end());
    }();
    // The position is saved before the line end and restored after it, so breaking a long line in
    // the file does not move the drawing.
    EXPECT_NE(ansi.find("\x1b[s\r\n\x1b[u"), std::string::npos);
    clear_without_player();
    ASSERT_EQ(import_picture(ctx(), "r.ans", PictureTarget::CUSTOM_BLOCK, 0, 0, hooks), 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 79; ++x) {
            // Cells were appended row by row, so y * 79 + x finds the right one. The stride here
            // is the picture's width, whereas at() uses that of the arrays.
            auto [ch, color] = cells[y * 79 + x];
            ASSERT_EQ(board().level_id[at(x, y)], CUSTOM_BLOCK) << x << "," << y;
            ASSERT_EQ(board().level_param[at(x, y)], ch) << x << "," << y;
            ASSERT_EQ(board().level_color[at(x, y)], color) << x << "," << y;
        }
    // The last row also ends with a line end, and nothing may be drawn on the row below it.
    EXPECT_EQ(board().level_id[at(0, 24)], SPACE);
}

// The pixel at (x, y) of a picture, as 0xRRGGBB, through ImageMagick.
uint32_t pixel_at(const std::string& png, int x, int y) {
    // Crops the picture to the single pixel and writes it to standard output as three raw bytes,
    // red, green and blue, with no image header.
    std::string command = "convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" +
                          std::to_string(y) + " -depth 8 rgb:-";
    FILE* pipe = ::popen(command.c_str(), "r");
    // The failure value has its top byte set. Real results use only the low 24 bits, so a failed
    // command can never match an expected colour.
    if (!pipe) return 0xFFFFFFFFu;
    uint8_t px[3] = {};
    size_t n = std::fread(px, 1, 3, pipe);
    ::pclose(pipe);
    return n == 3 ? static_cast<uint32_t>(px[0] << 16 | px[1] << 8 | px[2]) : 0xFFFFFFFFu;
}

// Another program's reading of the pictures: ansilove draws 8 x 16 cells in
// the usual sixteen colours, so every cell of its picture must have the
// colour the board's cell has.
TEST_F(ImportExport, AnsiloveShowsTheBoardsColours) {
    if (std::system("command -v ansilove >/dev/null 2>&1 && command -v convert >/dev/null 2>&1"))
        GTEST_SKIP() << "needs ansilove and ImageMagick";
    // Indexed by the low four bits of a cell's colour: entry 1 is blue and entry 4 is red, and
    // entries 8 to 15 are the bright versions.
    static const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    clear_without_player();
    board().header.board_width = 16;
    board().header.board_height = 2;
    // Row 0: full blocks in each foreground colour; row 1: blanks on each
    // background, in an order that turns the bright bit on and off.
    for (int x = 0; x < 16; ++x) {
        place_thing(world(), x, 0, CUSTOM_BLOCK, static_cast<uint8_t>(x), 219);
        // For x = 3 the colour is 0x3F, background 3 with a bright foreground; for x = 4 it is
        // 0x47, not bright. The expected background is rgb[x % 8] either way, so brightness must
        // not leak into it.
        place_thing(world(), x, 1, CUSTOM_BLOCK,
                    static_cast<uint8_t>((x % 8) << 4 | (x % 3 == 0 ? 8 : 0) | 7), ' ');
    }
    ASSERT_EQ(export_board_picture(ctx(), "look.ans", false), 0);
    std::string command =
        "ansilove -o '" + path("look.png") + "' '" + path("look.ans") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int x = 0; x < 16; ++x) {
        // Samples the middle of an 8 x 16 cell, away from its edges: x * 8 + 4 across and 8 down
        // for row 0, or 16 + 8 = 24 for row 1.
        EXPECT_EQ(pixel_at(path("look.png"), x * 8 + 4, 8), rgb[x]) << "foreground " << x;
        EXPECT_EQ(pixel_at(path("look.png"), x * 8 + 4, 24), rgb[x % 8]) << "background " << x;
    }
}

// Each picture is drawn at (2, 1) onto a cleared board as Text.
TEST_F(ImportExport, AnsiSequencesImportIntoThingsAndColours) {
    // Coordinates are those of the board, with the drawing origin (2, 1) already added. Colour is
    // compared only for cells that are not Space.
    struct Cell {
        int x, y;
        uint8_t id, param, color;
    };
    struct Case {
        const char* what;
        // Codes in one sequence add up: "5;31;42" gives blinking 0x80, green background 0x20 and
        // red 4, so 0xA4. An unknown code is skipped without losing the rest: "99;38;1" still
        // turns bright on, so 7 becomes 15.
        std::string ansi;
        // Positions in a sequence count from one and are relative to the origin: "3;4H" is row 3,
        // column 4, so x = 2 + 4 - 1 = 5 and y = 1 + 3 - 1 = 3.
        std::vector<Cell> cells;
    } cases[] = {
        {"bright blue", "\x1b[1;34mA", {{2, 1, TEXT, 'A', 9}}},
        {"blink and background", "\x1b[5;31;42mB", {{2, 1, TEXT, 'B', 0xA4}}},
        {"reset", "\x1b[1;33m\x1b[0mC", {{2, 1, TEXT, 'C', 7}}},
        {"bare m resets", "\x1b[1m\x1b[mD", {{2, 1, TEXT, 'D', 7}}},
        {"unknown codes ignored", "\x1b[99;38;1mE", {{2, 1, TEXT, 'E', 15}}},
        {"blank is space",
         "F G",
         {{2, 1, TEXT, 'F', 7}, {3, 1, SPACE, 0, 7}, {4, 1, TEXT, 'G', 7}}},
        {"line ends", "H\r\nI", {{2, 1, TEXT, 'H', 7}, {2, 2, TEXT, 'I', 7}}},
        {"cursor right and down", "\x1b[3C\x1b[2BJ", {{5, 3, TEXT, 'J', 7}}},
        {"up stops at the first row", "\n\n\x1b[9AK", {{2, 1, TEXT, 'K', 7}}},
        {"left stops at the first column",
         "LM\x1b[9DN",
         {{2, 1, TEXT, 'N', 7}, {3, 1, TEXT, 'M', 7}}},
        {"position", "\x1b[3;4HO", {{5, 3, TEXT, 'O', 7}}},
        {"row only", "xyz\x1b[2HP", {{2, 2, TEXT, 'P', 7}}},
        {"home", "\x1b[2;2H\x1b[HQ", {{2, 1, TEXT, 'Q', 7}}},
        {"save and restore", "\x1b[s\x1b[3;3H\x1b[uR", {{2, 1, TEXT, 'R', 7}}},
        {"clear returns home", "ST\x1b[2JU", {{2, 1, TEXT, 'U', 7}, {3, 1, TEXT, 'T', 7}}},
        {"0J ends the import", "V\x1b[0JW", {{2, 1, TEXT, 'V', 7}, {3, 1, SPACE, 0, 7}}},
        {"cut in the middle", "X\x1b[1;3", {{2, 1, TEXT, 'X', 7}, {3, 1, SPACE, 0, 7}}},
        {"unknown bare final is a char", "\x1b[Y", {{2, 1, TEXT, 'Y', 7}}},
        {"char after a lone escape", "\x1bZ", {{2, 1, TEXT, 'Z', 7}, {3, 1, SPACE, 0, 7}}},
        {"erase to line end ignored", "\x1b[Ka", {{2, 1, TEXT, 'a', 7}}},
        {"end-of-file char is a char", "b\x1a", {{2, 1, TEXT, 'b', 7}, {3, 1, TEXT, 26, 7}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh board, as several expect a Space where an earlier case has
        // drawn.
        clear_board(ctx(), true);
        write_text("p.ans", c.ansi);
        ASSERT_EQ(import_picture(ctx(), "p.ans", PictureTarget::TEXT, 2, 1, hooks), 0) << c.what;
        for (const Cell& cell : c.cells) {
            int i = at(cell.x, cell.y);
            EXPECT_EQ(board().level_id[i], cell.id) << c.what;
            EXPECT_EQ(board().level_param[i], cell.param) << c.what;
            if (cell.id != SPACE) {
                EXPECT_EQ(board().level_color[i], cell.color) << c.what;
            }
        }
    }
}

TEST_F(ImportExport, AnsiImportStaysOnTheBoard) {
    clear_without_player();
    board().header.board_width = 20;
    board().header.board_height = 10;
    // Far moves, long lines and many line ends, near the bottom-right corner.
    std::string ansi = "ab\x1b[999;999H" + std::string(300, 'x') + "\x1b[999B\x1b[999C" +
                       std::string(200, '\n') + std::string(500, 'y');
    write_text("far.ans", ansi);
    // Starting at (15, 8) on a 20 x 10 board leaves only five columns and two rows to draw in, so
    // nearly all of the text runs into an edge.
    ASSERT_EQ(import_picture(ctx(), "far.ans", PictureTarget::CUSTOM_FLOOR, 15, 8, hooks), 0);
    // Walks the whole arrays rather than the board, so that a write past the right or bottom edge
    // is caught too.
    for (int y = 0; y < board().header.array_height; ++y)
        for (int x = 0; x < board().header.array_width; ++x)
            if (x >= 20 || y >= 10 || x < 15 || y < 8) {
                ASSERT_EQ(board().level_id[at(x, y)], SPACE) << x << "," << y;
            }
    // Shows that the picture was really drawn, and that the flood of text after the far moves did
    // not come back over its first two characters.
    EXPECT_EQ(board().level_id[at(15, 8)], CUSTOM_FLOOR);
    EXPECT_EQ(board().level_param[at(16, 8)], 'b');
}

TEST_F(ImportExport, AnsiImportLeavesThePlayerAndClearsObjects) {
    place_thing(world(), 1, 0, PLAYER, 0x1B, 0);
    int robot = find_free_robot(board(), true);
    place_thing(world(), 2, 0, ROBOT, 0x0F, static_cast<uint8_t>(robot));
    std::vector<std::pair<int, int>> parked;
    // Records each call as a pair. The final comparison demands exactly one, carrying the robot's
    // id and slot number; the player's cell must not cause a call.
    hooks.park_buffer = [&](uint8_t id, uint8_t param) { parked.emplace_back(id, param); };
    write_text("o.ans", "abc");
    ASSERT_EQ(import_picture(ctx(), "o.ans", PictureTarget::CUSTOM_BLOCK, 0, 0, hooks), 0);
    EXPECT_EQ(board().level_id[at(1, 0)], PLAYER);
    EXPECT_EQ(board().level_id[at(2, 0)], CUSTOM_BLOCK);
    // Drawing over a robot must also release its record, or the slot would stay taken with no cell
    // referring to it.
    EXPECT_EQ(board().robots[robot].used, 0);
    EXPECT_EQ(parked, (std::vector<std::pair<int, int>>{{ROBOT, robot}}));
}

TEST_F(ImportExport, OverlayImportNeedsTheOverlay) {
    write_text("o.ans", "\x1b[1mab");
    board().header.overlay_mode = 0;
    EXPECT_EQ(import_picture(ctx(), "o.ans", PictureTarget::OVERLAY, 0, 0, hooks), 1);
    EXPECT_EQ(last_code(), 0x1103);
    board().header.overlay_mode = 1;
    ASSERT_EQ(import_picture(ctx(), "o.ans", PictureTarget::OVERLAY, 4, 2, hooks), 0);
    // Drawing starts at (4, 2), so 'b' lands one column to the right. The bright code turns the
    // default colour 7 into 15, and the level below the overlay stays empty.
    EXPECT_EQ(board().overlay_char[at(5, 2)], 'b');
    EXPECT_EQ(board().overlay_color[at(5, 2)], 15);
    EXPECT_EQ(board().level_id[at(5, 2)], SPACE);
    EXPECT_EQ(import_picture(ctx(), "none.ans", PictureTarget::TEXT, 0, 0, hooks), 1);
    EXPECT_EQ(last_code(), 0x1901);
}

TEST_F(ImportExport, ExportNamesGetTheirExtension) {
    // A name without a dot is cut to eight characters and given the extension of its kind. One
    // that already has a dot is kept as it is, even if the extension is a different one.
    EXPECT_EQ(export_file_name("LONGERNAME", PieceKind::BOARD), "LONGERNA.KWB");
    EXPECT_EQ(export_file_name("pic", PieceKind::ANSI), "pic.ANS");
    EXPECT_EQ(export_file_name("my.x", PieceKind::PALETTE), "my.x");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Worlds whose board n holds a Custom Block showing 'A' + n at (1, 1) and is
// named "Other n".
class WorldImport : public ImportExport {
protected:
    // The range test must come first, since current_board is used to look up the store entry.
    // Nothing is stored unless that entry is marked as the current board.
    void store_if_current() {
        if (world().current_board < BOARD_COUNT &&
            t.store.entry(world().current_board).kind == STORE_CURRENT)
            t.store.store_current();
    }
    // Adds boards first to last, both included. The current board is stored before each switch,
    // and once more after the loop, so the last board's contents reach the store as well. Board 0
    // is made current rather than created.
    void add_boards(int first, int last, const char* prefix) {
        for (int n = first; n <= last; ++n) {
            store_if_current();
            if (n > 0) t.store.new_board(n, false);
            else t.store.make_current(0);
            // The letter wraps after 26 boards: board 146 shows 'A' + 16, which is 'Q'.
            place_thing(world(), 1, 1, CUSTOM_BLOCK, 0x0C, static_cast<uint8_t>('A' + n % 26));
            std::snprintf(world().board_names[n], BOARD_NAME_FIELD, "%s %d", prefix, n);
        }
        store_if_current();
    }
    void save_other_world(int boards, uint8_t protection = 0) {
        add_boards(0, boards - 1, "Other");
        world().protection_mode = protection;
        if (protection) std::snprintf(world().password, sizeof world().password, "secret");
        WorldFileHooks file_hooks;
        // A fatal assertion in a helper leaves only the helper, so after a failure here the
        // calling test still runs on, without a usable file.
        ASSERT_EQ(save_world(ctx(), file_hooks, path("other.kwt"), false), 0);
        // Starts over with a new world and an empty report list, so what a test sees afterwards
        // comes from its own boards and its own import.
        new_world(ctx(), true);
        t.reporter.clear();
    }
    // Counts from slot 1, leaving board 0 out. With boards 0 to 4 present, four of the 149 counted
    // slots are taken and 145 remain.
    int free_slots() {
        int n = 0;
        for (int b = 1; b < BOARD_COUNT; ++b) n += !t.store.exists(b);
        return n;
    }
};

// Appends each call to one string, so a single comparison checks the title, the step count, the
// number of steps and their order.
struct CountingMeter : ProgressMeter {
    void open(std::string_view title, int steps) override {
        calls += std::string(title) + " " + std::to_string(steps) + ";";
    }
    void advance() override { calls += "+"; }
    void close() override { calls += "close"; }
    std::string calls;
};

TEST_F(WorldImport, BoardsTakeTheLowestFreeSlots) {
    save_other_world(10);
    add_boards(0, 4, "Here");
    ASSERT_EQ(free_slots(), 145);
    CountingMeter meter;
    hooks.progress = &meter;
    ASSERT_EQ(import_world(ctx(), path("other.kwt"), hooks), 0);
    EXPECT_EQ(meter.calls, "Importing world... 10;++++++++++close");
    EXPECT_TRUE(t.reporter.reports().empty());
    EXPECT_EQ(free_slots(), 135);
    for (int n = 0; n < 10; ++n) {
        int slot = 5 + n;
        EXPECT_EQ(std::string(world().board_names[slot]), "Other " + std::to_string(n));
        // board() shows only the current board, so each imported one has to be loaded before its
        // block can be checked.
        ASSERT_TRUE(t.store.switch_board(slot));
        EXPECT_EQ(board().level_param[at(1, 1)], 'A' + n) << slot;
    }
    EXPECT_EQ(std::string(world().board_names[4]), "Here 4");
}

TEST_F(WorldImport, TooManyBoardsAsksWhetherToImportPartially) {
    for (bool partial : {false, true}) {
        save_other_world(10);
        // Boards 0 to 146 leave just slots 147, 148 and 149 for a world of ten.
        add_boards(0, 146, "Here");
        ASSERT_EQ(free_slots(), 3);
        // The answer is captured by value because the hook outlives the loop: the import after it
        // still calls with the last one stored, which says yes.
        hooks.import_partially = [partial] { return partial; };
        EXPECT_EQ(import_world(ctx(), path("other.kwt"), hooks), partial ? 0 : 1);
        ASSERT_FALSE(t.reporter.reports().empty());
        // Looks at the first report, since the warning has to come whichever way the question is
        // answered.
        EXPECT_EQ(t.reporter.reports().front().code, 0x1D01);
        EXPECT_EQ(t.reporter.reports().front().message,
                  "Too many boards- only partial import will be done");
        EXPECT_EQ(free_slots(), partial ? 0 : 3);
        // With three free slots, "Other 0" goes to 147, "Other 1" to 148 and "Other 2" to 149.
        // After a refusal, slot 149 must still have no name.
        EXPECT_EQ(std::string(world().board_names[149]), partial ? "Other 2" : "");
    }
    // And with no slot left at all.
    t.reporter.clear();
    // The second pass filled every slot, so this import has to fail although the hook would agree
    // to a partial one.
    EXPECT_EQ(import_world(ctx(), path("other.kwt"), hooks), 1);
    EXPECT_EQ(last_code(), 0x0B02);
}

TEST_F(WorldImport, RefusedWorldsLeaveTheWorldAsItWas) {
    save_other_world(3, 1);
    // Must be read before the next call, which saves a world to the same file name.
    std::vector<uint8_t> protected_world = file_bytes("other.kwt");
    save_other_world(3);
    std::vector<uint8_t> good = file_bytes("other.kwt");
    // Returns a copy of the good file with one byte replaced, so each damaged file differs from a
    // valid one in a known place only.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> cut(good.begin(), good.end() - 40);
    std::vector<uint8_t> head(good.begin(), good.begin() + 100);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t code;
    } cases[] = {
        {"protected", protected_world, 0x1B01},
        {"version 1",
         [&] {
             // Bytes 27 and 28 are changed as a pair here and in the more recent case, and each
             // pair has its own code. Changing byte 27 alone to 'Z' gives the general 0x1A03.
             auto b = good;
             b[27] = 'W';
             b[28] = 'T';
             return b;
         }(),
         0x1C01},
        {"not a world", with(26, 'Q'), 0x1A02},
        {"unknown magic", with(27, 'Z'), 0x1A03},
        {"more recent",
         [&] {
             auto b = good;
             b[27] = 3;
             b[28] = 0;
             return b;
         }(),
         0x0E02},
        {"no boards", with(4234, 0 + 200), 0x1A03},
        {"cut short", cut, 0x1A03},
        {"only a head", head, 0x1A03},
    };
    add_boards(0, 2, "Here");
    for (const Case& c : cases) {
        write_bytes("bad.kwt", c.bytes);
        // Without this, last_code() could return the report of the previous case when an import
        // fails silently.
        t.reporter.clear();
        EXPECT_EQ(import_world(ctx(), path("bad.kwt"), hooks), 1) << c.what;
        EXPECT_EQ(last_code(), c.code) << c.what;
        // Boards 0 to 2 take two of the 149 counted slots. Any other number would mean that a
        // refused file had left boards behind or removed some.
        EXPECT_EQ(free_slots(), 147) << c.what;
    }
    EXPECT_EQ(import_world(ctx(), path("none.kwt"), hooks), 1);
    EXPECT_EQ(last_code(), 0x1A01);
}

}  // namespace
}  // namespace kw
