// The command table's data, compiled from the templates' written notation
// when the program is compiled. Included by the units that need the table in
// constant expressions (the command table itself and the assembler's match
// patterns); everything else uses robot/command_table.h.
//
// The templates are written in the notation of the language's documentation
// (upper-case keywords, lower-case filler words, {kind} for parameters), so
// that the table reads like the documentation and a typo fails the build.
#pragma once

#include <cstddef>

#include "robot/command_table.h"

namespace kw {
namespace command_table_detail {

// Turns the written notation of the commands into compact byte templates while the program is
// being compiled, so nothing is parsed at run time. Data flows one way: ROWS goes through
// compile_all, which hands each notation to compile_template, and the results form TEMPLATES. From
// that, make_info builds INFO, whose entries view the bytes held in TEMPLATES instead of copying
// them. The declarations must therefore stay in this order, and both tables are indexed by command
// number, not by position in ROWS. Numbers without a row keep an empty template with no
// parameters.
struct CommandRow {
    // Used directly as the index into the finished table, so rows may stand in any order, but a
    // number may appear only once.
    uint8_t number;
    std::string_view notation;
};

// Every command number with a text form. Number 47 is the blank line: it has
// an empty template like the numbers missing here.
inline constexpr CommandRow ROWS[] = {
    {0, "END"},
    {1, "DIE"},
    {2, "WAIT {number}"},
    {3, "CYCLE {number}"},
    {4, "GO {dir} {number}"},
    {5, "WALK {dir}"},
    {6, "BECOME {color} {thing} {param}"},
    {7, "CHAR {char}"},
    {8, "COLOR {color}"},
    {9, "GOTOXY {number} {number}"},
    {10, "SET {string} to {number}"},
    {11, "INC {string} by {number}"},
    {12, "DEC {string} by {number}"},
    {16, "IF {string} {equality} {number} {string}"},
    {18, "IF {condition} {string}"},
    {19, "IF NOT {condition} {string}"},
    {20, "IF ANY {color} {thing} {param} {string}"},
    {21, "IF NO {color} {thing} {param} {string}"},
    {22, "IF {color} {thing} {param} to {dir} {string}"},
    {23, "IF NOT {color} {thing} {param} to {dir} {string}"},
    {24, "IF {color} {thing} {param} at {number} {number} {string}"},
    {25, "IF at {number} {number} {string}"},
    {26, "IF {dir} of PLAYER is {color} {thing} {param} {string}"},
    {27, "DOUBLE {string}"},
    {28, "HALF {string}"},
    {29, "GOTO {string}"},
    {30, "SEND {string} to {string}"},
    {31, "EXPLODE {number}"},
    {32, "PUT {color} {thing} {param} to {dir}"},
    {33, "GIVE {number} {item}"},
    {34, "TAKE {number} {item}"},
    {35, "TAKE {number} {item} else {string}"},
    {36, "ENDGAME"},
    {37, "ENDLIFE"},
    {38, "MOD {string}"},
    {39, "SAM {number} {string}"},
    {40, "VOLUME {number}"},
    {41, "END MOD"},
    {42, "END SAM"},
    {43, "PLAY {string}"},
    {44, "END PLAY"},
    {45, "WAIT to PLAY {string}"},
    {46, "WAIT to PLAY"},
    {48, "SFX {number}"},
    {49, "PLAY SFX {string}"},
    {50, "OPEN to {dir}"},
    {51, "LOCKSELF"},
    {52, "UNLOCKSELF"},
    {53, "SEND to {dir} to {string}"},
    {54, "ZAP {string} {number}"},
    {55, "RESTORE {string} {number}"},
    {56, "LOCKPLAYER"},
    {57, "UNLOCKPLAYER"},
    {58, "LOCKPLAYER NS"},
    {59, "LOCKPLAYER EW"},
    {60, "LOCKPLAYER ATTACK"},
    {61, "MOVE PLAYER to {dir}"},
    {62, "MOVE PLAYER to {dir} else {string}"},
    {63, "PUT PLAYER at {number} {number}"},
    {66, "IF PLAYER at {number} {number} {string}"},
    {67, "PUT PLAYER to {dir}"},
    {68, "TRY {dir} else {string}"},
    {69, "ROTATECW"},
    {70, "ROTATECCW"},
    {71, "SWITCH {dir} with {dir}"},
    {72, "SHOOT {dir}"},
    {73, "LAYBOMB {dir}"},
    {74, "LAYBOMB HIGH {dir}"},
    {75, "SHOOTMISSILE {dir}"},
    {76, "SHOOTSEEKER {dir}"},
    {77, "SPITFIRE {dir}"},
    {78, "LAZERWALL to {dir} for {number}"},
    {79, "PUT {color} {thing} {param} at {number} {number}"},
    {80, "DIE as an ITEM"},
    {81, "SEND at {number} {number} to {string}"},
    {82, "COPYROBOT {string}"},
    {83, "COPYROBOT at {number} {number}"},
    {84, "COPYROBOT to {dir}"},
    {85, "DUPLICATE SELF to {dir}"},
    {86, "DUPLICATE SELF at {number} {number}"},
    {87, "BULLETN is {char}"},
    {88, "BULLETS is {char}"},
    {89, "BULLETE is {char}"},
    {90, "BULLETW is {char}"},
    {91, "GIVEKEY {color}"},
    {92, "GIVEKEY {color} else {string}"},
    {93, "TAKEKEY {color}"},
    {94, "TAKEKEY {color} else {string}"},
    {95, "INC {string} by RANDOM {number} through {number}"},
    {96, "DEC {string} by RANDOM {number} through {number}"},
    {97, "SET {string} to RANDOM {number} through {number}"},
    {98, "TRADE {number} {item} for {number} {item} else {string}"},
    {99, "SEND to {dir} of PLAYER to {string}"},
    {100, "PUT {color} {thing} {param} to {dir} of PLAYER"},
    {101, "/ {string}"},
    {102, "* {string}"},
    {103, "[ {string}"},
    {104, "? {string} {string}"},
    {105, "? {string} {string} {string}"},
    {106, ": {string}"},
    {107, ". {string}"},
    {108, "| {string}"},
    {109, "TELEPORT PLAYER to {string} at {number} {number}"},
    {110, "SCROLLVIEW to {dir} for {number}"},
    {111, "INPUT STRING {string}"},
    {112, "IF STRING is {string} {string}"},
    {113, "IF STRING is NOT {string} {string}"},
    {114, "IF STRING MATCHES {string} {string}"},
    {115, "PLAYER CHAR is {char}"},
    {116, "% {string}"},
    {117, "& {string}"},
    {118, "MOVE ALL {color} {thing} {param} to {dir}"},
    {119, "COPY at {number} {number} to {number} {number}"},
    {120, "SET EDGE COLOR to {color}"},
    {121, "BOARD to {dir} is {string}"},
    {122, "BOARD to {dir} is NONE"},
    {123,
     "CHAR EDIT {char} to {number} {number} {number} {number} {number} {number} {number} {number} "
     "{number} {number} {number} {number} {number} {number}"},
    {124, "BECOME PUSHABLE"},
    {125, "BECOME NONPUSHABLE"},
    {126, "BLIND for {number}"},
    {127, "FIREWALKER for {number}"},
    {128, "FREEZETIME for {number}"},
    {129, "SLOWTIME for {number}"},
    {130, "WIND for {number}"},
    {131, "AVALANCHE"},
    {132, "COPY {dir} to {dir}"},
    {133, "BECOME a LAVAWALKER"},
    {134, "BECOME a NONLAVAWALKER"},
    {135, "CHANGE from {color} {thing} {param} to {color} {thing} {param}"},
    {136, "PLAYERCOLOR is {color}"},
    {137, "BULLETCOLOR is {color}"},
    {138, "MISSILECOLOR is {color}"},
    {139, "MESSAGE ROW is {number}"},
    {140, "REL to SELF"},
    {141, "REL to PLAYER"},
    {142, "REL to COUNTERS"},
    {143, "CHANGE CHAR of ID {number} to {char}"},
    {144, "JUMP to MOD ORDER {number}"},
    {145, "ASK {string}"},
    {146, "FILLHEALTH"},
    {147, "CHANGE THICK ARROW CHAR for {dir} to {char}"},
    {148, "CHANGE THIN ARROW CHAR for {dir} to {char}"},
    {149, "SET MAXHEALTH to {number}"},
    {150, "SAVE PLAYER POSITION"},
    {151, "RESTORE PLAYER POSITION"},
    {152, "EXCHANGE PLAYER POSITION"},
    {153, "SET MESG COLUMN {number}"},
    {154, "CENTER MESG"},
    {155, "CLEAR MESG"},
    {156, "RESETVIEW"},
    {157, "MOD SAM {number} {number}"},
    {159, "SCROLLBASE COLOR {color}"},
    {160, "SCROLLCORNER COLOR {color}"},
    {161, "SCROLLTITLE COLOR {color}"},
    {162, "SCROLLPOINTER COLOR {color}"},
    {163, "SCROLLARROW COLOR {color}"},
    {164, "VIEWPORT at {number} {number}"},
    {165, "VIEWPORT SIZE {number} by {number}"},
    {168, "SAVE PLAYER POSITION to {number}"},
    {169, "RESTORE PLAYER POSITION from {number}"},
    {170, "EXCHANGE PLAYER POSITION with {number}"},
    {171, "RESTORE PLAYER POSITION from {number} and DUPLICATE SELF"},
    {172, "EXCHANGE PLAYER POSITION with {number} and DUPLICATE SELF"},
    {173, "PLAYER BULLETN is {char}"},
    {174, "PLAYER BULLETS is {char}"},
    {175, "PLAYER BULLETE is {char}"},
    {176, "PLAYER BULLETW is {char}"},
    {177, "NEUTRAL BULLETN is {char}"},
    {178, "NEUTRAL BULLETS is {char}"},
    {179, "NEUTRAL BULLETE is {char}"},
    {180, "NEUTRAL BULLETW is {char}"},
    {181, "ENEMY BULLETN is {char}"},
    {182, "ENEMY BULLETS is {char}"},
    {183, "ENEMY BULLETE is {char}"},
    {184, "ENEMY BULLETW is {char}"},
    {185, "PLAYER BULLETCOLOR is {color}"},
    {186, "NEUTRAL BULLETCOLOR is {color}"},
    {187, "ENEMY BULLETCOLOR is {color}"},
    {193, "REL SELF FIRST"},
    {194, "REL SELF LAST"},
    {195, "REL PLAYER FIRST"},
    {196, "REL PLAYER LAST"},
    {197, "REL COUNTERS FIRST"},
    {198, "REL COUNTERS LAST"},
    {199, "MOD FADE OUT"},
    {200, "MOD FADE IN {string}"},
    {201, "COPY BLOCK at {number} {number} for {number} {number} to {number} {number}"},
    {202, "CLIP INPUT"},
    {203, "PUSH {dir}"},
    {204, "SCROLL CHAR {char} to {dir}"},
    {205, "FLIP CHAR {char} to {dir}"},
    {206, "COPY CHAR {char} to {char}"},
    {210, "CHANGE SFX {number} to {string}"},
    {211, "COLOR INTENSITY at {number} PERCENT"},
    {212, "COLOR INTENSITY of {number} is at {number} PERCENT"},
    {213, "COLOR FADE OUT"},
    {214, "COLOR FADE IN"},
    {215, "SET COLOR {number} to {number} {number} {number}"},
    {216, "LOAD CHAR SET {string}"},
    {217, "MULTIPLY {string} by {number}"},
    {218, "DIVIDE {string} by {number}"},
    {219, "MODULO {string} by {number}"},
    {220, "PLAYER CHAR for {dir} is {char}"},
    {222, "LOAD PALETTE {string}"},
    {224, "MOD FADE to {number} by {number}"},
    {225, "SCROLLVIEW POSITION to {number} {number}"},
    {226, "SWAP to WORLD {string}"},
    {227, "IF ALIGNEDROBOT with {string} {string}"},
    {229, "LOCKSCROLL"},
    {230, "UNLOCKSCROLL"},
    {231, "IF FIRST STRING is {string} {string}"},
    {232, "PERSISTENT GO {string}"},
    {233, "WAIT for MOD FADE"},
    {235, "ENABLE SAVING"},
    {236, "DISABLE SAVING"},
    {237, "ENABLE SENSORONLY SAVING"},
    {238, "STATUS COUNTER {number} is {string}"},
    {239, "OVERLAY ON"},
    {240, "OVERLAY STATIC"},
    {241, "OVERLAY TRANSPARENT"},
    {242, "PUT {color} {char} OVERLAY at {number} {number}"},
    {243, "COPY OVERLAY BLOCK at {number} {number} for {number} {number} to {number} {number}"},
    {245, "CHANGE OVERLAY from {color} {char} to {color} {char}"},
    {246, "CHANGE OVERLAY from {color} to {color}"},
    {247, "WRITE OVERLAY {color} {string} at {number} {number}"},
    {251, "LOOP START"},
    {252, "LOOP for {number}"},
    {253, "ABORT LOOP"},
    {254, "DISABLE MESG EDGE"},
    {255, "ENABLE MESG EDGE"},
};

// Room for one compiled template, not for its notation, which may be longer because a {kind} or
// filler word shrinks to one byte. CHAR EDIT takes 41 bytes: 9 for its two keywords, 2 for the
// space and {char}, 2 for the space and "to", and 28 for fourteen numbers with their spaces.
constexpr size_t TEMPLATE_BYTES = 64;

// One compiled template in fixed-size arrays, because a constexpr variable can't keep heap memory
// such as a string might need. "GO {dir} {number}" becomes six bytes: G, O, a space, the dir kind,
// a space, the number kind, with param_count 2.
struct TemplateStore {
    std::array<char, TEMPLATE_BYTES> bytes{};
    // The used length of bytes. What follows is zero filling, not a terminator to search for, so
    // readers must go by this count.
    uint8_t size = 0;
    uint8_t param_count = 0;
    // The parameter kinds from left to right, the first at index 0. Entries from param_count on
    // stay 0. The same codes also stand in bytes, at the places where the parameters occur.
    std::array<uint8_t, MAX_TEMPLATE_PARAMS> kinds{};
};

struct KindName {
    std::string_view name;
    uint8_t kind;
};
// The words allowed between braces. A new kind needs an entry here before a row can use it, and
// its code must not be 0, which compile_template takes to mean that no name matched.
constexpr KindName KIND_NAMES[] = {
    {"number", PARAM_NUMBER},     {"string", PARAM_STRING},
    {"char", PARAM_CHAR},         {"color", PARAM_COLOR},
    {"dir", PARAM_DIR},           {"item", PARAM_ITEM},
    {"equality", PARAM_EQUALITY}, {"condition", PARAM_CONDITION},
    {"thing", PARAM_THING},       {"param", PARAM_PARAM},
};

// Decides whether a token is a filler word. A single character outside a to z makes it fail, so
// keywords and signs such as "/" or "%" are kept as literal text instead.
constexpr bool all_lower(std::string_view w) {
    for (char c : w)
        if (c < 'a' || c > 'z') return false;
    // An empty token has no letter to reject it in the loop, so it is turned down here.
    return !w.empty();
}

// Compares without changing either string. The first argument must already be all lower case, as
// the subtraction is right only for a to z: "to" equals "TO" since 't' - 'a' + 'A' is 'T'.
constexpr bool equal_upper(std::string_view lower, std::string_view upper) {
    // Besides settling unequal lengths early, this keeps the loop's index inside upper.
    if (lower.size() != upper.size()) return false;
    for (size_t i = 0; i < lower.size(); ++i)
        if (lower[i] - 'a' + 'A' != upper[i]) return false;
    return true;
}

// A failure here is a mistake in ROWS; throwing makes it a compile error.
constexpr TemplateStore compile_template(std::string_view notation) {
    TemplateStore out;
    TemplateTokens tokens(notation);
    size_t n = 0;
    // Every output byte passes through here, so this one check guards the whole array. It comes
    // before the write, which lets a template fill exactly 64 bytes and refuses the 65th.
    auto put = [&](char c) {
        if (n >= TEMPLATE_BYTES) throw "template too long";
        out.bytes[n++] = c;
    };
    // An empty token marks the end of the notation, so an empty notation would yield a template of
    // size 0.
    for (std::string_view tok = tokens.next(); !tok.empty(); tok = tokens.next()) {
        // Separators are put before each token except the first, which leaves no space at the end
        // and exactly one between tokens, however the notation was spaced.
        if (n > 0) put(' ');
        if (tok.front() == '{') {
            uint8_t kind = 0;
            // The name is compared without its first and last characters. The size test keeps size
            // - 2 from wrapping round for a lone "{", and "{}" gives an empty name that matches no
            // entry.
            for (const KindName& k : KIND_NAMES)
                if (tok.size() >= 2 && tok.substr(1, tok.size() - 2) == k.name) kind = k.kind;
            // The last character needs its own test because the comparison above drops it unseen:
            // "{number)" would otherwise pass as a number.
            if (kind == 0 || tok.back() != '}') throw "unknown parameter kind";
            if (out.param_count >= MAX_TEMPLATE_PARAMS) throw "too many parameters";
            // The kind is recorded twice, here by parameter order and below by its place in the
            // text, so the two must be written together.
            out.kinds[out.param_count++] = kind;
            put(static_cast<char>(kind));
        } else if (all_lower(tok)) {
            // Starts at -1 so that a word not found can be told from any code, including the one
            // for index 0.
            int code = -1;
            // The last entry of FILLER_WORDS is left out of the search, so a notation can't name
            // it.
            for (int i = 0; i < FILLER_COUNT - 1; ++i)
                if (equal_upper(tok, FILLER_WORDS[i])) code = FILLER_FIRST + i;
            if (code < 0) throw "unknown filler word";
            put(static_cast<char>(code));
        } else {
            for (char c : tok) put(c);
        }
    }
    // The narrowing loses nothing, since put never lets n go above 64.
    out.size = static_cast<uint8_t>(n);
    return out;
}

// Places each compiled row at its command number. Row {16, ...} is the fourteenth in ROWS but
// lands at index 16, while 13 to 15 keep their defaults.
constexpr std::array<TemplateStore, COMMAND_COUNT> compile_all() {
    std::array<TemplateStore, COMMAND_COUNT> all{};
    std::array<bool, COMMAND_COUNT> seen{};
    for (const CommandRow& row : ROWS) {
        // Without this check a second row with the same number would silently replace the first. A
        // number beyond the table also fails the build, as constant evaluation doesn't allow an
        // index out of range.
        if (seen[row.number]) throw "command number given twice";
        seen[row.number] = true;
        all[row.number] = compile_template(row.notation);
    }
    return all;
}

// Owns the bytes that INFO's text views point into. It needs static storage for that, and as an
// inline variable it is one object shared by all units that include it.
inline constexpr std::array<TemplateStore, COMMAND_COUNT> TEMPLATES = compile_all();

struct InfoTable {
    std::array<CommandInfo, COMMAND_COUNT> info{};
};

// Has to read TEMPLATES itself, not a copy returned by compile_all: views into a local table would
// dangle once this function returned.
constexpr InfoTable make_info() {
    InfoTable t;
    for (int c = 0; c < COMMAND_COUNT; ++c) {
        // A reference on purpose. Copying the entry would leave the view below pointing at a
        // temporary of this loop.
        const TemplateStore& s = TEMPLATES[c];
        // Cut to the used size, so the zero filling never shows as part of the text. For a number
        // without a row this is a view of length 0.
        t.info[c].text = std::string_view(s.bytes.data(), s.size);
        t.info[c].param_count = s.param_count;
        t.info[c].kinds = s.kinds;
    }
    return t;
}

inline constexpr InfoTable INFO = make_info();

}  // namespace command_table_detail
}  // namespace kw
