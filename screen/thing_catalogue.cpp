// The editor's menus and its entry for every thing.
#include "screen/thing_catalogue.h"

namespace kw {
namespace {

// Holds the editor's fixed data for placing things: one entry per thing, found by its id, and one
// list of things per menu. editor_menu_things gives the things a menu lists, and editor_entry then
// gives the colour, parameter and label for the one picked. A thing's menu is recorded twice, in
// its entry and by its place in a list, and nothing here checks that the two agree, so a change to
// one needs the same change in the other. All of it is constant, so the references and spans
// handed out stay valid for the whole run.
constexpr EditorParam NO_PARAM{EditorParamKind::NONE, 0};
// For things whose parameter is picked as a char, such as the Custom things, Text and the four
// Moving Walls. cell_char shows the parameter itself for a thing whose id_chars entry is 255.
constexpr EditorParam CHAR_PARAM{EditorParamKind::CHAR, 177};
// For things that lead to another board. The three Whirlpool entries that are not on a menu carry
// it too, so all four Whirlpools agree.
constexpr EditorParam BOARD_PARAM{EditorParamKind::BOARD, 0};
// Sets the starting parameter of a thing with a dialog of its own. value_param(0) is not the same
// as NO_PARAM: both start at 0, but the kind VALUE brings up the dialog. The number is the raw
// parameter byte, bit fields included. Lit Bomb's 128 has its low four bits clear, so
// computed_char starts it at the first fuse char, entry 169; Ammo's 5 is below 10 and shows the
// small char.
constexpr EditorParam value_param(uint8_t v) {
    return {EditorParamKind::VALUE, v};
}

// Fills the rows of ids with nothing to offer, such as 64 and 98..121. An entry does not store its
// id, its position is the id, so these rows cannot be left out: dropping one would shift every
// later thing to the wrong entry. The rows at 48 and 68..70 have no label or menu either, but are
// written out because they keep a colour or a parameter kind of their own.
constexpr EditorEntry NOT_OFFERED{0x00, NO_PARAM, "", EditorMenu::NONE};

// Editor colour, editor parameter, editor label, editor menu.
constexpr std::array<EditorEntry, THING_COUNT> EDITOR_ENTRIES = {{
    {0x07, NO_PARAM, "Space", EditorMenu::TERRAINS},                      // 0
    {0x00, NO_PARAM, "Normal", EditorMenu::TERRAINS},                     // 1
    {0x00, NO_PARAM, "Solid", EditorMenu::TERRAINS},                      // 2
    {0x0A, NO_PARAM, "Tree", EditorMenu::TERRAINS},                       // 3
    {0x00, NO_PARAM, "Line", EditorMenu::TERRAINS},                       // 4
    {0x00, CHAR_PARAM, "Custom Block", EditorMenu::TERRAINS},             // 5
    {0x00, NO_PARAM, "Breakaway", EditorMenu::TERRAINS},                  // 6
    {0x00, CHAR_PARAM, "Custom Break", EditorMenu::TERRAINS},             // 7
    {0x07, NO_PARAM, "Boulder", EditorMenu::PUZZLE_PIECES},               // 8
    {0x06, NO_PARAM, "Crate", EditorMenu::PUZZLE_PIECES},                 // 9
    {0x00, CHAR_PARAM, "Custom Push", EditorMenu::PUZZLE_PIECES},         // 10
    {0x00, NO_PARAM, "Box", EditorMenu::PUZZLE_PIECES},                   // 11
    {0x00, CHAR_PARAM, "Custom Box", EditorMenu::PUZZLE_PIECES},          // 12
    {0x00, NO_PARAM, "Fake", EditorMenu::TERRAINS},                       // 13
    {0x00, NO_PARAM, "Carpet", EditorMenu::TERRAINS},                     // 14
    {0x00, NO_PARAM, "Floor", EditorMenu::TERRAINS},                      // 15
    {0x00, NO_PARAM, "Tiles", EditorMenu::TERRAINS},                      // 16
    {0x00, CHAR_PARAM, "Custom Floor", EditorMenu::TERRAINS},             // 17
    {0x07, NO_PARAM, "Web", EditorMenu::TERRAINS},                        // 18
    {0x07, NO_PARAM, "Thick Web", EditorMenu::TERRAINS},                  // 19
    {0x19, NO_PARAM, "Still Water", EditorMenu::ELEMENTS},                // 20
    {0x19, NO_PARAM, "N Water", EditorMenu::ELEMENTS},                    // 21
    {0x19, NO_PARAM, "S Water", EditorMenu::ELEMENTS},                    // 22
    {0x19, NO_PARAM, "E Water", EditorMenu::ELEMENTS},                    // 23
    {0x19, NO_PARAM, "W Water", EditorMenu::ELEMENTS},                    // 24
    {0x3B, NO_PARAM, "Ice", EditorMenu::ELEMENTS},                        // 25
    {0x4C, NO_PARAM, "Lava", EditorMenu::ELEMENTS},                       // 26
    {0x06, value_param(0), "Chest", EditorMenu::ITEMS},                   // 27
    {0x00, NO_PARAM, "Gem", EditorMenu::ITEMS},                           // 28
    {0x00, NO_PARAM, "Magic Gem", EditorMenu::ITEMS},                     // 29
    {0x0C, value_param(10), "Health", EditorMenu::ITEMS},                 // 30
    {0x0E, value_param(0), "Ring", EditorMenu::ITEMS},                    // 31
    {0x0B, value_param(0), "Potion", EditorMenu::ITEMS},                  // 32
    {0x0F, NO_PARAM, "Energizer", EditorMenu::ITEMS},                     // 33
    {0x18, NO_PARAM, "Goop", EditorMenu::ELEMENTS},                       // 34
    {0x03, value_param(5), "Ammo", EditorMenu::ITEMS},                    // 35
    {0x08, value_param(0), "Bomb", EditorMenu::ITEMS},                    // 36
    {0x08, value_param(128), "Lit Bomb", EditorMenu::ELEMENTS},           // 37
    {0xEF, value_param(32), "Explosion", EditorMenu::ELEMENTS},           // 38
    {0x00, NO_PARAM, "Key", EditorMenu::ITEMS},                           // 39
    {0x00, NO_PARAM, "Lock", EditorMenu::ITEMS},                          // 40
    {0x00, value_param(0), "Door", EditorMenu::MISCELLANEOUS},            // 41
    {0x00, NO_PARAM, "", EditorMenu::NONE},                               // 42
    {0x00, BOARD_PARAM, "Stairs", EditorMenu::TRANSPORT},                 // 43
    {0x00, BOARD_PARAM, "Cave", EditorMenu::TRANSPORT},                   // 44
    {0x00, NO_PARAM, "CWRotate", EditorMenu::TRANSPORT},                  // 45
    {0x00, NO_PARAM, "CCWRotate", EditorMenu::TRANSPORT},                 // 46
    {0x08, value_param(0), "Gate", EditorMenu::MISCELLANEOUS},            // 47
    {0x08, NO_PARAM, "", EditorMenu::NONE},                               // 48
    {0x00, value_param(0), "Transport", EditorMenu::TRANSPORT},           // 49
    {0x0E, NO_PARAM, "Coin", EditorMenu::ITEMS},                          // 50
    {0x00, CHAR_PARAM, "N Moving Wall", EditorMenu::MISCELLANEOUS},       // 51
    {0x00, CHAR_PARAM, "S Moving Wall", EditorMenu::MISCELLANEOUS},       // 52
    {0x00, CHAR_PARAM, "E Moving Wall", EditorMenu::MISCELLANEOUS},       // 53
    {0x00, CHAR_PARAM, "W Moving Wall", EditorMenu::MISCELLANEOUS},       // 54
    {0x07, value_param(17), "Pouch", EditorMenu::ITEMS},                  // 55
    {0x00, value_param(0), "Pusher", EditorMenu::PUZZLE_PIECES},          // 56
    {0x00, NO_PARAM, "Slider NS", EditorMenu::PUZZLE_PIECES},             // 57
    {0x00, NO_PARAM, "Slider EW", EditorMenu::PUZZLE_PIECES},             // 58
    {0x00, NO_PARAM, "", EditorMenu::NONE},                               // 59
    {0x04, value_param(0), "Lazer Gun", EditorMenu::CREATURES},           // 60
    {0x0F, value_param(4), "Bullet", EditorMenu::OBJECTS},                // 61
    {0x08, value_param(0), "Missile", EditorMenu::OBJECTS},               // 62
    {0x0C, NO_PARAM, "Fire", EditorMenu::ELEMENTS},                       // 63
    NOT_OFFERED,                                                          // 64
    {0x02, NO_PARAM, "Forest", EditorMenu::TERRAINS},                     // 65
    {0x0B, NO_PARAM, "Life", EditorMenu::ITEMS},                          // 66
    {0x1F, BOARD_PARAM, "Whirlpool", EditorMenu::TRANSPORT},              // 67
    {0x1F, BOARD_PARAM, "", EditorMenu::NONE},                            // 68
    {0x1F, BOARD_PARAM, "", EditorMenu::NONE},                            // 69
    {0x1F, BOARD_PARAM, "", EditorMenu::NONE},                            // 70
    {0x00, NO_PARAM, "Invis. Wall", EditorMenu::TERRAINS},                // 71
    {0x09, value_param(0), "Ricochet Panel", EditorMenu::MISCELLANEOUS},  // 72
    {0x0A, NO_PARAM, "Ricochet", EditorMenu::MISCELLANEOUS},              // 73
    {0x0C, value_param(48), "Mine", EditorMenu::MISCELLANEOUS},           // 74
    {0x08, value_param(0), "Spike", EditorMenu::MISCELLANEOUS},           // 75
    {0x00, CHAR_PARAM, "Custom Hurt", EditorMenu::MISCELLANEOUS},         // 76
    {0x00, CHAR_PARAM, "Text", EditorMenu::MISCELLANEOUS},                // 77
    {0x0E, value_param(0), "Shooting Fire", EditorMenu::OBJECTS},         // 78
    {0x0A, value_param(127), "Seeker", EditorMenu::OBJECTS},              // 79
    {0x02, value_param(32), "Snake", EditorMenu::CREATURES},              // 80
    {0x0F, value_param(26), "Eye", EditorMenu::CREATURES},                // 81
    {0x0C, value_param(2), "Thief", EditorMenu::CREATURES},               // 82
    {0x0A, value_param(1), "Slime Blob", EditorMenu::CREATURES},          // 83
    {0x04, value_param(0), "Runner", EditorMenu::CREATURES},              // 84
    {0x07, value_param(2), "Ghost", EditorMenu::CREATURES},               // 85
    {0x04, value_param(65), "Dragon", EditorMenu::CREATURES},             // 86
    {0x0E, value_param(2), "Fish", EditorMenu::CREATURES},                // 87
    {0x07, value_param(66), "Shark", EditorMenu::CREATURES},              // 88
    {0x07, value_param(2), "Spider", EditorMenu::CREATURES},              // 89
    {0x02, value_param(129), "Goblin", EditorMenu::CREATURES},            // 90
    {0x0B, value_param(34), "Spitting Tiger", EditorMenu::CREATURES},     // 91
    {0x0F, value_param(66), "Bullet Gun", EditorMenu::CREATURES},         // 92
    {0x0F, value_param(66), "Spinning Gun", EditorMenu::CREATURES},       // 93
    {0x06, value_param(12), "Bear", EditorMenu::CREATURES},               // 94
    {0x06, value_param(10), "Bear Cub", EditorMenu::CREATURES},           // 95
    NOT_OFFERED,                                                          // 96
    {0x08, value_param(194), "Missile Gun", EditorMenu::CREATURES},       // 97
    NOT_OFFERED,                                                          // 98
    NOT_OFFERED,                                                          // 99
    NOT_OFFERED,                                                          // 100
    NOT_OFFERED,                                                          // 101
    NOT_OFFERED,                                                          // 102
    NOT_OFFERED,                                                          // 103
    NOT_OFFERED,                                                          // 104
    NOT_OFFERED,                                                          // 105
    NOT_OFFERED,                                                          // 106
    NOT_OFFERED,                                                          // 107
    NOT_OFFERED,                                                          // 108
    NOT_OFFERED,                                                          // 109
    NOT_OFFERED,                                                          // 110
    NOT_OFFERED,                                                          // 111
    NOT_OFFERED,                                                          // 112
    NOT_OFFERED,                                                          // 113
    NOT_OFFERED,                                                          // 114
    NOT_OFFERED,                                                          // 115
    NOT_OFFERED,                                                          // 116
    NOT_OFFERED,                                                          // 117
    NOT_OFFERED,                                                          // 118
    NOT_OFFERED,                                                          // 119
    NOT_OFFERED,                                                          // 120
    NOT_OFFERED,                                                          // 121
    {0x00, value_param(0), "Sensor", EditorMenu::OBJECTS},                // 122
    {0x00, value_param(0), "Pushable Robot", EditorMenu::OBJECTS},        // 123
    {0x00, value_param(0), "Robot", EditorMenu::OBJECTS},                 // 124
    {0x06, value_param(0), "Sign", EditorMenu::OBJECTS},                  // 125
    {0x0F, value_param(0), "Scroll", EditorMenu::OBJECTS},                // 126
    {0x1B, NO_PARAM, "Player", EditorMenu::OBJECTS},                      // 127
}};

// The order here is the order on the menu, not that of the ids: Fake (13) follows Custom Break (7)
// directly, because 8..12 are puzzle pieces, and Forest (65) and Invis. Wall (71) close the list.
// The length comes from the initializer, so adding a thing needs no count changed.
constexpr ThingId TERRAINS_MENU[] = {
    SPACE,  NORMAL, SOLID, TREE,         LINE, CUSTOM_BLOCK, BREAKAWAY, CUSTOM_BREAK, FAKE,
    CARPET, FLOOR,  TILES, CUSTOM_FLOOR, WEB,  THICK_WEB,    FOREST,    INVIS_WALL,
};
// Chest has the lowest id of the items, 27, yet is listed last. Bomb is here as something to pick
// up, while Lit Bomb is among the elements.
constexpr ThingId ITEMS_MENU[] = {
    GEM,  MAGIC_GEM, HEALTH, RING, POTION, ENERGIZER, AMMO,
    BOMB, KEY,       LOCK,   COIN, LIFE,   POUCH,     CHEST,
};
// Lazer Gun has id 60, far from the other creatures at 80 and up, but is listed beside the other
// three guns at the end.
constexpr ThingId CREATURES_MENU[] = {
    SNAKE,  EYE,      THIEF,     SLIMEBLOB,  RUNNER,       GHOST,
    DRAGON, FISH,     SHARK,     SPIDER,     GOBLIN,       SPITTING_TIGER,
    BEAR,   BEAR_CUB, LAZER_GUN, BULLET_GUN, SPINNING_GUN, MISSILE_GUN,
};
// Custom Push and Custom Box ask for a char and Pusher for a value; the other five take no
// parameter. Pusher's starting 0 makes computed_char pick the north thick arrow, entry 250.
constexpr ThingId PUZZLE_PIECES_MENU[] = {
    BOULDER, CRATE, CUSTOM_PUSH, BOX, CUSTOM_BOX, PUSHER, SLIDER_NS, SLIDER_EW,
};
// Only the first of the four Whirlpool ids is listed. The other three have an empty label and the
// menu NONE, so listing one here would show an item without a name.
constexpr ThingId TRANSPORT_MENU[] = {
    STAIRS, CAVE, TRANSPORT, WHIRLPOOL, CW_ROTATE, CCW_ROTATE,
};
// Lit Bomb and Explosion start with 128 and 32. Both have their low four bits clear, so a newly
// placed one shows the first fuse char (entry 169) or the first explosion colour (entry 184).
constexpr ThingId ELEMENTS_MENU[] = {
    STILL_WATER, N_WATER, S_WATER, E_WATER, W_WATER, ICE, LAVA, FIRE, GOOP, LIT_BOMB, EXPLOSION,
};
// Door starts at 0, and bit 0 clear means the horizontal door char. Mine starts at 48, also with
// bit 0 clear, so it shows the first of its two chars. Open Door and Open Gate are not on any
// menu.
constexpr ThingId MISCELLANEOUS_MENU[] = {
    DOOR,        GATE, RICOCHET_PANEL, RICOCHET,      MINE,          SPIKE,
    CUSTOM_HURT, TEXT, N_MOVING_WALL,  S_MOVING_WALL, E_MOVING_WALL, W_MOVING_WALL,
};
// Robot, Pushable Robot and Sensor start with parameter 0, which names no record: robot_char and
// sensor_char return 0 for it, so a real slot number has to be put in the parameter before the
// cell can show its record's char. Bullet's 4 is owner 1, direction 0: a neutral bullet going
// north, entry 310.
constexpr ThingId OBJECTS_MENU[] = {
    ROBOT, PUSHABLE_ROBOT, PLAYER, SCROLL, SIGN, SENSOR, BULLET, MISSILE, SEEKER, SHOOTING_FIRE,
};

}  // namespace

// Never fails: thing_index keeps the low 7 bits, so any byte lands on one of the 128 rows, and 165
// gives the same entry as 37, Lit Bomb. A thing that is not offered still returns an entry, with
// an empty label, so a caller that needs an offered thing has to test the label or the menu.
const EditorEntry& editor_entry(uint8_t id) {
    return EDITOR_ENTRIES[thing_index(id)];
}

// Each array turns into a span that takes its length from the array's type. The span only points
// at the static array, so a caller may keep it but cannot change the list through it.
std::span<const ThingId> editor_menu_things(EditorMenu menu) {
    switch (menu) {
        case EditorMenu::TERRAINS: return TERRAINS_MENU;
        case EditorMenu::ITEMS: return ITEMS_MENU;
        case EditorMenu::CREATURES: return CREATURES_MENU;
        case EditorMenu::PUZZLE_PIECES: return PUZZLE_PIECES_MENU;
        case EditorMenu::TRANSPORT: return TRANSPORT_MENU;
        case EditorMenu::ELEMENTS: return ELEMENTS_MENU;
        case EditorMenu::MISCELLANEOUS: return MISCELLANEOUS_MENU;
        case EditorMenu::OBJECTS: return OBJECTS_MENU;
        // NONE is listed instead of a default label, so a compiler that warns about unhandled
        // enumerators will point here when a menu is added.
        case EditorMenu::NONE: break;
    }
    // Reached for NONE and for a number cast to EditorMenu that matches no menu. The span is
    // empty, so a loop over it does nothing, but taking its first element is not allowed.
    return {};
}

}  // namespace kw
