// The robots' counter dispatch.
#include "robot/counters.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/inventory.h"
#include "screen/board_view.h"
#include "screen/mouse.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// The built-ins in the order reads try them.
enum Builtin : uint8_t {
    // The values serve three ways: as the index into BUILTIN_NAMES, as the bit number in the
    // lookup masks and as CounterName::builtin. A new built-in goes before B_NONE, with its name
    // at the same place in the table below.
    B_BULLETTYPE,
    B_PLAYERDIST,
    B_HORIZPLD,
    B_VERTPLD,
    B_THISX,
    B_THISY,
    B_INPUT,
    B_INPUTSIZE,
    B_KEY,
    B_SCORE,
    B_TIMERESET,
    B_PLAYERFACEDIR,
    B_PLAYERLASTDIR,
    B_MOUSEX,
    B_MOUSEY,
    B_BUTTONS,
    B_SCROLLEDX,
    B_SCROLLEDY,
    B_PLAYERX,
    B_PLAYERY,
    B_MBOARDX,
    B_MBOARDY,
    B_CURSORSTATE,
    B_LOOPCOUNT,
    B_LOCAL,
    B_NONE,
};

constexpr std::string_view BUILTIN_NAMES[] = {
    "BULLETTYPE", "PLAYERDIST",    "HORIZPLD",      "VERTPLD",   "THISX",
    "THISY",      "INPUT",         "INPUTSIZE",     "KEY",       "SCORE",
    "TIMERESET",  "PLAYERFACEDIR", "PLAYERLASTDIR", "MOUSEX",    "MOUSEY",
    "BUTTONS",    "SCROLLEDX",     "SCROLLEDY",     "PLAYERX",   "PLAYERY",
    "MBOARDX",    "MBOARDY",       "CURSORSTATE",   "LOOPCOUNT", "LOCAL",
};
// This checks the count alone; two names swapped in the table would still compile and dispatch to
// each other's case.
static_assert(std::size(BUILTIN_NAMES) == B_NONE);

// For every name length and first letter, the built-ins that have them: a
// name that is none (the common case) is turned away by one table read.
struct BuiltinIndex {
    std::array<std::array<uint32_t, 26>, COUNTER_NAME_CHARS + 1> candidates{};
};

constexpr BuiltinIndex make_builtin_index() {
    BuiltinIndex index;
    for (int b = 0; b < B_NONE; ++b) {
        const std::string_view n = BUILTIN_NAMES[b];
        // THISX and THISY share length 5 and the letter T, so bits 4 and 5 both land in
        // candidates[5][19], which becomes 0x30. A 32-bit mask leaves room for 32 built-ins.
        index.candidates[n.size()][static_cast<size_t>(n[0] - 'A')] |= 1u << b;
    }
    return index;
}
constexpr BuiltinIndex BUILTIN_INDEX = make_builtin_index();

Builtin builtin_of(std::string_view name) {
    // The size is checked first because it becomes a subscript of candidates, whose last row is
    // COUNTER_NAME_CHARS.
    if (name.empty() || name.size() > COUNTER_NAME_CHARS) return B_NONE;
    const char c = name[0];
    const int letter = (c >= 'a' && c <= 'z') ? c - 'a' : (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
    if (letter < 0) return B_NONE;
    uint32_t bits = BUILTIN_INDEX.candidates[name.size()][static_cast<size_t>(letter)];
    // Sharing a length and a first letter proves no match yet, so the names behind the set bits
    // are compared in full, lowest bit first; clearing the lowest set bit moves on to the next
    // candidate.
    while (bits) {
        const int b = std::countr_zero(bits);
        if (counter_name_equal(BUILTIN_NAMES[b], name)) return static_cast<Builtin>(b);
        bits &= bits - 1;
    }
    return B_NONE;
}

// Gives nullptr for a slot out of range; callers then read the robot's own fields as 0 and drop
// writes to them.
RobotRecord* robot_of(World& world, int robot) {
    if (robot < 0 || robot >= ROBOT_SLOTS) return nullptr;
    return &world.board.robots[static_cast<size_t>(robot)];
}

// INPUTSIZE and KEY keep a byte: 256 and more (as unsigned) store 255.
uint8_t byte_of(int16_t value) {
    // Negative values count as large here: -1 becomes 65535 and so stores 255.
    const uint16_t u = static_cast<uint16_t>(value);
    return u >= 256 ? uint8_t{255} : static_cast<uint8_t>(u);
}

// Reached once the table search has found no entry. CURSORSTATE has no case because its written
// value lives in the table; before the first write it reads as 0 through the default.
int16_t builtin_read(Context& ctx, Builtin b, RobotRecord* r, int robot, uint8_t rel) {
    World& w = *ctx.world;
    const GameState& g = w.game;
    const BoardHeader& h = w.board.header;
    // Without a robot the position counts as 0,0, so the distances below are then simply the
    // player's own coordinates.
    const int rx = r ? r->xpos : 0;
    const int ry = r ? r->ypos : 0;
    auto i16 = [](int v) { return static_cast<int16_t>(v); };
    switch (b) {
        case B_BULLETTYPE: return r ? int16_t{r->bullet_type} : int16_t{0};
        case B_PLAYERDIST: return i16(std::abs(rx - g.player_x) + std::abs(ry - g.player_y));
        case B_HORIZPLD: return i16(std::abs(rx - g.player_x));
        case B_VERTPLD: return i16(std::abs(ry - g.player_y));
        case B_THISX:
            if (rel == REL_PLAYER) return i16(rx - g.player_x);
            // This inner read runs with REL_NONE, and XPOS is no built-in, so it ends in the
            // table, or in 0 if there is no entry, and cannot come back here.
            if (rel == REL_COUNTERS) return i16(rx - get_counter(ctx, "XPOS", robot));
            return i16(rx);
        case B_THISY:
            if (rel == REL_PLAYER) return i16(ry - g.player_y);
            if (rel == REL_COUNTERS) return i16(ry - get_counter(ctx, "YPOS", robot));
            return i16(ry);
        case B_INPUT: return static_cast<int16_t>(h.input_number);
        case B_INPUTSIZE: return h.input_length;
        case B_KEY: return h.last_key;
        // A counter holds the low 16 bits, signed: a score of 40000 reads as -25536.
        case B_SCORE: return static_cast<int16_t>(g.score & 0xFFFF);
        case B_TIMERESET: return static_cast<int16_t>(h.time_limit);
        case B_PLAYERFACEDIR: return static_cast<int16_t>(h.player_dirs >> 4);
        case B_PLAYERLASTDIR: return static_cast<int16_t>(h.player_dirs & 0x0F);
        case B_MOUSEX: return ctx.mouse ? int16_t{ctx.mouse->published().column} : int16_t{0};
        case B_MOUSEY: return ctx.mouse ? int16_t{ctx.mouse->published().row} : int16_t{0};
        case B_BUTTONS: return ctx.mouse ? int16_t{ctx.mouse->published().buttons} : int16_t{0};
        case B_SCROLLEDX: return i16(compute_view(w).x);
        case B_SCROLLEDY: return i16(compute_view(w).y);
        case B_PLAYERX: return i16(g.player_x);
        case B_PLAYERY: return i16(g.player_y);
        case B_MBOARDX:
            // MOUSEX reads the published position, but this takes the current one. Screen column
            // 10 with the view at 25 and the viewport at 3 gives board column 32.
            return i16((ctx.mouse ? ctx.mouse->current().column : 0) + compute_view(w).x -
                       h.viewport_x);
        case B_MBOARDY:
            return i16((ctx.mouse ? ctx.mouse->current().row : 0) + compute_view(w).y -
                       h.viewport_y);
        default: return 0;
    }
}

// The writes that store elsewhere; true when the table is not touched.
bool builtin_write(Context& ctx, Builtin b, RobotRecord* r, int16_t value) {
    World& w = *ctx.world;
    BoardHeader& h = w.board.header;
    switch (b) {
        case B_BULLETTYPE:
            // Without a robot the write still counts as handled; returning false would put the
            // value into the table, where it would hide the built-in from later reads.
            if (r) r->bullet_type = static_cast<uint8_t>(std::clamp<int>(value, 0, 2));
            return true;
        case B_SCROLLEDX: h.scroll_offset_x = value; return true;
        case B_SCROLLEDY: h.scroll_offset_y = value; return true;
        case B_CURSORSTATE:
            if (ctx.mouse) {
                // The hide count is tested first, so writing 1 while the pointer shows, or 0 while
                // it is hidden, does not touch it again. Values other than 0 and 1 leave the
                // pointer alone but are still stored.
                if (value == 1 && ctx.mouse->hide_count() > 0) ctx.mouse->show_pointer();
                if (value == 0 && ctx.mouse->hide_count() == 0) ctx.mouse->hide_pointer();
            }
            return false;  // and then into the table
        case B_MOUSEX:
            if (ctx.mouse) ctx.mouse->set_published_column(std::clamp<int>(value, 0, 79));
            return true;
        case B_MOUSEY:
            if (ctx.mouse) ctx.mouse->set_published_row(std::clamp<int>(value, 0, 24));
            return true;
        case B_INPUT: h.input_number = static_cast<uint16_t>(value); return true;
        case B_INPUTSIZE: h.input_length = byte_of(value); return true;
        case B_KEY: h.last_key = byte_of(value); return true;
        case B_SCORE:
            // The value is sign-extended: -1 stores 0xFFFFFFFF, whose low 16 bits read back as -1.
            w.game.score = static_cast<uint32_t>(static_cast<int32_t>(value));
            return true;
        case B_TIMERESET: h.time_limit = static_cast<uint16_t>(value); return true;
        case B_PLAYERFACEDIR:
            // Both directions share one byte, so the other half is masked and kept: 0x12 with a
            // new facing of 3 becomes 0x32.
            h.player_dirs =
                static_cast<uint8_t>((h.player_dirs & 0x0F) | (std::clamp<int>(value, 0, 3) << 4));
            return true;
        case B_PLAYERLASTDIR:
            h.player_dirs =
                static_cast<uint8_t>((h.player_dirs & 0xF0) | std::clamp<int>(value, 0, 4));
            return true;
        // Names with no case above, such as THISX or PLAYERDIST, go into the table. Reads search
        // the table before the built-ins, so the stored value then hides the computed one.
        default: return false;
    }
}

bool is_score(std::string_view cut) {
    return counter_name_equal(cut, "SCORE");
}

// Reads through the CounterSource interface that param_value uses.
class RobotCounters : public CounterSource {
public:
    RobotCounters(Context& ctx, int robot, uint8_t rel) : ctx_(ctx), robot_(robot), rel_(rel) {}
    int counter_value(std::string_view name) override {
        // The expanded text needs a name of its own, since the view passed to get_counter points
        // into it.
        const ExpandedText e = expand_text(ctx_, name, robot_, rel_);
        return get_counter(ctx_, e.view(), robot_, rel_);
    }

private:
    Context& ctx_;
    int robot_;
    uint8_t rel_;
};

}  // namespace

int16_t get_counter(Context& ctx, std::string_view name, int robot, uint8_t rel) {
    World& world = *ctx.world;
    name = cut_counter_name(name);
    const Builtin b = builtin_of(name);
    RobotRecord* r = robot_of(world, robot);
    // LOOPCOUNT and LOCAL are settled before the table search, so a table entry of the same name
    // can never hide them.
    if (b == B_LOOPCOUNT) return r ? r->loop_count : int16_t{0};
    if (b == B_LOCAL) return r ? r->local_counter : int16_t{0};
    const int i = find_counter_entry(world, name);
    if (i >= 0) return world.counters[static_cast<size_t>(i)].value;
    return b == B_NONE ? int16_t{0} : builtin_read(ctx, b, r, robot, rel);
}

void set_counter(Context& ctx, std::string_view name, int16_t value, int robot) {
    World& world = *ctx.world;
    name = cut_counter_name(name);
    const Builtin b = builtin_of(name);
    RobotRecord* r = robot_of(world, robot);
    if (b == B_LOOPCOUNT) {
        if (r) r->loop_count = value;
        return;
    }
    if (b == B_LOCAL) {
        if (r) r->local_counter = value;
        return;
    }
    // False means that the name has no store of its own, or, for CURSORSTATE, that the table must
    // keep the value too.
    if (b != B_NONE && builtin_write(ctx, b, r, value)) return;
    store_counter(ctx, name, value);
}

namespace {

// Adds to a counter: a name that is no built-in is looked up in the table
// once for its read and its write.
void add_counter(Context& ctx, std::string_view name, int32_t amount, int robot) {
    // The name must already be cut, as inc_counter and dec_counter do before calling.
    const Builtin b = builtin_of(name);
    if (b == B_LOCAL || b == B_LOOPCOUNT) {
        RobotRecord* r = robot_of(*ctx.world, robot);
        if (!r) return;
        int16_t& v = b == B_LOCAL ? r->local_counter : r->loop_count;
        // The sum is formed in 32 bits and then clamped, so it cannot wrap in the 16-bit field.
        v = clamp_counter(v + amount);
        return;
    }
    if (b == B_NONE) {
        World& w = *ctx.world;
        const int i = find_counter_entry(w, name);
        const int32_t v = i >= 0 ? w.counters[static_cast<size_t>(i)].value : 0;
        // Passing the index found above, -1 included, spares the store a second search.
        store_counter(ctx, name, clamp_counter(v + amount), i);
        return;
    }
    // Other built-ins take the full read and write paths, so their own limits apply: KEY at 250
    // plus 10 writes 260, which is kept as 255. The read is made with REL_NONE.
    set_counter(ctx, name, clamp_counter(int32_t{get_counter(ctx, name, robot)} + amount), robot);
}

}  // namespace

void inc_counter(Context& ctx, std::string_view name, int16_t amount, int robot) {
    name = cut_counter_name(name);
    if (is_score(name)) {
        // SCORE is changed in place because a counter read would lose its upper bits: 70000 would
        // read as 4464, and adding 5 would write back 4469.
        ctx.world->game.score = add_to_score(ctx.world->game.score, amount);
        return;
    }
    add_counter(ctx, name, amount, robot);
}

void dec_counter(Context& ctx, std::string_view name, int16_t amount, int robot) {
    name = cut_counter_name(name);
    // hurt_player is asked before anything is subtracted, and a false answer cancels the whole
    // decrease. Zero and negative amounts do not ask it.
    if (counter_name_equal(name, "HEALTH") && amount > 0 && !hurt_player(ctx)) return;
    if (is_score(name)) {
        // Negating as 32 bits matters for -32768, whose opposite does not fit an int16_t.
        ctx.world->game.score = add_to_score(ctx.world->game.score, -int32_t{amount});
        return;
    }
    add_counter(ctx, name, -int32_t{amount}, robot);
}

void classify_counter_name(CounterName& n, std::string_view text) {
    const std::string_view cut = cut_counter_name(text);
    // Starting from a fresh value also clears looked_up, so an entry found for an earlier name is
    // not reused.
    n = CounterName{};
    std::memcpy(n.chars.data(), cut.data(), cut.size());
    n.size = static_cast<uint8_t>(cut.size());
    const Builtin b = builtin_of(cut);
    n.builtin = b;
    // The inventory names the engine clamps or acts on, and SCORE, go the
    // named way.
    n.table_only = b == B_NONE && !counter_name_equal(cut, "HEALTH") &&
                   !counter_name_equal(cut, "LIVES") && !counter_name_equal(cut, "INVINCO");
}

namespace {

// The lowest entry bearing the name, searched again only when the table's
// names may have changed since the last search.
int entry_of(World& w, CounterName& n) {
    const uint64_t g = w.counter_index.names_generation;
    // A failed search is remembered too, as -1, so a name that is not in the table costs no new
    // search until the generation moves on.
    if (!n.looked_up || n.names_generation != g) {
        n.entry = static_cast<int16_t>(find_counter_entry(w, n.view()));
        n.names_generation = w.counter_index.names_generation;
        n.looked_up = true;
    }
    return n.entry;
}

// Anything but LOCAL yields loop_count, so callers must check robot_builtin first.
int16_t* robot_field(Context& ctx, const CounterName& n, int robot) {
    RobotRecord* r = robot_of(*ctx.world, robot);
    if (!r) return nullptr;
    return n.builtin == B_LOCAL ? &r->local_counter : &r->loop_count;
}

bool robot_builtin(const CounterName& n) {
    return n.builtin == B_LOCAL || n.builtin == B_LOOPCOUNT;
}

// Expects a robot built-in or a table_only name; counter_inc and counter_dec send the rest by
// name, because this adds straight to the table and would miss the built-ins' stores and the rules
// for HEALTH, LIVES and INVINCO.
void counter_add(Context& ctx, CounterName& n, int32_t amount, int robot) {
    if (robot_builtin(n)) {
        if (int16_t* v = robot_field(ctx, n, robot)) *v = clamp_counter(*v + amount);
        return;
    }
    World& w = *ctx.world;
    const int i = entry_of(w, n);
    if (i < 0) {
        // A missing counter counts as 0, so the amount is the new value. It is still clamped,
        // since counter_dec can pass 32768.
        counter_table_store(w, i, n.view(), clamp_counter(amount));
        return;
    }
    // counter_table_store's rule for a known entry, without the call.
    int16_t& v = w.counters[static_cast<size_t>(i)].value;
    // The first INVENTORY_COUNTERS entries stop at 0, while later ones may go negative: 3 less 5
    // gives 0 in the former and -2 in the latter.
    const int16_t sum = clamp_counter(v + amount);
    v = (i < INVENTORY_COUNTERS && sum < 0) ? int16_t{0} : sum;
}

}  // namespace

int16_t counter_read(Context& ctx, CounterName& n, int robot, uint8_t rel) {
    if (robot_builtin(n)) {
        const int16_t* v = robot_field(ctx, n, robot);
        return v ? *v : int16_t{0};
    }
    World& w = *ctx.world;
    // Names that are not table_only may use the remembered entry here as well, because reading has
    // no special rules; as in get_counter, the table comes before the built-ins.
    const int i = entry_of(w, n);
    if (i >= 0) return w.counters[static_cast<size_t>(i)].value;
    return n.builtin == B_NONE
               ? int16_t{0}
               : builtin_read(ctx, static_cast<Builtin>(n.builtin), robot_of(w, robot), robot, rel);
}

void counter_set(Context& ctx, CounterName& n, int16_t value, int robot) {
    if (robot_builtin(n)) {
        if (int16_t* v = robot_field(ctx, n, robot)) *v = value;
        return;
    }
    // Built-ins and the specially treated inventory names take the full dispatch, which applies
    // their side effects and limits.
    if (!n.table_only) {
        set_counter(ctx, n.view(), value, robot);
        return;
    }
    World& w = *ctx.world;
    counter_table_store(w, entry_of(w, n), n.view(), value);
}

void counter_inc(Context& ctx, CounterName& n, int16_t amount, int robot) {
    if (!n.table_only && !robot_builtin(n)) {
        inc_counter(ctx, n.view(), amount, robot);
        return;
    }
    counter_add(ctx, n, amount, robot);
}

void counter_dec(Context& ctx, CounterName& n, int16_t amount, int robot) {
    // HEALTH must go this way so that dec_counter can ask hurt_player, and SCORE so that its full
    // width is adjusted.
    if (!n.table_only && !robot_builtin(n)) {
        dec_counter(ctx, n.view(), amount, robot);
        return;
    }
    counter_add(ctx, n, -int32_t{amount}, robot);
}

ExpandedText expand_text(Context& ctx, std::string_view text, int robot, uint8_t rel) {
    ExpandedText out;
    // If an "&" turns up, the characters copied so far are simply overwritten: out.size is still
    // 0, and the slow path starts again from the first character.
    if (text.size() <= EXPANDED_TEXT_MAX) {
        // Most texts name no counter: a plain copy.
        size_t n = 0;
        while (n < text.size() && text[n] != '&') {
            out.chars[n] = text[n];
            ++n;
        }
        if (n == text.size()) {
            out.size = n;
            return out;
        }
    }
    bool full = false;
    // Copies until the 80 characters are used up; full is set when a character no longer fits,
    // which also ends the main loop.
    auto put = [&](std::string_view s) {
        for (char c : s) {
            if (out.size == EXPANDED_TEXT_MAX) {
                full = true;
                return;
            }
            out.chars[out.size++] = c;
        }
    };
    size_t i = 0;
    while (i < text.size() && !full) {
        const char c = text[i];
        if (c != '&' || i + 1 >= text.size()) {
            // A lone "&" at the end is copied as it stands.
            put(std::string_view(&text[i], 1));
            ++i;
            continue;
        }
        if (text[i + 1] == '&') {
            put("&");
            i += 2;
            continue;
        }
        // A reference: up to 14 name characters, ended by "&", the end of
        // the text, or the 14th character (an "&" right after it ends it too).
        ++i;
        // In "&SCORE& pts" the name starts at 1, the scan stops at 6, and copying resumes at 7,
        // after the closing "&". After a 14-character name with no "&" behind it, the next
        // character is copied as ordinary text.
        const size_t start = i;
        while (i < text.size() && text[i] != '&' && i - start < COUNTER_NAME_CHARS) ++i;
        const std::string_view name = text.substr(start, i - start);
        if (i < text.size() && text[i] == '&') ++i;
        if (counter_name_equal(name, "INPUT")) {
            const char* input = ctx.world->board.header.input_text;
            // strnlen bounds the read to the field, so input text that fills it without a
            // terminator is not overrun.
            put(std::string_view(input, strnlen(input, sizeof ctx.world->board.header.input_text)));
        } else {
            // The longest value, -32768, takes six characters and the terminator.
            char digits[8];
            const int n =
                std::snprintf(digits, sizeof digits, "%d", get_counter(ctx, name, robot, rel));
            put(std::string_view(digits, static_cast<size_t>(std::max(n, 0))));
        }
    }
    return out;
}

int16_t param_value(Context& ctx, const RawParam& p, uint8_t kind, int robot, uint8_t rel) {
    RobotCounters counters(ctx, robot, rel);
    // The shared param_value calls back into counters when a string must be read as a counter. The
    // cast makes an immediate number of 65535 come out as -1.
    return static_cast<int16_t>(kw::param_value(p, kind, counters));
}

}  // namespace kw
