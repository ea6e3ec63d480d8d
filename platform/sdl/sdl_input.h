// The SDL keyboard and mouse. The window's event pump (the SDL display's)
// hands every keyboard, text and mouse event here; they become the PC's set-1
// scan codes going down and up, with the characters the user's layout types
// (SDL's text events), and mouse driver calls in the 640 x 350 point area of
// the picture, through the window's scaling and letterbox. Closing the window
// presses Esc.
//
// A key that may type a character is held back until its text event, which SDL
// sends right after the key itself, has said what it types; one that gets none
// by the end of the pump (a dead key, or a key with Ctrl) types no character
// of its own.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_events.h"

namespace kw {

class SdlInput : public Input, public SdlEventListener {
public:
    // Listens to the display's event pump for its lifetime.
    explicit SdlInput(SdlDisplay& display);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Takes a keyboard, text or mouse event, and the close of the window.
    void handle(const SDL_Event& event) override;
    // Closing the window acts as the Esc of the screen that is showing: Esc
    // goes down and up.
    void press_escape();

    void set_key_sink(KeySink* sink) override { key_sink_ = sink; }
    void set_mouse_sink(MouseSink* sink) override { mouse_sink_ = sink; }
    void install_keyboard(bool alternate) override;
    void remove_keyboard() override {}
    bool detect_mouse() override;
    PointerState mouse_state() override;
    void move_mouse(uint16_t x, uint16_t y) override;
    void poll() override;
    void wait() override;

private:
    void key(const SDL_KeyboardEvent& e);
    void text(const char* utf8);
    void flush_pending();
    void send_key(const KeyEvent& e);
    void pointer(int wx, int wy, uint8_t buttons, uint8_t bits);

    SdlDisplay& display_;
    KeySink* key_sink_ = nullptr;
    MouseSink* mouse_sink_ = nullptr;
    bool alternate_ = false;
    ModifierRecord modifiers_;
    std::optional<KeyEvent> pending_;
    bool pending_right_alt_ = false;
    PointerState pointer_;
};

}  // namespace kw
