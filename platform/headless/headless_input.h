// The headless keyboard and mouse: a script of timed key and mouse events,
// played against the virtual clock of the headless timer. An event is handed
// to the sinks once the clock has reached its time, whenever the program polls
// or waits; a program that waits for input with nothing due moves the clock on
// to the next event. A key is held back while the typed-key queue is full, so
// a long text typed at one moment arrives as the program reads it.
//
// Scripts have a written form shared by tests and tools (parse_input_script);
// docs/input_scripts.md describes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_timer.h"
#include "platform/input.h"
#include "platform/key_codes.h"

namespace kw {

struct ScriptEvent {
    enum class Kind : uint8_t { KEY, POINTER };
    uint64_t tick = 0;  // ticks after the script was loaded
    Kind kind = Kind::KEY;
    KeyEvent key;          // KEY: scan, extended and down; a character without a key of its
                           // own has scan 0 and its code in ch
    PointerEvent pointer;  // POINTER: where the pointer goes, the buttons, the driver bits
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in time order
    bool mouse_present = true;
};

struct ScriptParse {
    InputScript script;
    bool ok = true;
    size_t error_line = 0;  // 1-based line of the first error
    std::string error;
};

ScriptParse parse_input_script(std::string_view text);

// Thrown when the program waits for input and the script holds no more.
struct ScriptEnded {};

class HeadlessInput : public Input, public ClockWatcher {
public:
    // Watches the timer's clock for its lifetime.
    explicit HeadlessInput(HeadlessTimer& clock);
    ~HeadlessInput() override;
    HeadlessInput(const HeadlessInput&) = delete;
    HeadlessInput& operator=(const HeadlessInput&) = delete;

    // Replaces the script; its times count from now.
    void load(InputScript script);
    // Parses and loads; false (and nothing loaded) when the text has an error.
    bool load_text(std::string_view text);
    // Events of the script not yet handed over.
    size_t events_left() const { return script_.events.size() - next_; }

    void set_key_sink(KeySink* sink) override { key_sink_ = sink; }
    void set_mouse_sink(MouseSink* sink) override { mouse_sink_ = sink; }
    void install_keyboard(bool alternate) override;
    void remove_keyboard() override {}
    bool detect_mouse() override { return script_.mouse_present; }
    PointerState mouse_state() override { return pointer_; }
    void move_mouse(uint16_t x, uint16_t y) override;
    void poll() override;
    void wait() override;

    void clock_moved() override { poll(); }

    bool alternate_keyboard() const { return alternate_; }

private:
    void deliver(const ScriptEvent& event);

    HeadlessTimer& clock_;
    InputScript script_;
    size_t next_ = 0;
    uint64_t start_tick_ = 0;
    KeySink* key_sink_ = nullptr;
    MouseSink* mouse_sink_ = nullptr;
    ModifierRecord modifiers_;
    PointerState pointer_;
    bool alternate_ = false;
    bool delivering_ = false;
};

}  // namespace kw
