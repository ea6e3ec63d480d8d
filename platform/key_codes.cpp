// The PC keyboard's code tables; see key_codes.h.
#include "platform/key_codes.h"

#include <array>
#include <cctype>

namespace kw {

namespace {

using namespace std::string_view_literals;

// US layout by set-1 scan code, without and with Shift ('\0' types nothing).
constexpr std::string_view US_PLAIN =
    "\0\x1b"
    "1234567890-=\x08\x09"
    "qwertyuiop[]\x0d\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 "sv;
// Shifted characters at the same scan-code indexes as US_PLAIN. The sv suffix keeps the embedded
// '\0' entries; a plain C string would end at the first one, and every later index depends on them
// being counted.
constexpr std::string_view US_SHIFT =
    "\0\x1b"
    "!@#$%^&*()_+\x08\x09"
    "QWERTYUIOP{}\x0d\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 "sv;
// One entry for each scan code 0x00 to 0x39, the last being the space bar. Equal sizes let
// us_layout_char check a scan against US_PLAIN alone before it indexes either table.
static_assert(US_PLAIN.size() == 0x3A && US_SHIFT.size() == 0x3A);

// The three letter rows by position on the US layout: Q to P, A to L, Z to M. US_PLAIN holds a
// lower-case letter at each of these codes, which ctrl_key's arithmetic relies on.
bool is_letter_key(uint8_t scan) {
    return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
           (scan >= 0x2C && scan <= 0x32);
}

// Home, Up, PgUp, Left, the middle key, Right, End, Down, PgDn, Insert, Delete:
// the grey keys and the number pad while it does not type digits.
bool is_navigation(uint8_t scan) {
    // The number pad's minus and plus lie inside the Home to Delete range, so they are cut out by
    // name. Callers index 13-entry tables with scan - SCAN_HOME once this has returned true.
    return scan >= SCAN_HOME && scan <= SCAN_DELETE && scan != SCAN_KP_MINUS &&
           scan != SCAN_KP_PLUS;
}

// Searches the unshifted US table, so it finds digits as well as lower-case letters: 'a' gives
// 0x1E, '1' gives 0x02. 0 means not found.
uint8_t scan_of_letter(uint8_t lower) {
    for (uint8_t s = 0; s < US_PLAIN.size(); ++s) {
        if (static_cast<uint8_t>(US_PLAIN[s]) == lower) return s;
    }
    return 0;
}

// Packs a key as the BIOS reports it, scan code in the high byte and character in the low one:
// 0x1E with 'a' makes 0x1E61.
uint16_t word(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

// The key word with Alt held. All but Space carry character 0, so a reader tells them apart by the
// high byte. 0 means the combination gives no key; the number pad's digit keys end there, since
// they are navigation scans without the prefix.
uint16_t alt_key(uint8_t scan, bool extended) {
    if (is_letter_key(scan)) return word(scan, 0);
    // Moves the digit row to codes of its own: 1 (0x02) becomes 0x78 and = (0x0D) becomes 0x83.
    if (scan >= SCAN_1 && scan <= SCAN_EQUALS) return word(static_cast<uint8_t>(scan + 0x76), 0);
    if (scan >= SCAN_F1 && scan <= SCAN_F10) return word(static_cast<uint8_t>(scan + 0x2D), 0);
    if (extended && is_navigation(scan)) {
        // Indexed from Home. The zeros stand at minus, the middle key and plus; the first and last
        // never get here, and the middle key yields 0, no key.
        static constexpr std::array<uint8_t, 13> GREY = {0x97, 0x98, 0x99, 0,    0x9B, 0,   0x9D,
                                                         0,    0x9F, 0xA0, 0xA1, 0xA2, 0xA3};
        return word(GREY[scan - SCAN_HOME], 0);
    }
    switch (scan) {
        case SCAN_F11: return word(0x8B, 0);
        case SCAN_F12: return word(0x8C, 0);
        case SCAN_ESC: return word(0x01, 0);
        case SCAN_BACKSPACE: return word(0x0E, 0);
        case SCAN_TAB: return word(0xA5, 0);
        case SCAN_ENTER: return extended ? word(0xA6, 0) : word(0x1C, 0);
        case SCAN_SPACE: return word(SCAN_SPACE, ' ');
        case SCAN_SLASH: return extended ? word(0xA4, 0) : word(SCAN_SLASH, 0);
        case SCAN_LBRACKET:
        case SCAN_RBRACKET:
        case SCAN_SEMICOLON:
        case SCAN_APOSTROPHE:
        case SCAN_GRAVE:
        case SCAN_BACKSLASH:
        case SCAN_COMMA:
        case SCAN_PERIOD:
        case SCAN_KP_MINUS:
        case SCAN_KP_PLUS: return word(scan, 0);
        case SCAN_KP_STAR: return extended ? 0 : word(SCAN_KP_STAR, 0);
        default: return 0;
    }
}

// The key word with Ctrl held and Alt not. ch serves only to tell a number pad key that types a
// digit from one that navigates.
uint16_t ctrl_key(uint8_t scan, bool extended, uint8_t ch) {
    if (is_letter_key(scan)) {
        const uint8_t lower = static_cast<uint8_t>(US_PLAIN[scan]);
        // Letters become control codes 1 to 26: C has scan 0x2E and gives 0x2E03. The letter comes
        // from US_PLAIN and not from ch, so Shift makes no difference.
        return word(scan, static_cast<uint8_t>(lower - 'a' + 1));
    }
    if (scan >= SCAN_F1 && scan <= SCAN_F10) return word(static_cast<uint8_t>(scan + 0x23), 0);
    // A number pad key that types a digit has its character in ch, skips this table and ends as 0
    // in the switch. The grey keys take the table whatever ch holds.
    if (is_navigation(scan) && (extended || ch == 0)) {
        static constexpr std::array<uint8_t, 13> NAV = {0x77, 0x8D, 0x84, 0,    0x73, 0x8F, 0x74,
                                                        0,    0x75, 0x91, 0x76, 0x92, 0x93};
        return word(NAV[scan - SCAN_HOME], 0);
    }
    switch (scan) {
        case SCAN_F11: return word(0x89, 0);
        case SCAN_F12: return word(0x8A, 0);
        case SCAN_ESC: return word(SCAN_ESC, 0x1B);
        case SCAN_BACKSPACE: return word(SCAN_BACKSPACE, 0x7F);
        case SCAN_TAB: return word(0x94, 0);
        case SCAN_ENTER: return word(SCAN_ENTER, 0x0A);
        case SCAN_SPACE: return word(SCAN_SPACE, ' ');
        // The word is still nonzero because of its scan byte, so it is not mistaken for the 0 that
        // means no key.
        case 0x03: return word(0x03, 0);  // Ctrl+2 types the character 0
        case 0x07: return word(0x07, 0x1E);
        case SCAN_MINUS: return word(SCAN_MINUS, 0x1F);
        case SCAN_LBRACKET: return word(SCAN_LBRACKET, 0x1B);
        case SCAN_RBRACKET: return word(SCAN_RBRACKET, 0x1D);
        case SCAN_BACKSLASH: return word(SCAN_BACKSLASH, 0x1C);
        case SCAN_SLASH: return extended ? word(0x95, 0) : 0;
        case SCAN_KP_STAR: return extended ? 0 : word(0x96, 0);
        case SCAN_KP_MINUS: return word(0x8E, 0);
        case SCAN_KP_PLUS: return word(0x90, 0);
        default: return 0;
    }
}

// The key word with neither Ctrl nor Alt. Shift matters here only for the function keys and Tab;
// for other keys its effect is already in ch.
uint16_t plain_key(uint8_t scan, bool extended, uint8_t mods, uint8_t ch) {
    if (scan >= SCAN_F1 && scan <= SCAN_F10) {
        // F1 (0x3B) gives 0x3B00, and 0x5400 with Shift.
        return word(static_cast<uint8_t>((mods & MOD_SHIFT) ? scan + 0x19 : scan), 0);
    }
    switch (scan) {
        case SCAN_F11: return word((mods & MOD_SHIFT) ? 0x87 : 0x85, 0);
        case SCAN_F12: return word((mods & MOD_SHIFT) ? 0x88 : 0x86, 0);
        case SCAN_ESC: return word(SCAN_ESC, 0x1B);
        case SCAN_BACKSPACE: return word(SCAN_BACKSPACE, 0x08);
        case SCAN_TAB: return (mods & MOD_SHIFT) ? word(SCAN_TAB, 0) : word(SCAN_TAB, 0x09);
        case SCAN_ENTER: return word(SCAN_ENTER, 0x0D);
        default: break;
    }
    // Tested before ch so that a grey key always reports character 0. A number pad key typing '7'
    // has ch set, passes on and gives 0x4737.
    if (is_navigation(scan) && (extended || ch == 0)) return word(scan, 0);
    // A character without a key of its own arrives with scan 0 and leaves as the bare character in
    // the low byte.
    if (ch != 0) return word(scan, ch);
    return 0;
}

}  // namespace

// Keys that share a scan code differ by the extended flag: usage 40 (Enter) and 88 (number pad
// Enter) both give 0x1C, the second extended. Usages without a key, such as 72, have 0 in the
// table.
KeyScan scan_of_usb_usage(uint16_t usage) {
    // USB usage 4..99: letters, digits, the main block, function keys, the
    // grey keys and the number pad.
    static constexpr std::array<uint8_t, 100> MAIN = {
        0,    0,    0,    0,    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,
        0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x1C, 0x01, 0x0E, 0x0F, 0x39,
        0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35, 0x3A, 0x3B, 0x3C,
        0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x37, 0x46, 0,    0x52, 0x47,
        0x49, 0x53, 0x4F, 0x51, 0x4D, 0x4B, 0x50, 0x48, 0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C, 0x4F,
        0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53};
    if (usage < MAIN.size()) {
        // Print Screen (70), the grey block (73..82), keypad / (84) and Enter (88).
        const bool extended =
            usage == 70 || (usage >= 73 && usage <= 82) || usage == 84 || usage == 88;
        return {MAIN[usage], MAIN[usage] != 0 && extended};
    }
    // The modifiers start at 224, far past the table. Right Ctrl and right Alt repeat the left
    // key's scan with the prefix, while right Shift has a scan of its own and needs none.
    switch (usage) {
        case 100: return {SCAN_OEM_102, false};
        case 101: return {SCAN_MENU, true};
        case 224: return {SCAN_CTRL, false};
        case 225: return {SCAN_LSHIFT, false};
        case 226: return {SCAN_ALT, false};
        case 227: return {SCAN_LWIN, true};
        case 228: return {SCAN_CTRL, true};
        case 229: return {SCAN_RSHIFT, false};
        case 230: return {SCAN_ALT, true};
        case 231: return {SCAN_RWIN, true};
        default: return {};
    }
}

// Print Screen shares its scan with the number pad's star and is known by the prefix; with Alt
// held a PC keyboard sends the SysRq code instead.
bool is_print_screen(uint8_t scan, bool extended) {
    return (scan == SCAN_KP_STAR && extended) || scan == SCAN_SYSREQ;
}

// Keys that never produce a key word by themselves; bios_key drops them first. The switch
// disregards extended, so the right-hand Ctrl and Alt count too.
bool is_modifier_or_lock(uint8_t scan, bool extended) {
    switch (scan) {
        case SCAN_LSHIFT:
        case SCAN_RSHIFT:
        case SCAN_CTRL:
        case SCAN_ALT:
        case SCAN_CAPSLOCK:
        case SCAN_NUMLOCK:
        case SCAN_SCROLLLOCK: return true;
        default: return is_print_screen(scan, extended);
    }
}

// Also true for the middle key and the decimal point. It tells which key it is, not whether Num
// Lock makes it type a digit.
bool is_keypad_digit(uint8_t scan, bool extended) {
    return !extended && is_navigation(scan);
}

// The extended keys must be settled before the table lookup: Print Screen would otherwise find the
// star at 0x37. Number pad digits give 0 here, as their character depends on Num Lock, which is
// not passed in.
uint8_t us_layout_char(uint8_t scan, bool extended, bool shift) {
    if (extended) {
        if (scan == SCAN_ENTER) return '\r';
        if (scan == SCAN_SLASH) return '/';
        return 0;
    }
    if (scan < US_PLAIN.size()) {
        return static_cast<uint8_t>(shift ? US_SHIFT[scan] : US_PLAIN[scan]);
    }
    if (scan == SCAN_KP_MINUS) return '-';
    if (scan == SCAN_KP_PLUS) return '+';
    if (scan == SCAN_OEM_102) return shift ? '|' : '\\';
    return 0;
}

// Turns a key press into its BIOS key word, or 0 when it produces none. mods and ch are taken as
// the caller found them; no state is kept here.
uint16_t bios_key(uint8_t scan, bool extended, uint8_t mods, uint8_t ch) {
    if (is_modifier_or_lock(scan, extended)) return 0;
    // A combination names the key by the letter on it in the user's layout.
    if ((mods & (MOD_ALT | MOD_CTRL)) && std::isalpha(ch)) {
        // On a German layout the key at scan 0x2C types 'y'. With Ctrl it is looked up as US scan
        // 0x15 and gives 0x1519, Ctrl+Y, where the position alone would have given Ctrl+Z.
        const uint8_t letter_scan =
            scan_of_letter(static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(ch))));
        if (letter_scan != 0) scan = letter_scan;
    }
    // Alt is tested before Ctrl, so a key pressed with both held is reported as an Alt key.
    if (mods & MOD_ALT) return alt_key(scan, extended);
    if (mods & MOD_CTRL) return ctrl_key(scan, extended, ch);
    return plain_key(scan, extended, mods, ch);
}

// Records a press or release and returns the modifiers held after it. Other keys leave bit at 0,
// which changes nothing either way, so every key can be passed in; a repeated press sets the same
// bit again.
uint8_t ModifierRecord::update(uint8_t scan, bool extended, bool down) {
    uint8_t bit = 0;
    switch (scan) {
        case SCAN_LSHIFT: bit = HELD_LSHIFT; break;
        case SCAN_RSHIFT: bit = HELD_RSHIFT; break;
        // Left and right are kept apart so that releasing one while the other is still down leaves
        // the modifier held.
        case SCAN_CTRL: bit = extended ? HELD_RCTRL : HELD_LCTRL; break;
        case SCAN_ALT: bit = extended ? HELD_RALT : HELD_LALT; break;
        default: break;
    }
    if (down) {
        held_ = static_cast<uint8_t>(held_ | bit);
    } else {
        held_ = static_cast<uint8_t>(held_ & ~bit);
    }
    return mods();
}

// Folds the six left and right bits into the three KeyModifier bits; either side is enough.
uint8_t ModifierRecord::mods() const {
    uint8_t m = 0;
    if (held_ & (HELD_LSHIFT | HELD_RSHIFT)) m |= MOD_SHIFT;
    if (held_ & (HELD_LCTRL | HELD_RCTRL)) m |= MOD_CTRL;
    if (held_ & (HELD_LALT | HELD_RALT)) m |= MOD_ALT;
    return m;
}

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t scan;
    bool extended;
};

// Single letters and digits are absent because key_by_name handles them before it searches here.
// Several names may stand for one key (CTRL and LCTRL), and the flag parts grey keys from the
// number pad: UP is extended, KP8 is the same scan without it.
constexpr NamedKey NAMED_KEYS[] = {
    {"ESC", SCAN_ESC, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"F11", SCAN_F11, false},
    {"F12", SCAN_F12, false},
    {"BACKSPACE", SCAN_BACKSPACE, false},
    {"TAB", SCAN_TAB, false},
    {"ENTER", SCAN_ENTER, false},
    {"SPACE", SCAN_SPACE, false},
    {"MINUS", SCAN_MINUS, false},
    {"EQUALS", SCAN_EQUALS, false},
    {"LBRACKET", SCAN_LBRACKET, false},
    {"RBRACKET", SCAN_RBRACKET, false},
    {"SEMICOLON", SCAN_SEMICOLON, false},
    {"APOSTROPHE", SCAN_APOSTROPHE, false},
    {"GRAVE", SCAN_GRAVE, false},
    {"BACKSLASH", SCAN_BACKSLASH, false},
    {"COMMA", SCAN_COMMA, false},
    {"PERIOD", SCAN_PERIOD, false},
    {"SLASH", SCAN_SLASH, false},
    {"SHIFT", SCAN_LSHIFT, false},
    {"LSHIFT", SCAN_LSHIFT, false},
    {"RSHIFT", SCAN_RSHIFT, false},
    {"CTRL", SCAN_CTRL, false},
    {"LCTRL", SCAN_CTRL, false},
    {"RCTRL", SCAN_CTRL, true},
    {"ALT", SCAN_ALT, false},
    {"LALT", SCAN_ALT, false},
    {"RALT", SCAN_ALT, true},
    {"CAPSLOCK", SCAN_CAPSLOCK, false},
    {"NUMLOCK", SCAN_NUMLOCK, false},
    {"SCROLLLOCK", SCAN_SCROLLLOCK, false},
    {"PRTSC", SCAN_KP_STAR, true},
    {"SYSREQ", SCAN_SYSREQ, false},
    {"UP", SCAN_UP, true},
    {"DOWN", SCAN_DOWN, true},
    {"LEFT", SCAN_LEFT, true},
    {"RIGHT", SCAN_RIGHT, true},
    {"HOME", SCAN_HOME, true},
    {"END", SCAN_END, true},
    {"PGUP", SCAN_PGUP, true},
    {"PGDN", SCAN_PGDN, true},
    {"INSERT", SCAN_INSERT, true},
    {"DELETE", SCAN_DELETE, true},
    {"KP0", SCAN_INSERT, false},
    {"KP1", SCAN_END, false},
    {"KP2", SCAN_DOWN, false},
    {"KP3", SCAN_PGDN, false},
    {"KP4", SCAN_LEFT, false},
    {"KP5", SCAN_KP_5, false},
    {"KP6", SCAN_RIGHT, false},
    {"KP7", SCAN_HOME, false},
    {"KP8", SCAN_UP, false},
    {"KP9", SCAN_PGUP, false},
    {"KPDOT", SCAN_DELETE, false},
    {"KPSTAR", SCAN_KP_STAR, false},
    {"KPMINUS", SCAN_KP_MINUS, false},
    {"KPPLUS", SCAN_KP_PLUS, false},
    {"KPSLASH", SCAN_SLASH, true},
    {"KPENTER", SCAN_ENTER, true},
};

// Compares without regard to case. The casts matter because toupper is undefined for a negative
// char.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Looks up a key by name in any case; an empty or unknown name gives nullopt. A single digit means
// the main row, so "1" is scan 0x02 while the number pad's key needs "KP1".
std::optional<KeyScan> key_by_name(std::string_view name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        const auto c = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(name[0])));
        return KeyScan{scan_of_letter(c), false};
    }
    for (const auto& k : NAMED_KEYS) {
        if (same_name(k.name, name)) return KeyScan{k.scan, k.extended};
    }
    return std::nullopt;
}

// Finds the US-layout key, and whether it needs Shift, for a character. Control characters in the
// table work too: 0x0D gives Enter. A character on neither table gives nullopt.
std::optional<KeyStroke> key_for_char(uint8_t c) {
    // The tables use '\0' as filler, so a search for it would match a key that types nothing, such
    // as 0x1D.
    if (c == 0) return std::nullopt;
    // The unshifted table goes first, so a character found on both needs no Shift: '*' gives the
    // number pad's star (0x37), not Shift+8. ':' is only in the second table and gives 0x27 with
    // Shift.
    for (uint8_t s = 1; s < US_PLAIN.size(); ++s) {
        if (static_cast<uint8_t>(US_PLAIN[s]) == c) return KeyStroke{{s, false}, false};
    }
    for (uint8_t s = 1; s < US_SHIFT.size(); ++s) {
        if (static_cast<uint8_t>(US_SHIFT[s]) == c) return KeyStroke{{s, false}, true};
    }
    return std::nullopt;
}

// Converts a Unicode code point to its code page 437 byte. 0 means no counterpart; control
// characters and 0x7F give 0 as well, so callers must handle Enter, Tab and the like as keys.
uint8_t cp437_of_unicode(uint32_t code_point) {
    static constexpr std::array<uint16_t, 128> HIGH = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
        0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
        0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
        0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
        0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
        0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
        0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
        0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
        0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
        0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
        0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
    if (code_point == 0x03B2) return 0xE1;  // beta, drawn as the sharp s
    for (size_t i = 0; i < HIGH.size(); ++i) {
        // The table starts at byte 0x80: U+00E9 stands at index 2 and gives 0x82.
        if (HIGH[i] == code_point) return static_cast<uint8_t>(0x80 + i);
    }
    return 0;
}

}  // namespace kw
