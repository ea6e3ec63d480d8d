// The key reader and the help contexts; see key_input.h.
#include "ui/key_input.h"

#include <string>

#include "platform/input.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace kw {
namespace {

// Keyboard and mouse input becomes one signed int per call here. get_key blocks until something
// arrives, while key_pending only looks; both put the keyboard first and throw away mouse events
// that are not left presses. F1 leads from get_key to context_help, which shows the topic that
// push_help_context and pop_help_context keep current in tk.help.
constexpr uint8_t SCAN_F1 = 59;

}  // namespace

int get_key(Toolkit& tk) {
    while (!tk.keyboard.key_available() && !tk.mouse.mouse_event_pending()) tk.input.wait();
    if (!tk.keyboard.key_available()) {
        const MouseEvent e = tk.mouse.peek_mouse_event();
        tk.click_column = e.column;
        tk.click_row = e.row;
        if (!(e.kind & MOUSE_LEFT_PRESSED)) {
            tk.mouse.next_mouse_event();
            return KEY_NONE;
        }
        // While a text entry runs the press stays queued, so get_key can return the same click
        // again until discard_mouse_event takes it.
        if (!tk.entry_active) tk.mouse.next_mouse_event();
        return KEY_CLICK;
    }
    const uint8_t ch = tk.keyboard.read_key();
    if (ch != 0) return ch;
    // A zero byte means that a scan code follows; it is returned negated to keep it apart from
    // characters, so 0 then 72 gives -72.
    const uint8_t scan = tk.keyboard.read_key();
    if (scan == SCAN_F1 && tk.help.enabled) {
        context_help(tk);
        return KEY_NONE;
    }
    return -static_cast<int>(scan);
}

bool key_pending(Toolkit& tk) {
    if (tk.keyboard.key_available()) return true;
    if (!tk.mouse.mouse_event_pending()) return false;
    if (tk.mouse.peek_mouse_event().kind & MOUSE_LEFT_PRESSED) return true;
    // Only the oldest event goes, so a press queued behind it is first seen by the next call.
    tk.mouse.next_mouse_event();
    return false;
}

void discard_mouse_event(Toolkit& tk) {
    tk.mouse.next_mouse_event();
}

void push_help_context(Toolkit& tk, uint16_t context) {
    HelpContexts& h = tk.help;
    // Pop-ups nest four deep at most, far below the stack's size; a push past
    // it is counted, so that its pop still pairs with it.
    if (h.depth < HelpContexts::STACK_SIZE) h.saved[h.depth] = h.context;
    ++h.depth;
    h.context = context;
}

void pop_help_context(Toolkit& tk) {
    HelpContexts& h = tk.help;
    if (h.depth == 0) return;
    --h.depth;
    if (h.depth < HelpContexts::STACK_SIZE) h.context = h.saved[h.depth];
}

void context_help(Toolkit& tk) {
    if (!tk.help_opener) {
        tk.error_beep();
        return;
    }
    // Help hides the text cursor while it shows; a text field under it gets
    // its own shape back.
    const int shape = tk.screen.cursor_shape();
    tk.help_opener->context_help(tk.help.context);
    tk.screen.set_cursor_shape(shape);
}

void draw_hex_byte(Toolkit& tk, uint8_t value, uint8_t color, int x, int y) {
    static constexpr char HEX[] = "0123456789abcdef";
    tk.screen.put_cell(static_cast<uint8_t>(HEX[value >> 4]), color, x, y, tk.page());
    tk.screen.put_cell(static_cast<uint8_t>(HEX[value & 15]), color, x + 1, y, tk.page());
}

void draw_number(Toolkit& tk, int value, uint8_t color, int x, int y, int min_digits,
                 bool right_aligned, int base) {
    static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) base = 10;
    const bool negative = value < 0;
    long long v = value;
    // Negated as long long, because the lowest int has no positive counterpart in int.
    if (negative) v = -v;
    std::string digits;
    do {
        digits.insert(digits.begin(), DIGITS[v % base]);
        v /= base;
    } while (v > 0);
    while (static_cast<int>(digits.size()) < min_digits) digits.insert(digits.begin(), '0');
    // The sign comes after the padding and does not count towards min_digits: -5 with three digits
    // gives "-005".
    if (negative) digits.insert(digits.begin(), '-');
    // Four characters right-aligned at x = 20 start at column 17.
    const int start = right_aligned ? x - static_cast<int>(digits.size()) + 1 : x;
    for (size_t i = 0; i < digits.size(); ++i)
        tk.screen.put_cell(static_cast<uint8_t>(digits[i]), color, start + static_cast<int>(i), y,
                           tk.page());
}

}  // namespace kw
