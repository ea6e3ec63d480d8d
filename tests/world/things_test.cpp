// The things and the editor's entries for them checked against the reference chart of every thing,
// transcribed row by row: id | name | editor label | menu | default char (computed = 0, param =
// 255) | editor colour | damage | editor parameter | flags.
#include "world/things.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/thing_catalogue.h"
#include "world/world.h"

namespace kw {
namespace {

// Character, colour and flags are hexadecimal; id, damage and parameter are decimal. Bullet's row
// thus reads colour 0F = 15, damage 10, parameter 4 and flags 070C. Ids 64, 96 and 98 to 121 have
// no row. The string starts with a line break, so its first line is empty and the parser has to
// skip it.
constexpr const char* CHART = R"(
0|Space|"Space"|Terrains|20|07|-|-|0020
1|Normal|"Normal"|Terrains|B2|-|-|-|0000
2|Solid|"Solid"|Terrains|DB|-|-|-|0000
3|Tree|"Tree"|Terrains|06|0A|-|-|0000
4|Line|"Line"|Terrains|computed|-|-|-|0000
5|CustomBlock|"Custom Block"|Terrains|param|-|-|char (177)|0000
6|Breakaway|"Breakaway"|Terrains|B1|-|-|-|0300
7|CustomBreak|"Custom Break"|Terrains|param|-|-|char (177)|0300
8|Boulder|"Boulder"|Puzzle Pieces|E9|07|-|-|0103
9|Crate|"Crate"|Puzzle Pieces|FE|06|-|-|0103
10|CustomPush|"Custom Push"|Puzzle Pieces|param|-|-|char (177)|0103
11|Box|"Box"|Puzzle Pieces|FE|-|-|-|0003
12|CustomBox|"Custom Box"|Puzzle Pieces|param|-|-|char (177)|0003
13|Fake|"Fake"|Terrains|B2|-|-|-|0020
14|Carpet|"Carpet"|Terrains|B1|-|-|-|0020
15|Floor|"Floor"|Terrains|B0|-|-|-|0020
16|Tiles|"Tiles"|Terrains|FE|-|-|-|0020
17|CustomFloor|"Custom Floor"|Terrains|param|-|-|char (177)|0020
18|Web|"Web"|Terrains|computed|07|-|-|0120
19|ThickWeb|"Thick Web"|Terrains|computed|07|-|-|0120
20|StillWater|"Still Water"|Elements|B0|19|-|-|0020
21|NWater|"N Water"|Elements|18|19|-|-|0820
22|SWater|"S Water"|Elements|19|19|-|-|0820
23|EWater|"E Water"|Elements|1A|19|-|-|0820
24|WWater|"W Water"|Elements|1B|19|-|-|0820
25|Ice|"Ice"|Elements|computed|3B|-|-|0828
26|Lava|"Lava"|Elements|computed|4C|100|-|0828
27|Chest|"Chest"|Items|A0|06|-|0|0104
28|Gem|"Gem"|Items|04|-|-|-|0307
29|MagicGem|"Magic Gem"|Items|04|-|-|-|0307
30|Health|"Health"|Items|03|0C|-|10|0007
31|Ring|"Ring"|Items|09|0E|-|0|0007
32|Potion|"Potion"|Items|96|0B|-|0|0007
33|Energizer|"Energizer"|Items|07|0F|-|-|000F
34|Goop|"Goop"|Elements|B0|18|-|-|0024
35|Ammo|"Ammo"|Items|computed|03|-|5|0007
36|Bomb|"Bomb"|Items|0B|08|-|0|0087
37|LitBomb|"Lit Bomb"|Elements|computed|08|-|128|008B
38|Explosion|"Explosion"|Elements|B1|EF|5|32|0018
39|Key|"Key"|Items|0C|-|-|-|0007
40|Lock|"Lock"|Items|0A|-|-|-|0004
41|Door|"Door"|Miscellaneous|computed|-|-|0|0004
42|OpenDoor|-|-|computed|-|-|-|0008
43|Stairs|"Stairs"|Transport|A2|-|-|board (0)|0060
44|Cave|"Cave"|Transport|A1|-|-|board (0)|0060
45|CWRotate|"CWRotate"|Transport|computed|-|-|-|0008
46|CCWRotate|"CCWRotate"|Transport|computed|-|-|-|0008
47|Gate|"Gate"|Miscellaneous|16|08|-|0|0004
48|OpenGate|-|-|C4|08|-|-|0028
49|Transport|"Transport"|Transport|computed|-|-|0|200C
50|Coin|"Coin"|Items|07|0E|-|-|0007
51|NMovingWall|"N Moving Wall"|Miscellaneous|param|-|-|char (177)|0008
52|SMovingWall|"S Moving Wall"|Miscellaneous|param|-|-|char (177)|0008
53|EMovingWall|"E Moving Wall"|Miscellaneous|param|-|-|char (177)|0008
54|WMovingWall|"W Moving Wall"|Miscellaneous|param|-|-|char (177)|0008
55|Pouch|"Pouch"|Items|9F|07|-|17|0107
56|Pusher|"Pusher"|Puzzle Pieces|computed|-|-|0|0008
57|SliderNS|"Slider NS"|Puzzle Pieces|12|-|-|-|0001
58|SliderEW|"Slider EW"|Puzzle Pieces|1D|-|-|-|0002
59|Lazer|-|-|computed|-|10|-|0018
60|LazerGun|"Lazer Gun"|Creatures|CE|04|-|0|0008
61|Bullet|"Bullet"|Objects|computed|0F|10|4|070C
62|Missile|"Missile"|Objects|computed|08|5|0|0098
63|Fire|"Fire"|Elements|computed|0C|5|-|0828
65|Forest|"Forest"|Terrains|B2|02|-|-|0004
66|Life|"Life"|Items|computed|0B|-|-|000F
67|Whirlpool|"Whirlpool"|Transport|97|1F|-|board (0)|0068
68|Whirlpool2|-|-|98|1F|-|board (0)|0068
69|Whirlpool3|-|-|99|1F|-|board (0)|0068
70|Whirlpool4|-|-|9A|1F|-|board (0)|0068
71|InvisWall|"Invis. Wall"|Terrains|20|-|-|-|0004
72|RicochetPanel|"Ricochet Panel"|Miscellaneous|computed|09|-|0|1000
73|Ricochet|"Ricochet"|Miscellaneous|2A|0A|-|-|1000
74|Mine|"Mine"|Miscellaneous|computed|0C|-|48|500C
75|Spike|"Spike"|Miscellaneous|computed|08|10|0|0010
76|CustomHurt|"Custom Hurt"|Miscellaneous|param|-|10|char (177)|0010
77|Text|"Text"|Miscellaneous|param|-|-|char (177)|0000
78|ShootingFire|"Shooting Fire"|Objects|computed|0E|10|0|0508
79|Seeker|"Seeker"|Objects|computed|0A|10|127|050B
80|Snake|"Snake"|Creatures|EB|02|10|32|070B
81|Eye|"Eye"|Creatures|EC|0F|-|26|108F
82|Thief|"Thief"|Creatures|05|0C|-|2|030F
83|Slimeblob|"Slime Blob"|Creatures|2A|0A|10|1|500C
84|Runner|"Runner"|Creatures|02|04|10|0|150B
85|Ghost|"Ghost"|Creatures|EA|07|10|2|500F
86|Dragon|"Dragon"|Creatures|15|04|10|65|500C
87|Fish|"Fish"|Creatures|E0|0E|10|2|110F
88|Shark|"Shark"|Creatures|7F|07|10|66|0708
89|Spider|"Spider"|Creatures|95|07|10|2|150B
90|Goblin|"Goblin"|Creatures|05|02|10|129|070B
91|SpittingTiger|"Spitting Tiger"|Creatures|E3|0B|10|34|070B
92|BulletGun|"Bullet Gun"|Creatures|computed|0F|-|66|0008
93|SpinningGun|"Spinning Gun"|Creatures|computed|0F|-|66|0008
94|Bear|"Bear"|Creatures|AC|06|10|12|150B
95|BearCub|"Bear Cub"|Creatures|AD|06|10|10|070B
97|MissileGun|"Missile Gun"|Creatures|computed|08|-|194|0008
122|Sensor|"Sensor"|Objects|computed|-|-|0|A000
123|PushableRobot|"Pushable Robot"|Objects|computed|-|-|0|700C
124|Robot|"Robot"|Objects|computed|-|-|0|500C
125|Sign|"Sign"|Objects|E2|06|-|0|0004
126|Scroll|"Scroll"|Objects|E8|0F|-|0|0007
127|Player|"Player"|Objects|computed|1B|-|-|7000
)";

struct ChartRow {
    int id = 0;
    std::string name, label, menu, chr, color, damage, param, flags;
};

// An empty cell between two separators is kept, but one after the last separator is lost. A chart
// row therefore writes a dash for a blank cell, or it would come out with fewer than nine.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, sep)) out.push_back(cell);
    return out;
}

std::map<int, ChartRow> chart() {
    std::map<int, ChartRow> rows;
    std::stringstream ss(CHART);
    std::string line;
    while (std::getline(ss, line)) {
        if (line.empty()) continue;
        auto c = split(line, '|');
        // ASSERT works only in functions that return nothing, so a row of the wrong width is
        // reported with EXPECT and then skipped, before missing cells could be read.
        EXPECT_EQ(c.size(), 9u) << line;
        if (c.size() != 9) continue;
        ChartRow r{std::stoi(c[0]), c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
        // A repeated id replaces the earlier row and does not add to the map, so the caller's
        // check for 102 rows also catches duplicates.
        rows[r.id] = r;
    }
    return rows;
}

// Parsing stops at the first character that is no hex digit, so words must be handled before the
// call: "computed" would pass as 0xC without an error.
int hex(const std::string& s) {
    return std::stoi(s, nullptr, 16);
}
// A dash means no value, which the tables hold as 0. It must be caught here, as std::stoi throws
// on a lone "-".
int dash_or_hex(const std::string& s) {
    return s == "-" ? 0 : hex(s);
}
int dash_or_dec(const std::string& s) {
    return s == "-" ? 0 : std::stoi(s);
}

const char* menu_title(EditorMenu m) {
    // NONE is answered before the titles are indexed, with the dash that the chart prints for a
    // thing in no menu. EXPECT_STREQ reads up to a zero byte, so the characters behind data() must
    // end in one.
    return m == EditorMenu::NONE ? "-" : EDITOR_MENU_TITLES[static_cast<int>(m)].data();
}

TEST(ThingCatalogue, EveryRowMatchesTheChart) {
    auto rows = chart();
    // The count is 64 + 31 + 1 + 6, for ids 0 to 63, 65 to 95, 97 and 122 to 127. ASSERT stops
    // here, so a damaged chart is not reported as many wrong things.
    ASSERT_EQ(rows.size(), 102u);  // 102 things; the rest are unassigned
    ThingTables t;
    reset_thing_tables(t);
    for (int id = 0; id < THING_COUNT; ++id) {
        SCOPED_TRACE(id);
        const ThingInfo& info = thing_info(static_cast<uint8_t>(id));
        const EditorEntry& editor = editor_entry(static_cast<uint8_t>(id));
        auto it = rows.find(id);
        // The 26 ids without a row still need an entry, because lookups accept them too. Theirs
        // must do nothing: no flags, no damage, no menu, and '?' as the character.
        if (it == rows.end()) {
            EXPECT_EQ(info.name, "[unknown]");
            EXPECT_EQ(info.flags, 0);
            EXPECT_EQ(editor.editor_color, 0);
            EXPECT_EQ(editor.editor_param.kind, EditorParamKind::NONE);
            EXPECT_TRUE(editor.editor_label.empty());
            EXPECT_EQ(editor.editor_menu, EditorMenu::NONE);
            EXPECT_EQ(t.id_chars[id], '?');
            EXPECT_EQ(t.id_damage[id], 0);
            continue;
        }
        const ChartRow& r = it->second;
        EXPECT_EQ(info.name, r.name);
        EXPECT_EQ(thing_name(static_cast<uint8_t>(id)), r.name);
        // Drops the quotes around the label: with them "Gem" has five characters, and substr(1, 3)
        // leaves the three between. An entry without a label is turned into a dash below to match
        // the chart.
        std::string label = r.label == "-" ? "-" : r.label.substr(1, r.label.size() - 2);
        EXPECT_EQ(editor.editor_label.empty() ? std::string("-") : std::string(editor.editor_label),
                  label);
        EXPECT_STREQ(menu_title(editor.editor_menu), r.menu.c_str());
        // The two words must be tested before hex() sees them. Gate's 16 becomes 22, while Line,
        // which is computed, gives 0 and Text, which uses its parameter, gives 255.
        int chr = r.chr == "computed" ? 0 : r.chr == "param" ? 255 : hex(r.chr);
        EXPECT_EQ(t.id_chars[id], chr);
        EXPECT_EQ(DEFAULT_ID_CHARS[id], chr);
        EXPECT_EQ(editor.editor_color, dash_or_hex(r.color));
        EXPECT_EQ(t.id_damage[id], dash_or_dec(r.damage));
        EXPECT_EQ(DEFAULT_ID_DAMAGE[id], dash_or_dec(r.damage));
        EXPECT_EQ(info.flags, hex(r.flags));
        EXPECT_EQ(thing_flags(static_cast<uint8_t>(id)), hex(r.flags));
        const EditorParam& p = editor.editor_param;
        // A dash and a written 0 differ here: Gem has kind NONE with value 0, while Chest has kind
        // VALUE with value 0. The two bracketed forms have kinds of their own, with 177 for a
        // character and 0 for a board.
        if (r.param == "-") {
            EXPECT_EQ(p.kind, EditorParamKind::NONE);
            EXPECT_EQ(p.value, 0);
        } else if (r.param == "char (177)") {
            EXPECT_EQ(p.kind, EditorParamKind::CHAR);
            EXPECT_EQ(p.value, 177);
        } else if (r.param == "board (0)") {
            EXPECT_EQ(p.kind, EditorParamKind::BOARD);
            EXPECT_EQ(p.value, 0);
        } else {
            EXPECT_EQ(p.kind, EditorParamKind::VALUE);
            EXPECT_EQ(p.value, std::stoi(r.param));
        }
    }
}

TEST(ThingCatalogue, LookupsUseTheLowSevenBits) {
    // Comparing addresses proves that both ids reach the same entry and not just equal ones, which
    // needs lookups that return references. For example 128 + 28 = 156 must land on entry 28, Gem.
    for (int id = 128; id < 256; ++id) {
        auto b = static_cast<uint8_t>(id);
        EXPECT_EQ(&thing_info(b), &thing_info(static_cast<uint8_t>(id - 128)));
        EXPECT_EQ(thing_flags(b), thing_flags(static_cast<uint8_t>(id - 128)));
        EXPECT_EQ(&editor_entry(b), &editor_entry(static_cast<uint8_t>(id - 128)));
    }
    EXPECT_EQ(thing_name(128 + GEM), "Gem");
    EXPECT_EQ(thing_name(255), "Player");
    EXPECT_TRUE(is_walkable(128 + SPACE));
}

std::set<int> ids_of(std::initializer_list<ThingId> list) {
    return {list.begin(), list.end()};
}

// The predicate is a plain function pointer, so a lambda passed here may capture nothing; those
// below write the direction into their bodies.
std::set<int> ids_with(bool (*pred)(uint8_t)) {
    std::set<int> out;
    for (int id = 0; id < THING_COUNT; ++id) {
        if (pred(static_cast<uint8_t>(id))) out.insert(id);
    }
    return out;
}

TEST(ThingCatalogue, FlagMembershipListsHoldExactly) {
    // These are the things with bit 0001 in the chart's flags. PUSHABLE_ROBOT is absent because
    // its 700C has neither push bit; it turns up under is_push_special instead.
    std::set<int> ns = ids_of(
        {BOULDER, CRATE,     CUSTOM_PUSH, BOX,    CUSTOM_BOX,     GEM,      MAGIC_GEM, HEALTH,
         RING,    POTION,    ENERGIZER,   AMMO,   BOMB,           LIT_BOMB, KEY,       COIN,
         POUCH,   SLIDER_NS, LIFE,        SEEKER, SNAKE,          EYE,      THIEF,     RUNNER,
         GHOST,   FISH,      SPIDER,      GOBLIN, SPITTING_TIGER, BEAR,     BEAR_CUB,  SCROLL});
    // Just the two sliders tell the axes apart: SliderNS has bit 0001 without 0002, SliderEW the
    // reverse. The other pushable things have both.
    std::set<int> ew = ns;
    ew.erase(SLIDER_NS);
    ew.insert(SLIDER_EW);
    std::set<int> walkable =
        ids_of({SPACE,     FAKE,      CARPET,      FLOOR,      TILES,      CUSTOM_FLOOR,
                WEB,       THICK_WEB, STILL_WATER, N_WATER,    S_WATER,    E_WATER,
                W_WATER,   ICE,       LAVA,        GOOP,       STAIRS,     CAVE,
                OPEN_GATE, FIRE,      WHIRLPOOL,   WHIRLPOOL2, WHIRLPOOL3, WHIRLPOOL4});
    // Directions 0 and 1 must give the same set, as must 2 and 3, since a push bit covers an axis
    // and not a single direction.
    EXPECT_EQ(ids_with([](uint8_t id) { return is_pushable(id, 0); }), ns);
    EXPECT_EQ(ids_with([](uint8_t id) { return is_pushable(id, 1); }), ns);
    EXPECT_EQ(ids_with([](uint8_t id) { return is_pushable(id, 2); }), ew);
    EXPECT_EQ(ids_with([](uint8_t id) { return is_pushable(id, 3); }), ew);
    EXPECT_EQ(ids_with(is_walkable), walkable);

    // The other memberships follow from the flag column; each predicate asks its own bit.
    struct Case {
        bool (*pred)(uint8_t);
        uint16_t flag;
    };
    // This ties each predicate to its flag constant, not to particular things. The flag values
    // themselves are held to the chart in the row-by-row case above.
    for (const Case& c :
         {Case{is_touchable, TOUCHABLE}, Case{hurts, HURTS}, Case{is_entrance, ENTRANCE},
          Case{detonates, DETONATES}, Case{is_blastable, BLASTABLE}, Case{is_shootable, SHOOTABLE},
          Case{hurts_and_dies, HURTS_AND_DIES}, Case{acts_on_stander, ACTS_ON_STANDER},
          Case{has_shot_handler, SHOT_HANDLER}, Case{is_push_special, PUSH_SPECIAL},
          Case{has_blast_handler, BLAST_HANDLER}, Case{is_player_only_cover, PLAYER_ONLY_COVER}}) {
        SCOPED_TRACE(c.flag);
        for (int id = 0; id < THING_COUNT; ++id) {
            auto b = static_cast<uint8_t>(id);
            EXPECT_EQ(c.pred(b), (thing_flags(b) & c.flag) != 0) << id;
        }
    }
    // Bit 0040 in the chart marks these six. Stairs, for example, has 0060, where 0020 is the
    // walkable bit.
    EXPECT_EQ(ids_with(is_entrance),
              ids_of({STAIRS, CAVE, WHIRLPOOL, WHIRLPOOL2, WHIRLPOOL3, WHIRLPOOL4}));
    // In the chart these four alone have bit 2000: 200C, A000, 700C and 7000. The 8000 within A000
    // is what singles out Sensor in the next check.
    EXPECT_EQ(ids_with(is_push_special), ids_of({TRANSPORT, SENSOR, PUSHABLE_ROBOT, PLAYER}));
    EXPECT_EQ(ids_with(is_player_only_cover), ids_of({SENSOR}));
    // No flag picks out these five. The bits they share, 0300, are also set for others such as
    // Thief with 030F, so the expected set cannot be read from the flag column.
    EXPECT_EQ(ids_with(is_shootable_by_enemy),
              ids_of({BULLET, GEM, MAGIC_GEM, BREAKAWAY, CUSTOM_BREAK}));
    for (int id : ids_with(is_shootable_by_enemy))
        EXPECT_TRUE(is_shootable(static_cast<uint8_t>(id)));
}

TEST(ThingCatalogue, SlidersPushOnlyAlongTheirAxis) {
    // SliderEW has just bit 0002, so directions 0 and 1, which ask for bit 0001, must fail;
    // SliderNS is the mirror case.
    EXPECT_FALSE(is_pushable(SLIDER_EW, 0));
    EXPECT_FALSE(is_pushable(SLIDER_EW, 1));
    EXPECT_TRUE(is_pushable(SLIDER_EW, 2));
    EXPECT_TRUE(is_pushable(SLIDER_EW, 3));
    EXPECT_TRUE(is_pushable(SLIDER_NS, 0));
    EXPECT_TRUE(is_pushable(SLIDER_NS, 1));
    EXPECT_FALSE(is_pushable(SLIDER_NS, 2));
    EXPECT_FALSE(is_pushable(SLIDER_NS, 3));
}

TEST(ThingCatalogue, OnlyIdsFromIceOnAreUpdated) {
    for (int id = 0; id < THING_COUNT; ++id) {
        auto b = static_cast<uint8_t>(id);
        bool flagged = (thing_flags(b) & UPDATED) != 0;
        EXPECT_EQ(is_updated(b), id >= 25 && flagged) << id;
        // No id below 25, which is Ice, has the flag, so the lower bound leaves out nothing that
        // is flagged. Giving a lower id the flag would fail here, and is_updated() would still be
        // expected to say no.
        if (id < 25) {
            EXPECT_FALSE(flagged) << id;
        }
    }
    EXPECT_TRUE(is_updated(ICE));
    EXPECT_FALSE(is_updated(PLAYER));
    for (int id : {64, 96, 98, 110, 121}) {
        auto b = static_cast<uint8_t>(id);
        EXPECT_FALSE(is_updated(b));
        EXPECT_FALSE(is_walkable(b));
        for (int d = 0; d < 4; ++d) EXPECT_FALSE(is_pushable(b, d));
    }
}

TEST(ThingCatalogue, EditorMenusListTheirThingsInOrder) {
    const std::vector<std::string> titles = {"Terrains",      "Items",     "Creatures",
                                             "Puzzle Pieces", "Transport", "Elements",
                                             "Miscellaneous", "Objects"};
    // The order is the menu's own and not that of the ids: Chest (27) comes after Pouch (55), and
    // LazerGun (60) after BearCub (95).
    const std::vector<std::string> lists = {
        "Space, Normal, Solid, Tree, Line, CustomBlock, Breakaway, CustomBreak, Fake, Carpet, "
        "Floor, Tiles, CustomFloor, Web, ThickWeb, Forest, InvisWall",
        "Gem, MagicGem, Health, Ring, Potion, Energizer, Ammo, Bomb, Key, Lock, Coin, Life, Pouch, "
        "Chest",
        "Snake, Eye, Thief, Slimeblob, Runner, Ghost, Dragon, Fish, Shark, Spider, Goblin, "
        "SpittingTiger, Bear, BearCub, LazerGun, BulletGun, SpinningGun, MissileGun",
        "Boulder, Crate, CustomPush, Box, CustomBox, Pusher, SliderNS, SliderEW",
        "Stairs, Cave, Transport, Whirlpool, CWRotate, CCWRotate",
        "StillWater, NWater, SWater, EWater, WWater, Ice, Lava, Fire, Goop, LitBomb, Explosion",
        "Door, Gate, RicochetPanel, Ricochet, Mine, Spike, CustomHurt, Text, NMovingWall, "
        "SMovingWall, EMovingWall, WMovingWall",
        "Robot, PushableRobot, Player, Scroll, Sign, Sensor, Bullet, Missile, Seeker, ShootingFire",
    };
    std::set<int> listed;
    for (int m = 0; m < EDITOR_MENU_COUNT; ++m) {
        auto menu = static_cast<EditorMenu>(m);
        EXPECT_EQ(EDITOR_MENU_TITLES[m], titles[m]);
        std::string got;
        // The names are joined into one string, so a missing, extra or misplaced thing shows up in
        // a single comparison. On the way, the menu field of the thing's entry is checked against
        // the list it was found in.
        for (ThingId id : editor_menu_things(menu)) {
            if (!got.empty()) got += ", ";
            got += thing_name(id);
            EXPECT_EQ(editor_entry(id).editor_menu, menu) << thing_name(id);
            // insert() reports false for an id already present, so a thing offered in two menus,
            // or twice in one, fails here.
            EXPECT_TRUE(listed.insert(id).second) << thing_name(id);
        }
        EXPECT_EQ(got, lists[m]);
    }
    EXPECT_TRUE(editor_menu_things(EditorMenu::NONE).empty());
    // Everything with a label is offered exactly once; the rest never.
    for (int id = 0; id < THING_COUNT; ++id) {
        EXPECT_EQ(listed.count(id) == 1,
                  !editor_entry(static_cast<uint8_t>(id)).editor_label.empty())
            << id;
    }
    for (ThingId id : {OPEN_DOOR, OPEN_GATE, LAZER, WHIRLPOOL2, WHIRLPOOL3, WHIRLPOOL4}) {
        EXPECT_TRUE(editor_entry(id).editor_label.empty()) << thing_name(id);
    }
}

// Entries 128..322 of id_chars, as the appearance chart gives them.
constexpr const char* APPEARANCE_CHART = R"(
128 F9 B3 B3 B3 C4 C0 DA C3 C4 D9 BF B4 C4 C1 C2 C5
144 F9 BA BA BA CD C8 C9 CC CD BC BB B9 CD CA CB CE
160 20 FC FD FF
164 B0 B1 B2
167 A3
168 A4
169 AB AA A9 A8 A7 A6 A5
176 01 09 03 0B 0F 0B 03 09
184 EF CE 4C 04
188 C4
189 B3
190 2F C4 5C B3
194 2F B3 5C C4
198 2F 2F 5C 5C 5C 5C 2F 2F B3 C4 B3 C4 B3 C4 B3 C4 B3 C4 B3 C4 B3 C4 B3 C4 2F 2F 5C 5C 5C 5C 2F 2F
230 2D 5E 7E 5E
234 56 76 5F 76
238 5D 29 3E 29
242 5B 28 3C 28
246 5E 3E 76 3C
250 1E 1F 10 11
254 18 19 1A 1B
258 82 C4 83 C4
262 80 B3 81 B3
266 B1 B2 B2 B2 B1 B0
272 04 06 0C 0E 0C 06
278 9B 9C 9D 9E
282 0F 0B 03 0B
286 1C 17
288 8F 90
290 0F 2A
292 0C 0E
294 2F 2D 5C 7C
298 0B 0E 0A 0C
302 0B 03 09 0F
306 91 92 93 94
310 91 92 93 94
314 91 92 93 94
318 02 02 02 02
322 1B
)";

TEST(ThingCatalogue, ResetPutsEveryDefaultBack) {
    ThingTables t;
    // The tables start from wrong values, so one that the reset passes over is noticed.
    t.id_chars.fill(0xAA);
    t.missile_color = 1;
    t.bullet_colors = {1, 2, 3};
    t.id_damage.fill(0x55);
    reset_thing_tables(t);

    std::stringstream ss(APPEARANCE_CHART);
    std::string line;
    int next = 128;
    while (std::getline(ss, line)) {
        if (line.empty()) continue;
        std::stringstream ls(line);
        int entry = 0;
        ls >> entry;
        EXPECT_EQ(entry, next) << "chart rows run on without a gap";
        std::string byte;
        while (ls >> byte) {
            EXPECT_EQ(t.id_chars[entry], hex(byte)) << entry;
            EXPECT_EQ(DEFAULT_ID_CHARS[entry], hex(byte)) << entry;
            ++entry;
        }
        // A row ends at its index plus its number of bytes, which is where the next must begin:
        // 128 with 16 bytes leads to 144.
        next = entry;
    }
    EXPECT_EQ(next, ID_CHARS_SIZE);
    EXPECT_EQ(t.missile_color, 8);
    // The default array runs on past the 323 characters: its entry 323 holds the missile colour,
    // which a reset puts into a field of its own.
    EXPECT_EQ(DEFAULT_ID_CHARS[323], 8);
    EXPECT_EQ(t.bullet_colors, (std::array<uint8_t, 3>{15, 15, 15}));
    EXPECT_EQ(DEFAULT_BULLET_COLORS, (std::array<uint8_t, 3>{15, 15, 15}));
    // Damage and the chars of things 0..127 are checked row by row above.
    EXPECT_EQ(t.id_damage[LAVA], 100);
    EXPECT_EQ(t.id_damage[SPACE], 0);
}

TEST(ThingCatalogue, NumberedSequenceAddressesColoursAfterTheChars) {
    ThingTables t;
    reset_thing_tables(t);
    // One run of numbers covers all the tables: 0 to 322 are characters, 323 the missile colour,
    // 324 to 326 the bullet colours and 327 to 454 the damage of things 0 to 127. Lava, id 26, is
    // thus entry 353.
    EXPECT_EQ(thing_table_entry(t, 0), 0x20);
    EXPECT_EQ(thing_table_entry(t, 322), 0x1B);
    EXPECT_EQ(thing_table_entry(t, 323), 8);
    EXPECT_EQ(thing_table_entry(t, 324), 15);
    EXPECT_EQ(thing_table_entry(t, 327 + LAVA), 100);

    // Each write must land in the field that the numbering gives; Spike, id 75, has its damage at
    // 327 + 75 = 402.
    set_thing_table_entry(t, 323, 4);
    set_thing_table_entry(t, 324, 1);
    set_thing_table_entry(t, 325, 2);
    set_thing_table_entry(t, 326, 3);
    set_thing_table_entry(t, 327 + SPIKE, 77);
    set_thing_table_entry(t, 322, 0x0E);
    EXPECT_EQ(t.missile_color, 4);
    EXPECT_EQ(t.bullet_colors, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(t.id_damage[SPIKE], 77);
    EXPECT_EQ(t.id_chars[322], 0x0E);

    ThingTables before = t;
    // One number just below the range, one just past it, as 327 + 128 = 455, and one far beyond.
    // Reads give 0 and writes are dropped, which the comparison with the copy shows.
    for (int bad : {-1, 455, 1000}) {
        set_thing_table_entry(t, bad, 9);
        EXPECT_EQ(thing_table_entry(t, bad), 0);
    }
    EXPECT_EQ(t.id_chars, before.id_chars);
    EXPECT_EQ(t.id_damage, before.id_damage);
    EXPECT_EQ(t.missile_color, before.missile_color);
    EXPECT_EQ(t.bullet_colors, before.bullet_colors);
}

}  // namespace
}  // namespace kw
