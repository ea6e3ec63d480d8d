// The SDL keyboard and mouse; see sdl_input.h.
#include "platform/sdl/sdl_input.h"

#include <cctype>
#include <utility>

namespace kw {

namespace {

uint8_t sdl_mods(uint16_t mod) {
    uint8_t m = 0;
    if (mod & KMOD_SHIFT) m |= MOD_SHIFT;
    if (mod & KMOD_CTRL) m |= MOD_CTRL;
    if (mod & KMOD_ALT) m |= MOD_ALT;
    return m;
}

// What the key types alone in the user's layout, in code page 437.
uint8_t layout_char(SDL_Scancode code, uint8_t scan, bool extended, bool num_lock) {
    if (is_keypad_digit(scan, extended)) {
        static constexpr char KEYPAD[] = "789-456+1230.";
        return num_lock ? static_cast<uint8_t>(KEYPAD[scan - SCAN_HOME]) : 0;
    }
    const SDL_Keycode k = SDL_GetKeyFromScancode(code);
    if (k & SDLK_SCANCODE_MASK) return us_layout_char(scan, extended, false);
    if (k == SDLK_RETURN || k == SDLK_TAB || k == SDLK_BACKSPACE || k == SDLK_ESCAPE) {
        return static_cast<uint8_t>(k);
    }
    return cp437_of_unicode(static_cast<uint32_t>(k));
}

// The first code point of a UTF-8 text, and where the next one starts.
uint32_t next_code_point(const char*& p) {
    const auto lead = static_cast<unsigned char>(*p++);
    int more = 0;
    uint32_t cp = lead;
    if (lead >= 0xF0) {
        more = 3;
        cp = lead & 0x07u;
    } else if (lead >= 0xE0) {
        more = 2;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        more = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0x80) {
        return 0;
    }
    for (; more > 0; --more) {
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (static_cast<unsigned char>(*p++) & 0x3Fu);
    }
    return cp;
}

uint8_t buttons_of(uint32_t sdl_buttons) {
    uint8_t b = 0;
    if (sdl_buttons & SDL_BUTTON_LMASK) b |= BUTTON_LEFT;
    if (sdl_buttons & SDL_BUTTON_RMASK) b |= BUTTON_RIGHT;
    return b;
}

}  // namespace

SdlInput::SdlInput(std::function<void()> pump) : pump_(std::move(pump)) {}

void SdlInput::install_keyboard(bool alternate) {
    alternate_ = alternate;
    modifiers_.clear();
    pending_.reset();
    SDL_StartTextInput();
}

bool SdlInput::handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(event.key); return true;
    case SDL_TEXTINPUT: text(event.text.text); return true;
    case SDL_MOUSEMOTION:
        flush_pending();
        pointer(event.motion.x, event.motion.y, buttons_of(event.motion.state), MOUSE_MOVED);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        flush_pending();
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint8_t bits = 0;
        uint8_t button = 0;
        if (event.button.button == SDL_BUTTON_LEFT) {
            bits = down ? MOUSE_LEFT_PRESSED : MOUSE_LEFT_RELEASED;
            button = BUTTON_LEFT;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            bits = down ? MOUSE_RIGHT_PRESSED : MOUSE_RIGHT_RELEASED;
            button = BUTTON_RIGHT;
        } else {
            return true;
        }
        const auto buttons = static_cast<uint8_t>(down ? pointer_.buttons | button
                                                       : pointer_.buttons & ~button);
        pointer(event.button.x, event.button.y, buttons, bits);
        return true;
    }
    default: return false;
    }
}

void SdlInput::press_escape() {
    flush_pending();
    KeyEvent ev;
    ev.scan = SCAN_ESC;
    ev.ch = ev.plain = 27;
    ev.mods = alternate_ ? sdl_mods(static_cast<uint16_t>(SDL_GetModState())) : modifiers_.mods();
    send_key(ev);
    ev.down = false;
    send_key(ev);
}

void SdlInput::key(const SDL_KeyboardEvent& e) {
    flush_pending();
    const KeyScan k = scan_of_usb_usage(static_cast<uint16_t>(e.keysym.scancode));
    if (k.scan == 0) return;
    KeyEvent ev;
    ev.scan = k.scan;
    ev.extended = k.extended;
    ev.down = e.type == SDL_KEYDOWN;
    const uint8_t own = modifiers_.update(k.scan, k.extended, ev.down);
    ev.mods = alternate_ ? sdl_mods(e.keysym.mod) : own;
    ev.plain = layout_char(e.keysym.scancode, k.scan, k.extended, (e.keysym.mod & KMOD_NUM) != 0);
    if (ev.down && ev.plain >= 32 && !is_keypad_digit(k.scan, k.extended)) {
        // The text event that follows says what it types.
        pending_ = ev;
        pending_right_alt_ = (e.keysym.mod & (KMOD_RALT | KMOD_MODE)) != 0;
        return;
    }
    ev.ch = ev.plain;
    send_key(ev);
}

void SdlInput::text(const char* utf8) {
    const char* p = utf8;
    while (*p != 0) {
        const uint8_t c = cp437_of_unicode(next_code_point(p));
        if (c == 0) continue;
        if (pending_) {
            KeyEvent ev = *pending_;
            pending_.reset();
            ev.ch = c;
            // Right Alt that made the layout type another character (AltGr)
            // is part of the character, not an Alt combination.
            const bool same_key_char =
                c == ev.plain || c == static_cast<uint8_t>(std::toupper(ev.plain));
            if (pending_right_alt_ && !same_key_char) {
                ev.mods = static_cast<uint8_t>(ev.mods & ~(MOD_ALT | MOD_CTRL));
            }
            send_key(ev);
        } else {
            // A character composed from several keys, or from an input method.
            KeyEvent ev;
            ev.ch = ev.plain = c;
            ev.mods = 0;
            send_key(ev);
        }
    }
}

void SdlInput::flush_pending() {
    if (!pending_) return;
    KeyEvent ev = *pending_;
    pending_.reset();
    // No text came. With Ctrl or Alt the key still names its letter; alone it
    // was a dead key and types nothing.
    if (ev.mods & (MOD_CTRL | MOD_ALT)) {
        ev.ch = (ev.mods & MOD_SHIFT) ? static_cast<uint8_t>(std::toupper(ev.plain)) : ev.plain;
    } else {
        ev.ch = 0;
        ev.plain = 0;
    }
    send_key(ev);
}

void SdlInput::send_key(const KeyEvent& e) {
    if (key_sink_) key_sink_->key_event(e);
}

PictureRect SdlInput::picture() const {
    if (picture_) return *picture_;
    int w = MOUSE_AREA_WIDTH;
    int h = MOUSE_AREA_HEIGHT * 480 / 350;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return letterbox(w, h);
}

void SdlInput::pointer(int wx, int wy, uint8_t buttons, uint8_t bits) {
    const Point p = points_of_window(wx, wy, picture());
    if (p.x != pointer_.x || p.y != pointer_.y) bits |= MOUSE_MOVED;
    pointer_ = {p.x, p.y, buttons};
    if (mouse_sink_) mouse_sink_->mouse_event({pointer_, bits});
}

bool SdlInput::detect_mouse() {
    // The program draws its own pointer over the window.
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

PointerState SdlInput::mouse_state() {
    int wx = 0;
    int wy = 0;
    const uint32_t b = SDL_GetMouseState(&wx, &wy);
    const Point p = points_of_window(wx, wy, picture());
    return {p.x, p.y, buttons_of(b)};
}

void SdlInput::move_mouse(uint16_t x, uint16_t y) {
    pointer_.x = x < MOUSE_AREA_WIDTH ? x : MOUSE_AREA_WIDTH - 1;
    pointer_.y = y < MOUSE_AREA_HEIGHT ? y : MOUSE_AREA_HEIGHT - 1;
    // The system pointer follows only while it is over the window; it is not
    // pulled in from elsewhere on the desktop.
    if (window_ == nullptr || SDL_GetMouseFocus() != window_) return;
    int wx = 0;
    int wy = 0;
    window_of_points({pointer_.x, pointer_.y}, picture(), wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlInput::poll() {
    pump_();
    flush_pending();
}

void SdlInput::wait() {
    // Short waits, so that the display can draw its blinking between events.
    SDL_WaitEventTimeout(nullptr, 10);
    poll();
}

}  // namespace kw
