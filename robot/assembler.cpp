// The assembler's four stages: special first characters, tokens, matching in
// command order, framing. The word tables and the templates' match patterns
// are built when the program is compiled; a template keyword missing from the
// keyword list fails the build.
#include "robot/assembler.h"

#include <algorithm>
#include <cctype>

#include "robot/command_table.h"
#include "robot/command_table_data.h"
#include "services/error_box.h"
#include "world/things.h"

namespace kw {
namespace {

// ---------------------------------------------------------------------------
// Word tables

// Words kept literally when they occur in a line. RESTORE is listed twice in
// the language's documentation and kept once here; CLONEROBOT, CLONE,
// LINKROBOT, UNLINK and FILL stand in no template, so lines using them are
// refused.
// clang-format off
constexpr std::string_view KEYWORDS[] = {
    "END", "DIE", "WAIT", "CYCLE", "GO", "WALK", "BECOME", "CHAR", "COLOR", "GOTOXY", "SET",
    "INC", "DEC", "IF", "NOT", "ANY", "NO", "PLAYER", "DOUBLE", "HALF", "GOTO", "SEND",
    "EXPLODE", "PUT", "GIVE", "TAKE", "ENDGAME", "ENDLIFE", "MOD", "SAM", "VOLUME", "PLAY",
    "SFX", "OPEN", "LOCKSELF", "UNLOCKSELF", "ZAP", "RESTORE", "LOCKPLAYER", "UNLOCKPLAYER",
    "NS", "EW", "ATTACK", "MOVE", "ROTATECW", "ROTATECCW", "SWITCH", "SHOOT", "LAYBOMB",
    "HIGH", "SHOOTMISSILE", "SHOOTSEEKER", "SPITFIRE", "LAZERWALL", "ITEM", "COPYROBOT",
    "DUPLICATE", "SELF", "BULLETN", "BULLETS", "BULLETE", "BULLETW", "GIVEKEY", "TAKEKEY",
    "RANDOM", "TRADE", "/", "*", "[", "?", ":", ".", "|", "TELEPORT", "SCROLLVIEW", "INPUT",
    "STRING", "MATCHES", "%", "&", "ALL", "COPY", "EDGE", "BOARD", "NONE", "EDIT", "PUSHABLE",
    "NONPUSHABLE", "BLIND", "FIREWALKER", "FREEZETIME", "SLOWTIME", "WIND", "AVALANCHE",
    "LAVAWALKER", "NONLAVAWALKER", "CHANGE", "PLAYERCOLOR", "BULLETCOLOR", "MISSILECOLOR",
    "MESSAGE", "ROW", "REL", "CLONEROBOT", "COUNTERS", "ID", "JUMP", "ORDER", "ASK",
    "FILLHEALTH", "THICK", "ARROW", "THIN", "MAXHEALTH", "SAVE", "POSITION", "EXCHANGE",
    "MESG", "COLUMN", "CENTER", "CLEAR", "RESETVIEW", "SCROLLBASE", "SCROLLCORNER",
    "SCROLLTITLE", "SCROLLPOINTER", "SCROLLARROW", "VIEWPORT", "SIZE", "NEUTRAL", "ENEMY",
    "CLONE", "FIRST", "LAST", "FADE", "OUT", "BLOCK", "CLIP", "PUSH", "SCROLL", "FLIP",
    "LINKROBOT", "INTENSITY", "PERCENT", "LOAD", "MULTIPLY", "DIVIDE", "MODULO", "PALETTE",
    "ON", "SWAP", "WORLD", "ALIGNEDROBOT", "LOCKSCROLL", "UNLOCKSCROLL", "UNLINK", "DISABLE",
    "ENABLE", "SAVING", "SENSORONLY", "STATUS", "COUNTER", "OVERLAY", "TRANSPARENT", "STATIC",
    "FILL", "WRITE", "PERSISTENT", "LOOP", "START", "ABORT", "TRY", "IN",
};
// clang-format on
constexpr int KEYWORD_COUNT = static_cast<int>(std::size(KEYWORDS));

struct ValueWord {
    std::string_view word;
    uint16_t value;
};

// Synonyms share a number, so the assembled line does not keep which spelling was used: NORTH, N
// and UP all give 1.
constexpr ValueWord DIRECTION_WORDS[] = {
    {"IDLE", 0},   {"NORTH", 1},   {"N", 1},     {"UP", 1},       {"SOUTH", 2},
    {"S", 2},      {"DOWN", 2},    {"EAST", 3},  {"E", 3},        {"RIGHT", 3},
    {"WEST", 4},   {"W", 4},       {"LEFT", 4},  {"RANDNS", 5},   {"RANDEW", 6},
    {"RANDNE", 7}, {"RANDNB", 8},  {"SEEK", 9},  {"RANDANY", 10}, {"BENEATH", 11},
    {"UNDER", 11}, {"ANYDIR", 12}, {"FLOW", 13}, {"NODIR", 14},   {"RANDB", 15},
};

// Both orders of a two-character operator are accepted: >= and => give 3.
constexpr ValueWord EQUALITY_WORDS[] = {
    {"==", 0}, {"=", 0},  {"<", 1},  {">", 2},  {">=", 3}, {"=>", 3},
    {"<=", 4}, {"=<", 4}, {"!=", 5}, {"<>", 5}, {"><", 5},
};

enum class WordClass : uint8_t { KEYWORD, DIRECTION, MODIFIER, ITEM, EQUALITY, CONDITION, FILLER };

struct WordEntry {
    std::string_view word;
    WordClass cls = WordClass::KEYWORD;
    uint16_t value = 0;
};

// The 4 is the room for MODIFIER_NAMES. The sum leaves no spare entries, so a longer modifier list
// would index past the array while the table is being built, which a constant expression does not
// allow.
constexpr size_t WORD_TABLE_SIZE = KEYWORD_COUNT + std::size(DIRECTION_WORDS) + 4 + ITEM_COUNT +
                                   std::size(EQUALITY_WORDS) + CONDITION_COUNT + FILLER_COUNT;
// Size of the upper-casing buffers. Words must be shorter than this, so 15 characters is the
// longest that can be looked up, here and in ThingIndex.
constexpr size_t MAX_WORD = 16;

struct WordTable {
    std::array<WordEntry, WORD_TABLE_SIZE> entries{};
    size_t size = 0;
};

// Merges all the word lists into one array sorted by word, each entry keeping its class and its
// value within that class. It runs at compile time, so a throw reached in here stops the build
// instead of raising an exception.
constexpr WordTable make_word_table() {
    WordTable t;
    auto add = [&](std::string_view w, WordClass c, uint16_t v) {
        if (w.size() >= MAX_WORD) throw "word too long for the table";
        t.entries[t.size++] = WordEntry{w, c, v};
    };
    for (int i = 0; i < KEYWORD_COUNT; ++i)
        add(KEYWORDS[i], WordClass::KEYWORD, static_cast<uint16_t>(i));
    for (const ValueWord& d : DIRECTION_WORDS) add(d.word, WordClass::DIRECTION, d.value);
    for (const ModifierName& m : MODIFIER_NAMES) add(m.name, WordClass::MODIFIER, m.bit);
    for (int i = 0; i < ITEM_COUNT; ++i)
        add(ITEM_NAMES[i], WordClass::ITEM, static_cast<uint16_t>(i));
    for (const ValueWord& e : EQUALITY_WORDS) add(e.word, WordClass::EQUALITY, e.value);
    for (int i = 0; i < CONDITION_COUNT; ++i)
        add(CONDITION_NAMES[i], WordClass::CONDITION, static_cast<uint16_t>(i));
    for (int i = 0; i < FILLER_COUNT; ++i)
        add(FILLER_WORDS[i], WordClass::FILLER, static_cast<uint16_t>(i));
    // The order is what find_word_exact's binary search relies on; it also puts equal words next
    // to each other for the check below.
    std::sort(t.entries.begin(), t.entries.begin() + static_cast<long>(t.size),
              [](const WordEntry& a, const WordEntry& b) { return a.word < b.word; });
    // A word in two lists would have two classes, and the search could only ever answer with one
    // of them.
    for (size_t i = 1; i < t.size; ++i)
        if (t.entries[i].word == t.entries[i - 1].word) throw "a word stands in two word lists";
    return t;
}

constexpr WordTable WORDS = make_word_table();

// Binary search for the first entry not less than the word, then a test for equality. The word
// must already be in upper case, as the table's words are; find_word does that for text from a
// line.
constexpr const WordEntry* find_word_exact(std::string_view upper) {
    size_t lo = 0, hi = WORDS.size;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (WORDS.entries[mid].word < upper) lo = mid + 1;
        else hi = mid;
    }
    if (lo < WORDS.size && WORDS.entries[lo].word == upper) return &WORDS.entries[lo];
    return nullptr;
}

constexpr char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Looks a word up without regard to case.
const WordEntry* find_word(std::string_view w) {
    // Keeps the copy within the buffer; no table word is this long, so nothing is missed.
    if (w.size() >= MAX_WORD) return nullptr;
    char up[MAX_WORD];
    for (size_t i = 0; i < w.size(); ++i) up[i] = to_upper(w[i]);
    return find_word_exact(std::string_view(up, w.size()));
}

// Turns a template's word into its index in KEYWORDS. Ids are kept in a byte, which limits that
// list to 256 words.
constexpr uint8_t keyword_id(std::string_view word) {
    const WordEntry* e = find_word_exact(word);
    if (!e || e->cls != WordClass::KEYWORD) throw "template keyword missing from the keyword list";
    return static_cast<uint8_t>(e->value);
}

// These two are also accepted as things. As keywords win in classify_word, they never become thing
// items there, and matches and frame recognise them by these ids instead.
constexpr uint8_t KW_PLAYER = keyword_id("PLAYER");
constexpr uint8_t KW_SCROLL = keyword_id("SCROLL");

// ---------------------------------------------------------------------------
// Match patterns: each template without its filler words, keywords by id.

struct MatchToken {
    uint8_t kind = 0;     // a ParamKind, or 0 for a keyword
    uint8_t keyword = 0;  // the keyword's id
};

constexpr int MAX_PATTERN = 24;

// A count of 0 means the command has no template text; make_patterns leaves such a command out of
// the order, so no line is ever matched against it.
struct Pattern {
    uint8_t count = 0;
    std::array<MatchToken, MAX_PATTERN> tokens{};
};

struct Patterns {
    std::array<Pattern, COMMAND_COUNT> by_command{};
    // Commands in number order grouped by their first keyword: the commands
    // starting with keyword k are order[first[k]] .. order[first[k + 1] - 1].
    std::array<uint8_t, COMMAND_COUNT> order{};
    // One entry more than there are keywords, so that first[k + 1] also exists for the last
    // keyword.
    std::array<uint16_t, KEYWORD_COUNT + 1> first{};
};

constexpr Pattern make_pattern(std::string_view text) {
    Pattern p;
    TemplateTokens tokens(text);
    for (std::string_view tok = tokens.next(); !tok.empty(); tok = tokens.next()) {
        uint8_t b = static_cast<uint8_t>(tok[0]);
        // tokenise drops filler words from the line as well. Both sides must do so, because
        // matches compares token counts and positions.
        if (tok.size() == 1 && is_filler_code(b)) continue;
        if (p.count >= MAX_PATTERN) throw "template too long to match";
        MatchToken& m = p.tokens[p.count++];
        // A one-byte token may be a parameter code or a keyword such as / or *; what is not a code
        // must be in KEYWORDS, or keyword_id stops the build.
        if (tok.size() == 1 && is_param_kind(b)) m.kind = b;
        else m.keyword = keyword_id(tok);
    }
    // try_assemble_line picks its candidates by the first keyword, and frame skips the first item
    // as implied by the command number. A template starting with a parameter would break both.
    if (!text.empty() && (p.count == 0 || p.tokens[0].kind != 0))
        throw "a template must start with a keyword";
    return p;
}

// A counting sort of the commands by first keyword: count each group, turn the counts into start
// positions, then place the commands.
constexpr Patterns make_patterns() {
    Patterns ps;
    std::array<uint16_t, KEYWORD_COUNT + 1> counts{};
    for (int c = 0; c < COMMAND_COUNT; ++c)
        ps.by_command[c] = make_pattern(command_table_detail::INFO.info[c].text);
    for (int c = 0; c < COMMAND_COUNT; ++c)
        if (ps.by_command[c].count > 0) ++counts[ps.by_command[c].tokens[0].keyword];
    // Running total of the group sizes: counts of 2, 0 and 3 give starts 0, 2 and 2, and an end of
    // 5. A keyword that starts no template gets an empty range.
    uint16_t at = 0;
    for (int k = 0; k < KEYWORD_COUNT; ++k) {
        ps.first[k] = at;
        at = static_cast<uint16_t>(at + counts[k]);
    }
    ps.first[KEYWORD_COUNT] = at;
    std::array<uint16_t, KEYWORD_COUNT> fill{};
    // Going through the commands in number order keeps each group ascending, so of two templates
    // that fit a line in the same pass the lower command number wins.
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        const Pattern& p = ps.by_command[c];
        if (p.count == 0) continue;
        uint8_t k = p.tokens[0].keyword;
        // fill[k] is how many commands of the group are already placed. Command numbers are stored
        // in a byte here.
        ps.order[ps.first[k] + fill[k]++] = static_cast<uint8_t>(c);
    }
    return ps;
}

constexpr Patterns PATTERNS = make_patterns();

// ---------------------------------------------------------------------------
// Thing names, looked up without regard to case.

struct ThingIndex {
    // Each entry holds its own upper-case copy of the name, so view stays valid only as long as
    // the entry stays where it is; sorting happens before any view is handed out.
    struct Entry {
        std::array<char, MAX_WORD> upper{};
        uint8_t size = 0;
        uint8_t id = 0;
        std::string_view view() const { return {upper.data(), size}; }
    };
    std::array<Entry, THING_COUNT> entries{};
    size_t size = 0;

    ThingIndex() {
        for (int id = 0; id < THING_COUNT; ++id) {
            std::string_view name = thing_name(static_cast<uint8_t>(id));
            // Ids without a usable name are left out and leave no gap, since size only advances
            // for names taken. A name of 16 characters or more cannot be looked up.
            if (name == "[unknown]" || name.empty() || name.size() >= MAX_WORD) continue;
            Entry& e = entries[size++];
            for (size_t i = 0; i < name.size(); ++i) e.upper[i] = to_upper(name[i]);
            e.size = static_cast<uint8_t>(name.size());
            e.id = static_cast<uint8_t>(id);
        }
        std::sort(entries.begin(), entries.begin() + static_cast<long>(size),
                  [](const Entry& a, const Entry& b) { return a.view() < b.view(); });
    }

    // Gives the thing's id, or -1 for a word that names none. The search needs the order the
    // constructor made.
    int find(std::string_view w) const {
        if (w.size() >= MAX_WORD) return -1;
        char up[MAX_WORD];
        for (size_t i = 0; i < w.size(); ++i) up[i] = to_upper(w[i]);
        std::string_view key(up, w.size());
        auto it = std::lower_bound(entries.begin(), entries.begin() + static_cast<long>(size), key,
                                   [](const Entry& e, std::string_view k) { return e.view() < k; });
        if (it != entries.begin() + static_cast<long>(size) && it->view() == key) return it->id;
        return -1;
    }
};

// The catalogue's names are constant; the index over them is built once.
const ThingIndex& thing_index_table() {
    // Built on the first call; the language makes that initialisation happen once even with
    // several threads.
    static const ThingIndex index;
    return index;
}

// ---------------------------------------------------------------------------
// The token list

enum class ItemType : uint8_t { KEYWORD, IMMEDIATE, STRING };
// What an immediate stands for, where that limits the slot it may face: the
// three values a thing name gives face only a colour, a thing and a param.
enum class Origin : uint8_t { PLAIN, THING_COLOR, THING, THING_PARAM };

// One element of the line, to face one token of a template. The text is a view into the caller's
// line or the pool in Tokens, so both must outlive the item.
struct Item {
    ItemType type;
    Origin origin;
    bool color_word;        // written as c.. (suppresses a thing's default colour)
    bool default_param;     // a thing's p?? that a following p word replaces
    uint16_t value;         // keyword id or immediate
    std::string_view text;  // a string's characters
};

// Well above MAX_PATTERN, so a line that overflows the list could not have matched a template
// anyway.
constexpr int MAX_ITEMS = 64;
constexpr size_t STRING_POOL = 512;

// Collects the items of one line. Overflow of items, string length or pool clears ok, which is
// never set again, and try_assemble_line then refuses the line. A copy of this object would still
// have items pointing into the first one's pool.
class Tokens {
public:
    bool ok = true;

    void push(const Item& item) {
        if (count_ >= MAX_ITEMS) {
            ok = false;
            return;
        }
        items_[count_++] = item;
        // A new parameter ends a condition's wait for its direction. Keywords do not, so a
        // direction may still reach the condition across a keyword.
        if (item.type != ItemType::KEYWORD) {
            last_param_ = count_ - 1;
            waiting_condition_ = false;
        }
    }
    void keyword(uint16_t id) {
        push(Item{ItemType::KEYWORD, Origin::PLAIN, false, false, id, {}});
    }
    void immediate(uint16_t v, Origin origin = Origin::PLAIN) {
        push(Item{ItemType::IMMEDIATE, origin, false, false, v, {}});
    }
    void string(std::string_view text) {
        // A string that is too long makes the whole line fail; it is not cut short.
        if (text.size() > MAX_STRING_CHARS) {
            ok = false;
            return;
        }
        push(Item{ItemType::STRING, Origin::PLAIN, false, false, 0, text});
    }
    // A copy of `text` with every double quote turned into a single quote.
    std::string_view requote(std::string_view text) {
        // Text without a double quote is returned as it is and uses no pool space.
        if (text.find('"') == std::string_view::npos) return text;
        if (text.size() > STRING_POOL - pool_used_) {
            ok = false;
            return {};
        }
        char* out = pool_.data() + pool_used_;
        for (size_t i = 0; i < text.size(); ++i) out[i] = text[i] == '"' ? '\'' : text[i];
        pool_used_ += text.size();
        return {out, text.size()};
    }

    // Null for an empty list, which classify_word meets when a thing name or param word comes
    // first.
    Item* last() { return count_ > 0 ? &items_[count_ - 1] : nullptr; }
    // Call this right after pushing the condition: push clears the flag, and last_param_ must be
    // the condition's own index.
    void mark_condition_waiting() { waiting_condition_ = true; }
    void mark_condition_filled() { waiting_condition_ = false; }
    // The condition emitted last, while it still waits for its direction.
    Item* waiting_condition() { return waiting_condition_ ? &items_[last_param_] : nullptr; }

    int count() const { return count_; }
    const Item& operator[](int i) const { return items_[i]; }

private:
    // Left uninitialised: only the first count_ items and pool_used_ chars
    // are ever read, and a line is assembled in a fraction of a microsecond.
    std::array<Item, MAX_ITEMS> items_;
    int count_ = 0;
    int last_param_ = -1;
    bool waiting_condition_ = false;
    std::array<char, STRING_POOL> pool_;
    size_t pool_used_ = 0;
};

constexpr bool is_separator(char c) {
    return c == ' ' || c == ',' || c == ';';
}
// These characters end a word even without a space: ab>=5 becomes ab, >= and 5.
constexpr bool is_operator_char(char c) {
    return c == '!' || c == '=' || c == '<' || c == '>';
}
// Every character listed must also stand in KEYWORDS, because special_line uses the result of
// looking it up without a test.
constexpr bool is_special_first(char c) {
    return c == '[' || c == '.' || c == '*' || c == '/' || c == ':' || c == '|' || c == '%' ||
           c == '&';
}
constexpr int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
constexpr bool hex_or_query(char c) {
    return c == '?' || hex_value(c) >= 0;
}

// A colour word: c followed by one or two hex digits or question marks.
bool colour_word(std::string_view w, uint16_t& value) {
    // The length test comes first, so an empty word is never indexed. Any word of this shape is a
    // colour if no earlier test took it: cab would be 0xAB, 171.
    if (w.size() < 2 || w.size() > 3 || (w[0] != 'c' && w[0] != 'C')) return false;
    for (size_t i = 1; i < w.size(); ++i)
        if (!hex_or_query(w[i])) return false;
    // A single digit is the value itself, so c4 is 4, the same as c04.
    if (w.size() == 2) {
        value = w[1] == '?' ? COLOR_ANY : static_cast<uint16_t>(hex_value(w[1]));
        return true;
    }
    // The first digit is the background and the second the foreground. c1F is 1 * 16 + 15 = 31,
    // c?F is COLOR_ANY_BACKGROUND + 15, and c1? is COLOR_ANY_FOREGROUND + 1.
    bool bq = w[1] == '?', fq = w[2] == '?';
    if (bq && fq) value = COLOR_ANY;
    else if (bq) value = static_cast<uint16_t>(COLOR_ANY_BACKGROUND + hex_value(w[2]));
    else if (fq) value = static_cast<uint16_t>(COLOR_ANY_FOREGROUND + hex_value(w[1]));
    else value = static_cast<uint16_t>(hex_value(w[1]) * 16 + hex_value(w[2]));
    return true;
}

// A param word: p followed by one or two hex digits or question marks.
bool param_word(std::string_view w, uint16_t& value) {
    if (w.size() < 2 || w.size() > 3 || (w[0] != 'p' && w[0] != 'P')) return false;
    uint16_t v = 0;
    bool any = false;
    for (size_t i = 1; i < w.size(); ++i) {
        if (!hex_or_query(w[i])) return false;
        if (w[i] == '?') any = true;
        else v = static_cast<uint16_t>(v * 16 + hex_value(w[i]));
    }
    // One question mark makes the whole param match anything: p?5 gives PARAM_ANY, while p1F gives
    // 31.
    value = any ? PARAM_ANY : v;
    return true;
}

// A hexadecimal number: $ and one to four hex digits.
bool hex_number(std::string_view w, uint16_t& value) {
    // At most four digits after the $, so the value fits 16 bits without wrapping.
    if (w.size() < 2 || w.size() > 5 || w[0] != '$') return false;
    unsigned v = 0;
    for (size_t i = 1; i < w.size(); ++i) {
        int d = hex_value(w[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

// A decimal number: an optional minus and one to five decimal digits, modulo 65536.
bool decimal_number(std::string_view w, uint16_t& value) {
    bool negative = !w.empty() && w[0] == '-';
    std::string_view digits = negative ? w.substr(1) : w;
    // A lone minus has no digits and is refused here, so it ends up as a string.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    // -1 gives 65536 - 1 = 65535, and 70000 wraps to 4464. For -0 the difference is 65536, which
    // the cast brings back to 0.
    value = static_cast<uint16_t>(negative ? 65536u - (v & 0xFFFF) : v);
    return true;
}

// Classifies an unquoted word or operator token, the first test that fits
// deciding: keyword, direction, modifier, thing, item / equality / condition,
// colour word, param word, hexadecimal, decimal, and else a string.
void classify_word(Tokens& list, uint16_t& modifiers, std::string_view w) {
    // The order of the tests below is part of the language: a word that fits several takes the
    // first meaning, and later ones are never tried.
    const WordEntry* e = find_word(w);
    if (e && e->cls == WordClass::KEYWORD) return list.keyword(e->value);
    if (e && e->cls == WordClass::DIRECTION) {
        // Modifiers read before the direction are added to it and then used up, so they do not
        // carry over to a second direction.
        uint16_t v = static_cast<uint16_t>(modifiers + e->value);
        modifiers = 0;
        if (Item* cond = list.waiting_condition()) {
            // The direction joins the condition in one value, condition in the low byte and
            // direction in the high byte, and no item of its own is added: condition 5 with SOUTH
            // gives 5 + 2 * 256 = 517.
            cond->value = static_cast<uint16_t>((cond->value & 0xFF) | (v << 8));
            list.mark_condition_filled();
            return;
        }
        return list.immediate(v);
    }
    // A modifier adds no item; it only waits in the caller's variable for the next direction.
    if (e && e->cls == WordClass::MODIFIER) {
        modifiers = static_cast<uint16_t>(modifiers + e->value);
        return;
    }
    int thing = thing_index_table().find(w);
    if (thing >= 0) {
        // A thing name stands for colour, thing and param. The colour is left out when the item
        // before can already fill that slot: a colour word, or a string, which may name a counter.
        Item* prev = list.last();
        bool coloured = prev && (prev->type == ItemType::STRING ||
                                 (prev->type == ItemType::IMMEDIATE && prev->color_word));
        if (!coloured) list.immediate(COLOR_ANY, Origin::THING_COLOR);
        list.immediate(static_cast<uint16_t>(thing), Origin::THING);
        list.immediate(PARAM_ANY, Origin::THING_PARAM);
        list.last()->default_param = true;
        return;
    }
    if (e && e->cls == WordClass::CONDITION) {
        list.immediate(e->value);
        // Must follow the push above, which clears the waiting flag.
        list.mark_condition_waiting();
        return;
    }
    if (e && (e->cls == WordClass::ITEM || e->cls == WordClass::EQUALITY))
        return list.immediate(e->value);
    uint16_t v = 0;
    if (colour_word(w, v)) {
        list.immediate(v);
        list.last()->color_word = true;
        return;
    }
    if (param_word(w, v)) {
        Item* prev = list.last();
        // The param word takes the place of the default the thing name just added, keeping the
        // count at three items. Clearing the flag makes a second param word an item of its own.
        if (prev && prev->default_param) {
            prev->value = v;
            prev->default_param = false;
            return;
        }
        return list.immediate(v);
    }
    if (hex_number(w, v) || decimal_number(w, v)) return list.immediate(v);
    list.string(w);
}

// Stage 2: tokens, filler words dropped, each token classified.
void tokenise(std::string_view text, Tokens& list) {
    // Kept across the loop because a modifier and its direction are separate tokens.
    uint16_t modifiers = 0;
    size_t i = 0, n = text.size();
    while (i < n && list.ok) {
        char c = text[i];
        if (is_separator(c)) {
            ++i;
            continue;
        }
        if (c == '"') {
            // A missing closing quote takes the rest of the line as the string. Quoted text is
            // never looked up, so a quoted keyword or number stays a string.
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) end = n;
            list.string(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            // Unlike double quotes, the apostrophes stay in the token. 'A' is three characters
            // long and gives the immediate 65, while 'AB' becomes a string that still has its
            // apostrophes.
            size_t stop = end == std::string_view::npos ? n : end + 1;
            std::string_view tok = list.requote(text.substr(i, stop - i));
            if (tok.size() == 3 && tok[0] == '\'' && tok[2] == '\'')
                list.immediate(static_cast<uint8_t>(tok[1]));
            else list.string(tok);
            i = stop;
            continue;
        }
        size_t start = i;
        // A run of operator characters is one token, so >= is looked up whole and not as > and =.
        if (is_operator_char(c)) {
            while (i < n && is_operator_char(text[i])) ++i;
        } else {
            while (i < n && !is_separator(text[i]) && text[i] != '"' && text[i] != '\'' &&
                   !is_operator_char(text[i]))
                ++i;
        }
        std::string_view w = text.substr(start, i - start);
        const WordEntry* e = find_word(w);
        // Skipped before classification, so a filler word between a condition and its direction,
        // or between a thing and its param, does not separate them.
        if (e && e->cls == WordClass::FILLER) continue;
        classify_word(list, modifiers, w);
    }
}

// Stage 1: a line starting with a special character is that character and one
// string made of the rest.
void special_line(std::string_view text, Tokens& list) {
    // Only called when is_special_first holds, and each of those characters is a keyword, so the
    // lookup finds an entry.
    const WordEntry* e = find_word(text.substr(0, 1));
    list.keyword(e->value);
    size_t i = 1;
    while (i < text.size() && is_separator(text[i])) ++i;
    std::string_view rest = text.substr(i);
    // With a leading double quote the string ends at the next one and anything after it is
    // ignored. Otherwise the whole rest is taken, trailing spaces included. A character with
    // nothing after it still gets an empty string, so the list has two items either way.
    if (!rest.empty() && rest[0] == '"') {
        size_t end = rest.find('"', 1);
        if (end == std::string_view::npos) end = rest.size();
        list.string(rest.substr(1, end - 1));
    } else {
        list.string(list.requote(rest));
    }
}

// Compares item by item at equal positions. things_as_keywords also lets the keywords PLAYER and
// SCROLL fill a thing slot; try_assemble_line sets it only in its second pass.
bool matches(const Pattern& p, const Tokens& list, bool things_as_keywords) {
    // No template fits in part: a missing or surplus item rules it out.
    if (p.count != list.count()) return false;
    for (int i = 0; i < p.count; ++i) {
        const MatchToken& m = p.tokens[i];
        const Item& it = list[i];
        if (m.kind == 0) {
            if (it.type != ItemType::KEYWORD || it.value != m.keyword) return false;
            continue;
        }
        switch (it.type) {
            case ItemType::KEYWORD:
                if (!(things_as_keywords && m.kind == PARAM_THING &&
                      (it.value == KW_PLAYER || it.value == KW_SCROLL)))
                    return false;
                break;
            case ItemType::STRING:
                // Besides string slots, a string may face the kinds that accept a counter, where
                // it is the counter's name.
                if (m.kind != PARAM_STRING && !kind_accepts_counter(m.kind)) return false;
                break;
            case ItemType::IMMEDIATE:
                if (m.kind == PARAM_STRING) return false;
                // The three values of a thing name may only face their own kinds; otherwise a
                // thing's id could pass for a plain number in some other template of the same
                // length.
                if (it.origin == Origin::THING_COLOR && m.kind != PARAM_COLOR) return false;
                if (it.origin == Origin::THING && m.kind != PARAM_THING) return false;
                if (it.origin == Origin::THING_PARAM && m.kind != PARAM_PARAM) return false;
                break;
        }
    }
    return true;
}

// Writes the matched line's parameters after the command number. It starts at item 1 because the
// first keyword is implied by the command, and other template keywords write nothing for the same
// reason. On failure out is left untouched.
bool frame(uint8_t command, const Tokens& list, AssembledLine& out) {
    LineBuilder line(command);
    for (int i = 1; i < list.count(); ++i) {
        const Item& it = list[i];
        switch (it.type) {
            case ItemType::STRING: line.string(it.text); break;
            case ItemType::IMMEDIATE: line.immediate(it.value); break;
            case ItemType::KEYWORD: {
                // A keyword in a parameter slot is PLAYER or SCROLL standing for
                // the thing; every other keyword faced a keyword of the template.
                const Pattern& p = PATTERNS.by_command[command];
                // Tests the template's slot and not the word, since PLAYER or SCROLL may equally
                // have faced a keyword of the template.
                if (p.tokens[i].kind == PARAM_THING)
                    line.immediate(it.value == KW_PLAYER ? PLAYER : SCROLL);
                break;
            }
        }
    }
    if (!line.finish(MAX_ASSEMBLED_LENGTH)) return false;
    std::copy(line.bytes().begin(), line.bytes().end(), out.bytes.begin());
    out.size = line.size();
    return true;
}

}  // namespace

// Assembles one line of text without reporting errors. Text is only read during the call, and out
// is written only on success, so a caller must not use it after false.
bool try_assemble_line(std::string_view text, AssembledLine& out) {
    size_t i = 0;
    while (i < text.size() && is_separator(text[i])) ++i;
    text.remove_prefix(i);
    // A line of nothing but separators has no first keyword to match, so its three bytes are
    // written directly.
    if (text.empty()) {
        out.bytes[0] = 1;
        out.bytes[1] = CMD_BLANK;
        out.bytes[2] = 1;
        out.size = 3;
        return true;
    }
    // Must live until frame has run, since strings with replaced quotes point into its pool.
    Tokens list;
    if (is_special_first(text[0])) special_line(text, list);
    else tokenise(text, list);
    // The order matters: after an overflow the list is incomplete, and list[0] may only be read
    // when there is an item. A line that starts with a string or number is never a command.
    if (!list.ok || list.count() == 0 || list[0].type != ItemType::KEYWORD) return false;
    uint16_t k = list[0].value;
    // All candidates are tried strictly before any is tried with PLAYER and SCROLL as things, so a
    // template that has the word as a keyword wins even over one with a lower command number.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint16_t j = PATTERNS.first[k]; j < PATTERNS.first[k + 1]; ++j) {
            uint8_t command = PATTERNS.order[j];
            // The first match decides. If framing then fails, the line is refused and no later
            // template is tried.
            if (matches(PATTERNS.by_command[command], list, pass == 1))
                return frame(command, list, out);
        }
    }
    return false;
}

// Adds the error report to try_assemble_line: 0 when the line was assembled, 1 after showing the
// box.
int assemble_line(Reporter& reporter, std::string_view text, AssembledLine& out) {
    if (try_assemble_line(text, out)) return 0;
    error_box(reporter, "Bad robot command", BOX_ERROR, OPT_OK | OPT_HELP, 0x2401);
    return 1;
}

}  // namespace kw
