// The thing table and the default per-world tables.
#include "world/things.h"

#include <algorithm>
#include <cstddef>

#include "world/world.h"

namespace kw {
namespace {

// Fills the rows that have no thing of their own (64, 96 and 98 to 121). With no flag set, every
// flag test below answers false for them.
constexpr ThingInfo UNKNOWN{"[unknown]", 0x0000};

// Name and flags.
constexpr std::array<ThingInfo, THING_COUNT> THING_INFO = {{
    {"Space", 0x0020},          // 0
    {"Normal", 0x0000},         // 1
    {"Solid", 0x0000},          // 2
    {"Tree", 0x0000},           // 3
    {"Line", 0x0000},           // 4
    {"CustomBlock", 0x0000},    // 5
    {"Breakaway", 0x0300},      // 6
    {"CustomBreak", 0x0300},    // 7
    {"Boulder", 0x0103},        // 8
    {"Crate", 0x0103},          // 9
    {"CustomPush", 0x0103},     // 10
    {"Box", 0x0003},            // 11
    {"CustomBox", 0x0003},      // 12
    {"Fake", 0x0020},           // 13
    {"Carpet", 0x0020},         // 14
    {"Floor", 0x0020},          // 15
    {"Tiles", 0x0020},          // 16
    {"CustomFloor", 0x0020},    // 17
    {"Web", 0x0120},            // 18
    {"ThickWeb", 0x0120},       // 19
    {"StillWater", 0x0020},     // 20
    {"NWater", 0x0820},         // 21
    {"SWater", 0x0820},         // 22
    {"EWater", 0x0820},         // 23
    {"WWater", 0x0820},         // 24
    {"Ice", 0x0828},            // 25
    {"Lava", 0x0828},           // 26
    {"Chest", 0x0104},          // 27
    {"Gem", 0x0307},            // 28
    {"MagicGem", 0x0307},       // 29
    {"Health", 0x0007},         // 30
    {"Ring", 0x0007},           // 31
    {"Potion", 0x0007},         // 32
    {"Energizer", 0x000F},      // 33
    {"Goop", 0x0024},           // 34
    {"Ammo", 0x0007},           // 35
    {"Bomb", 0x0087},           // 36
    {"LitBomb", 0x008B},        // 37
    {"Explosion", 0x0018},      // 38
    {"Key", 0x0007},            // 39
    {"Lock", 0x0004},           // 40
    {"Door", 0x0004},           // 41
    {"OpenDoor", 0x0008},       // 42
    {"Stairs", 0x0060},         // 43
    {"Cave", 0x0060},           // 44
    {"CWRotate", 0x0008},       // 45
    {"CCWRotate", 0x0008},      // 46
    {"Gate", 0x0004},           // 47
    {"OpenGate", 0x0028},       // 48
    {"Transport", 0x200C},      // 49
    {"Coin", 0x0007},           // 50
    {"NMovingWall", 0x0008},    // 51
    {"SMovingWall", 0x0008},    // 52
    {"EMovingWall", 0x0008},    // 53
    {"WMovingWall", 0x0008},    // 54
    {"Pouch", 0x0107},          // 55
    {"Pusher", 0x0008},         // 56
    {"SliderNS", 0x0001},       // 57
    {"SliderEW", 0x0002},       // 58
    {"Lazer", 0x0018},          // 59
    {"LazerGun", 0x0008},       // 60
    {"Bullet", 0x070C},         // 61
    {"Missile", 0x0098},        // 62
    {"Fire", 0x0828},           // 63
    UNKNOWN,                    // 64
    {"Forest", 0x0004},         // 65
    {"Life", 0x000F},           // 66
    {"Whirlpool", 0x0068},      // 67
    {"Whirlpool2", 0x0068},     // 68
    {"Whirlpool3", 0x0068},     // 69
    {"Whirlpool4", 0x0068},     // 70
    {"InvisWall", 0x0004},      // 71
    {"RicochetPanel", 0x1000},  // 72
    {"Ricochet", 0x1000},       // 73
    {"Mine", 0x500C},           // 74
    {"Spike", 0x0010},          // 75
    {"CustomHurt", 0x0010},     // 76
    {"Text", 0x0000},           // 77
    {"ShootingFire", 0x0508},   // 78
    {"Seeker", 0x050B},         // 79
    {"Snake", 0x070B},          // 80
    {"Eye", 0x108F},            // 81
    {"Thief", 0x030F},          // 82
    {"Slimeblob", 0x500C},      // 83
    {"Runner", 0x150B},         // 84
    {"Ghost", 0x500F},          // 85
    {"Dragon", 0x500C},         // 86
    {"Fish", 0x110F},           // 87
    {"Shark", 0x0708},          // 88
    {"Spider", 0x150B},         // 89
    {"Goblin", 0x070B},         // 90
    {"SpittingTiger", 0x070B},  // 91
    {"BulletGun", 0x0008},      // 92
    {"SpinningGun", 0x0008},    // 93
    {"Bear", 0x150B},           // 94
    {"BearCub", 0x070B},        // 95
    UNKNOWN,                    // 96
    {"MissileGun", 0x0008},     // 97
    UNKNOWN,                    // 98
    UNKNOWN,                    // 99
    UNKNOWN,                    // 100
    UNKNOWN,                    // 101
    UNKNOWN,                    // 102
    UNKNOWN,                    // 103
    UNKNOWN,                    // 104
    UNKNOWN,                    // 105
    UNKNOWN,                    // 106
    UNKNOWN,                    // 107
    UNKNOWN,                    // 108
    UNKNOWN,                    // 109
    UNKNOWN,                    // 110
    UNKNOWN,                    // 111
    UNKNOWN,                    // 112
    UNKNOWN,                    // 113
    UNKNOWN,                    // 114
    UNKNOWN,                    // 115
    UNKNOWN,                    // 116
    UNKNOWN,                    // 117
    UNKNOWN,                    // 118
    UNKNOWN,                    // 119
    UNKNOWN,                    // 120
    UNKNOWN,                    // 121
    {"Sensor", 0xA000},         // 122
    {"PushableRobot", 0x700C},  // 123
    {"Robot", 0x500C},          // 124
    {"Sign", 0x0004},           // 125
    {"Scroll", 0x0007},         // 126
    {"Player", 0x7000},         // 127
}};

// The default id_chars entries 0..127: a char, 0 for a char computed from the
// cell, 255 for the cell's parameter shown as its char.
constexpr uint8_t DEFAULT_THING_CHARS[] = {
    0x20, 0xB2, 0xDB, 0x06, 0x00, 0xFF, 0xB1, 0xFF, 0xE9, 0xFE, 0xFF, 0xFE, 0xFF, 0xB2, 0xB1, 0xB0,
    0xFE, 0xFF, 0x00, 0x00, 0xB0, 0x18, 0x19, 0x1A, 0x1B, 0x00, 0x00, 0xA0, 0x04, 0x04, 0x03, 0x09,
    0x96, 0x07, 0xB0, 0x00, 0x0B, 0x00, 0xB1, 0x0C, 0x0A, 0x00, 0x00, 0xA2, 0xA1, 0x00, 0x00, 0x16,
    0xC4, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x9F, 0x00, 0x12, 0x1D, 0x00, 0xCE, 0x00, 0x00, 0x00,
    0x3F, 0xB2, 0x00, 0x97, 0x98, 0x99, 0x9A, 0x20, 0x00, 0x2A, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
    0xEB, 0xEC, 0x05, 0x2A, 0x02, 0xEA, 0x15, 0xE0, 0x7F, 0x95, 0x05, 0xE3, 0x00, 0x00, 0xAC, 0xAD,
    0x3F, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00, 0x00, 0x00, 0xE2, 0xE8, 0x00,
};
// The array takes its size from its initializer, so a dropped or extra entry stops the build here
// instead of shifting the char of every later thing.
static_assert(std::size(DEFAULT_THING_CHARS) == THING_COUNT);

// id_chars 128..322 (frames, directional chars, the player's chars and
// colour, colour cycles) and then the missile colour.
constexpr uint8_t DEFAULT_APPEARANCE_CHARS[] = {
    // 128..143 Web by neighbour mask, 144..159 ThickWeb and Line by mask
    0xF9, 0xB3, 0xB3, 0xB3, 0xC4, 0xC0, 0xDA, 0xC3, 0xC4, 0xD9, 0xBF, 0xB4, 0xC4, 0xC1, 0xC2, 0xC5,
    0xF9, 0xBA, 0xBA, 0xBA, 0xCD, 0xC8, 0xC9, 0xCC, 0xCD, 0xBC, 0xBB, 0xB9, 0xCD, 0xCA, 0xCB, 0xCE,
    0x20, 0xFC, 0xFD, 0xFF,                          // 160 Ice: blank, three sparkles
    0xB0, 0xB1, 0xB2,                                // 164 Lava
    0xA3, 0xA4,                                      // 167 small and large Ammo
    0xAB, 0xAA, 0xA9, 0xA8, 0xA7, 0xA6, 0xA5,        // 169 LitBomb
    0x01, 0x09, 0x03, 0x0B, 0x0F, 0x0B, 0x03, 0x09,  // 176 Energizer colours
    0xEF, 0xCE, 0x4C, 0x04,                          // 184 Explosion stage colours
    0xC4, 0xB3,                                      // 188 horizontal, vertical Door
    0x2F, 0xC4, 0x5C, 0xB3,                          // 190 CWRotate
    0x2F, 0xB3, 0x5C, 0xC4,                          // 194 CCWRotate
    // 198..229 OpenDoor by state
    0x2F, 0x2F, 0x5C, 0x5C, 0x5C, 0x5C, 0x2F, 0x2F, 0xB3, 0xC4, 0xB3, 0xC4, 0xB3, 0xC4, 0xB3, 0xC4,
    0xB3, 0xC4, 0xB3, 0xC4, 0xB3, 0xC4, 0xB3, 0xC4, 0x2F, 0x2F, 0x5C, 0x5C, 0x5C, 0x5C, 0x2F, 0x2F,
    0x2D, 0x5E, 0x7E, 0x5E,              // 230 north Transport
    0x56, 0x76, 0x5F, 0x76,              // 234 south Transport
    0x5D, 0x29, 0x3E, 0x29,              // 238 east Transport
    0x5B, 0x28, 0x3C, 0x28,              // 242 west Transport
    0x5E, 0x3E, 0x76, 0x3C,              // 246 all-direction Transport
    0x1E, 0x1F, 0x10, 0x11,              // 250 thick arrows
    0x18, 0x19, 0x1A, 0x1B,              // 254 thin arrows
    0x82, 0xC4, 0x83, 0xC4,              // 258 horizontal Lazer
    0x80, 0xB3, 0x81, 0xB3,              // 262 vertical Lazer
    0xB1, 0xB2, 0xB2, 0xB2, 0xB1, 0xB0,  // 266 Fire
    0x04, 0x06, 0x0C, 0x0E, 0x0C, 0x06,  // 272 Fire colours
    0x9B, 0x9C, 0x9D, 0x9E,              // 278 Life
    0x0F, 0x0B, 0x03, 0x0B,              // 282 Life colours
    0x1C, 0x17,                          // 286 RicochetPanel
    0x8F, 0x90,                          // 288 Mine
    0x0F, 0x2A,                          // 290 ShootingFire
    0x0C, 0x0E,                          // 292 ShootingFire colours
    0x2F, 0x2D, 0x5C, 0x7C,              // 294 Seeker
    0x0B, 0x0E, 0x0A, 0x0C,              // 298 Seeker colours
    0x0B, 0x03, 0x09, 0x0F,              // 302 Whirlpool colours
    0x91, 0x92, 0x93, 0x94,              // 306 player bullets
    0x91, 0x92, 0x93, 0x94,              // 310 neutral bullets
    0x91, 0x92, 0x93, 0x94,              // 314 enemy bullets
    0x02, 0x02, 0x02, 0x02,              // 318 player chars
    0x1B,                                // 322 player colour
    0x08,                                // the missile colour
};
// 195 entries for 128..322 and one for the missile colour make 196. The entries are found by
// position alone, so inserting one moves all that follow, and this check notices only a changed
// total.
static_assert(std::size(DEFAULT_APPEARANCE_CHARS) == DEFAULT_CHARS_SIZE - THING_COUNT);

// Joins both lists at compile time into one array indexed like the numbered entries. Entry 160,
// the blank Ice char, comes from DEFAULT_APPEARANCE_CHARS[160 - 128], the first value after the
// two rows of 16.
constexpr std::array<uint8_t, DEFAULT_CHARS_SIZE> join_default_chars() {
    std::array<uint8_t, DEFAULT_CHARS_SIZE> all{};
    for (int i = 0; i < THING_COUNT; ++i) all[i] = DEFAULT_THING_CHARS[i];
    for (int i = THING_COUNT; i < DEFAULT_CHARS_SIZE; ++i) {
        all[i] = DEFAULT_APPEARANCE_CHARS[i - THING_COUNT];
    }
    return all;
}

// True when at least one bit of the mask is set, so a mask of several bits would mean "any of
// these", not "all of these".
bool has_flag(uint8_t id, uint16_t flag) {
    return (thing_flags(id) & flag) != 0;
}

}  // namespace

// The chars come first and the missile colour is the last element, so this is one longer than the
// id_chars table it fills.
constexpr std::array<uint8_t, DEFAULT_CHARS_SIZE> DEFAULT_ID_CHARS = join_default_chars();
constexpr std::array<uint8_t, 3> DEFAULT_BULLET_COLORS = {15, 15, 15};
// Indexed by thing, 26 to a row except for the last, so the 100 that opens the second row belongs
// to Lava (26) and the 5 further along it to Explosion (38). Too few values would still compile:
// std::array fills the end with 0, and a value dropped in the middle would silently shift the
// damage of all later things.
constexpr std::array<uint8_t, THING_COUNT> DEFAULT_ID_DAMAGE = {
    0,   0,  0,  0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0, 0,  0,  0,
    100, 0,  0,  0, 0, 0,  0,  0,  0,  0,  0,  0,  5,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0, 0,  0,  0,
    0,   0,  0,  0, 0, 0,  0,  10, 0,  10, 5,  5,  0,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0, 10, 10, 0,
    10,  10, 10, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0,  0,  0,
    0,   0,  0,  0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0,  0,  0, 0, 0, 0, 0, 0,
};

// An id can be as high as 255 while the table has 128 rows, so the row is chosen by thing_index
// and not by the id itself. The reference points into a constant table and stays valid for the
// whole run.
const ThingInfo& thing_info(uint8_t id) {
    return THING_INFO[thing_index(id)];
}
std::string_view thing_name(uint8_t id) {
    return thing_info(id).name;
}
// The flags are compiled in and the same for every world; unlike the chars, colours and damage in
// ThingTables, they cannot be changed through set_thing_table_entry.
uint16_t thing_flags(uint8_t id) {
    return thing_info(id).flags;
}

// Directions 0 and 1 test the north-south flag; any other value, even one that is no direction,
// tests the east-west flag. A thing that moves both ways needs both flags in its row.
bool is_pushable(uint8_t id, int dir) {
    return has_flag(id, dir == 0 || dir == 1 ? PUSHABLE_NS : PUSHABLE_EW);
}
// Like most of the tests that follow, this reads a single flag from the thing's row, so editing
// that row in THING_INFO is enough to change the answer.
bool is_touchable(uint8_t id) {
    return has_flag(id, TOUCHABLE);
}
// The flag alone is not enough: things listed before ICE are never reported as updated, whatever
// their row says. Giving such a thing the flag therefore has no effect until this bound is changed
// too. The comparison uses the mapped index, not the raw id.
bool is_updated(uint8_t id) {
    return thing_index(id) >= ICE && has_flag(id, UPDATED);
}
// Says only whether the thing is flagged as hurting. How much it hurts is in id_damage, which a
// world can change, so a damage set to 0 leaves this answer true.
bool hurts(uint8_t id) {
    return has_flag(id, HURTS);
}
bool is_walkable(uint8_t id) {
    return has_flag(id, WALKABLE);
}
bool is_entrance(uint8_t id) {
    return has_flag(id, ENTRANCE);
}
bool detonates(uint8_t id) {
    return has_flag(id, DETONATES);
}
bool is_blastable(uint8_t id) {
    return has_flag(id, BLASTABLE);
}
bool is_shootable(uint8_t id) {
    return has_flag(id, SHOOTABLE);
}
// Tests its own flag and does not consult HURTS, so a row that should satisfy hurts() as well has
// to satisfy both masks.
bool hurts_and_dies(uint8_t id) {
    return has_flag(id, HURTS_AND_DIES);
}
bool acts_on_stander(uint8_t id) {
    return has_flag(id, ACTS_ON_STANDER);
}
bool has_shot_handler(uint8_t id) {
    return has_flag(id, SHOT_HANDLER);
}
bool is_push_special(uint8_t id) {
    return has_flag(id, PUSH_SPECIAL);
}
bool has_blast_handler(uint8_t id) {
    return has_flag(id, BLAST_HANDLER);
}
bool is_player_only_cover(uint8_t id) {
    return has_flag(id, PLAYER_ONLY_COVER);
}

// A fixed list that ignores the SHOOTABLE flag: giving a new thing that flag does not add it here,
// and clearing the flag does not remove one of these five.
bool is_shootable_by_enemy(uint8_t id) {
    switch (thing_index(id)) {
        case BULLET:
        case GEM:
        case MAGIC_GEM:
        case BREAKAWAY:
        case CUSTOM_BREAK: return true;
        default: return false;
    }
}

// Overwrites all four tables, so changes a world made earlier are lost. A loader that applies a
// world's own values has to do so after this call.
void reset_thing_tables(ThingTables& tables) {
    // Stops at ID_CHARS_SIZE because the default array goes on with the missile colour, which has
    // a field of its own and is set next.
    std::copy_n(DEFAULT_ID_CHARS.begin(), ID_CHARS_SIZE, tables.id_chars.begin());
    tables.missile_color = DEFAULT_ID_CHARS[MISSILE_COLOR_ENTRY];
    tables.bullet_colors = DEFAULT_BULLET_COLORS;
    tables.id_damage = DEFAULT_ID_DAMAGE;
}

// Presents the four separate tables as one numbered list: chars, missile colour, bullet colours,
// damage. After a reset, entry DAMAGE_ENTRY + 26 reads id_damage[26], the 100 of Lava. An entry
// outside the list reads as 0, which callers cannot tell from a stored 0.
uint8_t thing_table_entry(const ThingTables& tables, int entry) {
    if (entry < 0 || entry >= THING_TABLE_ENTRIES) return 0;
    // Each test relies on the ones before it having ruled out the lower entries, which is why only
    // upper bounds are compared. Changing their order would let a subtraction below give a
    // negative index.
    if (entry < ID_CHARS_SIZE) return tables.id_chars[entry];
    if (entry == MISSILE_COLOR_ENTRY) return tables.missile_color;
    if (entry < DAMAGE_ENTRY) return tables.bullet_colors[entry - BULLET_COLOR_ENTRY];
    return tables.id_damage[entry - DAMAGE_ENTRY];
}

// Uses the same split as thing_table_entry, so that a value written to an entry is read back from
// it; the two chains have to be changed together. An entry outside the list is ignored without a
// report, and the value is stored as it comes, with no range check.
void set_thing_table_entry(ThingTables& tables, int entry, uint8_t value) {
    if (entry < 0 || entry >= THING_TABLE_ENTRIES) return;
    if (entry < ID_CHARS_SIZE) {
        tables.id_chars[entry] = value;
    } else if (entry == MISSILE_COLOR_ENTRY) {
        tables.missile_color = value;
    } else if (entry < DAMAGE_ENTRY) {
        tables.bullet_colors[entry - BULLET_COLOR_ENTRY] = value;
    } else {
        // Reached only with DAMAGE_ENTRY <= entry < THING_TABLE_ENTRIES, so the difference is the
        // number of the thing whose damage changes.
        tables.id_damage[entry - DAMAGE_ENTRY] = value;
    }
}

}  // namespace kw
