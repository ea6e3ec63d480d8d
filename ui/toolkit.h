// The user-interface toolkit's owner: the screen and input owners every
// pop-up draws on and reads from, and the program-wide state of the toolkit
// (the window stack, the help contexts, the click position, the text fields'
// insert mode and last Alt+C character).
//
// One Toolkit is made by the program's owner assembly and freely by tests
// (ui/headless_driver.h makes one on the headless backend). What the toolkit
// asks of parts above or beside it comes through the members at the end: the
// sound effects' refusal beep and sound test, the help viewer, and the
// reporter that raises the window stack's own fatal report. Each may be left
// empty: no beep is heard, F1 beeps, the reporter is the toolkit's own
// message box.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "screen/text_screen.h"

namespace kw {

class Input;
class Keyboard;
class Mouse;
class Palette;
class Timer;
class Reporter;

// Key codes of get_key: 1..255 a character, -1..-255 an extended key (minus
// its scan code), 0 nothing, KEY_CLICK a press of the left mouse button.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_SPACE = 32,
    KEY_ALT_ESC = -1,
    KEY_ALT_BACKSPACE = -14,
    KEY_SHIFT_TAB = -15,
    KEY_ALT_W = -17,
    KEY_ALT_E = -18,
    KEY_ALT_R = -19,
    KEY_ALT_T = -20,
    KEY_ALT_Y = -21,
    KEY_ALT_U = -22,
    KEY_ALT_I = -23,
    KEY_ALT_O = -24,
    KEY_ALT_P = -25,
    KEY_ALT_ENTER = -28,
    KEY_ALT_A = -30,
    KEY_ALT_S = -31,
    KEY_ALT_D = -32,
    KEY_ALT_F = -33,
    KEY_ALT_G = -34,
    KEY_ALT_L = -38,
    KEY_ALT_Z = -44,
    KEY_ALT_X = -45,
    KEY_ALT_C = -46,
    KEY_ALT_B = -48,
    KEY_ALT_N = -49,
    KEY_ALT_M = -50,
    KEY_F1 = -59,
    KEY_F2 = -60,
    KEY_F3 = -61,
    KEY_F4 = -62,
    KEY_F5 = -63,
    KEY_F6 = -64,
    KEY_F7 = -65,
    KEY_F8 = -66,
    KEY_F9 = -67,
    KEY_F10 = -68,
    KEY_HOME = -71,
    KEY_UP = -72,
    KEY_PGUP = -73,
    KEY_LEFT = -75,
    KEY_RIGHT = -77,
    KEY_END = -79,
    KEY_DOWN = -80,
    KEY_PGDN = -81,
    KEY_INSERT = -82,
    KEY_DELETE = -83,
    KEY_SHIFT_F1 = -84,
    KEY_SHIFT_F2 = -85,
    KEY_SHIFT_F3 = -86,
    KEY_SHIFT_F4 = -87,
    KEY_ALT_F1 = -104,
    KEY_ALT_8 = -127,
    KEY_CTRL_UP = -141,
    KEY_CTRL_DOWN = -145,
    KEY_ALT_HOME = -151,
    KEY_ALT_UP = -152,
    KEY_ALT_LEFT = -155,
    KEY_ALT_RIGHT = -157,
    KEY_ALT_END = -159,
    KEY_ALT_DOWN = -160,
    KEY_ALT_INSERT = -162,
    KEY_CLICK = -513,
};

// Opens the help text of a topic and shows it until the user leaves it.
class HelpOpener {
public:
    virtual ~HelpOpener() = default;
    virtual void context_help(uint16_t topic) = 0;
};

// The saved screens behind open pop-ups, and the click map of the dialog that
// runs (the element drawn in each cell, 255 for none).
struct WindowStack {
    static constexpr int MAX_DEPTH = 4;
    static constexpr uint8_t NO_ELEMENT = 255;
    uint8_t depth = 0;
    std::array<Page, MAX_DEPTH> slots{};
    std::array<uint8_t, PAGE_CELLS> click_map{};
};

// The topic F1 opens, the contexts saved under it, and whether F1 opens help.
struct HelpContexts {
    static constexpr int STACK_SIZE = 20;
    static constexpr uint16_t MAIN = 72;
    uint16_t context = 0;
    std::array<uint16_t, STACK_SIZE> saved{};
    int depth = 0;
    bool enabled = true;
};

class Toolkit {
public:
    Toolkit(TextScreen& text_screen, Input& machine_input, Keyboard& keys, Mouse& pointer)
        : screen(text_screen), input(machine_input), keyboard(keys), mouse(pointer) {}
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    // Pop-ups draw on the page on show.
    int page() const { return screen.visible_page(); }

    // The refusal tone, for keys and clicks the toolkit does not accept.
    void error_beep() {
        if (beep) beep();
    }

    TextScreen& screen;
    Input& input;
    Keyboard& keyboard;
    Mouse& mouse;
    // The message box clears a faded screen and shows it while it is up.
    Palette* palette = nullptr;
    // The dialogs' repeating number arrows wait on it.
    Timer* timer = nullptr;

    WindowStack windows;
    HelpContexts help;
    // Where the last mouse event get_key looked at happened.
    int click_column = 0;
    int click_row = 0;
    // While a text entry runs, a click stays queued for it to decide.
    bool entry_active = false;
    // Text fields: insert (underline cursor) or overwrite (block cursor), and
    // the character Alt+C starts its selector at.
    bool insert_mode = true;
    uint8_t last_alt_char = 219;

    std::function<void()> beep;
    HelpOpener* help_opener = nullptr;
    // The "Windowing code bug" report goes here; none: the toolkit's own box.
    Reporter* reporter = nullptr;
    // The sound-effect editor's Alt+T: stop what plays, play a note string.
    std::function<void()> stop_sfx;
    std::function<void(std::string_view notes)> play_notes;
};

}  // namespace kw
