// Drawing of cells, the edge and whole game frames onto a page.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_display.h"
#include "screen/board_view.h"
#include "screen/text_screen.h"
#include "screen/thing_appearance.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// The page starts out full of '.' in colour 1 and the board full of spaces in colour 7, so a test
// can tell a cell that was drawn blank from one that was not touched at all.
class BoardFrame : public ::testing::Test {
protected:
    // Empties the level, under and overlay layers alike. The overlay is filled with spaces because
    // a space is transparent in mode 1, so a test that sets no overlay cell sees the level through
    // it. The thing tables are reset as well, since drawing a frame can change them, as the
    // demonstration test shows.
    void SetUp() override {
        w = std::make_unique<World>();
        Board& b = w->board;
        b.level_id.fill(SPACE);
        b.level_color.fill(7);
        b.level_param.fill(0);
        b.under_id.fill(SPACE);
        b.under_color.fill(7);
        b.under_param.fill(0);
        b.overlay_char.fill(' ');
        b.overlay_color.fill(7);
        reset_thing_tables(w->things);
        // A 74 x 21 viewport at (3, 2) onto a 100 x 50 board, as new boards have.
        screen.clear_page('.', 0x01, 0);
    }

    // The layers are stored with a stride of array_width, which is not the same field as the
    // board's width. Nothing checks the range, so callers must stay inside the arrays.
    int at(int x, int y) const { return x + y * w->board.header.array_width; }
    // Writes the level layer alone. What lies under the thing stays a space in colour 7 unless the
    // test sets it, and that colour can supply the background of the drawn cell.
    void put(int x, int y, uint8_t id, uint8_t color, uint8_t param = 0) {
        w->board.level_id[at(x, y)] = id;
        w->board.level_color[at(x, y)] = color;
        w->board.level_param[at(x, y)] = param;
    }
    void overlay(int x, int y, uint8_t ch, uint8_t color) {
        w->board.overlay_char[at(x, y)] = ch;
        w->board.overlay_color[at(x, y)] = color;
    }
    ScreenCell cell(int x, int y) const { return screen.cell(x, y, 0); }
    // Takes the row first and then the column, the other way round from cell(). Chars above 127
    // come back as raw bytes, so edge char 177 has to be compared with '\xB1'.
    std::string row_text(int y, int x, int n) const {
        std::string s;
        for (int i = x; i < x + n; ++i) s += static_cast<char>(cell(i, y).ch);
        return s;
    }

    // Must stay above the screen: members are built in the order of their declaration, and the
    // screen is given this display.
    HeadlessDisplay display;
    TextScreen screen{display};
    std::unique_ptr<World> w;
};

// Draws one board cell at a time to page cell (10, 10), giving the board position (bx, by) and the
// overlay position (ox, oy) separately. That way a case can show which of the two a mode looks at.
TEST_F(BoardFrame, OverlayModes) {
    put(5, 5, GEM, 0x1F);      // level shows char 4 in 1F
    put(6, 6, BOULDER, 0x0E);  // under the static overlay's cell (1, 1) nothing special
    overlay(5, 5, 'A', 0x0C);
    overlay(1, 1, 'S', 0x4E);
    struct Case {
        const char* what;
        uint8_t mode;
        OverlayEditing editing;
        int bx, by, ox, oy;
        ScreenCell shown;
    };
    // In the second case the letter's colour 0x0C has background 0, so the level's background 1
    // from 0x1F is kept and the result is 0x1C. The 'S' in 0x4E brings its own background 4 and
    // stays as it is. While editing no such mixing happens, so the same 'A' shows as 0x0C.
    const Case cases[] = {
        {"no overlay", 0, {}, 5, 5, 0, 0, {4, 0x1F}},
        {"normal: the level's background under a letter", 1, {}, 5, 5, 0, 0, {'A', 0x1C}},
        {"normal: a space is transparent", 1, {}, 6, 6, 0, 0, {0xE9, 0x0E}},
        {"normal: a letter with a background", 1, {}, 1, 1, 0, 0, {'S', 0x4E}},
        {"static: from the overlay position", 2, {}, 6, 6, 1, 1, {'S', 0x4E}},
        {"static: the board position does not count", 2, {}, 5, 5, 6, 6, {4, 0x1F}},
        {"transparent mode draws no overlay", 3, {}, 5, 5, 0, 0, {4, 0x1F}},
        {"show level hides it", 1, {false, true}, 5, 5, 0, 0, {4, 0x1F}},
        {"editing shows it as it is", 1, {true, false}, 5, 5, 0, 0, {'A', 0x0C}},
        {"editing shows spaces too", 1, {true, false}, 6, 6, 0, 0, {' ', 0x07}},
        {"outside the board a blank", 1, {}, 100, 5, 0, 0, {' ', 0x07}},
        {"static overlay outside the board: none", 2, {}, 5, 5, 120, 0, {4, 0x1F}},
    };
    for (const Case& c : cases) {
        w->board.header.overlay_mode = c.mode;
        draw_cell(*w, screen, 10, 10, c.bx, c.by, c.ox, c.oy, 0, c.editing);
        EXPECT_EQ(cell(10, 10), c.shown) << c.what;
    }
}

// Tells the two overlay modes apart on a scrolled board. Half of the 74 x 21 viewport is 37 x 10,
// so a player at (60, 25) puts board cell (23, 15) at the viewport's corner, page cell (3, 2).
TEST_F(BoardFrame, AStaticOverlayStaysFixedToTheViewport) {
    w->board.header.overlay_mode = 2;
    overlay(0, 0, 'X', 0x1E);
    w->game.player_x = 60;  // view origin (23, 15)
    w->game.player_y = 25;
    // The gem lies exactly beneath the static 'X', so cell (3, 2) shows which layer won.
    put(23, 15, GEM, 0x0A);
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(cell(3, 2), (ScreenCell{'X', 0x1E}));
    EXPECT_EQ(cell(4, 2), (ScreenCell{' ', 0x07}));
    // Mode 1 looks the overlay up by board position. At (23, 15) it holds a space, so the gem
    // appears, while the 'X' at (0, 0) has scrolled out of view.
    w->board.header.overlay_mode = 1;
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(cell(3, 2), (ScreenCell{4, 0x0A}));
}

// With the player at (10, 10) the view cannot scroll past the board's corner, so its origin is (0,
// 0) and board cell (x, y) lands on page cell (3 + x, 2 + y).
TEST_F(BoardFrame, AWholeFrame) {
    w->header.edging_color = 8;
    put(5, 5, GEM, 0x0A);
    // The gem's colour 0x0A has background 0, so it takes the background of what lies under it:
    // 0x60 and 0x0A give 0x6A.
    w->board.under_color[at(5, 5)] = 0x60;
    w->game.player_x = 10;
    w->game.player_y = 10;
    put(10, 10, PLAYER, 0x1B);
    draw_game_frame(*w, screen, {});

    // The bars lie one cell outside the viewport, in columns 2 and 77 and rows 1 and 23. Beyond
    // them the page is filled with char 177, and both parts use the edging colour.
    EXPECT_EQ(cell(0, 0), (ScreenCell{177, 0x08}));
    EXPECT_EQ(cell(79, 24), (ScreenCell{177, 0x08}));
    EXPECT_EQ(cell(2, 1), (ScreenCell{201, 0x08}));
    EXPECT_EQ(cell(77, 1), (ScreenCell{187, 0x08}));
    EXPECT_EQ(cell(2, 23), (ScreenCell{200, 0x08}));
    EXPECT_EQ(cell(77, 23), (ScreenCell{188, 0x08}));
    EXPECT_EQ(cell(3, 1), (ScreenCell{205, 0x08}));
    EXPECT_EQ(cell(76, 23), (ScreenCell{205, 0x08}));
    EXPECT_EQ(cell(2, 2), (ScreenCell{186, 0x08}));
    EXPECT_EQ(cell(77, 22), (ScreenCell{186, 0x08}));
    EXPECT_EQ(cell(78, 22), (ScreenCell{177, 0x08}));

    EXPECT_EQ(cell(3 + 5, 2 + 5), (ScreenCell{4, 0x6A}));
    EXPECT_EQ(cell(3 + 10, 2 + 10), (ScreenCell{2, 0x1B}));
    EXPECT_EQ(cell(3, 2), (ScreenCell{' ', 0x07}));
    EXPECT_EQ(cell(76, 22), (ScreenCell{' ', 0x07}));
    // No time, no message: row 24 is all edge.
    EXPECT_EQ(row_text(24, 0, 80), std::string(80, '\xB1'));
}

// Each side of the frame needs a free row or column next to the viewport. Here the viewport covers
// columns 0 to 79 and rows 4 to 24, so the top bar on row 3 is the one side that fits.
TEST_F(BoardFrame, FrameSidesOnlyWhereThereIsRoom) {
    BoardHeader& h = w->board.header;
    h.viewport_x = 0;
    h.viewport_y = 4;
    h.viewport_width = 80;
    h.viewport_height = 21;  // reaches row 24
    draw_edge(*w, screen, 0, 4);
    for (int row = 4; row < 25; ++row) {
        EXPECT_EQ(cell(0, row).ch, 177) << row;  // no left bar: the viewport's own cells
        EXPECT_EQ(cell(79, row).ch, 177) << row;
    }
    EXPECT_EQ(row_text(3, 0, 80), std::string(80, '\xCD'));  // no corners beside it
    EXPECT_EQ(cell(0, 2).ch, 177);

    // Wipes the first layout, so that the checks below cannot be met by cells left over from it.
    screen.clear_page('.', 0x01, 0);
    h.viewport_x = 5;
    h.viewport_y = 0;
    h.viewport_width = 70;
    h.viewport_height = 24;  // the bottom bar on row 24
    draw_edge(*w, screen, 0, 4);
    // The viewport now starts on row 0, where a top bar would need row -1. The side bars therefore
    // run straight up to the page's top, with 186 where a corner would otherwise be.
    EXPECT_EQ(cell(4, 0).ch, 186);  // no top corners or bar
    EXPECT_EQ(cell(75, 0).ch, 186);
    EXPECT_EQ(cell(5, 0).ch, 177);
    EXPECT_EQ(cell(4, 24).ch, 200);
    EXPECT_EQ(cell(75, 24).ch, 188);
    EXPECT_EQ(cell(40, 24).ch, 205);
}

// The last argument is the speed. At 4 the test above finds the viewport filled with char 177 too,
// while at 1 its cells keep the '.' from SetUp and just the frame and the surroundings are drawn.
TEST_F(BoardFrame, AtSpeedOneOnlyTheOutsideIsFilled) {
    draw_edge(*w, screen, 0, 1);
    // The viewport (3, 2)-(76, 22) keeps what was there.
    for (int row = 2; row <= 22; ++row) {
        EXPECT_EQ(row_text(row, 3, 74), std::string(74, '.')) << row;
        EXPECT_EQ(cell(0, row).ch, 177);
        EXPECT_EQ(cell(1, row).ch, 177);
        EXPECT_EQ(cell(2, row).ch, 186);
        EXPECT_EQ(cell(77, row).ch, 186);
        EXPECT_EQ(cell(78, row).ch, 177);
        EXPECT_EQ(cell(79, row).ch, 177);
    }
    EXPECT_EQ(row_text(0, 0, 80), std::string(80, '\xB1'));
    EXPECT_EQ(row_text(24, 0, 80), std::string(80, '\xB1'));
    EXPECT_EQ(cell(1, 1).ch, 177);
    EXPECT_EQ(cell(2, 1).ch, 201);
}

// The time is shown as minutes and two-digit seconds with a blank on both sides: 75 becomes " 1:15
// ". It is white on the edging colour, so edging 8 gives 0x8F. Edging 15 would make white on
// white, so there the text is black: 15 * 16 + 0 = 240.
TEST_F(BoardFrame, TimeLeftInTheCorner) {
    struct Case {
        int time;
        uint8_t edging;
        const char* shown;
        uint8_t color;
    };
    for (const Case& c : {Case{75, 8, " 1:15 ", 0x8F}, Case{600, 8, " 10:00 ", 0x8F},
                          Case{59, 1, " 0:59 ", 0x1F}, Case{3599, 15, " 59:59 ", 240}}) {
        std::strcpy(w->counters[TIME_COUNTER_ENTRY].name, "TIME");
        w->counters[TIME_COUNTER_ENTRY].value = static_cast<int16_t>(c.time);
        w->header.edging_color = c.edging;
        draw_game_frame(*w, screen, {});
        int n = static_cast<int>(std::strlen(c.shown));
        EXPECT_EQ(row_text(24, 0, n), c.shown) << c.time;
        for (int x = 0; x < n; ++x) EXPECT_EQ(cell(x, 24).color, c.color) << c.time;
        // The first cell after the closing blank belongs to the edge again.
        EXPECT_EQ(cell(n, 24).ch, 177) << c.time;
    }
}

// The "~c" sets colour 12 and takes up no column, which leaves 20 chars. Centred on 80 columns
// they start at (80 - 20) / 2 = 30 and end at 49, so the edge blanks fall on 29 and 50.
TEST_F(BoardFrame, BottomMessageCentredWithEdges) {
    BoardHeader& h = w->board.header;
    std::strcpy(h.bottom_message, "~cTwenty columns long!");
    h.message_timer = 80;
    // Colours the edge blanks and any text without a colour code of its own, such as the "Hi"
    // further down.
    w->game.scroll_flash_color = 9;
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(row_text(24, 29, 22), " Twenty columns long! ");
    EXPECT_EQ(cell(29, 24), (ScreenCell{' ', 9}));
    EXPECT_EQ(cell(50, 24), (ScreenCell{' ', 9}));
    EXPECT_EQ(cell(30, 24).color, 0x0C);
    EXPECT_EQ(cell(28, 24).ch, 177);
    EXPECT_EQ(cell(51, 24).ch, 177);

    // "Hi" at column 0 covers columns 0 and 1. An edge blank after it would overwrite the frame's
    // left bar in column 2, which makes that cell the one to check.
    w->game.message_edges = 0;
    h.message_column = 0;
    h.message_row = 10;
    std::strcpy(h.bottom_message, "Hi");
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(cell(0, 10), (ScreenCell{'H', 9}));
    EXPECT_EQ(cell(2, 10).ch, 186);  // no edge blank: the frame stays

    // A timer of 0 hides the message although its text is still set, and the redrawn edge covers
    // the old letters.
    h.message_timer = 0;
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(cell(0, 10).ch, 177);
}

// Blindness covers the viewport's cells with char 176 in colour 8 but leaves the frame around it
// alone. The snake stands right beside the player to show that no neighbouring cell is spared.
TEST_F(BoardFrame, WhileBlindOnlyThePlayerShows) {
    w->game.blind_timer = 5;
    w->game.player_x = 10;
    w->game.player_y = 10;
    put(10, 10, PLAYER, 0x1B);
    put(11, 10, SNAKE, 0x02);
    draw_game_frame(*w, screen, {});
    EXPECT_EQ(cell(13, 12), (ScreenCell{2, 0x1B}));
    EXPECT_EQ(cell(14, 12), (ScreenCell{176, 8}));
    EXPECT_EQ(cell(3, 2), (ScreenCell{176, 8}));
    EXPECT_EQ(cell(76, 22), (ScreenCell{176, 8}));
    EXPECT_EQ(cell(77, 22).ch, 186);

    // The player's cell is exempt just while playing. With that off, it is covered like the rest.
    FrameOptions demo;
    demo.playing = false;
    draw_game_frame(*w, screen, demo);
    EXPECT_EQ(cell(13, 12), (ScreenCell{176, 8}));
}

// The player is hidden through the thing tables: drawing with playing off sets the player's colour
// entry to 0 and its four chars to spaces, and they are still so after the call. The level cell
// itself keeps PLAYER. Colour 0 has no background, so the 0x40 from below shows.
TEST_F(BoardFrame, TheDemonstrationHidesThePlayer) {
    w->game.player_x = 10;
    w->game.player_y = 10;
    put(10, 10, PLAYER, 0x1B);
    w->board.under_color[at(10, 10)] = 0x40;
    FrameOptions demo;
    demo.playing = false;
    draw_game_frame(*w, screen, demo);
    EXPECT_EQ(w->things.id_chars[PLAYER_COLOR], 0);
    for (int e = PLAYER_CHARS; e < PLAYER_CHARS + 4; ++e) EXPECT_EQ(w->things.id_chars[e], 32);
    EXPECT_EQ(cell(13, 12), (ScreenCell{' ', 0x40}));
}

// Stands in for the real box. It notes where it was asked to draw and paints one row of blanks in
// 0x4E, a colour by which the test can tell cells written after the box from those left alone.
class RecordingInfoBox : public InfoBoxPainter {
public:
    void draw_info_box(TextScreen& s, int left, int top, int page) override {
        calls.push_back({left, top});
        s.fill_cells(15, left, top + 1, ' ', 0x4E, page);
    }
    std::vector<std::pair<int, int>> calls;
};

// With the box at (65, 17) the position appears on row 18, from column 72 on. Both numbers are
// padded to three digits, so 7 becomes "007".
TEST_F(BoardFrame, DebugWindowShowsThePlayersPosition) {
    w->game.player_x = 7;
    w->game.player_y = 123;
    RecordingInfoBox box;
    FrameOptions f;
    f.debug_window_on = true;
    f.info_box = &box;
    draw_game_frame(*w, screen, f);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0], (std::pair{65, 17}));
    EXPECT_EQ(row_text(18, 72, 7), "007 123");
    EXPECT_EQ(cell(72, 18).color, 79);
    EXPECT_EQ(cell(78, 18).color, 79);
    // The gap between the numbers still has the box's 0x4E, while the digits have 79, which is
    // 0x4F. So the box is painted first and the two numbers are written over it separately.
    EXPECT_EQ(cell(75, 18).color, 0x4E);

    // The painter is still set here, so it is the flag alone that keeps it from being called a
    // second time.
    f.debug_window_on = false;
    draw_game_frame(*w, screen, f);
    EXPECT_EQ(box.calls.size(), 1u);
}

}  // namespace
}  // namespace kw
