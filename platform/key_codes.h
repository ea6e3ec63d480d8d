// The PC keyboard's codes as pure tables: the set-1 scan code of every key of a
// modern keyboard (from its USB usage number, which is also SDL's scancode
// number), the character a key types on the US layout, the word a key puts in
// the BIOS keyboard buffer with Shift, Ctrl or Alt held, the handler's own
// record of those keys, the names input scripts give the keys, and code page
// 437 for characters typed through the user's layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input.h"

namespace kw {

// Set-1 make codes of the keys the program and its handler care about.
enum ScanCode : uint8_t {
    SCAN_ESC = 0x01,
    SCAN_1 = 0x02,
    SCAN_0 = 0x0B,
    SCAN_MINUS = 0x0C,
    SCAN_EQUALS = 0x0D,
    SCAN_BACKSPACE = 0x0E,
    SCAN_TAB = 0x0F,
    SCAN_Q = 0x10,
    SCAN_LBRACKET = 0x1A,
    SCAN_RBRACKET = 0x1B,
    SCAN_ENTER = 0x1C,
    SCAN_CTRL = 0x1D,
    SCAN_A = 0x1E,
    SCAN_SEMICOLON = 0x27,
    SCAN_APOSTROPHE = 0x28,
    SCAN_GRAVE = 0x29,
    SCAN_LSHIFT = 0x2A,
    SCAN_BACKSLASH = 0x2B,
    SCAN_Z = 0x2C,
    SCAN_COMMA = 0x33,
    SCAN_PERIOD = 0x34,
    SCAN_SLASH = 0x35,
    SCAN_RSHIFT = 0x36,
    SCAN_KP_STAR = 0x37,  // with the E0 prefix: Print Screen
    SCAN_ALT = 0x38,
    SCAN_SPACE = 0x39,
    SCAN_CAPSLOCK = 0x3A,
    SCAN_F1 = 0x3B,
    SCAN_F10 = 0x44,
    SCAN_NUMLOCK = 0x45,
    SCAN_SCROLLLOCK = 0x46,
    SCAN_HOME = 0x47,
    SCAN_UP = 0x48,
    SCAN_PGUP = 0x49,
    SCAN_KP_MINUS = 0x4A,
    SCAN_LEFT = 0x4B,
    SCAN_KP_5 = 0x4C,
    SCAN_RIGHT = 0x4D,
    SCAN_KP_PLUS = 0x4E,
    SCAN_END = 0x4F,
    SCAN_DOWN = 0x50,
    SCAN_PGDN = 0x51,
    SCAN_INSERT = 0x52,
    SCAN_DELETE = 0x53,
    SCAN_SYSREQ = 0x54,
    SCAN_OEM_102 = 0x56,
    SCAN_F11 = 0x57,
    SCAN_F12 = 0x58,
    SCAN_LWIN = 0x5B,  // E0
    SCAN_RWIN = 0x5C,  // E0
    SCAN_MENU = 0x5D,  // E0
};

struct KeyScan {
    uint8_t scan = 0;
    bool extended = false;
};

// The set-1 code of the key with this USB usage number (SDL_Scancode); scan 0
// for keys the PC keyboard does not have.
KeyScan scan_of_usb_usage(uint16_t usage);

// Print Screen (E0 37) and System Request (Alt+Print Screen, 54).
bool is_print_screen(uint8_t scan, bool extended);
// Shift, Ctrl, Alt, Caps Lock, Num Lock, Scroll Lock, Print Screen, System Request.
bool is_modifier_or_lock(uint8_t scan, bool extended);
// Number-pad keys that type digits (or the decimal point) while Num Lock is on.
bool is_keypad_digit(uint8_t scan, bool extended);

// The character the key types on the US layout, with or without Shift; 0 for
// keys that type none by themselves (function keys, arrows, modifiers).
uint8_t us_layout_char(uint8_t scan, bool extended, bool shift);

// The BIOS buffer word (character in the low byte, scan code in the high byte)
// for a key going down with the KeyModifier bits held, ch being what the layout
// types for it (0 when it types no character); 0 when the key types nothing.
// Alt takes precedence over Ctrl, Ctrl over Shift, as on the PC.
uint16_t bios_key(uint8_t scan, bool extended, uint8_t mods, uint8_t ch);

// The keyboard handler's own record of the Shift, Ctrl and Alt keys held,
// kept from their presses and releases (left and right apart).
class ModifierRecord {
public:
    void clear() { held_ = 0; }
    // Takes note of a key event; returns the KeyModifier bits held afterwards.
    uint8_t update(uint8_t scan, bool extended, bool down);
    uint8_t mods() const;
    // Right Alt, which many layouts use to type further characters (AltGr).
    bool right_alt() const { return (held_ & HELD_RALT) != 0; }

private:
    // One bit per physical modifier key.
    enum : uint8_t {
        HELD_LSHIFT = 1,
        HELD_RSHIFT = 2,
        HELD_LCTRL = 4,
        HELD_RCTRL = 8,
        HELD_LALT = 16,
        HELD_RALT = 32,
    };
    uint8_t held_ = 0;
};

// Names of keys in input scripts (case-insensitive): A..Z, 0..9, F1..F12, UP,
// DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INSERT, DELETE, ENTER, ESC, TAB,
// BACKSPACE, SPACE, the punctuation keys, the number pad, the modifiers and
// locks; docs/input_scripts.md lists them.
std::optional<KeyScan> key_by_name(std::string_view name);
// The US-layout key that types the character c (code 32..126, 8, 9, 13, 27)
// and whether it needs Shift.
struct KeyStroke {
    KeyScan key;
    bool shift = false;
};
std::optional<KeyStroke> key_for_char(uint8_t c);

// The code page 437 character of a Unicode code point, 0 when it has none.
uint8_t cp437_of_unicode(uint32_t code_point);

}  // namespace kw
