// What a cell of the current board looks like. A cell never stores the char it
// shows: its char and colour are worked out every time it is drawn, from its
// thing, its parameter, its neighbours, the under layer and the world's
// id_chars table. Entries 128..322 of id_chars hold the frames, directional
// chars, colour cycles and the player's look that these rules read; their
// names (what the editor's char table shows) live here too.
//
// Parameters reach the tables only through their bit fields, and record
// numbers only through records that exist, so no byte of a board can make a
// lookup leave its table.
#pragma once

#include <cstdint>
#include <string>

namespace kw {

struct World;
struct ThingTables;

// First entries of the groups that follow the 128 per-thing entries of id_chars.
enum AppearanceEntry : int {
    WEB_CHARS = 128,         // by neighbour mask 0..15
    THICK_WEB_CHARS = 144,   // ThickWeb and Line, by neighbour mask
    ICE_CHARS = 160,         // blank ice, then three sparkles
    LAVA_CHARS = 164,        // three frames
    SMALL_AMMO_CHAR = 167,   // amount 9 or less
    LARGE_AMMO_CHAR = 168,   // amount 10 or more
    LIT_BOMB_CHARS = 169,    // seven fuse frames
    ENERGIZER_COLORS = 176,  // eight colour steps
    EXPLOSION_COLORS = 184,  // four stages
    HORIZONTAL_DOOR_CHAR = 188,
    VERTICAL_DOOR_CHAR = 189,
    CW_ROTATE_CHARS = 190,
    CCW_ROTATE_CHARS = 194,
    OPEN_DOOR_CHARS = 198,    // by state 0..31
    TRANSPORT_CHARS = 230,    // north, south, east, west, all: four frames each
    THICK_ARROW_CHARS = 250,  // north, south, east, west
    THIN_ARROW_CHARS = 254,
    HORIZONTAL_LAZER_CHARS = 258,
    VERTICAL_LAZER_CHARS = 262,
    FIRE_CHARS = 266,  // six frames
    FIRE_COLORS = 272,
    LIFE_CHARS = 278,  // four frames
    LIFE_COLORS = 282,
    RICOCHET_PANEL_CHARS = 286,
    MINE_CHARS = 288,
    SHOOTING_FIRE_CHARS = 290,
    SHOOTING_FIRE_COLORS = 292,
    SEEKER_CHARS = 294,
    SEEKER_COLORS = 298,
    WHIRLPOOL_COLORS = 302,
    BULLET_CHARS = 306,  // owner (player, neutral, enemy) x 4 + direction
    PLAYER_CHARS = 318,  // facing north, south, east, west
    PLAYER_COLOR = 322,
};

// Neighbour mask of a cell: 1 north, 2 south, 4 east, 8 west. A side counts
// when the cell lies on that edge of the board or its neighbour there is a Line
// (for Line) or anything but Space (for Web and ThickWeb).
int neighbour_mask(const World& world, int index, bool lines_only);

// The char and colour the cell with this layer index shows. An index outside
// the layers shows char 0 in colour 0.
uint8_t cell_char(const World& world, int index);
uint8_t cell_color(const World& world, int index);

// The name of an entry of the thing tables' numbered sequence (0..322
// id_chars, 323 the missile colour, 324..326 the bullet colours), as the
// editor's char table labels it; empty outside the sequence.
std::string char_entry_name(int entry);
// Whether that entry is a colour rather than a char.
bool char_entry_is_color(int entry);

// The copies among the OpenDoor chars follow four source entries (198 and 200
// the diagonals, 188 horizontal, 189 vertical), and LitBomb frames 2..7 count
// down from frame 1; the editor rebuilds them after the sources change.
void rebuild_open_door_chars(ThingTables& tables);
void rebuild_lit_bomb_chars(ThingTables& tables);

}  // namespace kw
