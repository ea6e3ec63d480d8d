// The char and colour rules of every thing, and the names of the appearance
// entries.
#include "screen/thing_appearance.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "screen/thing_catalogue.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// Works out the char and colour that a layer cell shows, from the board and the id_chars table.
// cell_char returns a fixed char or the cell's parameter when the thing's table entry says so, and
// goes on to computed_char only when that entry is 0. cell_color starts from the stored colour and
// lets the tables and then the under layer change it. Neither writes to the world. The second half
// names the table's entries for the editor and refills the door and fuse chars that are derived
// from others.
constexpr int NORTH_BIT = 1;
constexpr int SOUTH_BIT = 2;
constexpr int EAST_BIT = 4;
constexpr int WEST_BIT = 8;

// Stepping to a neighbour can take an index below 0 or past the last cell, so the layers are read
// only after this test.
bool valid_index(int index) {
    return index >= 0 && index < LAYER_SIZE;
}

// Rows in the layers are array_width apart, while the board's edges come from board_width and
// board_height. The minimum of 1 keeps neighbour_mask from dividing by 0.
int row_stride(const World& world) {
    return std::max<int>(world.board.header.array_width, 1);
}

bool neighbour_counts(const World& world, int index, bool lines_only) {
    if (!valid_index(index)) return false;
    uint8_t id = thing_index(world.board.level_id[index]);
    return lines_only ? id == LINE : id != SPACE;
}

uint8_t robot_char(const World& world, uint8_t slot) {
    // Board robots live in slots 1..199; anything else names no record.
    if (slot < 1 || slot >= GLOBAL_ROBOT) return 0;
    const RobotRecord& r = world.board.robots[slot];
    return r.used ? r.robot_char : 0;
}

// Slot 0 and numbers from SENSOR_SLOTS up return before the records are indexed; a slot not in use
// shows 0 too.
uint8_t sensor_char(const World& world, uint8_t slot) {
    if (slot < 1 || slot >= SENSOR_SLOTS) return 0;
    const SensorRecord& s = world.board.sensors[slot];
    return s.used ? s.sensor_char : 0;
}

// Gives the first of four frames; computed_char adds the frame from bits 3-4. Parameter 10 is 8 +
// 2: east starts at 238, frame 1 makes it 239.
int transport_chars(uint8_t p) {
    if (p & 4) return TRANSPORT_CHARS + 16;  // all directions
    switch (p & 7) {
        case 1: return TRANSPORT_CHARS + 4;   // south
        case 2: return TRANSPORT_CHARS + 8;   // east
        case 3: return TRANSPORT_CHARS + 12;  // west
        default: return TRANSPORT_CHARS;      // north
    }
}

// The char of a thing whose id_chars entry is 0.
uint8_t computed_char(const World& world, int index, uint8_t id, uint8_t p) {
    const auto& chars = world.things.id_chars;
    switch (id) {
        // Line shares the ThickWeb chars but joins only to other Lines. Away from the edges, Lines
        // just north and south give mask 3 and entry 147.
        case LINE: return chars[THICK_WEB_CHARS + neighbour_mask(world, index, true)];
        case WEB: return chars[WEB_CHARS + neighbour_mask(world, index, false)];
        case THICK_WEB: return chars[THICK_WEB_CHARS + neighbour_mask(world, index, false)];
        case ICE: return chars[ICE_CHARS + (p & 3)];
        // Lava and Fire count their frames 0..2 and 0..5; a larger parameter
        // stays within the thing's own frames.
        case LAVA: return chars[LAVA_CHARS + p % 3];
        case AMMO: return chars[p > 9 ? LARGE_AMMO_CHAR : SMALL_AMMO_CHAR];
        case LIT_BOMB: return chars[LIT_BOMB_CHARS + (p & 15)];
        case DOOR: return chars[(p & 1) ? VERTICAL_DOOR_CHAR : HORIZONTAL_DOOR_CHAR];
        // Five bits of state reach entries 198..229, which end right before the transport frames.
        case OPEN_DOOR: return chars[OPEN_DOOR_CHARS + (p & 31)];
        case CW_ROTATE: return chars[CW_ROTATE_CHARS + (p & 3)];
        case CCW_ROTATE: return chars[CCW_ROTATE_CHARS + (p & 3)];
        case TRANSPORT: return chars[transport_chars(p) + ((p >> 3) & 3)];
        case PUSHER:
        case MISSILE:
        case SPIKE: return chars[THICK_ARROW_CHARS + (p & 3)];
        // Bit 0 is the orientation and bits 1-2 the frame: parameter 5 is vertical, frame 2, entry
        // 264.
        case LAZER: {
            int frame = (p >> 1) & 3;
            return chars[((p & 1) ? VERTICAL_LAZER_CHARS : HORIZONTAL_LAZER_CHARS) + frame];
        }
        case BULLET: return chars[BULLET_CHARS + (p & 15)];
        case FIRE: return chars[FIRE_CHARS + p % 6];
        case LIFE: return chars[LIFE_CHARS + (p & 3)];
        case RICOCHET_PANEL: return chars[RICOCHET_PANEL_CHARS + (p & 1)];
        case MINE: return chars[MINE_CHARS + (p & 1)];
        case SHOOTING_FIRE: return chars[SHOOTING_FIRE_CHARS + (p & 1)];
        case SEEKER: return chars[SEEKER_CHARS + (p & 3)];
        // The guns keep their direction in bits 3-4: 66 >> 3 is 8, whose low two bits are 0, so
        // the gun points north.
        case BULLET_GUN:
        case SPINNING_GUN: return chars[THIN_ARROW_CHARS + ((p >> 3) & 3)];
        case MISSILE_GUN: return chars[THICK_ARROW_CHARS + ((p >> 3) & 3)];
        // For sensors and robots the parameter is a record number, and the char comes from that
        // record.
        case SENSOR: return sensor_char(world, p);
        case PUSHABLE_ROBOT:
        case ROBOT: return robot_char(world, p);
        // The facing comes from bits 4-5 of the board header's player_dirs, not from the cell's
        // parameter.
        case PLAYER: return chars[PLAYER_CHARS + ((world.board.header.player_dirs >> 4) & 3)];
        default: return chars[id];  // 0: a thing with no computation of its own
    }
}

// The colour some things take from a table instead of their cell; -1 for the
// rest.
int table_color(const World& world, uint8_t id, uint8_t p) {
    const auto& chars = world.things.id_chars;
    switch (id) {
        case ENERGIZER: return chars[ENERGIZER_COLORS + (p & 7)];
        // Uses the same remainder as Fire's char, so the two change together: parameter 8 gives
        // step 2, char entry 268 and colour entry 274.
        case FIRE: return chars[FIRE_COLORS + p % 6];
        case LIFE: return chars[LIFE_COLORS + (p & 3)];
        // Relies on the four Whirlpool ids being consecutive.
        case WHIRLPOOL:
        case WHIRLPOOL2:
        case WHIRLPOOL3:
        case WHIRLPOOL4: return chars[WHIRLPOOL_COLORS + (id - WHIRLPOOL)];
        case SHOOTING_FIRE: return chars[SHOOTING_FIRE_COLORS + (p & 1)];
        case SEEKER: return chars[SEEKER_COLORS + (p & 3)];
        case SCROLL: return world.game.scroll_flash_color;
        default: return -1;
    }
}

}  // namespace

int neighbour_mask(const World& world, int index, bool lines_only) {
    if (!valid_index(index)) return 0;
    const BoardHeader& h = world.board.header;
    int stride = row_stride(world);
    int x = index % stride;
    int y = index / stride;
    int mask = 0;
    // A cell on the edge is settled before its neighbour is looked at, here and for the other
    // three sides.
    if (y == 0 || neighbour_counts(world, index - stride, lines_only)) mask |= NORTH_BIT;
    if (y >= h.board_height - 1 || neighbour_counts(world, index + stride, lines_only)) {
        mask |= SOUTH_BIT;
    }
    // The layers are one run of cells, so without the edge tests a cell in column 0 would take the
    // end of the row above as its west neighbour.
    if (x >= h.board_width - 1 || neighbour_counts(world, index + 1, lines_only)) mask |= EAST_BIT;
    if (x == 0 || neighbour_counts(world, index - 1, lines_only)) mask |= WEST_BIT;
    return mask;
}

uint8_t cell_char(const World& world, int index) {
    if (!valid_index(index)) return 0;
    uint8_t id = thing_index(world.board.level_id[index]);
    uint8_t p = world.board.level_param[index];
    uint8_t e = world.things.id_chars[id];
    // Has to come before the next test, which would return 255 itself as the char.
    if (e == 255) return p;
    if (e != 0) return e;
    return computed_char(world, index, id, p);
}

uint8_t cell_color(const World& world, int index) {
    if (!valid_index(index)) return 0;
    uint8_t id = thing_index(world.board.level_id[index]);
    uint8_t p = world.board.level_param[index];
    uint8_t color = world.board.level_color[index];
    // Explosion and Player take the whole table byte, background included; the cell's stored
    // colour plays no part.
    if (id == EXPLOSION) {
        color = world.things.id_chars[EXPLOSION_COLORS + (p & 15)];
    } else if (id == PLAYER) {
        color = world.things.id_chars[PLAYER_COLOR];
    } else if (int t = table_color(world, id, p); t >= 0) {
        // A table colour without a background keeps the cell's own background.
        color = t >= 16 ? static_cast<uint8_t>(t) : static_cast<uint8_t>((color & 0xF0) | t);
    }
    // A thing on a coloured floor shows the floor's background.
    if ((color & 0xF0) == 0) {
        // Background 0 counts as see-through: 0x0C over a floor of 0x2A shows 0x2C, while 0x1C
        // stays as it is.
        color = static_cast<uint8_t>(color | (world.board.under_color[index] & 0xF0));
    }
    return color;
}

namespace {

// Names of the entries after the 128 per-thing entries, by group.
struct EntryGroup {
    int first;
    int count;
    std::string_view name;  // a group of one has its name alone
};

// The first group that holds an entry names it, so 200 must stay ahead of the run from 199 that
// also covers it. A name starting with a space gets a direction letter in front, so such a group
// can have at most four entries. No name may be empty, since its first char is read.
constexpr std::array<EntryGroup, 53> ENTRY_GROUPS = {{
    {160, 1, "Blank Ice"},
    {161, 3, "Ice Anim"},
    {164, 3, "Lava Anim"},
    {167, 1, "Small Ammo"},
    {168, 1, "Large Ammo"},
    {169, 7, "Lit Bomb Anim"},
    {176, 8, "Energizer Color"},
    {184, 4, "Explosion Stage"},
    {188, 1, "Horizontal Door"},
    {189, 1, "Vertical Door"},
    {190, 4, "CW Anim"},
    {194, 4, "CCW Anim"},
    {198, 1, "Diagonal Door /"},
    {200, 1, "Diagonal Door \\"},
    {230, 4, "N Transport Anim"},
    {234, 4, "S Transport Anim"},
    {238, 4, "E Transport Anim"},
    {242, 4, "W Transport Anim"},
    {246, 4, "A.Transport Anim"},
    {250, 1, "N Thick Arrow"},
    {251, 1, "S Thick Arrow"},
    {252, 1, "E Thick Arrow"},
    {253, 1, "W Thick Arrow"},
    {254, 1, "N Thin Arrow"},
    {255, 1, "S Thin Arrow"},
    {256, 1, "E Thin Arrow"},
    {257, 1, "W Thin Arrow"},
    {258, 4, "Horiz Lazer Anim"},
    {262, 4, "Vert Lazer Anim"},
    {266, 6, "Fire Anim"},
    {272, 6, "Fire Color"},
    {278, 4, "Life Anim"},
    {282, 4, "Life Color"},
    {286, 1, "Ricochet Panel \\"},
    {287, 1, "Ricochet Panel /"},
    {288, 2, "Mine Anim"},
    {290, 2, "Spit Fire Anim"},
    {292, 2, "Spit Fire Color"},
    {294, 4, "Seeker Anim"},
    {298, 4, "Seeker Color"},
    {302, 4, "Whirlpool Color"},
    {306, 4, " Player Bullet"},
    {310, 4, " Neutral Bullet"},
    {314, 4, " Enemy Bullet"},
    {318, 4, " Player Char"},
    {322, 1, "Player Color"},
    {323, 1, "Missile Color"},
    {324, 1, "Player Bullet Color"},
    {325, 1, "Neutral Bullet Color"},
    {326, 1, "Enemy Bullet Color"},
    // Entries the editor's char table does not list: it rebuilds the door and
    // fuse copies itself, and the web and line chars keep their defaults.
    {128, 16, "Web"},
    {144, 16, "Thick Web"},
    {199, 31, "Open Door"},  // 199 and 201..229; 200 is named above
}};

constexpr std::array<char, 4> DIRECTION_LETTERS = {'N', 'S', 'E', 'W'};

}  // namespace

std::string char_entry_name(int entry) {
    if (entry < 0 || entry >= DAMAGE_ENTRY) return {};
    if (entry < THING_COUNT) {
        auto id = static_cast<uint8_t>(entry);
        // The catalogue labels only the first Whirlpool, so the four are numbered here.
        if (id >= WHIRLPOOL && id <= WHIRLPOOL4) {
            return "Whirlpool " + std::to_string(id - WHIRLPOOL + 1);
        }
        if (id == OPEN_DOOR) return "Open Door";
        if (id == OPEN_GATE) return "Open Gate";
        // Things the editor does not offer have an empty label and go by their thing name.
        std::string_view label = editor_entry(id).editor_label;
        return std::string(label.empty() ? thing_name(id) : label);
    }
    for (const EntryGroup& g : ENTRY_GROUPS) {
        if (entry < g.first || entry >= g.first + g.count) continue;
        int n = entry - g.first;
        // Entry 312 is number 2 of the group at 310, which gives "E Neutral Bullet".
        if (g.name.front() == ' ') return DIRECTION_LETTERS[n] + std::string(g.name);
        if (g.count == 1) return std::string(g.name);
        if (g.first == WEB_CHARS || g.first == THICK_WEB_CHARS) {
            return std::string(g.name) + " " + std::to_string(n);  // by neighbour mask
        }
        // Counts from 198, not from the group's start, so 201 is "Open Door 3".
        if (g.first == OPEN_DOOR_CHARS + 1) {
            return std::string(g.name) + " " + std::to_string(entry - OPEN_DOOR_CHARS);  // state
        }
        return std::string(g.name) + " " + std::to_string(n + 1);
    }
    return {};
}

// Each range ends at the first char group after it, so neighbouring colour groups share one test:
// 176..187 holds both the Energizer and the Explosion colours. Moving a group in AppearanceEntry
// means checking these bounds.
bool char_entry_is_color(int entry) {
    return (entry >= ENERGIZER_COLORS && entry < HORIZONTAL_DOOR_CHAR) ||
           (entry >= FIRE_COLORS && entry < LIFE_CHARS) ||
           (entry >= LIFE_COLORS && entry < RICOCHET_PANEL_CHARS) ||
           (entry >= SHOOTING_FIRE_COLORS && entry < SEEKER_CHARS) ||
           (entry >= SEEKER_COLORS && entry < BULLET_CHARS) ||
           (entry >= PLAYER_COLOR && entry < DAMAGE_ENTRY);
}

void rebuild_open_door_chars(ThingTables& tables) {
    auto& c = tables.id_chars;
    // The four loops fill 199 and 201..229 once each and write none of the four sources, so their
    // order does not matter.
    for (int e : {199, 204, 205, 222, 223, 228, 229}) c[e] = c[198];
    for (int e : {201, 202, 203, 224, 225, 226, 227}) c[e] = c[200];
    // States 8..23 alternate: even ones are vertical, odd ones horizontal.
    for (int e = 206; e <= 220; e += 2) c[e] = c[VERTICAL_DOOR_CHAR];
    for (int e = 207; e <= 221; e += 2) c[e] = c[HORIZONTAL_DOOR_CHAR];
}

void rebuild_lit_bomb_chars(ThingTables& tables) {
    auto& c = tables.id_chars;
    // Must run upwards, as each frame is one less than the frame just written: a first char of 100
    // gives 99 down to 94. Below 0 the byte wraps to 255.
    for (int e = LIT_BOMB_CHARS + 1; e < LIT_BOMB_CHARS + 7; ++e) {
        c[e] = static_cast<uint8_t>(c[e - 1] - 1);
    }
}

}  // namespace kw
