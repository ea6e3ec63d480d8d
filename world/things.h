// The things of the world model: every ThingId by name, the behaviour flags
// the engine asks of each, and the default per-world tables (the char each
// thing shows, the damage each does, the bullet and missile colours) that a
// world may change. The editor's menus and entries for each thing are the
// editor side's (screen/thing_catalogue.h).
//
// Every lookup takes the id's low 7 bits, so a stray byte in a board's level
// layer can never reach past a 128-entry table. What each thing looks like on
// screen is worked out in screen/thing_appearance.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kw {

struct ThingTables;

// Ids 64, 96 and 98..121 are unassigned: they are named "[unknown]", show a
// question mark and do nothing.
enum ThingId : uint8_t {
    SPACE = 0,
    NORMAL = 1,
    SOLID = 2,
    TREE = 3,
    LINE = 4,
    CUSTOM_BLOCK = 5,
    BREAKAWAY = 6,
    CUSTOM_BREAK = 7,
    BOULDER = 8,
    CRATE = 9,
    CUSTOM_PUSH = 10,
    BOX = 11,
    CUSTOM_BOX = 12,
    FAKE = 13,
    CARPET = 14,
    FLOOR = 15,
    TILES = 16,
    CUSTOM_FLOOR = 17,
    WEB = 18,
    THICK_WEB = 19,
    STILL_WATER = 20,
    N_WATER = 21,
    S_WATER = 22,
    E_WATER = 23,
    W_WATER = 24,
    ICE = 25,
    LAVA = 26,
    CHEST = 27,
    GEM = 28,
    MAGIC_GEM = 29,
    HEALTH = 30,
    RING = 31,
    POTION = 32,
    ENERGIZER = 33,
    GOOP = 34,
    AMMO = 35,
    BOMB = 36,
    LIT_BOMB = 37,
    EXPLOSION = 38,
    KEY = 39,
    LOCK = 40,
    DOOR = 41,
    OPEN_DOOR = 42,
    STAIRS = 43,
    CAVE = 44,
    CW_ROTATE = 45,
    CCW_ROTATE = 46,
    GATE = 47,
    OPEN_GATE = 48,
    TRANSPORT = 49,
    COIN = 50,
    N_MOVING_WALL = 51,
    S_MOVING_WALL = 52,
    E_MOVING_WALL = 53,
    W_MOVING_WALL = 54,
    POUCH = 55,
    PUSHER = 56,
    SLIDER_NS = 57,
    SLIDER_EW = 58,
    LAZER = 59,
    LAZER_GUN = 60,
    BULLET = 61,
    MISSILE = 62,
    FIRE = 63,
    FOREST = 65,
    LIFE = 66,
    WHIRLPOOL = 67,
    WHIRLPOOL2 = 68,
    WHIRLPOOL3 = 69,
    WHIRLPOOL4 = 70,
    INVIS_WALL = 71,
    RICOCHET_PANEL = 72,
    RICOCHET = 73,
    MINE = 74,
    SPIKE = 75,
    CUSTOM_HURT = 76,
    TEXT = 77,
    SHOOTING_FIRE = 78,
    SEEKER = 79,
    SNAKE = 80,
    EYE = 81,
    THIEF = 82,
    SLIMEBLOB = 83,
    RUNNER = 84,
    GHOST = 85,
    DRAGON = 86,
    FISH = 87,
    SHARK = 88,
    SPIDER = 89,
    GOBLIN = 90,
    SPITTING_TIGER = 91,
    BULLET_GUN = 92,
    SPINNING_GUN = 93,
    BEAR = 94,
    BEAR_CUB = 95,
    MISSILE_GUN = 97,
    SENSOR = 122,
    PUSHABLE_ROBOT = 123,
    ROBOT = 124,
    SIGN = 125,
    SCROLL = 126,
    PLAYER = 127,
};

constexpr int THING_COUNT = 128;

// The table row of any byte found in a level or under layer.
constexpr uint8_t thing_index(uint8_t id) {
    return static_cast<uint8_t>(id & 0x7F);
}

enum ThingFlag : uint16_t {
    PUSHABLE_NS = 0x0001,        // can be pushed north or south
    PUSHABLE_EW = 0x0002,        // can be pushed east or west
    TOUCHABLE = 0x0004,          // walking into it runs the player's touch handling
    UPDATED = 0x0008,            // acts once per cycle (never for ids below 25)
    HURTS = 0x0010,              // walking into it costs its damage; it stays
    WALKABLE = 0x0020,           // floor-like: movable things cover it
    ENTRANCE = 0x0040,           // leads to the board named by its parameter
    DETONATES = 0x0080,          // an explosion reaching it becomes a size-4 explosion
    BLASTABLE = 0x0100,          // an explosion destroys it and spreads on
    SHOOTABLE = 0x0200,          // a bullet reaching it destroys it
    HURTS_AND_DIES = 0x0400,     // hurts like HURTS and is removed
    ACTS_ON_STANDER = 0x0800,    // acts on the player standing on it every cycle
    SHOT_HANDLER = 0x1000,       // reacts to bullets in a way of its own
    PUSH_SPECIAL = 0x2000,       // moved in every direction with handling of its own
    BLAST_HANDLER = 0x4000,      // reacts to explosions in a way of its own
    PLAYER_ONLY_COVER = 0x8000,  // only the player may stand on it
};

struct ThingInfo {
    std::string_view name;  // the name robot programs, messages and the editor use
    uint16_t flags = 0;     // ThingFlag bits
};

const ThingInfo& thing_info(uint8_t id);
std::string_view thing_name(uint8_t id);
uint16_t thing_flags(uint8_t id);

// One predicate per flag. Directions are 0 north, 1 south, 2 east, 3 west.
bool is_pushable(uint8_t id, int dir);
bool is_touchable(uint8_t id);
bool is_updated(uint8_t id);  // false for ids below 25 whatever the flags say
bool hurts(uint8_t id);
bool is_walkable(uint8_t id);
bool is_entrance(uint8_t id);
bool detonates(uint8_t id);
bool is_blastable(uint8_t id);
bool is_shootable(uint8_t id);
bool hurts_and_dies(uint8_t id);
bool acts_on_stander(uint8_t id);
bool has_shot_handler(uint8_t id);
bool is_push_special(uint8_t id);
bool has_blast_handler(uint8_t id);
bool is_player_only_cover(uint8_t id);
// Of the shootable things, the ones an enemy's bullet destroys too.
bool is_shootable_by_enemy(uint8_t id);

// Defaults of the per-world tables: id_chars followed by the missile colour,
// the bullet colours (player, neutral, enemy) and the damage of every thing.
constexpr int DEFAULT_CHARS_SIZE = 324;
extern const std::array<uint8_t, DEFAULT_CHARS_SIZE> DEFAULT_ID_CHARS;
extern const std::array<uint8_t, 3> DEFAULT_BULLET_COLORS;
extern const std::array<uint8_t, THING_COUNT> DEFAULT_ID_DAMAGE;

// Puts the defaults into a world's tables; done whenever a world is cleared or
// created.
void reset_thing_tables(ThingTables& tables);

// The world's tables as one numbered sequence, as the editor's char table and
// robot commands address them: 0..322 id_chars, 323 the missile colour,
// 324..326 the bullet colours, 327..454 the damage of things 0..127.
constexpr int MISSILE_COLOR_ENTRY = 323;
constexpr int BULLET_COLOR_ENTRY = 324;
constexpr int DAMAGE_ENTRY = 327;
constexpr int THING_TABLE_ENTRIES = 455;
// Entries outside the sequence read as 0 and are never written.
uint8_t thing_table_entry(const ThingTables& tables, int entry);
void set_thing_table_entry(ThingTables& tables, int entry, uint8_t value);

}  // namespace kw
