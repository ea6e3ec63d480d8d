// The command table of the robot language: for each of the 256 command numbers
// its text template, and the word tables (filler words, directions, items,
// equalities, conditions) that the templates and parameters are printed with.
//
// A template is a byte string of tokens separated by single spaces. A token is
// a keyword (upper-case letters or a punctuation word, printed literally), a
// single byte 1..13 (a parameter of that ParamKind; a line stores its
// parameters in the order of these bytes) or a single byte 14..31 (a filler
// word, printed by the disassembler and skipped by the assembler's matcher).
// An empty template marks a number without a text form. One table serves the
// assembler, the disassembler and the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kw {

constexpr int COMMAND_COUNT = 256;

enum ParamKind : uint8_t {
    PARAM_NUMBER = 1,      // immediate (signed 16-bit) or a counter name
    PARAM_STRING = 3,      // string only
    PARAM_CHAR = 4,        // immediate (0..255) or a counter name
    PARAM_COLOR = 5,       // immediate (colour or wildcard) or a counter name
    PARAM_DIR = 7,         // immediate only: direction and modifier bits
    PARAM_ITEM = 8,        // immediate only: 0..8
    PARAM_EQUALITY = 9,    // immediate only: 0..5
    PARAM_CONDITION = 10,  // immediate only: condition in the low byte, direction in the high
    PARAM_THING = 11,      // immediate only: ThingId
    PARAM_PARAM = 12,      // immediate only: 0..255, 256 for any
};

// True for the bytes that stand for a parameter in a template (2, 6 and 13 are
// never used).
constexpr bool is_param_kind(uint8_t b) {
    return b == 1 || b == 3 || b == 4 || b == 5 || (b >= 7 && b <= 12);
}
// Kinds whose parameter may name a counter in place of an immediate.
constexpr bool kind_accepts_counter(uint8_t kind) {
    return kind == PARAM_NUMBER || kind == PARAM_CHAR || kind == PARAM_COLOR;
}

// Filler words: template code = FILLER_FIRST + index. The last one, THERE,
// would be code 32, the space, so it never stands in a template; the assembler
// still drops it.
constexpr uint8_t FILLER_FIRST = 14;
constexpr int FILLER_COUNT = 19;
inline constexpr std::array<std::string_view, FILLER_COUNT> FILLER_WORDS = {
    "A",  "AN", "AS", "FOR", "INTO", "ELSE", "THRU", "THROUGH", "THE",   "TO",
    "IS", "OF", "BY", "AT",  "WITH", "AND",  "FROM", "THEN",    "THERE",
};
constexpr bool is_filler_code(uint8_t b) {
    return b >= FILLER_FIRST && b < FILLER_FIRST + FILLER_COUNT - 1;
}

// Colour values: 0..255 an exact colour byte (background in the high nibble),
// then the wildcards.
constexpr uint16_t COLOR_ANY_BACKGROUND = 0x100;  // + foreground
constexpr uint16_t COLOR_ANY_FOREGROUND = 0x110;  // + background
constexpr uint16_t COLOR_ANY = 0x120;
constexpr uint16_t PARAM_ANY = 256;

// Direction values: the low nibble chooses, the high nibble modifies.
enum Direction : uint8_t {
    DIR_IDLE = 0,
    DIR_NORTH = 1,
    DIR_SOUTH = 2,
    DIR_EAST = 3,
    DIR_WEST = 4,
    DIR_RANDNS = 5,
    DIR_RANDEW = 6,
    DIR_RANDNE = 7,
    DIR_RANDNB = 8,
    DIR_SEEK = 9,
    DIR_RANDANY = 10,
    DIR_BENEATH = 11,
    DIR_ANYDIR = 12,
    DIR_FLOW = 13,
    DIR_NODIR = 14,
    DIR_RANDB = 15,
};
enum DirectionModifier : uint8_t {
    DIR_RANDP = 0x10,
    DIR_CW = 0x20,
    DIR_OPP = 0x40,
    DIR_RANDNOT = 0x80,
};
inline constexpr std::array<std::string_view, 16> DIRECTION_NAMES = {
    "IDLE",   "NORTH", "SOUTH",   "EAST",    "WEST",   "RANDNS", "RANDEW", "RANDNE",
    "RANDNB", "SEEK",  "RANDANY", "BENEATH", "ANYDIR", "FLOW",   "NODIR",  "RANDB",
};
struct ModifierName {
    uint8_t bit;
    std::string_view name;
};
// In the order the disassembler prints them.
inline constexpr std::array<ModifierName, 4> MODIFIER_NAMES = {{
    {DIR_RANDP, "RANDP"},
    {DIR_CW, "CW"},
    {DIR_OPP, "OPP"},
    {DIR_RANDNOT, "RANDNOT"},
}};

constexpr int ITEM_COUNT = 9;
inline constexpr std::array<std::string_view, ITEM_COUNT> ITEM_NAMES = {
    "GEMS", "AMMOS", "TIME", "SCORE", "HEALTHS", "LIVES", "LOBOMBS", "HIBOMBS", "COINS",
};

constexpr int EQUALITY_COUNT = 6;
inline constexpr std::array<std::string_view, EQUALITY_COUNT> EQUALITY_NAMES = {
    "=", "<", ">", ">=", "<=", "!=",
};

enum Condition : uint8_t {
    COND_WALKING = 0,
    COND_SWIMMING = 1,
    COND_FIREWALKING = 2,
    COND_TOUCHING = 3,
    COND_BLOCKED = 4,
    COND_ALIGNED = 5,
    COND_ALIGNEDNS = 6,
    COND_ALIGNEDEW = 7,
    COND_LASTSHOT = 8,
    COND_LASTTOUCH = 9,
    COND_RIGHTPRESSED = 10,
    COND_LEFTPRESSED = 11,
    COND_UPPRESSED = 12,
    COND_DOWNPRESSED = 13,
    COND_SPACEPRESSED = 14,
    COND_DELPRESSED = 15,
    COND_MUSICON = 16,
    COND_PCSFXON = 17,
};
constexpr int CONDITION_COUNT = 18;
inline constexpr std::array<std::string_view, CONDITION_COUNT> CONDITION_NAMES = {
    "WALKING",   "SWIMMING",    "FIREWALKING",  "TOUCHING",   "BLOCKED",      "ALIGNED",
    "ALIGNEDNS", "ALIGNEDEW",   "LASTSHOT",     "LASTTOUCH",  "RIGHTPRESSED", "LEFTPRESSED",
    "UPPRESSED", "DOWNPRESSED", "SPACEPRESSED", "DELPRESSED", "MUSICON",      "PCSFXON",
};
// The conditions that read a direction from the high byte of their value.
constexpr bool condition_takes_direction(uint8_t condition) {
    return condition == COND_WALKING || condition == COND_TOUCHING || condition == COND_BLOCKED ||
           condition == COND_LASTSHOT || condition == COND_LASTTOUCH;
}

// Command numbers the rest of the program names.
enum CommandNumber : uint8_t {
    CMD_END = 0,
    CMD_BLANK = 47,
    CMD_LABEL = 106,
    CMD_COMMENT = 107,
    CMD_ZAPPED_LABEL = 108,
};

// Parameters a line of one command carries at most (CHAR EDIT has 15).
constexpr int MAX_TEMPLATE_PARAMS = 15;

struct CommandInfo {
    std::string_view text;  // the template bytes; empty: no text form
    uint8_t param_count = 0;
    std::array<uint8_t, MAX_TEMPLATE_PARAMS> kinds{};  // ParamKind of each parameter, in order
};

// The template and parameter kinds of a command number.
const CommandInfo& command_info(uint8_t command);
inline std::string_view command_template(uint8_t command) {
    return command_info(command).text;
}
// The kind of parameter k (from 1) of a command, or 0 when it has none.
uint8_t command_param_kind(uint8_t command, int k);

// Splits a template into its tokens; each call yields the next token, empty at
// the end. Tokens of one byte below 32 are parameter kinds or filler codes.
class TemplateTokens {
public:
    explicit constexpr TemplateTokens(std::string_view text) : text_(text) {}
    constexpr std::string_view next() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ') ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace kw
