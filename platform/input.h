// The keyboard and the mouse as the machine reports them: keys going down and
// up with their set-1 scan codes and the characters they type in the user's
// layout, and the mouse driver's pointer over the 640 x 350 point area of the
// text screen. A backend hands every event to a sink as it happens; the
// keyboard and mouse services (screen/keyboard.h, screen/mouse.h) are the sinks
// and keep the held-key states, the typed-key queue and the mouse event queue.
//
// Events reach the sinks only inside poll() and wait(), on the program's
// thread: the SDL backend pumps the window's events there, the headless backend
// plays its script up to the virtual clock's time.
#pragma once

#include <cstdint>

namespace kw {

// Shift, Ctrl and Alt, as the keyboard handler records them.
enum KeyModifier : uint8_t {
    MOD_SHIFT = 1,
    MOD_CTRL = 2,
    MOD_ALT = 4,
};

// One key going down (again, while it auto-repeats) or up.
struct KeyEvent {
    uint8_t scan = 0;       // set-1 make code; 0 for a character that has no key of its own
    bool extended = false;  // the key sends the E0 prefix (grey arrows, right Ctrl and Alt, ...)
    bool down = true;       // false for a release
    uint8_t mods = 0;       // KeyModifier bits held when the key went down
    uint8_t ch = 0;         // what the key types in the user's layout with the Shift held (code
                            // page 437), 0 when it types no character
    uint8_t plain = 0;      // what it types with no modifier held, 0 when none
};

// The mouse driver's event bits.
enum MouseEventBits : uint8_t {
    MOUSE_MOVED = 1,
    MOUSE_LEFT_PRESSED = 2,
    MOUSE_LEFT_RELEASED = 4,
    MOUSE_RIGHT_PRESSED = 8,
    MOUSE_RIGHT_RELEASED = 16,
};

enum MouseButton : uint8_t {
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
};

// The mouse area is the text screen's picture: 640 x 350 points.
constexpr uint16_t MOUSE_AREA_WIDTH = 640;
constexpr uint16_t MOUSE_AREA_HEIGHT = 350;

// Where the pointer is (in points) and which buttons are down.
struct PointerState {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t buttons = 0;  // MouseButton bits
};

// One call of the mouse driver: the pointer after the change and what changed.
struct PointerEvent {
    PointerState state;
    uint8_t bits = 0;  // MouseEventBits
};

class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void key_event(const KeyEvent& event) = 0;
    // False while the typed-key queue is full; a scripted backend holds back
    // its next key until the program has read one.
    virtual bool typed_room() const = 0;
};

class MouseSink {
public:
    virtual ~MouseSink() = default;
    virtual void mouse_event(const PointerEvent& event) = 0;
};

class Input {
public:
    virtual ~Input() = default;

    virtual void set_key_sink(KeySink* sink) = 0;
    virtual void set_mouse_sink(MouseSink* sink) = 0;

    // Starts the keyboard handler and forgets any Shift, Ctrl or Alt it thought
    // held. The alternate handler takes those keys' state from the system with
    // every key instead of keeping its own record from their presses and
    // releases.
    virtual void install_keyboard(bool alternate) = 0;
    virtual void remove_keyboard() = 0;

    // Whether a mouse is there; asked once at start-up.
    virtual bool detect_mouse() = 0;
    // The pointer and buttons as the mouse itself reports them now.
    virtual PointerState mouse_state() = 0;
    // Moves the pointer to a point of the mouse area (no event follows).
    virtual void move_mouse(uint16_t x, uint16_t y) = 0;

    // Hands every event that has arrived to the sinks; never waits.
    virtual void poll() = 0;
    // Waits until something may have arrived, then polls. The headless backend
    // moves its clock on to its next scripted event and throws ScriptEnded
    // when the script holds none.
    virtual void wait() = 0;
};

}  // namespace kw
