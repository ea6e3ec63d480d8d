// The editor's side of the things: the eight thing menus and, for every
// thing, the entry a newly placed thing gets (its colour, its parameter, the
// label the editor shows). The things themselves (ids, names, flags and the
// per-world default tables) are the world model's, in world/things.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "world/things.h"

namespace kw {

// The editor's eight thing menus, in the order the editor shows them.
enum class EditorMenu : uint8_t {
    TERRAINS,
    ITEMS,
    CREATURES,
    PUZZLE_PIECES,
    TRANSPORT,
    ELEMENTS,
    MISCELLANEOUS,
    OBJECTS,
    NONE,  // not offered by the editor
};
constexpr int EDITOR_MENU_COUNT = 8;

inline constexpr std::array<std::string_view, EDITOR_MENU_COUNT> EDITOR_MENU_TITLES = {
    "Terrains",  "Items",    "Creatures",     "Puzzle Pieces",
    "Transport", "Elements", "Miscellaneous", "Objects",
};

// What a thing picked from the editor's menus gets as its parameter.
enum class EditorParamKind : uint8_t {
    NONE,   // parameter 0 and no parameter dialog
    VALUE,  // the default value below, edited by the thing's own dialog
    CHAR,   // a char from the char selector, which first offers the value (177)
    BOARD,  // a board from the board list, which first offers the value (0)
};

struct EditorParam {
    EditorParamKind kind = EditorParamKind::NONE;
    uint8_t value = 0;
};

struct EditorEntry {
    uint8_t editor_color = 0;  // 0: the current drawing colour stays
    EditorParam editor_param;
    std::string_view editor_label;  // empty: the editor does not offer the thing
    EditorMenu editor_menu = EditorMenu::NONE;
};

// Every lookup takes the id's low 7 bits, as the thing table's do.
const EditorEntry& editor_entry(uint8_t id);

// The things of one editor menu, in the order the menu lists them.
std::span<const ThingId> editor_menu_things(EditorMenu menu);

}  // namespace kw
