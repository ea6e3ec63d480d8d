// The text entry field; see text_entry.h.
#include "ui/text_entry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/selectors.h"
#include "ui/windows.h"

namespace kw {
namespace {

// The wide form's view: the text from column 2 to 77.
constexpr int WIDE_TEXT_COLUMN = 2;
// One less than the shortest text that needs the marks at the edges: 75 characters plus the cursor
// after them fill the view exactly.
constexpr int WIDE_VIEW = 76;

// Plain ASCII letters only, so FILTER_NO_LETTERS lets characters above 127 through.
bool is_letter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One edit in progress. The text holds length characters and a terminator, with 0 <= cursor <=
// length <= max, in a buffer of at least max + 1 bytes. insert and erase keep to this, and the
// drawing and click code count on it.
struct Entry {
    Toolkit& tk;
    const EntryField& f;
    char* text;
    int max;
    int length;
    int cursor;

    void draw() {
        TextScreen& s = tk.screen;
        const int page = tk.page();
        if (f.wide) {
            draw_wide();
            return;
        }
        // One cell more than max, so that the cursor has a blank place behind a full text. With x
        // 10 and max 8 the field covers columns 10 to 18.
        for (int i = 0; i <= max; ++i) {
            uint8_t ch = 32;
            if (i < length) ch = f.hidden ? '*' : static_cast<uint8_t>(text[i]);
            s.put_cell(ch, f.color, f.x + i, f.y, page);
        }
    }

    // While the text or the cursor lies within the first 76 characters, the line is drawn from its
    // start; otherwise it slides along with the cursor. With f.x 2, length 100 and cursor 80,
    // drawing starts at character 5 and character 80 lands in column 77.
    void draw_wide() {
        TextScreen& s = tk.screen;
        const int page = tk.page();
        const int y = f.y;
        s.put_cell(17, f.color, 79, y, page);
        if (length < WIDE_VIEW || cursor < WIDE_VIEW) {
            s.put_cell(16, f.color, 0, y, page);
            for (int i = 0; i < length && f.x + i <= 77; ++i)
                s.put_cell(static_cast<uint8_t>(text[i]), f.color, f.x + i, y, page);
            // A short text is padded over the whole view, or characters just erased would stay on
            // the screen.
            if (length < WIDE_VIEW) {
                for (int i = length; i < WIDE_VIEW; ++i) s.put_cell(32, f.color, f.x + i, y, page);
            } else {
                s.put_cell(175, f.color, 79, y, page);
            }
        } else {
            // With the cursor at the end of the text the loop below stops one column short, and
            // this blank is the cell the cursor stands on.
            s.put_cell(32, f.color, 77, y, page);
            for (int i = cursor - 75, c = f.x; i < length && c <= 77; ++i, ++c)
                s.put_cell(static_cast<uint8_t>(text[i]), f.color, c, y, page);
            s.put_cell(174, f.color, 0, y, page);
            if (cursor != length) s.put_cell(175, f.color, 79, y, page);
        }
        s.put_cell(32, f.color, 78, y, page);
        // The position is shown counting from 1, the length as it is.
        draw_number(tk, cursor + 1, 0x4F, 32, 0, 3, false, 10);
        draw_number(tk, length, 0x4F, 36, 0, 3, false, 10);
    }

    void place_cursor() {
        int column = f.x + cursor;
        // From index 76 on draw_wide slides the text instead, so the cursor rests in the last text
        // column.
        if (f.wide && cursor > 75) column = 77;
        tk.screen.move_cursor(column, f.y);
    }

    void set_shape() {
        tk.screen.set_cursor_shape(tk.insert_mode ? CURSOR_UNDERLINE : CURSOR_BLOCK);
    }

    // False when refused.
    bool insert(uint8_t ch) {
        if (cursor >= max) return false;
        if (tk.insert_mode && length >= max) return false;
        // Overwriting at the end of the text has nothing to replace and lengthens it like an
        // insertion. The + 1 moves the terminator too: in "abc" with the cursor at 1, three bytes
        // move up.
        if (tk.insert_mode || cursor == length) {
            std::memmove(text + cursor + 1, text + cursor,
                         static_cast<size_t>(length - cursor + 1));
            ++length;
        }
        text[cursor++] = static_cast<char>(ch);
        return true;
    }

    // The caller makes sure that at is below length. The bytes moved include the terminator:
    // erasing 1 in "abc" moves two, the "c" and the NUL.
    void erase(int at) {
        std::memmove(text + at, text + at + 1, static_cast<size_t>(length - at));
        --length;
    }

    // The cursor column a click in the field gives, or -1 when it is outside.
    int clicked_position() const {
        if (tk.click_row != f.y) return -1;
        if (f.wide) {
            if (tk.click_column < WIDE_TEXT_COLUMN || tk.click_column > 77) return -1;
            // Must match the start draw_wide uses, or a click would pick another character than
            // the one shown. With length 100 and cursor 80, a click in column 10 gives 5 + 10 - 2
            // = 13.
            const int view_start = (length >= WIDE_VIEW && cursor >= WIDE_VIEW) ? cursor - 75 : 0;
            return std::clamp(view_start + tk.click_column - WIDE_TEXT_COLUMN, 0, length);
        }
        // The cell behind the last possible character counts as the field; a click right of the
        // text goes to its end.
        if (tk.click_column < f.x || tk.click_column > f.x + max) return -1;
        return std::min(tk.click_column - f.x, length);
    }

    // Acts on a key; true when the entry ends with it.
    bool act(int key) {
        // In this mode a key that can do nothing here, such as Backspace at the start or End at
        // the end, ends the entry and goes to the caller. In the other modes it only beeps.
        const bool hands_back = f.mode == ENTRY_HANDS_BACK;
        auto refuse = [&] {
            tk.error_beep();
            return false;
        };
        switch (key) {
            case KEY_NONE: return false;
            case KEY_ENTER: return true;
            case KEY_ESC:
                if (f.mode == ENTRY_ENTER_ONLY) return refuse();
                return true;
            case KEY_BACKSPACE:
                if (cursor > 0) {
                    erase(--cursor);
                    return false;
                }
                return hands_back ? true : refuse();
            case KEY_DELETE:
                if (cursor < length) {
                    erase(cursor);
                    return false;
                }
                return hands_back ? true : refuse();
            case KEY_LEFT:
                if (cursor > 0) --cursor;
                return false;
            case KEY_RIGHT:
                if (cursor < length) ++cursor;
                return false;
            case KEY_HOME:
                if (cursor != 0) {
                    cursor = 0;
                    return false;
                }
                return hands_back ? true : refuse();
            case KEY_END:
                if (cursor != length) {
                    cursor = length;
                    return false;
                }
                return hands_back ? true : refuse();
            case KEY_INSERT:
                tk.insert_mode = !tk.insert_mode;
                set_shape();
                return false;
            case KEY_ALT_BACKSPACE:
                text[0] = '\0';
                length = cursor = 0;
                return false;
            case KEY_ALT_C: {
                // A chosen character goes straight to insert, past filter_char, so a field with
                // any filter does without the selector.
                if (f.filter != 0) return refuse();
                const int chosen = choose_char(tk, tk.last_alt_char);
                set_shape();
                if (chosen < 0) return false;
                tk.last_alt_char = static_cast<uint8_t>(chosen);
                // A code below 32 is remembered for the next Alt+C but not put into the text.
                if (chosen >= 32 && !insert(static_cast<uint8_t>(chosen))) tk.error_beep();
                return false;
            }
            case KEY_CLICK: {
                const int at = clicked_position();
                if (at >= 0) {
                    discard_mouse_event(tk);
                    cursor = at;
                    return false;
                }
                // The caller takes the click from the queue.
                if (hands_back) return true;
                discard_mouse_event(tk);
                return refuse();
            }
            default: break;
        }
        // Extended keys are negative, so this takes those without a case above along with control
        // characters such as Tab, before the cast below could turn them into characters.
        if (key < 32) return hands_back ? true : refuse();
        const uint8_t ch = filter_char(static_cast<uint8_t>(key), f.filter);
        if (ch == 0 || !insert(ch)) tk.error_beep();
        return false;
    }
};

// An empty text counts as well.
bool only_separators(std::string_view text) {
    return text.find_first_not_of(";, ") == std::string_view::npos;
}

}  // namespace

// The case changes come first and the refusals judge the result. With FILTER_FILE_NAME (1 + 64 +
// 128), "a" becomes "A" while "*" and ":" give 0; with both case bits set, letters end up lower
// case.
uint8_t filter_char(uint8_t c, uint16_t filter) {
    if ((filter & FILTER_UPPER) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if ((filter & FILTER_LOWER) && c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if ((filter & FILTER_NO_DIGITS) && c >= '0' && c <= '9') return 0;
    if ((filter & FILTER_NO_LETTERS) && is_letter(c)) return 0;
    if ((filter & FILTER_NO_BLANK) && c == ' ') return 0;
    if ((filter & FILTER_NO_HIGH) && c >= 127) return 0;
    // strchr also finds the terminator of its list, so 0 has to be kept out of the search.
    if ((filter & FILTER_NO_WILDCARDS) && c != 0 && std::strchr("*[]><,|?=;\"/", c)) return 0;
    if ((filter & FILTER_NO_PATH) && (c == ':' || c == '\\')) return 0;
    if ((filter & FILTER_NO_PUNCTUATION) && ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) ||
                                             (c >= 91 && c <= 96) || (c >= 123 && c <= 126)))
        return 0;
    return c;
}

int text_entry(Toolkit& tk, const EntryField& f) {
    // Without even room for a terminator nothing can be edited, so the entry ends at once as if by
    // Enter.
    if (f.buffer.empty()) return KEY_ENTER;
    // Keeps a byte for the terminator: a buffer of 10 with max_length 20 gives 9, and a negative
    // max_length gives 0.
    const int max = std::clamp(f.max_length, 0, static_cast<int>(f.buffer.size()) - 1);
    char* text = f.buffer.data();
    // A buffer that comes without its terminator is cut at the field's end.
    const int length = static_cast<int>(strnlen(text, static_cast<size_t>(max)));
    text[length] = '\0';
    Entry e{tk, f, text, max, length, length};
    // A starting position that is negative or not inside the text leaves the cursor at the end.
    if (f.cursor && *f.cursor >= 0 && *f.cursor < length) e.cursor = *f.cursor;

    tk.entry_active = true;
    e.set_shape();
    const char* typed = (f.typed && *f.typed) ? f.typed : nullptr;
    int key = KEY_ENTER;
    while (true) {
        {
            // Hidden only for the drawing, so that the pointer is back while get_key waits.
            PointerHidden hidden(tk);
            e.draw();
        }
        e.place_cursor();
        // Prepared characters go to insert one per round, without the filter or the key handling.
        // A "^" ends the entry as Enter and drops whatever follows it; once they run out, the
        // keyboard takes over.
        if (typed) {
            const uint8_t ch = static_cast<uint8_t>(*typed++);
            if (*typed == '\0') typed = nullptr;
            if (ch == '^') {
                key = KEY_ENTER;
                break;
            }
            if (!e.insert(ch)) tk.error_beep();
            continue;
        }
        key = get_key(tk);
        if (e.act(key)) break;
    }
    tk.screen.set_cursor_shape(CURSOR_HIDDEN);
    tk.entry_active = false;
    // A wide line of nothing but semicolons, commas and blanks is handed back empty, whichever key
    // ended it. This comes before the cursor is reported, so the caller gets 0 for it.
    if (f.wide && only_separators(std::string_view(text, static_cast<size_t>(e.length)))) {
        text[0] = '\0';
        e.length = e.cursor = 0;
    }
    if (f.cursor) *f.cursor = e.cursor;
    return key;
}

}  // namespace kw
