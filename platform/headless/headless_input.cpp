// The headless keyboard and mouse and the written form of input scripts; see
// headless_input.h and docs/input_scripts.md.
#include "platform/headless/headless_input.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace kw {

namespace {

// Character cells in mouse points: 80 columns of 8 make 640 and 25 rows of 14 make 350, the area
// that "point" addresses directly.
constexpr uint16_t POINTS_PER_COLUMN = 8;
constexpr uint16_t POINTS_PER_ROW = 14;

// The quoted flag keeps a text from being read as a command, number or key name, even when its
// letters are the same.
struct Token {
    std::string text;
    bool quoted = false;
};

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns script lines into events, one line at a time. The time and the pointer belong to the
// caller and carry over from line to line, while the tokens are replaced by each line. Each event
// takes the time reached when it is added.
class LineParser {
public:
    LineParser(InputScript& script, uint64_t& time, PointerState& pointer)
        : script_(script), time_(time), pointer_(pointer) {}

    // Parses one line; an empty string on success, else what is wrong.
    std::string parse(std::string_view line) {
        std::string error = tokenize(line);
        if (!error.empty()) return error;
        size_t i = 0;
        // "at" is a prefix and not a command of its own: "at 40 click 3 2" sets the time and then
        // clicks, and "at 40" alone only sets the time.
        if (i < tokens_.size() && !tokens_[i].quoted && same_word(tokens_[i].text, "at")) {
            uint64_t t = 0;
            if (i + 1 >= tokens_.size() || !number(tokens_[i + 1], 0, UINT32_MAX, t)) {
                return "\"at\" needs a tick number";
            }
            // The same tick again is allowed, an earlier one is not. Delivery stops at the first
            // event that is not yet due, so the events must stay in order of time.
            if (t < time_) return "time goes backwards";
            time_ = t;
            i += 2;
        }
        // Blank lines and lines with only a comment end here as successes.
        if (i == tokens_.size()) return {};
        const Token& verb = tokens_[i];
        const size_t argc = tokens_.size() - i - 1;
        const Token* args = tokens_.data() + i + 1;
        if (verb.quoted) return "a line starts with a word, not with a text";
        const std::string_view v = verb.text;
        if (same_word(v, "wait")) {
            uint64_t n = 0;
            if (argc != 1 || !number(args[0], 0, UINT32_MAX, n))
                return "\"wait\" needs a tick count";
            // Only moves the time for later events and adds none itself, so a wait at the end of a
            // script leaves no trace.
            time_ += n;
            return {};
        }
        if (same_word(v, "down") || same_word(v, "up")) {
            if (argc != 1 || args[0].quoted) return "\"" + verb.text + "\" needs one key name";
            const auto key = key_by_name(args[0].text);
            if (!key) return "unknown key \"" + args[0].text + "\"";
            key_event(*key, same_word(v, "down"));
            return {};
        }
        if (same_word(v, "press") || same_word(v, "type")) {
            if (argc != 1) return "\"" + verb.text + "\" needs one key, combination or text";
            // Quotes choose the meaning: a quoted argument is typed character by character, an
            // unquoted one names a key or a combination.
            if (args[0].quoted) return type_text(args[0].text);
            return press(args[0].text);
        }
        if (same_word(v, "char")) {
            uint64_t n = 0;
            if (argc != 1 || !number(args[0], 1, 255, n)) return "\"char\" needs a code 1..255";
            char_event(static_cast<uint8_t>(n));
            return {};
        }
        if (same_word(v, "move") || same_word(v, "click") || same_word(v, "rclick")) {
            uint64_t c = 0;
            uint64_t r = 0;
            if (argc != 2 || !number(args[0], 0, 79, c) || !number(args[1], 0, 24, r)) {
                return "\"" + verb.text + "\" needs a column 0..79 and a row 0..24";
            }
            // The pointer goes to the cell's top left point before a button is pressed, so the
            // click carries the new place. Column 10, row 5 gives x 80, y 70.
            move(static_cast<uint16_t>(c * POINTS_PER_COLUMN),
                 static_cast<uint16_t>(r * POINTS_PER_ROW));
            if (same_word(v, "click")) click(BUTTON_LEFT);
            if (same_word(v, "rclick")) click(BUTTON_RIGHT);
            return {};
        }
        if (same_word(v, "point")) {
            uint64_t x = 0;
            uint64_t y = 0;
            if (argc != 2 || !number(args[0], 0, MOUSE_AREA_WIDTH - 1, x) ||
                !number(args[1], 0, MOUSE_AREA_HEIGHT - 1, y)) {
                return "\"point\" needs x 0..639 and y 0..349";
            }
            move(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            return {};
        }
        if (same_word(v, "mouse")) {
            if (argc != 2 || (!same_word(args[0].text, "down") && !same_word(args[0].text, "up")) ||
                (!same_word(args[1].text, "left") && !same_word(args[1].text, "right"))) {
                return "\"mouse\" needs down or up and left or right";
            }
            const uint8_t button = same_word(args[1].text, "left") ? BUTTON_LEFT : BUTTON_RIGHT;
            button_event(button, same_word(args[0].text, "down"));
            return {};
        }
        if (same_word(v, "nomouse")) {
            if (argc != 0) return "\"nomouse\" takes nothing";
            // Holds for the whole script, events of earlier lines included, because delivery tests
            // the flag at each pointer event.
            script_.mouse_present = false;
            return {};
        }
        return "unknown word \"" + verb.text + "\"";
    }

private:
    std::string tokenize(std::string_view line) {
        tokens_.clear();
        size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                // A '#' ends the line even directly after a word; inside quotes it is an ordinary
                // character.
                break;
            } else if (c == '"') {
                Token t{{}, true};
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char d = line[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\\') {
                        if (i >= line.size()) return "a text ends in \"\\\"";
                        d = line[i++];
                        if (d == 'x') {
                            // Both digits are tested against the end of the line before use.
                            // "\x41" gives 4 * 16 + 1 = 65, stored as a code page 437 byte without
                            // passing through the UTF-8 decoder.
                            const int hi = i < line.size() ? hex_digit(line[i]) : -1;
                            const int lo = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                            if (hi < 0 || lo < 0) return "\"\\x\" needs two hexadecimal digits";
                            t.text += static_cast<char>(hi * 16 + lo);
                            i += 2;
                            continue;
                        }
                        if (d == 'r') d = '\r';
                        else if (d == 't') d = '\t';
                        else if (d == 'b') d = '\b';
                        else if (d == 'e') d = '\x1b';
                        else if (d != '"' && d != '\\') return "unknown escape in a text";
                        t.text += d;
                        continue;
                    }
                    // A byte from 0x80 up begins a UTF-8 character. It has been consumed already,
                    // so the decoder looks one place back for it and moves i past the rest.
                    if (static_cast<unsigned char>(d) >= 0x80) {
                        const std::string error = utf8(line, i, t.text);
                        if (!error.empty()) return error;
                        continue;
                    }
                    t.text += d;
                }
                if (!closed) return "a text has no closing quote";
                tokens_.push_back(std::move(t));
            } else {
                // A word ends only at white space or '#', so a quote inside it is part of the
                // word.
                const size_t start = i;
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
                       line[i] != '#') {
                    ++i;
                }
                tokens_.push_back({std::string(line.substr(start, i - start)), false});
            }
        }
        return {};
    }

    // Decodes the UTF-8 character whose first byte is line[i - 1] into its code
    // page 437 character.
    static std::string utf8(std::string_view line, size_t& i, std::string& out) {
        const auto lead = static_cast<unsigned char>(line[i - 1]);
        size_t more = 0;
        uint32_t cp = 0;
        // The top bits of the lead byte tell how many bytes follow, and the bits below them begin
        // the code point. A continuation byte in this place matches none of the patterns and is
        // refused.
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            cp = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            cp = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            cp = lead & 0x07u;
        } else {
            return "a text is not UTF-8";
        }
        for (size_t k = 0; k < more; ++k) {
            if (i >= line.size() || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
                return "a text is not UTF-8";
            }
            // Each further byte adds six bits. For the bytes C3 A9 the lead gives 3, and 3 * 64 +
            // 41 = 233, the code point of é.
            cp = cp << 6 | (static_cast<unsigned char>(line[i++]) & 0x3Fu);
        }
        const uint8_t c = cp437_of_unicode(cp);
        // Zero is the answer for a character without a place in the code page, so it cannot stand
        // for a character here.
        if (c == 0) return "a character of the text is not in code page 437";
        out += static_cast<char>(c);
        return {};
    }

    static bool number(const Token& t, uint64_t lo, uint64_t hi, uint64_t& out) {
        if (t.quoted || t.text.empty()) return false;
        const char* end = t.text.data() + t.text.size();
        const auto [p, ec] = std::from_chars(t.text.data(), end, out);
        // The whole token must be digits: "12x" stops early and fails, as does a value too large
        // for 64 bits. The output may have been written even then, so callers use it only on
        // success.
        return ec == std::errc() && p == end && out >= lo && out <= hi;
    }

    // Records only the key and its direction. The characters and modifiers are filled in at
    // delivery, when it is known which modifier keys are held.
    void key_event(KeyScan key, bool down) {
        ScriptEvent e;
        e.tick = time_;
        e.kind = ScriptEvent::Kind::KEY;
        e.key.scan = key.scan;
        e.key.extended = key.extended;
        e.key.down = down;
        script_.events.push_back(e);
    }

    // Leaves the scan code unset; delivery takes a scan code of 0 as a character without a key and
    // keeps the character given here.
    void char_event(uint8_t c) {
        ScriptEvent e;
        e.tick = time_;
        e.kind = ScriptEvent::Kind::KEY;
        e.key.ch = c;
        e.key.plain = c;
        script_.events.push_back(e);
    }

    std::string press(std::string_view combo) {
        std::vector<KeyScan> keys;
        size_t start = 0;
        while (start <= combo.size()) {
            size_t plus = combo.find('+', start);
            if (plus == std::string_view::npos) plus = combo.size();
            const std::string_view name = combo.substr(start, plus - start);
            const auto key = key_by_name(name);
            // Names are resolved before the first event is added, so a combination with an unknown
            // key adds nothing.
            if (!key) return "unknown key \"" + std::string(name) + "\"";
            keys.push_back(*key);
            start = plus + 1;
        }
        for (const auto& k : keys) key_event(k, true);
        // Keys are released in the reverse order, so a modifier named first is held around the
        // others: A+B gives A down, B down, B up, A up.
        for (size_t k = keys.size(); k-- > 0;) key_event(keys[k], false);
        return {};
    }

    std::string type_text(std::string_view text) {
        const KeyScan shift{SCAN_LSHIFT, false};
        for (const char ch : text) {
            const auto c = static_cast<uint8_t>(ch);
            // The text consists of code page 437 bytes by now. A character on a key becomes a
            // press and a release, with Shift pressed and released around it where needed; each
            // character does this afresh.
            if (const auto stroke = key_for_char(c)) {
                if (stroke->shift) key_event(shift, true);
                key_event(stroke->key, true);
                key_event(stroke->key, false);
                if (stroke->shift) key_event(shift, false);
            } else if (c >= 0x80) {
                // Upper-half characters that no key types are sent as bare characters, while a
                // lower one without a key is an error.
                char_event(c);
            } else {
                return "a text holds a character that no key types";
            }
        }
        return {};
    }

    void pointer_event(uint8_t bits) {
        ScriptEvent e;
        e.tick = time_;
        e.kind = ScriptEvent::Kind::POINTER;
        // The event carries the full pointer state at this moment, so later moves in the script do
        // not alter it.
        e.pointer.state = pointer_;
        e.pointer.bits = bits;
        script_.events.push_back(e);
    }

    void move(uint16_t x, uint16_t y) {
        // No event for a move to the same place, so two clicks in one cell give one move at most
        // and four button events.
        if (x == pointer_.x && y == pointer_.y) return;
        pointer_.x = x;
        pointer_.y = y;
        pointer_event(MOUSE_MOVED);
    }

    void button_event(uint8_t button, bool down) {
        if (down) {
            // The button state changes before the event is made, so a press reports its button as
            // held and a release reports it as free.
            pointer_.buttons = static_cast<uint8_t>(pointer_.buttons | button);
            pointer_event(button == BUTTON_LEFT ? MOUSE_LEFT_PRESSED : MOUSE_RIGHT_PRESSED);
        } else {
            pointer_.buttons = static_cast<uint8_t>(pointer_.buttons & ~button);
            pointer_event(button == BUTTON_LEFT ? MOUSE_LEFT_RELEASED : MOUSE_RIGHT_RELEASED);
        }
    }

    void click(uint8_t button) {
        button_event(button, true);
        button_event(button, false);
    }

    InputScript& script_;
    uint64_t& time_;
    PointerState& pointer_;
    std::vector<Token> tokens_;
};

}  // namespace

ScriptParse parse_input_script(std::string_view text) {
    ScriptParse result;
    uint64_t time = 0;
    PointerState pointer;
    LineParser parser(result.script, time, pointer);
    size_t line_number = 0;
    size_t start = 0;
    // The bound includes text.size(), so an empty text counts as one empty line, and a final
    // newline is followed by one more. Both parse as nothing. A carriage return before the newline
    // is white space to the tokenizer.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++line_number;
        std::string error = parser.parse(text.substr(start, end - start));
        if (!error.empty()) {
            result.ok = false;
            result.error_line = line_number;
            result.error = std::move(error);
            // Events from the lines before the error, or from the first part of its line, are
            // thrown away: a script is taken whole or not at all.
            result.script = InputScript{};
            return result;
        }
        start = end + 1;
    }
    return result;
}

HeadlessInput::HeadlessInput(HeadlessTimer& clock) : clock_(clock) {
    // The clock holds a plain pointer to this object, so the destructor has to take it back, and
    // the clock must outlive the input.
    clock_.set_watcher(this);
}

HeadlessInput::~HeadlessInput() {
    clock_.set_watcher(nullptr);
}

void HeadlessInput::load(InputScript script) {
    script_ = std::move(script);
    next_ = 0;
    // Script ticks count from loading, not from the clock's start: an event at tick 10 loaded at
    // clock tick 500 is due at 510.
    start_tick_ = clock_.ticks();
}

bool HeadlessInput::load_text(std::string_view text) {
    ScriptParse parsed = parse_input_script(text);
    // A text that does not parse leaves the script in use and its progress untouched.
    if (!parsed.ok) return false;
    load(std::move(parsed.script));
    return true;
}

void HeadlessInput::install_keyboard(bool alternate) {
    alternate_ = alternate;
    modifiers_.clear();
}

void HeadlessInput::move_mouse(uint16_t x, uint16_t y) {
    // Places outside the area are drawn to its last point. The position changes without an event
    // to the mouse sink.
    pointer_.x = x < MOUSE_AREA_WIDTH ? x : MOUSE_AREA_WIDTH - 1;
    pointer_.y = y < MOUSE_AREA_HEIGHT ? y : MOUSE_AREA_HEIGHT - 1;
}

void HeadlessInput::deliver(const ScriptEvent& event) {
    if (event.kind == ScriptEvent::Kind::POINTER) {
        // The position is kept up to date even when no sink listens or the script has no mouse.
        pointer_ = event.pointer.state;
        if (mouse_sink_ && script_.mouse_present) mouse_sink_->mouse_event(event.pointer);
        return;
    }
    KeyEvent k = event.key;
    if (k.scan != 0) {
        // The script's keys sit on the US layout; Shift picks the upper row.
        k.mods = modifiers_.update(k.scan, k.extended, k.down);
        k.ch = us_layout_char(k.scan, k.extended, (k.mods & MOD_SHIFT) != 0);
        k.plain = us_layout_char(k.scan, k.extended, false);
    } else {
        k.mods = modifiers_.mods();
    }
    if (key_sink_) key_sink_->key_event(k);
}

void HeadlessInput::poll() {
    // A sink may call back into poll while it handles an event. The inner call returns at once, so
    // events are not delivered inside one another.
    if (delivering_) return;
    delivering_ = true;
    const uint64_t now = clock_.ticks();
    while (next_ < script_.events.size()) {
        const ScriptEvent& e = script_.events[next_];
        if (start_tick_ + e.tick > now) break;
        // A press that might find no room for its character stays in the script and holds back
        // everything behind it, which keeps the order. Releases and pointer events do not need the
        // room.
        if (e.kind == ScriptEvent::Kind::KEY && e.key.down && key_sink_ && !key_sink_->typed_room())
            break;
        ++next_;
        deliver(e);
    }
    delivering_ = false;
}

void HeadlessInput::wait() {
    const size_t before = next_;
    poll();
    // Returns as soon as anything was delivered, without moving the clock, so the program can
    // react before more time passes.
    if (next_ != before) return;
    if (next_ >= script_.events.size()) throw ScriptEnded{};
    // Nothing was due, so the clock jumps straight to the next event. With a start at 100, an
    // event at tick 30 and the clock at 110, it moves to 130 and the event is delivered. A script
    // with no events left throws before this, or a waiting program would never end.
    const uint64_t due = start_tick_ + script_.events[next_].tick;
    if (due > clock_.ticks()) {
        clock_.advance_to_tick(due);
    } else {
        // The next key waits for room in the typed-key queue; the program
        // has keys to read.
        return;
    }
    poll();
}

}  // namespace kw
