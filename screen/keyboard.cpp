// The keyboard service; see keyboard.h.
#include "screen/keyboard.h"

#include <optional>

#include "platform/key_codes.h"

namespace kw {

namespace {

// The held key a scan code stands for. The number pad's 8, 2, 4, 6 and "."
// send the same codes as the grey keys and count as them.
std::optional<HeldKey> held_key_of(uint8_t scan) {
    switch (scan) {
        case SCAN_UP: return HELD_UP;
        case SCAN_DOWN: return HELD_DOWN;
        case SCAN_LEFT: return HELD_LEFT;
        case SCAN_RIGHT: return HELD_RIGHT;
        case SCAN_SPACE: return HELD_SPACE;
        case SCAN_DELETE: return HELD_DELETE;
        default: return std::nullopt;
    }
}

bool swallowed_in_normal_mode(uint8_t scan, bool extended) {
    return scan == SCAN_CTRL || scan == SCAN_NUMLOCK || scan == SCAN_SCROLLLOCK ||
           is_print_screen(scan, extended);
}

}  // namespace

Keyboard::Keyboard(Input& input) : input_(input) {
    input_.set_key_sink(this);
}

Keyboard::~Keyboard() {
    input_.set_key_sink(nullptr);
}

void Keyboard::install_keyboard(bool alternate) {
    input_.install_keyboard(alternate);
    installed_ = true;
    mode_ = KEY_MODE_NORMAL;
    held_.fill(0);
}

void Keyboard::remove_keyboard() {
    if (!installed_) return;
    input_.remove_keyboard();
    installed_ = false;
    held_.fill(0);
}

void Keyboard::set_key_mode(uint8_t mode) {
    mode_ = mode == KEY_MODE_GAME ? KEY_MODE_GAME : KEY_MODE_NORMAL;
    held_.fill(0);
}

bool Keyboard::key_available() {
    if (scan_pending_) return true;
    input_.poll();
    return count_ > 0;
}

uint8_t Keyboard::read_key() {
    if (scan_pending_) {
        scan_pending_ = false;
        return pending_scan_;
    }
    input_.poll();
    while (count_ == 0) input_.wait();
    const uint16_t w = queue_[head_];
    head_ = (head_ + 1) % TYPED_QUEUE_SIZE;
    --count_;
    const auto ch = static_cast<uint8_t>(w & 0xFF);
    if (ch != 0) return ch;
    pending_scan_ = static_cast<uint8_t>(w >> 8);
    scan_pending_ = true;
    return 0;
}

void Keyboard::type(uint16_t bios_word) {
    if (bios_word == 0 || count_ == TYPED_QUEUE_SIZE) return;
    queue_[(head_ + count_) % TYPED_QUEUE_SIZE] = bios_word;
    ++count_;
}

void Keyboard::key_event(const KeyEvent& e) {
    if (!installed_) {
        if (e.down) type(bios_key(e.scan, e.extended, e.mods, e.ch));
        return;
    }
    if (mode_ == KEY_MODE_GAME) {
        if (const auto held = held_key_of(e.scan)) {
            int8_t& state = held_[*held];
            if (!e.down) {
                state = 0;
            } else if (state == 0) {
                state = 1;
            }
            return;
        }
        if (!e.down) {
            held_[HELD_SPACE] = 0;
            return;
        }
        // Shift, Ctrl, Alt and the locks type nothing and, swallowed, change
        // nothing: every key types what it types alone.
        type(bios_key(e.scan, e.extended, 0, e.plain));
        return;
    }
    if (!e.down || swallowed_in_normal_mode(e.scan, e.extended)) return;
    // Ctrl's own presses are swallowed in this mode, so it does not change what
    // a character key types; with the grey keys and the function keys it still
    // gives their Ctrl codes, which dialogs use to step numbers by ten.
    uint8_t mods = e.mods;
    const bool character_key = e.ch != 0 || e.plain != 0;
    if (character_key) mods = static_cast<uint8_t>(mods & ~MOD_CTRL);
    type(bios_key(e.scan, e.extended, mods, (mods & MOD_ALT) ? e.plain : e.ch));
}

}  // namespace kw
