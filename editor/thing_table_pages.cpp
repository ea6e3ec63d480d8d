/*
 * Lets the user edit two tables of the world: the characters and colours things are drawn with,
 * spread over several pages, and the damage things do, on a single form. A page and field lead to
 * an entry number, and that number alone decides the label, the kind of field and the place in the
 * world where the value lives. The page loop copies a page out of the world, runs the dialog,
 * copies the page back and refreshes the entries that depend on it, so leaving a page by a button
 * stores it at once. The damage form stores nothing until OK.
 */
#include "editor/thing_table_pages.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

namespace {

constexpr uint16_t CHAR_TABLE_HELP = 89;
constexpr uint16_t DAMAGE_TABLE_HELP = 90;

// The entries in the order the pages show them.
constexpr std::array<std::array<int16_t, CHAR_TABLE_FIELDS>, CHAR_TABLE_PAGES> PAGES = {{
    {0, 1, 2, 3, 6, 8, 9, 11, 13, 14, 15, 16, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31, 32, 33},
    {34, 36, 38, 39, 40, 43, 44, 47, 48, 50, 55, 57,
     58, 60, 65, 67, 68, 69, 70, 71, 73, 80, 81, 82},
    {83,  84,  85,  86,  87,  88,  89,  90,  91,  94,  95,  125,
     126, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 176},
    {177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
     189, 198, 200, 190, 191, 192, 193, 194, 195, 196, 197, 230},
    {231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242,
     243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254},
    {255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266,
     267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278},
    {279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290,
     291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 302},
    {303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314,
     315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326},
}};

// A run of entries with one name; numbered runs count from 1 ("Ice Anim 2").
struct NameRun {
    // Both ends belong to the run, so a single entry has first equal to last. Runs must not
    // overlap, because char_table_label takes the first one that fits.
    int16_t first;
    int16_t last;
    std::string_view name;
    bool numbered;
};

// Each entry listed in PAGES needs a run here, or its field would show an empty label. The search
// is linear, so the runs need no sorting; 198 and 200 stand before 190.
constexpr NameRun NAMES[] = {
    {0, 0, "Space", false},
    {1, 1, "Normal", false},
    {2, 2, "Solid", false},
    {3, 3, "Tree", false},
    {6, 6, "Breakaway", false},
    {8, 8, "Boulder", false},
    {9, 9, "Crate", false},
    {11, 11, "Box", false},
    {13, 13, "Fake", false},
    {14, 14, "Carpet", false},
    {15, 15, "Floor", false},
    {16, 16, "Tiles", false},
    {20, 20, "Still Water", false},
    {21, 21, "N Water", false},
    {22, 22, "S Water", false},
    {23, 23, "E Water", false},
    {24, 24, "W Water", false},
    {27, 27, "Chest", false},
    {28, 28, "Gem", false},
    {29, 29, "Magic Gem", false},
    {30, 30, "Health", false},
    {31, 31, "Ring", false},
    {32, 32, "Potion", false},
    {33, 33, "Energizer", false},
    {34, 34, "Goop", false},
    {36, 36, "Bomb", false},
    {38, 38, "Explosion", false},
    {39, 39, "Key", false},
    {40, 40, "Lock", false},
    {43, 43, "Stairs", false},
    {44, 44, "Cave", false},
    {47, 47, "Gate", false},
    {48, 48, "Open Gate", false},
    {50, 50, "Coin", false},
    {55, 55, "Pouch", false},
    {57, 57, "Slider NS", false},
    {58, 58, "Slider EW", false},
    {60, 60, "Lazer Gun", false},
    {65, 65, "Forest", false},
    {67, 70, "Whirlpool", true},
    {71, 71, "Invis. Wall", false},
    {73, 73, "Ricochet", false},
    {80, 80, "Snake", false},
    {81, 81, "Eye", false},
    {82, 82, "Thief", false},
    {83, 83, "Slime Blob", false},
    {84, 84, "Runner", false},
    {85, 85, "Ghost", false},
    {86, 86, "Dragon", false},
    {87, 87, "Fish", false},
    {88, 88, "Shark", false},
    {89, 89, "Spider", false},
    {90, 90, "Goblin", false},
    {91, 91, "Spitting Tiger", false},
    {94, 94, "Bear", false},
    {95, 95, "Bear Cub", false},
    {125, 125, "Sign", false},
    {126, 126, "Scroll", false},
    {160, 160, "Blank Ice", false},
    {161, 163, "Ice Anim", true},
    {164, 166, "Lava Anim", true},
    {167, 167, "Small Ammo", false},
    {168, 168, "Large Ammo", false},
    {169, 169, "Lit Bomb Anim", true},
    {176, 183, "Energizer Color", true},
    {184, 187, "Explosion Stage", true},
    {188, 188, "Horizontal Door", false},
    {189, 189, "Vertical Door", false},
    {198, 198, "Diagonal Door /", false},
    {200, 200, "Diagonal Door \\", false},
    {190, 193, "CW Anim", true},
    {194, 197, "CCW Anim", true},
    {230, 233, "N Transport Anim", true},
    {234, 237, "S Transport Anim", true},
    {238, 241, "E Transport Anim", true},
    {242, 245, "W Transport Anim", true},
    {246, 249, "A.Transport Anim", true},
    {250, 250, "N Thick Arrow", false},
    {251, 251, "S Thick Arrow", false},
    {252, 252, "E Thick Arrow", false},
    {253, 253, "W Thick Arrow", false},
    {254, 254, "N Thin Arrow", false},
    {255, 255, "S Thin Arrow", false},
    {256, 256, "E Thin Arrow", false},
    {257, 257, "W Thin Arrow", false},
    {258, 261, "Horiz Lazer Anim", true},
    {262, 265, "Vert Lazer Anim", true},
    {266, 271, "Fire Anim", true},
    {272, 277, "Fire Color", true},
    {278, 281, "Life Anim", true},
    {282, 285, "Life Color", true},
    {286, 286, "Ricochet Panel \\", false},
    {287, 287, "Ricochet Panel /", false},
    {288, 289, "Mine Anim", true},
    {290, 291, "Spit Fire Anim", true},
    {292, 293, "Spit Fire Color", true},
    {294, 297, "Seeker Anim", true},
    {298, 301, "Seeker Color", true},
    {302, 305, "Whirlpool Color", true},
    {306, 306, "N Player Bullet", false},
    {307, 307, "S Player Bullet", false},
    {308, 308, "E Player Bullet", false},
    {309, 309, "W Player Bullet", false},
    {310, 310, "N Neutral Bullet", false},
    {311, 311, "S Neutral Bullet", false},
    {312, 312, "E Neutral Bullet", false},
    {313, 313, "W Neutral Bullet", false},
    {314, 314, "N Enemy Bullet", false},
    {315, 315, "S Enemy Bullet", false},
    {316, 316, "E Enemy Bullet", false},
    {317, 317, "W Enemy Bullet", false},
    {318, 318, "N Player Char", false},
    {319, 319, "S Player Char", false},
    {320, 320, "E Player Char", false},
    {321, 321, "W Player Char", false},
    {322, 322, "Player Color", false},
    {323, 323, "Missile Color", false},
    {324, 324, "Player Bullet Color", false},
    {325, 325, "Neutral Bullet Color", false},
    {326, 326, "Enemy Bullet Color", false},
};

// The four door entries that the pages offer. derive_entries copies each into several more
// entries, so a single number in the label would not tell what an edit changes.
bool is_door(int entry) {
    return entry == 188 || entry == 189 || entry == 198 || entry == 200;
}

// With ID_CHARS_SIZE at 323, entry 28 reads id_chars[28], 323 reads the missile colour, and 324 to
// 326 read bullet_colors[0] to [2]. The entry is not checked, so it must lie in 0..326.
int entry_value(const World& w, int entry) {
    if (entry < ID_CHARS_SIZE) return w.things.id_chars[static_cast<size_t>(entry)];
    if (entry == ID_CHARS_SIZE) return w.things.missile_color;
    return w.things.bullet_colors[static_cast<size_t>(entry - ID_CHARS_SIZE - 1)];
}

// Has to divide the numbers exactly as entry_value does, or a page would be stored in another
// place than it was read from.
void set_entry(World& w, int entry, uint8_t value) {
    if (entry < ID_CHARS_SIZE) {
        w.things.id_chars[static_cast<size_t>(entry)] = value;
    } else if (entry == ID_CHARS_SIZE) {
        w.things.missile_color = value;
    } else {
        w.things.bullet_colors[static_cast<size_t>(entry - ID_CHARS_SIZE - 1)] = value;
    }
}

// The frames a page's entries stand for: the lit bomb's fuse counts down
// from its first frame, and the door frames follow the four door entries.
void derive_entries(World& w, int page) {
    auto& c = w.things.id_chars;
    if (page == 2) {
        // Entries 170 to 175 are on no page and get their values only here. With 169 at 100 they
        // become 99, 98, 97, 96, 95 and 94. The loop must run upwards, since each frame is taken
        // from the one before it. A first frame below 6 wraps round: 5 gives 4, 3, 2, 1, 0 and
        // 255.
        for (size_t e = 170; e <= 175; ++e) c[e] = static_cast<uint8_t>(c[e - 1] - 1);
    } else if (page == 3) {
        // Together the four lists cover 199 to 229 except 200, which is itself one of the sources.
        // No number is in two lists and no source is written to, so the order of the loops does
        // not matter.
        for (size_t e : {199, 204, 205, 222, 223, 228, 229}) c[e] = c[198];
        for (size_t e : {201, 202, 203, 224, 225, 226, 227}) c[e] = c[200];
        for (size_t e : {206, 208, 210, 212, 214, 216, 218, 220}) c[e] = c[189];
        for (size_t e : {207, 209, 211, 213, 215, 217, 219, 221}) c[e] = c[188];
    }
}

// The x that makes a label of length n end at a screen column, in a frame
// whose corner is at frame_x.
uint8_t label_x(size_t n, int end_column, int frame_x) {
    // "Gem (028)-" has 10 characters; ending at column 35 in a frame at 9 it gets x = 35 - 9 - 10
    // + 1 = 17. That is screen column 26, and its last character falls on 35. The label must fit
    // between the frame and the end column, or the cast would wrap a negative x.
    return static_cast<uint8_t>(end_column - frame_x - static_cast<int>(n) + 1);
}

}  // namespace

// Both numbers index the array unchecked, so the caller keeps them within 0..7 and 0..23.
int char_table_entry(int page, int field) {
    return PAGES[static_cast<size_t>(page)][static_cast<size_t>(field)];
}

bool char_table_is_color(int entry) {
    // The answer picks the kind of field and the array its value passes through. The last test
    // takes in 322, which is a colour although it is still stored in id_chars, and the four
    // colours stored outside that table.
    return (entry >= 176 && entry <= 187) || (entry >= 272 && entry <= 277) ||
           (entry >= 282 && entry <= 285) || entry == 292 || entry == 293 ||
           (entry >= 298 && entry <= 305) || entry >= 322;
}

std::string char_table_label(int entry) {
    for (const NameRun& run : NAMES) {
        if (entry < run.first || entry > run.last) continue;
        std::string label(run.name);
        if (run.numbered) {
            // Entry 177 lies in the run 176..183, so its number is 177 - 176 + 1 = 2 and the label
            // reads "Energizer Color 2 (177)-".
            label += ' ';
            label += std::to_string(entry - run.first + 1);
        }
        if (is_door(entry)) {
            label += " (?\?\?)-";
        } else {
            label += " (";
            // Always three digits, so that the numbers line up: 28 gives 0, 2 and 8. This holds
            // for entries up to 999.
            label += static_cast<char>('0' + entry / 100);
            label += static_cast<char>('0' + entry / 10 % 10);
            label += static_cast<char>('0' + entry % 10);
            label += ")-";
        }
        return label;
    }
    // Reached by entries that belong to no run, such as 170, which no page shows.
    return {};
}

// The result tells whether any page was stored, not how the dialog ended: Next followed by Esc
// still returns true, because Esc drops only the page on show.
bool edit_char_table(Toolkit& tk, Context& ctx) {
    World& w = *ctx.world;
    constexpr int FRAME_X = 9;
    constexpr int FRAME_Y = 4;
    std::array<DialogElement, 3 + CHAR_TABLE_FIELDS> elements{};
    // Positions are written as screen columns and rows less the frame's corner. The 1, 2 and 3
    // after the captions are the results that the end of the loop tests for.
    elements[0] = {DE_BUTTON, 24 - FRAME_X, 19 - FRAME_Y, "Next", 1, 0, {}};
    elements[1] = {DE_BUTTON, 34 - FRAME_X, 19 - FRAME_Y, "Previous", 2, 0, {}};
    elements[2] = {DE_BUTTON, 48 - FRAME_X, 19 - FRAME_Y, "Done", 3, 0, {}};
    std::array<std::string, CHAR_TABLE_FIELDS> labels;
    // The fields hold pointers into these two arrays, so they are declared outside the loop and
    // must outlive each run_dialog call. Characters and colours need separate arrays because their
    // fields point to different types.
    std::array<uint8_t, CHAR_TABLE_FIELDS> chars{};
    std::array<int16_t, CHAR_TABLE_FIELDS> colors{};
    DialogRecord record;
    record.x1 = FRAME_X;
    record.y1 = FRAME_Y;
    record.x2 = 70;
    record.y2 = 21;
    record.title = "Edit characters";
    record.elements = std::span<DialogElement>(elements);
    record.focus = 3;

    push_help_context(tk, CHAR_TABLE_HELP);
    bool stored = false;
    int page = 0;
    for (;;) {
        // Fields 0 to 11 go down the left column and 12 to 23 down the right. Field 14 of the
        // first page is entry 22: its row is 2 + 14 % 12 = 4 within the frame, and its label ends
        // at column 65. Values are read from the world again on each round, so a page visited
        // twice shows what was stored.
        for (int f = 0; f < CHAR_TABLE_FIELDS; ++f) {
            const auto i = static_cast<size_t>(f);
            const int entry = char_table_entry(page, f);
            labels[i] = char_table_label(entry);
            const bool right = f >= CHAR_TABLE_FIELDS / 2;
            const auto x = label_x(labels[i].size(), right ? 65 : 35, FRAME_X);
            const auto y = static_cast<uint8_t>(6 - FRAME_Y + f % (CHAR_TABLE_FIELDS / 2));
            DialogElement& e = elements[3 + i];
            if (char_table_is_color(entry)) {
                colors[i] = static_cast<int16_t>(entry_value(w, entry));
                e = {DE_COLOR, x, y, labels[i], 0, 0, &colors[i]};
            } else {
                chars[i] = static_cast<uint8_t>(entry_value(w, entry));
                e = {DE_CHAR, x,        y, labels[i], static_cast<int16_t>(entry > 127 ? 1 : 0),
                     0,       &chars[i]};
            }
        }
        const int r = run_dialog(tk, record, false, 3, &ctx);
        if (r == DIALOG_ESC) break;
        // Writes back the whole page, changed or not. The test for a colour must be the same as
        // when the page was filled, so that each value comes from the array its field edited.
        for (int f = 0; f < CHAR_TABLE_FIELDS; ++f) {
            const auto i = static_cast<size_t>(f);
            const int entry = char_table_entry(page, f);
            if (char_table_is_color(entry)) {
                set_entry(w, entry, static_cast<uint8_t>(colors[i]));
            } else {
                // The selector never gives 0; a table from a bad world may.
                set_entry(w, entry, chars[i] == 0 ? 1 : chars[i]);
            }
        }
        // Has to follow the loop, since it reads entries that were just stored, and come before
        // page changes, since it selects its work by page.
        derive_entries(w, page);
        stored = true;
        if (r == 1) {
            page = (page + 1) % CHAR_TABLE_PAGES;
        } else if (r == 2) {
            // Adding the page count first keeps the remainder from going negative: from page 0
            // this gives 7 % 8 = 7, the last page.
            page = (page + CHAR_TABLE_PAGES - 1) % CHAR_TABLE_PAGES;
        } else {
            break;
        }
    }
    pop_help_context(tk);
    return stored;
}

namespace {

struct DamageField {
    // The thing's id, used directly as the index into id_damage both when reading and when
    // storing.
    uint8_t id;
    std::string_view label;
};

constexpr std::array<DamageField, 22> DAMAGE_FIELDS = {{
    {LAVA, "Lava-"},
    {EXPLOSION, "Explosion-"},
    {LAZER, "Lazer-"},
    {BULLET, "Bullet-"},
    {MISSILE, "Missile-"},
    {FIRE, "Fire-"},
    {SPIKE, "Spike-"},
    {CUSTOM_HURT, "Custom Hurt-"},
    {SHOOTING_FIRE, "Shooting Fire-"},
    {SEEKER, "Seeker-"},
    {SNAKE, "Snake-"},
    {SLIMEBLOB, "Slime Blob-"},
    {RUNNER, "Runner-"},
    {GHOST, "Ghost-"},
    {DRAGON, "Dragon-"},
    {FISH, "Fish-"},
    {SHARK, "Shark-"},
    {SPIDER, "Spider-"},
    {GOBLIN, "Goblin-"},
    {SPITTING_TIGER, "Spitting Tiger-"},
    {BEAR, "Bear-"},
    {BEAR_CUB, "Bear Cub-"},
}};

}  // namespace

bool edit_damage_table(Toolkit& tk, Context& ctx) {
    World& w = *ctx.world;
    constexpr int FRAME_X = 10;
    constexpr int FRAME_Y = 4;
    // The fields fill two columns of COUNT / 2 rows each, so an odd count would put the last field
    // in the first row of the right column, on top of another.
    constexpr size_t COUNT = DAMAGE_FIELDS.size();
    std::array<DialogElement, 2 + COUNT> elements{};
    elements[0] = {DE_BUTTON, 25 - FRAME_X, 19 - FRAME_Y, "OK", 0, 0, {}};
    elements[1] = {DE_BUTTON, 47 - FRAME_X, 19 - FRAME_Y, "Cancel", 1, 0, {}};
    std::array<int16_t, COUNT> values{};
    for (size_t i = 0; i < COUNT; ++i) {
        const DamageField& f = DAMAGE_FIELDS[i];
        // The form works on copies, so Cancel and Esc need nothing undone.
        values[i] = w.things.id_damage[f.id];
        const bool right = i >= COUNT / 2;
        // "Lava-" has 5 characters and ends at column 25, which gives x = 25 - 10 - 5 + 1 = 11.
        // The 0 and 255 are the limits of the field, and they keep the cast on storing from
        // cutting a value.
        elements[2 + i] = {DE_NUMBER,
                           label_x(f.label.size(), right ? 54 : 25, FRAME_X),
                           static_cast<uint8_t>(6 - FRAME_Y + i % (COUNT / 2)),
                           f.label,
                           0,
                           255,
                           &values[i]};
    }
    DialogRecord record;
    record.x1 = FRAME_X;
    record.y1 = FRAME_Y;
    record.x2 = 69;
    record.y2 = 21;
    record.title = "Edit damage";
    record.elements = std::span<DialogElement>(elements);
    // An index into elements: the two buttons come first, so 2 is the first number field.
    record.focus = 2;
    push_help_context(tk, DAMAGE_TABLE_HELP);
    const int r = run_dialog(tk, record, false, 2, &ctx);
    // Popped before the result is tested, so the push is matched on both ways out.
    pop_help_context(tk);
    if (r != 0) return false;
    for (size_t i = 0; i < COUNT; ++i) {
        w.things.id_damage[DAMAGE_FIELDS[i].id] = static_cast<uint8_t>(values[i]);
    }
    return true;
}

}  // namespace kw
