/*
 * Checks how a board cell turns into the character and colour that are drawn. The result depends
 * on the thing's id and param, the world's own id_chars table, and for some things on the
 * neighbours, the object records, the floor beneath or the game state. The fixture builds a plain
 * board with default tables, and each test changes the few cells or entries it is about. Separate
 * tests cover the names of the table entries, which entries are colours, and the rebuilding of
 * entries derived from others.
 */
#include "screen/thing_appearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// A 100 x 50 board of Space in colour 7 on an empty under layer.
class Appearance : public ::testing::Test {
protected:
    // Both layers start as Space in colour 7 with param 0, and the tables hold their defaults, so
    // a test sees no effect from cells it did not set.
    void SetUp() override {
        w = std::make_unique<World>();
        Board& b = w->board;
        b.level_id.fill(SPACE);
        b.level_color.fill(7);
        b.level_param.fill(0);
        b.under_id.fill(SPACE);
        b.under_color.fill(7);
        b.under_param.fill(0);
        reset_thing_tables(w->things);
    }

    // Rows are array_width apart in the layers, whatever board_width says. A narrower board uses
    // the left part of each row.
    int at(int x, int y) const { return x + y * w->board.header.array_width; }

    // Writes the level layer alone; tests that need a coloured floor set under_color themselves.
    void put(int x, int y, uint8_t id, uint8_t param = 0, uint8_t color = 7) {
        w->board.level_id[at(x, y)] = id;
        w->board.level_param[at(x, y)] = param;
        w->board.level_color[at(x, y)] = color;
    }

    // Makes every entry 128..322 tell which entry it is: entry e holds e - 128.
    void number_the_appearance_entries() {
        // The subtraction keeps the number within a byte: entry 322 holds 194.
        for (int e = 128; e < ID_CHARS_SIZE; ++e)
            w->things.id_chars[e] = static_cast<uint8_t>(e - 128);
    }

    std::unique_ptr<World> w;
};

TEST_F(Appearance, ComputedCharsReadTheirEntry) {
    number_the_appearance_entries();
    w->board.robots[5].used = 1;
    w->board.robots[5].robot_char = 'R';
    struct Case {
        uint8_t id, param;
        int entry;
    };
    // The param picks an entry from the thing's range, often by a few of its bits. For TRANSPORT
    // the low three bits give the direction and the two above them the frame: 0x1A is direction 2,
    // frame 3, so 238 + 3 = 241. Directions above 4 count as 4. For LAZER bit 0 gives the
    // direction and the next two bits the frame: 5 is direction 1, frame 2, so 262 + 2 = 264. The
    // guns keep their direction in bits 3 and 4, so 0xE7 has direction 0.
    const Case cases[] = {
        {ICE, 0, 160},
        {ICE, 3, 163},
        {ICE, 7, 163},
        {LAVA, 0, 164},
        {LAVA, 2, 166},
        {LAVA, 3, 164},
        {AMMO, 9, 167},
        {AMMO, 10, 168},
        {AMMO, 0, 167},
        {LIT_BOMB, 0, 169},
        {LIT_BOMB, 6, 175},
        {LIT_BOMB, 0x87, 176},
        {DOOR, 0, 188},
        {DOOR, 1, 189},
        {DOOR, 0x0B, 189},
        {OPEN_DOOR, 0, 198},
        {OPEN_DOOR, 31, 229},
        {OPEN_DOOR, 0xE5, 203},
        {CW_ROTATE, 0, 190},
        {CW_ROTATE, 3, 193},
        {CW_ROTATE, 5, 191},
        {CCW_ROTATE, 2, 196},
        {TRANSPORT, 0, 230},
        {TRANSPORT, 1, 234},
        {TRANSPORT, 2, 238},
        {TRANSPORT, 3, 242},
        {TRANSPORT, 4, 246},
        {TRANSPORT, 7, 246},
        {TRANSPORT, 0x1A, 241},
        {TRANSPORT, 0x0C, 247},
        {TRANSPORT, 0xE0, 230},
        {PUSHER, 2, 252},
        {MISSILE, 1, 251},
        {SPIKE, 3, 253},
        {SPIKE, 6, 252},
        {LAZER, 0, 258},
        {LAZER, 1, 262},
        {LAZER, 5, 264},
        {LAZER, 6, 261},
        {LAZER, 0xFF, 265},
        {BULLET, 0, 306},
        {BULLET, 11, 317},
        {BULLET, 0x45, 311},
        {FIRE, 0, 266},
        {FIRE, 5, 271},
        {FIRE, 6, 266},
        {LIFE, 3, 281},
        {LIFE, 4, 278},
        {RICOCHET_PANEL, 1, 287},
        {RICOCHET_PANEL, 2, 286},
        {MINE, 1, 289},
        {MINE, 0x30, 288},
        {SHOOTING_FIRE, 3, 291},
        {SEEKER, 127, 297},
        {BULLET_GUN, 2 << 3, 256},
        {SPINNING_GUN, 3 << 3, 257},
        {BULLET_GUN, 0xE7, 254},
        {MISSILE_GUN, 194, 250},
        {MISSILE_GUN, 1 << 3, 251},
    };
    for (const Case& c : cases) {
        // The same cell is reused for each case, so the difference in the result comes from id and
        // param alone.
        put(10, 10, c.id, c.param);
        EXPECT_EQ(cell_char(*w, at(10, 10)), c.entry - 128)
            << thing_name(c.id) << " param " << int(c.param);
    }
}

TEST_F(Appearance, PlayerFacesByTheHighNibbleOfHisDirections) {
    number_the_appearance_entries();
    put(3, 3, PLAYER);
    // 0x2F gives entry 318 + 2 = 320, which shows that the low nibble has no effect. High nibbles
    // 7 and 15 give the last entry, 321, like 3.
    for (auto [dirs, entry] :
         {std::pair{0x00, 318}, {0x10, 319}, {0x2F, 320}, {0x30, 321}, {0x70, 321}, {0xF4, 321}}) {
        w->board.header.player_dirs = static_cast<uint8_t>(dirs);
        EXPECT_EQ(cell_char(*w, at(3, 3)), entry - 128) << dirs;
    }
}

TEST_F(Appearance, ObjectsShowTheirRecordsCharOnlyWhenTheRecordExists) {
    Board& b = w->board;
    b.robots[5] = RobotRecord{};
    b.robots[5].used = 1;
    b.robots[5].robot_char = 'R';
    b.robots[6].robot_char = 'X';  // not in use
    // This record is in use, yet no cell may show its 'G'; robot params 0 and 255 both give 0.
    b.robots[GLOBAL_ROBOT].used = 1;
    b.robots[GLOBAL_ROBOT].robot_char = 'G';
    b.sensors[3].used = 1;
    b.sensors[3].sensor_char = 'S';
    b.sensors[0].used = 1;
    b.sensors[0].sensor_char = 'B';  // the editor's buffer never stands on a board
    struct Case {
        uint8_t id, param, shown;
    };
    // A record that is not in use gives 0 even when its char is set, as with robot 6. Sensor 0 is
    // refused although its record is in use.
    for (const Case& c :
         {Case{ROBOT, 5, 'R'}, Case{PUSHABLE_ROBOT, 5, 'R'}, Case{ROBOT, 6, 0}, Case{ROBOT, 200, 0},
          Case{ROBOT, 0, 0}, Case{ROBOT, 255, 0}, Case{SENSOR, 3, 'S'}, Case{SENSOR, 0, 0},
          Case{SENSOR, 20, 0}, Case{SENSOR, 250, 0}}) {
        put(4, 4, c.id, c.param);
        EXPECT_EQ(cell_char(*w, at(4, 4)), c.shown) << thing_name(c.id) << " " << int(c.param);
    }
}

TEST_F(Appearance, LinesJoinLinesAndWebsJoinAnything) {
    auto& chars = w->things.id_chars;
    put(50, 20, LINE);
    // The entry is 144 plus a mask of joined sides: 1 north, 2 south, 4 east, 8 west. No side
    // joins here, so the mask is 0.
    EXPECT_EQ(cell_char(*w, at(50, 20)), chars[144]);  // alone in the middle
    put(0, 0, LINE);
    // The edge of the board counts as a joined side, so the corner at (0, 0) has 1 + 8 = 9.
    EXPECT_EQ(cell_char(*w, at(0, 0)), chars[144 + 9]);  // north and west edges
    put(99, 49, LINE);
    EXPECT_EQ(cell_char(*w, at(99, 49)), chars[144 + 6]);  // south and east edges

    put(51, 20, LINE);
    put(50, 21, WEB);
    put(49, 20, GEM);
    EXPECT_EQ(neighbour_mask(*w, at(50, 20), true), 4);  // the Web and the Gem do not count
    EXPECT_EQ(cell_char(*w, at(50, 20)), chars[144 + 4]);

    put(20, 30, WEB);
    EXPECT_EQ(cell_char(*w, at(20, 30)), chars[128]);
    put(21, 30, GEM);
    put(20, 29, LINE);
    // Any neighbour other than Space joins a web: the Line to the north gives 1 and the Gem to the
    // east 4, so the entry is 128 + 5. A thick web uses the same mask from 144.
    EXPECT_EQ(cell_char(*w, at(20, 30)), chars[128 + 5]);
    put(20, 30, THICK_WEB);
    EXPECT_EQ(cell_char(*w, at(20, 30)), chars[144 + 5]);

    // A web in the last column of a narrow board sees its east edge, not the
    // first cell of the next row.
    w->board.header.board_width = 30;
    put(29, 30, WEB);
    put(30, 30, SPACE);
    // The cell at column 30 exists in the layers but lies off the board. It holds Space, so the
    // east bit must come from the edge itself.
    EXPECT_EQ(neighbour_mask(*w, at(29, 30), false), 4);
}

TEST_F(Appearance, TheWorldsEntriesDecideTheRule) {
    put(5, 5, NORMAL, 'q');
    EXPECT_EQ(cell_char(*w, at(5, 5)), 0xB2);
    // An entry of 255 means that the param is the character. An entry of 0 is not special and is
    // shown as 0.
    w->things.id_chars[NORMAL] = 255;
    EXPECT_EQ(cell_char(*w, at(5, 5)), 'q');
    w->things.id_chars[NORMAL] = 0;
    EXPECT_EQ(cell_char(*w, at(5, 5)), 0);

    put(6, 5, CUSTOM_BLOCK, 'z');
    EXPECT_EQ(cell_char(*w, at(6, 5)), 'z');
    put(7, 5, LINE);
    // A Line joins its neighbours through its default entry; once the world gives it a plain
    // character, that character is shown and the neighbours no longer matter.
    w->things.id_chars[LINE] = '#';
    EXPECT_EQ(cell_char(*w, at(7, 5)), '#');
    put(8, 5, 64);  // unassigned
    EXPECT_EQ(cell_char(*w, at(8, 5)), '?');
    // 128 + GEM has the same low 7 bits as GEM and so gives the Gem's character.
    put(9, 5, 128 + GEM);  // only the low 7 bits count
    EXPECT_EQ(cell_char(*w, at(9, 5)), 0x04);
}

TEST_F(Appearance, ColourRules) {
    auto& chars = w->things.id_chars;
    struct Case {
        uint8_t id, param, color, under_color, shown;
    };
    // Where the cell's background is 0, the floor's shows through: 0x0A on 0x60 gives 0x6A.
    // Animated colours replace the foreground and keep that rule, so param 2 of the energizer
    // turns 0x40 into 0x43. An explosion ignores the cell's own colour altogether: stage 4 has
    // colour 0x04 and takes the floor's background, giving 0x64, not 0x14.
    const Case cases[] = {
        {GEM, 0, 0x0A, 0x60, 0x6A},  // a gem on a coloured floor
        {BOULDER, 0, 0x17, 0x60, 0x17},       {ENERGIZER, 2, 0x0F, 0x07, 0x03},
        {ENERGIZER, 2, 0x40, 0x07, 0x43},   // its own background stays
        {ENERGIZER, 10, 0x0F, 0x07, 0x03},  // colour steps 0..7
        {FIRE, 2, 0x0C, 0x07, 0x0C},          {FIRE, 3, 0x0C, 0x50, 0x5E},
        {LIFE, 1, 0x00, 0x07, 0x0B},          {WHIRLPOOL3, 0, 0x1F, 0x07, 0x19},
        {SHOOTING_FIRE, 1, 0x0E, 0x07, 0x0E}, {SEEKER, 2, 0x0B, 0x07, 0x0A},
        {EXPLOSION, 0, 0x12, 0x07, 0xEF},  // the stage colour replaces the cell's
        {EXPLOSION, 0x21, 0x12, 0x07, 0xCE},  {EXPLOSION, 3, 0x12, 0x60, 0x64},
        {PLAYER, 0, 0x0E, 0x40, 0x1B},
    };
    for (const Case& c : cases) {
        put(10, 10, c.id, c.param, c.color);
        // put() does not touch the under layer, so the floor has to be set for each case or the
        // previous one would remain.
        w->board.under_color[at(10, 10)] = c.under_color;
        EXPECT_EQ(cell_color(*w, at(10, 10)), c.shown) << thing_name(c.id) << " " << int(c.param);
    }
    chars[ENERGIZER_COLORS] = 0x5E;  // a table colour with a background is taken whole
    put(10, 10, ENERGIZER, 0, 0x1F);
    // Keeping the cell's own background would give 0x1E here.
    EXPECT_EQ(cell_color(*w, at(10, 10)), 0x5E);
}

TEST_F(Appearance, PlayerColourAndScrollFlashTakeTheFloorsBackground) {
    put(2, 2, PLAYER, 0, 0x07);
    w->board.under_color[at(2, 2)] = 0x40;
    // The player's default colour 0x1B has a background of its own, so the floor's 0x40 does not
    // show. With 0x0E in the table it does, giving 0x4E.
    EXPECT_EQ(cell_color(*w, at(2, 2)), 0x1B);
    w->things.id_chars[PLAYER_COLOR] = 0x0E;
    EXPECT_EQ(cell_color(*w, at(2, 2)), 0x4E);

    put(3, 2, SCROLL, 0, 0x2F);
    for (uint8_t flash = 7; flash <= 15; ++flash) {
        w->game.scroll_flash_color = flash;
        // The flash colour replaces the scroll's foreground, while its own background 2 stays.
        EXPECT_EQ(cell_color(*w, at(3, 2)), 0x20 | flash);
    }
    put(3, 2, SCROLL, 0, 0x0F);
    w->board.under_color[at(3, 2)] = 0x30;
    w->game.scroll_flash_color = 9;
    // This scroll has background 0, so the floor's 0x30 is combined with flash colour 9.
    EXPECT_EQ(cell_color(*w, at(3, 2)), 0x39);
}

TEST_F(Appearance, IndicesOutsideTheLayersShowNothing) {
    // One index before the layers, the first one past them and one further on: these must return 0
    // without reading a cell.
    for (int i : {-1, LAYER_SIZE, LAYER_SIZE + 100}) {
        EXPECT_EQ(cell_char(*w, i), 0);
        EXPECT_EQ(cell_color(*w, i), 0);
        EXPECT_EQ(neighbour_mask(*w, i, false), 0);
    }
    // The last cell of the layers with a board reaching there: no neighbour
    // past the end is read.
    w->board.header.board_width = 100;
    w->board.header.board_height = 100;
    put(99, 99, WEB);
    // South and east are edges of the board, 2 + 4 = 6, so neither neighbour has to be looked up.
    EXPECT_EQ(cell_char(*w, at(99, 99)), w->things.id_chars[128 + 6]);
}

TEST(AppearanceNames, EveryEntryOfTheSequenceIsNamed) {
    struct Case {
        int entry;
        const char* name;
    };
    for (const Case& c : {Case{0, "Space"},
                          Case{48, "Open Gate"},
                          Case{67, "Whirlpool 1"},
                          Case{70, "Whirlpool 4"},
                          Case{71, "Invis. Wall"},
                          Case{83, "Slime Blob"},
                          Case{126, "Scroll"},
                          Case{160, "Blank Ice"},
                          Case{161, "Ice Anim 1"},
                          Case{166, "Lava Anim 3"},
                          Case{167, "Small Ammo"},
                          Case{169, "Lit Bomb Anim 1"},
                          Case{176, "Energizer Color 1"},
                          Case{183, "Energizer Color 8"},
                          Case{187, "Explosion Stage 4"},
                          Case{188, "Horizontal Door"},
                          Case{189, "Vertical Door"},
                          Case{198, "Diagonal Door /"},
                          Case{200, "Diagonal Door \\"},
                          Case{193, "CW Anim 4"},
                          Case{194, "CCW Anim 1"},
                          Case{233, "N Transport Anim 4"},
                          Case{238, "E Transport Anim 1"},
                          Case{246, "A.Transport Anim 1"},
                          Case{250, "N Thick Arrow"},
                          Case{255, "S Thin Arrow"},
                          Case{258, "Horiz Lazer Anim 1"},
                          Case{265, "Vert Lazer Anim 4"},
                          Case{271, "Fire Anim 6"},
                          Case{277, "Fire Color 6"},
                          Case{285, "Life Color 4"},
                          Case{286, "Ricochet Panel \\"},
                          Case{287, "Ricochet Panel /"},
                          Case{289, "Mine Anim 2"},
                          Case{291, "Spit Fire Anim 2"},
                          Case{292, "Spit Fire Color 1"},
                          Case{297, "Seeker Anim 4"},
                          Case{301, "Seeker Color 4"},
                          Case{302, "Whirlpool Color 1"},
                          Case{309, "W Player Bullet"},
                          Case{310, "N Neutral Bullet"},
                          Case{317, "W Enemy Bullet"},
                          Case{319, "S Player Char"},
                          Case{322, "Player Color"},
                          Case{323, "Missile Color"},
                          Case{324, "Player Bullet Color"},
                          Case{325, "Neutral Bullet Color"},
                          Case{326, "Enemy Bullet Color"}}) {
        EXPECT_EQ(char_entry_name(c.entry), c.name) << c.entry;
    }
    // Names from entry 128 on must differ from one another. Below that, where entries go by thing
    // id, a name has only to be present.
    std::set<std::string> names;
    for (int e = 0; e < DAMAGE_ENTRY; ++e) {
        EXPECT_FALSE(char_entry_name(e).empty()) << e;
        if (e >= 128) {
            EXPECT_TRUE(names.insert(char_entry_name(e)).second) << e;
        }
    }
    // The entries on either side of the named range give an empty string.
    EXPECT_TRUE(char_entry_name(-1).empty());
    EXPECT_TRUE(char_entry_name(DAMAGE_ENTRY).empty());
}

TEST(AppearanceNames, ColourEntries) {
    std::set<int> colors;
    // The expected colour entries are listed as ranges, and the loop below compares every entry
    // against them. It starts at -1 and runs through DAMAGE_ENTRY, so both ends just outside the
    // named range must answer false.
    for (int e = 176; e <= 187; ++e) colors.insert(e);
    for (int e = 272; e <= 277; ++e) colors.insert(e);
    for (int e = 282; e <= 285; ++e) colors.insert(e);
    for (int e : {292, 293}) colors.insert(e);
    for (int e = 298; e <= 305; ++e) colors.insert(e);
    for (int e = 322; e <= 326; ++e) colors.insert(e);
    for (int e = -1; e <= DAMAGE_ENTRY; ++e)
        EXPECT_EQ(char_entry_is_color(e), colors.count(e) == 1) << e;
}

TEST(AppearanceRebuild, DoorCopiesAndFuseFramesFollowTheirSources) {
    ThingTables t;
    reset_thing_tables(t);
    ThingTables defaults = t;
    // Run on the defaults first: rebuilding must change nothing there, or a world with standard
    // characters would look different afterwards.
    rebuild_open_door_chars(t);
    rebuild_lit_bomb_chars(t);
    EXPECT_EQ(t.id_chars, defaults.id_chars);  // the defaults already follow the pattern

    t.id_chars[198] = 'a';
    t.id_chars[200] = 'b';
    t.id_chars[188] = 'h';
    t.id_chars[189] = 'v';
    rebuild_open_door_chars(t);
    // One letter for each of the 32 entries 198 to 229. Entries 198 and 200 are sources and keep
    // their a and b, which are copied to the first and last eight; the sixteen between alternate
    // the vertical and horizontal door characters, starting with the vertical one at 206.
    const char* expected = "aabbbbaavhvhvhvhvhvhvhvhaabbbbaa";
    for (int e = 198; e <= 229; ++e) EXPECT_EQ(t.id_chars[e], expected[e - 198]) << e;

    t.id_chars[169] = 100;
    rebuild_lit_bomb_chars(t);
    // The fuse counts down by one a frame from entry 169: 100, 99 and so on to 94 at entry 175.
    for (int e = 169; e <= 175; ++e) EXPECT_EQ(t.id_chars[e], 100 - (e - 169)) << e;
    // Entry 176 is the first energizer colour, directly after the fuse frames, so a loop running
    // one too far would overwrite it.
    EXPECT_EQ(t.id_chars[176], defaults.id_chars[176]);
}

}  // namespace
}  // namespace kw
