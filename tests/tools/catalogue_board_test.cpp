// A board that holds every thing of the catalogue, rendered by kwtool render
// in the default character set: the picture to look at when glyphs or
// default colours change. Each of the 102 things has an entry of 16 columns:
// its id in dark grey, four of it (with the parameters that pick its frames
// or directions, where it has them) and the start of its name. The test checks that every
// thing meant to be seen shows something on its cells; the picture itself is
// for the eye:
//
//   KW_CATALOGUE_DIR=/tmp/look build/tests/kw_tests --gtest_filter='CatalogueBoard.*'
//
// writes CATALOGUE.KWT and catalogue.png (board 1) into that directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/thing_appearance.h"
#include "screen/thing_catalogue.h"
#include "tests/support/kwtool_runner.h"
#include "tests/world/world_file_fixture.h"
#include "world/things.h"

namespace kw::test {
namespace {

constexpr int ENTRY_WIDTH = 16;
constexpr int ENTRY_ROWS = 21;
constexpr int COPIES = 4;
constexpr int FIRST_COPY = 4;  // after the id and a blank
constexpr int NAME_COLUMN = FIRST_COPY + COPIES + 1;
constexpr int NAME_LENGTH = ENTRY_WIDTH - NAME_COLUMN - 1;  // a blank before the next id
constexpr uint8_t ID_COLOR = 0x08;
constexpr uint8_t NAME_COLOR = 0x07;
constexpr std::array<uint8_t, COPIES> ROBOT_CHARS = {2, 1, 'R', 234};
constexpr std::array<uint8_t, COPIES> SENSOR_CHARS = {'*', 15, 'S', 7};

// The colours of the things whose catalogue entry leaves the drawing colour
// as it is: what a world maker would pick for them. Any other gets 0x07.
struct ChosenColor {
    uint8_t id;
    uint8_t color;
};
constexpr ChosenColor CHOSEN_COLORS[] = {
    {NORMAL, 0x0E},         {SOLID, 0x0A},         {LINE, 0x09},
    {CUSTOM_BLOCK, 0x0D},   {BREAKAWAY, 0x06},     {CUSTOM_BREAK, 0x0C},
    {CUSTOM_PUSH, 0x0B},    {BOX, 0x0E},           {CUSTOM_BOX, 0x0D},
    {FAKE, 0x09},           {CARPET, 0x04},        {FLOOR, 0x06},
    {TILES, 0x08},          {CUSTOM_FLOOR, 0x05},  {GEM, 0x0A},
    {MAGIC_GEM, 0x0C},      {KEY, 0x0E},           {LOCK, 0x0E},
    {DOOR, 0x0B},           {OPEN_DOOR, 0x0B},     {STAIRS, 0x0F},
    {CAVE, 0x06},           {CW_ROTATE, 0x0E},     {CCW_ROTATE, 0x0E},
    {TRANSPORT, 0x0F},      {N_MOVING_WALL, 0x0B}, {S_MOVING_WALL, 0x0B},
    {E_MOVING_WALL, 0x0B},  {W_MOVING_WALL, 0x0B}, {PUSHER, 0x0D},
    {SLIDER_NS, 0x0E},      {SLIDER_EW, 0x0E},     {LAZER, 0x0C},
    {CUSTOM_HURT, 0x0C},    {TEXT, 0x0F},          {SENSOR, 0x0E},
    {PUSHABLE_ROBOT, 0x0F}, {ROBOT, 0x0F},
};

uint8_t thing_color(uint8_t id) {
    if (const uint8_t editor = editor_entry(id).editor_color) return editor;
    for (const ChosenColor& c : CHOSEN_COLORS)
        if (c.id == id) return c.color;
    return 0x07;
}

// The four parameters of an entry: frames, directions and states side by
// side where the parameter picks them, the editor's default elsewhere.
std::array<uint8_t, COPIES> chosen_params(uint8_t id) {
    const EditorParam p = editor_entry(id).editor_param;
    const uint8_t d = p.kind == EditorParamKind::CHAR ? uint8_t{177} : p.value;
    auto gun = [d](int dir) { return static_cast<uint8_t>((d & ~0x18) | dir << 3); };
    switch (id) {
        case CUSTOM_BLOCK: return {'#', 219, 178, 4};
        case CUSTOM_BREAK: return {177, 176, '%', 15};
        case CUSTOM_PUSH: return {4, 10, 233, 'O'};
        case CUSTOM_BOX: return {254, 8, 22, 'X'};
        case CUSTOM_FLOOR: return {176, 250, 249, ','};
        case CUSTOM_HURT: return {'*', 15, 157, '^'};
        case TEXT: return {'T', 'e', 'x', 't'};
        case N_MOVING_WALL:
        case S_MOVING_WALL:
        case E_MOVING_WALL:
        case W_MOVING_WALL: return {219, 178, 177, 254};
        case ICE: return {0, 1, 2, 3};
        case LAVA: return {0, 1, 2, 0};
        case AMMO: return {5, 9, 10, 50};
        case LIT_BOMB: return {128, 130, 132, 134};
        case EXPLOSION: return {32, 33, 34, 35};
        case DOOR: return {0, 1, 0, 1};
        case OPEN_DOOR: return {0, 1, 2, 3};
        case CW_ROTATE:
        case CCW_ROTATE:
        case PUSHER:
        case MISSILE:
        case SPIKE:
        case LIFE:
        case SEEKER:
        case ENERGIZER: return {0, 1, 2, 3};
        case TRANSPORT: return {0, 1, 2, 4};
        case LAZER: return {0, 2, 1, 3};
        case BULLET: return {0, 2, 6, 10};  // player north and east, neutral, enemy
        case FIRE: return {0, 1, 2, 3};
        case RICOCHET_PANEL:
        case MINE:
        case SHOOTING_FIRE: return {0, 1, 0, 1};
        case BULLET_GUN:
        case SPINNING_GUN:
        case MISSILE_GUN: return {gun(0), gun(1), gun(2), gun(3)};
        default: return {d, d, d, d};
    }
}

// The things the catalogue names (ids without a name are "[unknown]").
std::vector<uint8_t> catalogue_ids() {
    std::vector<uint8_t> ids;
    for (int id = 0; id < THING_COUNT; ++id) {
        if (thing_name(static_cast<uint8_t>(id)) != "[unknown]")
            ids.push_back(static_cast<uint8_t>(id));
    }
    return ids;
}

struct Catalogue {
    FileSide& s;
    int robots = 0;
    int scrolls = 0;
    int sensors = 0;

    int at(int x, int y) const { return x + y * s.board().header.array_width; }

    void put(int x, int y, uint8_t id, uint8_t color, uint8_t param) {
        Board& b = s.board();
        b.level_id[at(x, y)] = id;
        b.level_color[at(x, y)] = color;
        b.level_param[at(x, y)] = param;
    }

    void label(int x, int y, std::string_view text, uint8_t color) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != ' ')
                put(x + static_cast<int>(i), y, TEXT, color, static_cast<uint8_t>(text[i]));
    }

    // Things that keep a record get one each, with a char of their own.
    void put_with_record(int x, int y, uint8_t id, uint8_t color, int copy) {
        if (id == ROBOT || id == PUSHABLE_ROBOT) {
            const int slot = ++robots;
            s.put_robot(slot, x, y, "shown", {0xFF, 0});
            s.board().robots[slot].robot_char = ROBOT_CHARS[static_cast<size_t>(copy)];
            put(x, y, id, color, static_cast<uint8_t>(slot));
        } else if (id == SCROLL || id == SIGN) {
            const int slot = ++scrolls;
            s.put_scroll(slot, x, y, std::string("\x01text\x0a\x00", 7));
            put(x, y, id, color, static_cast<uint8_t>(slot));
        } else {
            const int slot = ++sensors;
            s.put_sensor(slot, x, y, "shown");
            s.board().sensors[slot].sensor_char = SENSOR_CHARS[static_cast<size_t>(copy)];
            put(x, y, id, color, static_cast<uint8_t>(slot));
        }
    }

    // Board 1: the entries in columns of 21, on a full-screen viewport locked
    // at the board's corner, so that nothing of the frame hides a thing.
    void build() {
        s.t.store.store_current();
        s.t.store.new_board(1, false);
        std::strcpy(s.world().board_names[1], "Catalogue");
        BoardHeader& h = s.board().header;
        h.viewport_x = 0;
        h.viewport_y = 0;
        h.viewport_width = 80;
        h.viewport_height = 25;
        h.locked_view_x = 0;
        h.locked_view_y = 0;
        s.board().level_id[0] = SPACE;  // the player has an entry of his own

        const std::vector<uint8_t> ids = catalogue_ids();
        for (size_t n = 0; n < ids.size(); ++n) {
            const uint8_t id = ids[n];
            const int x = static_cast<int>(n) / ENTRY_ROWS * ENTRY_WIDTH;
            const int y = static_cast<int>(n) % ENTRY_ROWS;
            char number[4];
            std::snprintf(number, sizeof number, "%03d", id);
            label(x, y, number, ID_COLOR);
            label(x + NAME_COLUMN, y, thing_name(id).substr(0, NAME_LENGTH), NAME_COLOR);
            const uint8_t color = thing_color(id);
            const std::array<uint8_t, COPIES> params = chosen_params(id);
            const int copies = id == PLAYER ? 1 : COPIES;  // the first Player cell is the player
            for (int c = 0; c < copies; ++c) {
                const int cx = x + FIRST_COPY + c;
                uint8_t cell_color = color;
                if (id == BULLET) cell_color = s.world().things.bullet_colors[params[c] >> 2 & 3];
                if (id == ROBOT || id == PUSHABLE_ROBOT || id == SCROLL || id == SIGN ||
                    id == SENSOR) {
                    put_with_record(cx, y, id, cell_color, c);
                } else {
                    put(cx, y, id, cell_color, params[static_cast<size_t>(c)]);
                }
            }
        }
        s.t.store.store_current();
    }
};

// A PCX picture as the screenshot writer codes it, decoded to colour numbers.
struct Planes {
    std::vector<uint8_t> index;  // 640 x 350 colour numbers
    uint8_t at(int x, int y) const { return index[static_cast<size_t>(y * 640 + x)]; }
};

bool decode(const std::vector<uint8_t>& file, Planes& out) {
    if (file.size() < 128 || file[0] != 10) return false;
    std::vector<uint8_t> bytes;
    for (size_t i = 128; i < file.size(); ++i) {
        if (file[i] >= 192) {
            if (i + 1 >= file.size()) return false;
            bytes.insert(bytes.end(), file[i] & 63u, file[i + 1]);
            ++i;
        } else {
            bytes.push_back(file[i]);
        }
    }
    if (bytes.size() != 350u * 4 * 80) return false;
    out.index.assign(640u * 350, 0);
    for (int y = 0; y < 350; ++y)
        for (int p = 0; p < 4; ++p)
            for (int x = 0; x < 640; ++x)
                if (bytes[static_cast<size_t>((y * 4 + p) * 80 + x / 8)] & (0x80 >> (x % 8)))
                    out.index[static_cast<size_t>(y * 640 + x)] |= static_cast<uint8_t>(1 << p);
    return true;
}

// Whether any pixel of a cell is not black: the board around the entries is
// Space, which shows black.
bool shows_something(const Planes& picture, int cx, int cy) {
    for (int k = 0; k < GLYPH_ROWS; ++k)
        for (int j = 0; j < 8; ++j)
            if (picture.at(cx * 8 + j, cy * GLYPH_ROWS + k) != 0) return true;
    return false;
}

TEST(CatalogueBoard, EveryThingShowsOnItsCells) {
    FileSide s;
    Catalogue catalogue{s};
    catalogue.build();
    ASSERT_EQ(catalogue_ids().size(), 102u);
    ASSERT_EQ(s.save("CATALOGUE.KWT"), 0);
    ASSERT_EQ(kwtool(s.t.dir.path, "render CATALOGUE.KWT --board 1 -o catalogue.pcx"), 0);
    Planes picture;
    ASSERT_TRUE(decode(s.read("catalogue.pcx"), picture));

    // Space is empty and an invisible wall looks like it; everything else
    // shows on each of its cells.
    const std::vector<uint8_t> ids = catalogue_ids();
    for (size_t n = 0; n < ids.size(); ++n) {
        const uint8_t id = ids[n];
        const int x = static_cast<int>(n) / ENTRY_ROWS * ENTRY_WIDTH + FIRST_COPY;
        const int y = static_cast<int>(n) % ENTRY_ROWS;
        const bool invisible = id == SPACE || id == INVIS_WALL;
        const int copies = id == PLAYER ? 1 : COPIES;
        for (int c = 0; c < copies; ++c) {
            EXPECT_EQ(shows_something(picture, x + c, y), !invisible)
                << thing_name(id) << " (" << int{id} << ") at cell (" << x + c << ", " << y << ")";
        }
    }

    if (const char* dir = std::getenv("KW_CATALOGUE_DIR")) {
        const std::string to = std::string("'") + dir + "'";
        ASSERT_EQ(
            std::system(
                ("mkdir -p " + to + " && cp '" + s.path("CATALOGUE.KWT") + "' " + to).c_str()),
            0);
        ASSERT_EQ(kwtool(dir, "render CATALOGUE.KWT --board 1 -o catalogue.png"), 0);
        // Beside the picture, the char and colour every copy shows.
        s.t.store.switch_board(1);
        std::string listing;
        for (size_t n = 0; n < ids.size(); ++n) {
            const int x = static_cast<int>(n) / ENTRY_ROWS * ENTRY_WIDTH + FIRST_COPY;
            const int y = static_cast<int>(n) % ENTRY_ROWS;
            char line[128];
            int used = std::snprintf(line, sizeof line, "%3d %-14s", ids[n],
                                     std::string(thing_name(ids[n])).c_str());
            for (int c = 0; c < COPIES; ++c) {
                const int i = catalogue.at(x + c, y);
                used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used),
                                      " char %3d colour %02X", cell_char(s.world(), i),
                                      cell_color(s.world(), i));
            }
            listing += line;
            listing += '\n';
        }
        FILE* f = std::fopen((std::string(dir) + "/catalogue.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(listing.c_str(), f);
        std::fclose(f);
    }
}

}  // namespace
}  // namespace kw::test
