// Counters as robots use them: the name dispatch over every built-in counter
// (the robot's own LOOPCOUNT, LOCAL and BULLETTYPE, the player's and the
// robot's positions and distances, the text input, KEY, the score, the mouse,
// the view...) in front of the counter table, expand_text for the counter
// references inside any text a robot uses, and param_value for a program
// line's parameters.
//
// Lookup order for reading: LOOPCOUNT, LOCAL, then the table (so a table
// entry named like a built-in hides it), then the built-ins, then 0. Writing:
// LOOPCOUNT, LOCAL, the built-ins that store elsewhere, then the table with
// the engine's rules for HEALTH, LIVES and INVINCO (game/inventory.h). The
// table itself, its index and the saturating arithmetic are
// world/counter_table.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "robot/program_format.h"
#include "world/counter_table.h"

namespace kw {

struct Context;

// The REL frame's mode that THISX and THISY read: 0 none, 1 self, 2 the
// player, 3 the counters XPOS and YPOS.
enum RelMode : uint8_t {
    REL_NONE = 0,
    REL_SELF = 1,
    REL_PLAYER = 2,
    REL_COUNTERS = 3,
};

// robot is the slot (0..200) on whose behalf the counter is used; the engine
// passes 0. Names count only their first 14 characters.
int16_t get_counter(Context& ctx, std::string_view name, int robot, uint8_t rel = REL_NONE);
void set_counter(Context& ctx, std::string_view name, int16_t value, int robot);
void inc_counter(Context& ctx, std::string_view name, int16_t amount, int robot);
void dec_counter(Context& ctx, std::string_view name, int16_t amount, int robot);

// A counter name a program line holds as plain text (no "&" in it), sorted
// out once for the line by classify_counter_name and kept in the line's
// decoded form: which built-in it is, and the table entry it was last found
// in with the names generation of that search (so a counter created later,
// or the table's names rewritten, makes it look again). The counter_*
// functions below behave exactly as get_counter, set_counter, inc_counter and
// dec_counter with the name.
struct CounterName {
    std::array<char, COUNTER_NAME_CHARS> chars{};  // the cut name
    uint8_t size = 0;
    uint8_t builtin = 0;      // the dispatch's built-in, or its "none"
    bool table_only = false;  // no built-in, nor a name the engine treats apart
    bool looked_up = false;
    int16_t entry = -1;
    uint64_t names_generation = 0;
    std::string_view view() const { return {chars.data(), size}; }
};
void classify_counter_name(CounterName& n, std::string_view text);
int16_t counter_read(Context& ctx, CounterName& n, int robot, uint8_t rel = REL_NONE);
void counter_set(Context& ctx, CounterName& n, int16_t value, int robot);
void counter_inc(Context& ctx, CounterName& n, int16_t amount, int robot);
void counter_dec(Context& ctx, CounterName& n, int16_t amount, int robot);

// A text with its counter references replaced: at most 80 characters.
constexpr size_t EXPANDED_TEXT_MAX = 80;
struct ExpandedText {
    std::array<char, EXPANDED_TEXT_MAX> chars;  // the first `size` are the text
    size_t size = 0;
    std::string_view view() const { return {chars.data(), size}; }
};
// "&name&" becomes the counter's value in decimal ("&INPUT&" the last input
// text), "&&" one "&"; a name ends at the next "&", at the end of the text or
// after 14 characters.
ExpandedText expand_text(Context& ctx, std::string_view text, int robot, uint8_t rel = REL_NONE);

// A parameter's value: an immediate gives itself (a number signed), a string
// where a counter may stand is expanded, cut to 14 characters and read as a
// counter.
int16_t param_value(Context& ctx, const RawParam& p, uint8_t kind, int robot,
                    uint8_t rel = REL_NONE);

}  // namespace kw
