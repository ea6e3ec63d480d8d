// The SDL keyboard and mouse; see sdl_input.h.
#include "platform/sdl/sdl_input.h"

#include <algorithm>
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

SdlInput::SdlInput(SdlDisplay& display) : display_(display) {
    display_.events().set_listener(this);
}

SdlInput::~SdlInput() {
    display_.events().set_listener(nullptr);
}

void SdlInput::install_keyboard(bool alternate) {
    alternate_ = alternate;
    modifiers_.clear();
    SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & (KMOD_NUM | KMOD_CAPS)));
    pending_.reset();
    SDL_StartTextInput();
}

void SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(event.key); return;
        case SDL_TEXTINPUT: text(event.text.text); return;
        case SDL_QUIT: press_escape(); return;
        case SDL_MOUSEMOTION:
            flush_pending();
            pointer(event.motion.x, event.motion.y, buttons_of(event.motion.state), MOUSE_MOVED);
            return;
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
                return;
            }
            const auto buttons =
                static_cast<uint8_t>(down ? pointer_.buttons | button : pointer_.buttons & ~button);
            pointer(event.button.x, event.button.y, buttons, bits);
            return;
        }
        default: return;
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
    if (ev.down && ev.plain >= 32) {
        // The text event that follows says what it types.
        pending_ = ev;
        pending_right_alt_ =
            modifiers_.right_alt() || (e.keysym.mod & (KMOD_RALT | KMOD_MODE)) != 0;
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
    // No text came. With Ctrl or Alt the key still names its letter; the
    // number pad types its digit; any other key was a dead key and types
    // nothing.
    if (ev.mods & (MOD_CTRL | MOD_ALT)) {
        ev.ch = (ev.mods & MOD_SHIFT) ? static_cast<uint8_t>(std::toupper(ev.plain)) : ev.plain;
    } else if (is_keypad_digit(ev.scan, ev.extended)) {
        ev.ch = ev.plain;
    } else {
        ev.ch = 0;
        ev.plain = 0;
    }
    send_key(ev);
}

void SdlInput::send_key(const KeyEvent& e) {
    if (key_sink_) key_sink_->key_event(e);
}

void SdlInput::pointer(int wx, int wy, uint8_t buttons, uint8_t bits) {
    const SDL_Point p = display_.window_to_picture(wx, wy);
    const auto x = static_cast<uint16_t>(p.x);
    const auto y = static_cast<uint16_t>(p.y);
    if (x != pointer_.x || y != pointer_.y) bits |= MOUSE_MOVED;
    pointer_ = {x, y, buttons};
    if (mouse_sink_) mouse_sink_->mouse_event({pointer_, bits});
}

bool SdlInput::detect_mouse() {
    // A window always has a pointer (the display hides the system's over it).
    return true;
}

PointerState SdlInput::mouse_state() {
    int wx = 0;
    int wy = 0;
    const uint32_t b = SDL_GetMouseState(&wx, &wy);
    const SDL_Point p = display_.window_to_picture(wx, wy);
    return {static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y), buttons_of(b)};
}

void SdlInput::move_mouse(uint16_t x, uint16_t y) {
    pointer_.x = x < MOUSE_AREA_WIDTH ? x : MOUSE_AREA_WIDTH - 1;
    pointer_.y = y < MOUSE_AREA_HEIGHT ? y : MOUSE_AREA_HEIGHT - 1;
    // The system pointer follows only while it is over the window; it is not
    // pulled in from elsewhere on the desktop.
    SDL_Window* window = display_.window();
    if (SDL_GetMouseFocus() != window) return;
    // The middle of the point, from the picture's place in drawable pixels to
    // window coordinates (they differ on high-density screens).
    const SDL_Rect r = display_.picture_rect();
    int win_w = 1;
    int win_h = 1;
    int out_w = 1;
    int out_h = 1;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &out_w, &out_h);
    const int64_t px = r.x + (int64_t{2} * pointer_.x + 1) * r.w / (2 * MOUSE_AREA_WIDTH);
    const int64_t py = r.y + (int64_t{2} * pointer_.y + 1) * r.h / (2 * MOUSE_AREA_HEIGHT);
    SDL_WarpMouseInWindow(window, static_cast<int>(px * win_w / std::max(out_w, 1)),
                          static_cast<int>(py * win_h / std::max(out_h, 1)));
}

void SdlInput::poll() {
    display_.pump();
    flush_pending();
}

void SdlInput::wait() {
    // Short waits, so that the display can draw its blinking between events.
    SDL_WaitEventTimeout(nullptr, 10);
    poll();
}

}  // namespace kw
