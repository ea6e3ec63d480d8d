// The program's keyboard service: the six held-key states that walk and arm
// the player, the two keyboard modes, and the queue of typed keys in the BIOS
// form (a character, or 0 followed by the scan code of an extended key).
//
// It is the sink of the platform's key events (platform/input.h): the platform
// hands over each key going down or up while the program polls or waits, and
// the service applies the rules of the current mode. The game cycle reads and
// writes the held-key states; the key reader of the toolkit reads the queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/input.h"

namespace kw {

enum HeldKey : uint8_t {
    HELD_UP = 0,
    HELD_DOWN = 1,
    HELD_LEFT = 2,
    HELD_RIGHT = 3,
    HELD_SPACE = 4,
    HELD_DELETE = 5,
};
constexpr size_t HELD_KEY_COUNT = 6;

enum KeyMode : uint8_t {
    // The six keys are held keys and type nothing; Shift, Ctrl, Alt and the
    // locks are swallowed, so every other key types as if none were held.
    KEY_MODE_GAME = 0,
    // Every key types; Ctrl, Num Lock, Scroll Lock, Print Screen and System
    // Request are swallowed.
    KEY_MODE_NORMAL = 1,
};

class Keyboard : public KeySink {
public:
    // The typed-key queue; a key typed while it is full is lost.
    static constexpr size_t TYPED_QUEUE_SIZE = 32;

    // Registers itself as the input's key sink for its lifetime.
    explicit Keyboard(Input& input);
    ~Keyboard() override;
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Starts the held-key tracking (in normal mode, with every state 0) and
    // has the platform forget any Shift, Ctrl and Alt it thought held;
    // alternate selects the alternate handler ("-keyb2"). Until it is
    // installed, and after it is removed, keys type as the machine alone types
    // them and nothing is tracked.
    void install_keyboard(bool alternate);
    void remove_keyboard();
    bool installed() const { return installed_; }

    // Sets the mode (0 game, 1 normal) and clears the six states.
    void set_key_mode(uint8_t mode);
    uint8_t key_mode() const { return mode_; }

    // 0 while the key is up; 1 once it went down; the game cycle writes its own
    // repeat timing (-1, -2, 2) here.
    int8_t held_key(HeldKey key) const { return held_[key]; }
    void set_held_key(HeldKey key, int8_t state) { held_[key] = state; }

    // True when a typed key (or the scan code of an extended one) is waiting.
    bool key_available();
    // The next typed key: a character 1..255, or 0 for an extended key, whose
    // scan code the next call returns. Waits for a key.
    uint8_t read_key();

    void key_event(const KeyEvent& event) override;
    bool typed_room() const override { return count_ < TYPED_QUEUE_SIZE; }

private:
    void type(uint16_t bios_word);

    Input& input_;
    bool installed_ = false;
    uint8_t mode_ = KEY_MODE_NORMAL;
    std::array<int8_t, HELD_KEY_COUNT> held_{};
    std::array<uint16_t, TYPED_QUEUE_SIZE> queue_{};
    size_t head_ = 0;
    size_t count_ = 0;
    bool scan_pending_ = false;
    uint8_t pending_scan_ = 0;
};

}  // namespace kw
