// The two tables of a world that its author may redefine from the global
// information: the characters and colours things are drawn with, and the
// damage the hurting things and creatures do.
#pragma once

#include <string>

namespace kw {

class Toolkit;
struct Context;

constexpr int CHAR_TABLE_PAGES = 8;
constexpr int CHAR_TABLE_FIELDS = 24;
// Entries 0..322 are the world's id_chars; 323 the missile colour, 324..326
// the player's, neutral and enemy bullet colours.
constexpr int CHAR_TABLE_ENTRIES = 327;

// The entry a field of a page (0..7, field 0..23) edits.
int char_table_entry(int page, int field);
// Whether an entry is a colour (the others are characters).
bool char_table_is_color(int entry);
// The label of an entry, "Gem (028)-"; the doors show "(???)".
std::string char_table_label(int entry);

// The "Edit characters" pages; true when a page was stored.
bool edit_char_table(Toolkit& tk, Context& ctx);
// The "Edit damage" form; true when OK stored it.
bool edit_damage_table(Toolkit& tk, Context& ctx);

}  // namespace kw
