// The PC keyboard tables: scan codes of modern keys and the BIOS words of the
// keys the program reads.
#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace kw {
namespace {

// One key press as the keyboard reports it, with the word expected from it.
struct BiosCase {
    const char* what;
    uint8_t scan;
    // Tells keys with the same scan code apart, such as the separate Up arrow and keypad 8.
    bool extended;
    uint8_t mods;
    // The character the layout gives, or 0 if none. It decides keypad 8: with 0 the word is
    // 0x4800, with the digit it is 0x4838.
    uint8_t ch;
    // High byte the key, low byte the character: 0x1E61 is scan code 0x1E with the letter a. Zero
    // means the press yields no word, as for a modifier alone.
    uint16_t expected;
};

// Modifiers change the key byte by group. F1 is 59 and becomes 84 with Shift, 94 with Ctrl and 104
// with Alt, while the arrows add 80 with Alt, so Up goes from 72 to 152. Alt with a letter clears
// the character byte, and Ctrl with a letter puts its place in the alphabet there, 1 for A.
TEST(KeyCodes, BiosWordsOfTheKeysTheProgramReads) {
    const BiosCase cases[] = {
        {"F1", 0x3B, false, 0, 0, 59 << 8},
        {"F10", 0x44, false, 0, 0, 0x4400},
        {"Shift+F1", 0x3B, false, MOD_SHIFT, 0, 0x5400},
        {"Ctrl+F1", 0x3B, false, MOD_CTRL, 0, 0x5E00},
        {"Alt+F1", 0x3B, false, MOD_ALT, 0, 0x6800},
        {"Alt+F10", 0x44, false, MOD_ALT, 0, 0x7100},
        {"Up", SCAN_UP, true, 0, 0, 72 << 8},
        {"Down", SCAN_DOWN, true, 0, 0, 80 << 8},
        {"Left", SCAN_LEFT, true, 0, 0, 75 << 8},
        {"Right", SCAN_RIGHT, true, 0, 0, 77 << 8},
        {"Home", SCAN_HOME, true, 0, 0, 71 << 8},
        {"End", SCAN_END, true, 0, 0, 79 << 8},
        {"PgUp", SCAN_PGUP, true, 0, 0, 73 << 8},
        {"PgDn", SCAN_PGDN, true, 0, 0, 81 << 8},
        {"Insert", SCAN_INSERT, true, 0, 0, 82 << 8},
        {"Delete", SCAN_DELETE, true, 0, 0, 83 << 8},
        {"Shift+Tab", SCAN_TAB, false, MOD_SHIFT, '\t', 15 << 8},
        {"Alt+Backspace", SCAN_BACKSPACE, false, MOD_ALT, 8, 14 << 8},
        {"Alt+C", 0x2E, false, MOD_ALT, 'c', 46 << 8},
        {"Alt+T", 0x14, false, MOD_ALT, 't', 20 << 8},
        {"Alt+Shift+C", 0x2E, false, MOD_ALT | MOD_SHIFT, 'C', 46 << 8},
        {"Ctrl+Up", SCAN_UP, true, MOD_CTRL, 0, 141 << 8},
        {"Ctrl+Down", SCAN_DOWN, true, MOD_CTRL, 0, 145 << 8},
        {"Ctrl+Left", SCAN_LEFT, true, MOD_CTRL, 0, 0x7300},
        {"Ctrl+Right", SCAN_RIGHT, true, MOD_CTRL, 0, 0x7400},
        {"Alt+Up", SCAN_UP, true, MOD_ALT, 0, 152 << 8},
        {"Alt+Down", SCAN_DOWN, true, MOD_ALT, 0, 160 << 8},
        {"Alt+Left", SCAN_LEFT, true, MOD_ALT, 0, 0x9B00},
        {"Alt+Right", SCAN_RIGHT, true, MOD_ALT, 0, 0x9D00},
        {"Enter", SCAN_ENTER, false, 0, 13, 0x1C0D},
        {"keypad Enter", SCAN_ENTER, true, 0, 13, 0x1C0D},
        {"Esc", SCAN_ESC, false, 0, 27, 0x011B},
        {"Tab", SCAN_TAB, false, 0, 9, 0x0F09},
        {"Backspace", SCAN_BACKSPACE, false, 0, 8, 0x0E08},
        {"Space", SCAN_SPACE, false, 0, ' ', 0x3920},
        {"a", 0x1E, false, 0, 'a', 0x1E61},
        {"Shift+a", 0x1E, false, MOD_SHIFT, 'A', 0x1E41},
        {"Shift+1", SCAN_1, false, MOD_SHIFT, '!', 0x0221},
        {"Alt+1", SCAN_1, false, MOD_ALT, '1', 0x7800},
        {"Alt+X", 0x2D, false, MOD_ALT, 'x', 0x2D00},
        {"Ctrl+A", 0x1E, false, MOD_CTRL, 'a', 0x1E01},
        {"Alt takes precedence over Ctrl", 0x1E, false, MOD_CTRL | MOD_ALT, 'a', 0x1E00},
        {"keypad 8, Num Lock off", SCAN_UP, false, 0, 0, 0x4800},
        {"keypad 8, Num Lock on", SCAN_UP, false, 0, '8', 0x4838},
        {"a layout's letter names the combination", 0x10, false, MOD_ALT, 'a', 0x1E00},
        {"a character without a key", 0, false, 0, 0x82, 0x0082},
        {"left Shift alone", SCAN_LSHIFT, false, MOD_SHIFT, 0, 0},
        {"Ctrl alone", SCAN_CTRL, false, MOD_CTRL, 0, 0},
        {"Print Screen", SCAN_KP_STAR, true, 0, 0, 0},
        {"F12", SCAN_F12, false, 0, 0, 0x8600},
    };
    for (const auto& c : cases) {
        // With Alt the letter outweighs the scan code: key 0x10 giving an a on some layout yields
        // 0x1E00, the word of the A key on a US keyboard.
        EXPECT_EQ(bios_key(c.scan, c.extended, c.mods, c.ch), c.expected) << c.what;
    }
}

// Usages number the letters alphabetically, but scan codes follow the rows of the keyboard, so no
// fixed offset turns one into the other. The samples take the ends of the runs and the keys that
// need the extended mark.
TEST(KeyCodes, UsbUsagesBecomeSetOneScanCodes) {
    struct Case {
        uint16_t usage;
        uint8_t scan;
        // For some pairs this is the only difference: usages 82 and 96 both give 0x48, Up with the
        // mark and keypad 8 without it.
        bool extended;
    };
    const Case cases[] = {
        {4, 0x1E, false},    // A
        {29, 0x2C, false},   // Z
        {30, 0x02, false},   // 1
        {39, 0x0B, false},   // 0
        {40, 0x1C, false},   // Enter
        {41, 0x01, false},   // Esc
        {44, 0x39, false},   // Space
        {58, 0x3B, false},   // F1
        {67, 0x44, false},   // F10
        {68, 0x57, false},   // F11
        {70, 0x37, true},    // Print Screen
        {73, 0x52, true},    // Insert
        {76, 0x53, true},    // Delete
        {79, 0x4D, true},    // Right
        {82, 0x48, true},    // Up
        {84, 0x35, true},    // keypad /
        {88, 0x1C, true},    // keypad Enter
        {96, 0x48, false},   // keypad 8
        {99, 0x53, false},   // keypad .
        {224, 0x1D, false},  // left Ctrl
        {228, 0x1D, true},   // right Ctrl
        {229, 0x36, false},  // right Shift
        {230, 0x38, true},   // right Alt
        {72, 0, false},      // Pause has no set-1 make code of its own
        {500, 0, false},
    };
    for (const auto& c : cases) {
        // Scan code 0 means there is no key to report. Usage 500 checks that a number far beyond
        // the listed keys gets the same answer.
        const KeyScan k = scan_of_usb_usage(c.usage);
        EXPECT_EQ(k.scan, c.scan) << "usage " << c.usage;
        EXPECT_EQ(k.extended, c.extended) << "usage " << c.usage;
    }
}

// The record has to remember each side by itself, since the combined bits cannot tell whether one
// Shift or two are held.
TEST(KeyCodes, ModifierRecordKeepsLeftAndRightApart) {
    ModifierRecord r;
    EXPECT_EQ(r.update(SCAN_LSHIFT, false, true), MOD_SHIFT);
    EXPECT_EQ(r.update(SCAN_RSHIFT, false, true), MOD_SHIFT);
    EXPECT_EQ(r.update(SCAN_LSHIFT, false, false), MOD_SHIFT);  // right Shift still down
    // The extended mark makes this the right Ctrl and its absence makes the Alt below the left
    // one; the resulting bits do not name the side.
    EXPECT_EQ(r.update(SCAN_CTRL, true, true), MOD_SHIFT | MOD_CTRL);
    EXPECT_EQ(r.update(SCAN_ALT, false, true), MOD_SHIFT | MOD_CTRL | MOD_ALT);
    // A key that is no modifier leaves the record alone and just returns the current bits.
    EXPECT_EQ(r.update(0x1E, false, true), MOD_SHIFT | MOD_CTRL | MOD_ALT);
    // Clearing forgets keys that were never reported released, here the right Shift, Ctrl and Alt.
    r.clear();
    EXPECT_EQ(r.mods(), 0);
}

TEST(KeyCodes, KeyNamesAndCharacters) {
    EXPECT_EQ(key_by_name("right")->scan, SCAN_RIGHT);
    EXPECT_TRUE(key_by_name("RIGHT")->extended);
    // Keypad 6 shares its scan code with the Right arrow, so the missing extended mark is what
    // keeps them apart.
    EXPECT_FALSE(key_by_name("KP6")->extended);
    EXPECT_EQ(key_by_name("q")->scan, SCAN_Q);
    // The digit row starts with 1 at 0x02, so 7 lies six further on at 0x08.
    EXPECT_EQ(key_by_name("7")->scan, 0x08);
    EXPECT_EQ(key_by_name("F10")->scan, SCAN_F10);
    // Unknown and empty names give an empty result, which callers must test before they use it.
    EXPECT_FALSE(key_by_name("F13"));
    EXPECT_FALSE(key_by_name(""));

    EXPECT_EQ(key_for_char('A')->key.scan, SCAN_A);
    // Letters share one key for both cases, so the answer must also say whether Shift is needed to
    // type the character.
    EXPECT_TRUE(key_for_char('A')->shift);
    EXPECT_FALSE(key_for_char('a')->shift);
    EXPECT_EQ(key_for_char('\r')->key.scan, SCAN_ENTER);
    EXPECT_EQ(key_for_char('~')->key.scan, SCAN_GRAVE);
    // The full block is on no key, so the result is empty.
    EXPECT_FALSE(key_for_char(0xDB));

    EXPECT_EQ(cp437_of_unicode('x'), 'x');
    EXPECT_EQ(cp437_of_unicode(0x00E9), 0x82);  // é
    EXPECT_EQ(cp437_of_unicode(0x2588), 0xDB);  // full block
    // Zero is the answer for a character that cannot be shown, and control codes such as 7 below
    // get it too.
    EXPECT_EQ(cp437_of_unicode(0x20AC), 0);     // the euro sign has no place
    EXPECT_EQ(cp437_of_unicode(0x07), 0);
}

}  // namespace
}  // namespace kw
