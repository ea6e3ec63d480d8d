// The SDL keyboard and mouse. The window's event pump (the SDL display) hands
// every keyboard, text and mouse event to handle_event; they become the PC's
// set-1 scan codes going down and up, with the characters the user's layout
// types (SDL's text events), and mouse driver calls in the 640 x 350 point
// area of the picture, through the window's scaling and letterbox.
//
// A key that may type a character is held back until its text event, which SDL
// sends right after the key itself, has said what it types; one that gets none
// by the end of the pump (a dead key, or a key with Ctrl) types no character
// of its own.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/input.h"
#include "platform/key_codes.h"
#include "platform/pointer_area.h"

namespace kw {

class SdlInput : public Input {
public:
    // pump runs the window's event pump, which calls handle_event.
    explicit SdlInput(std::function<void()> pump);

    // The window whose events these are (for its size and to move its pointer).
    void set_window(SDL_Window* window) { window_ = window; }
    // Where the display draws the picture, in window coordinates; until it is
    // told, the letterbox of the window's size is taken.
    void set_picture_rect(PictureRect rect) { picture_ = rect; }

    // Takes a keyboard, text or mouse event; false for any other event.
    bool handle_event(const SDL_Event& event);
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
    PictureRect picture() const;

    std::function<void()> pump_;
    SDL_Window* window_ = nullptr;
    std::optional<PictureRect> picture_;
    KeySink* key_sink_ = nullptr;
    MouseSink* mouse_sink_ = nullptr;
    bool alternate_ = false;
    ModifierRecord modifiers_;
    std::optional<KeyEvent> pending_;
    bool pending_right_alt_ = false;
    PointerState pointer_;
};

}  // namespace kw
