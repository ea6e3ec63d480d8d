// Scrolls, signs and the scroll editor; see scroll_view.h.
#include "help/scroll_view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// Shows a scroll or sign from robot memory in a text window and, for the editor's window type,
// lets its lines be changed. The text is split into a working copy of lines, and the loop draws it
// around the current line and acts on one key at a time. Each edit, split or join rebuilds the
// whole text and stores it at once, so there is no save step on leaving. Growth can fail for lack
// of room, and then the user chooses between leaving and going on with a text that fits.
constexpr int BODY_TOP = 6;
constexpr int BODY_BOTTOM = 18;
constexpr int TEXT_COLUMN = 8;
constexpr int CLIP_RIGHT = 72;
constexpr int CLICK_RIGHT = 71;
constexpr int PAGE_LINES = 6;
constexpr uint8_t LINE_END = 10;
constexpr std::string_view TOO_LARGE = "Code/message is too large to fit into robot memory";
// The high byte, 0x22, is the help topic for this report; the low byte tells a growing line from a
// split one.
constexpr uint16_t CODE_LINE_GROWS = 0x2201;
constexpr uint16_t CODE_LINE_SPLITS = 0x2202;

TextFrameColors frame_colors(const World& w) {
    const auto& c = w.game.scroll_colors;
    return {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
            static_cast<uint8_t>(c[3]), static_cast<uint8_t>(c[4])};
}

// A working copy of the text: the bytes between the leading 1 and the final
// 0, split into lines.
struct ScrollText {
    std::vector<std::string> lines;

    static ScrollText read(std::span<const uint8_t> bytes) {
        ScrollText t;
        std::string line;
        // The leading 1 is skipped when present but not required.
        size_t i = (!bytes.empty() && bytes[0] == 1) ? 1 : 0;
        // True while bytes have been read since the last line end. It keeps a final line end from
        // adding an empty line: 1 'a' 10 0 gives one line, 1 'a' 10 'b' 0 gives two.
        bool open = false;
        for (; i < bytes.size() && bytes[i] != 0; ++i) {
            open = true;
            if (bytes[i] == LINE_END) {
                t.lines.push_back(line);
                line.clear();
                open = false;
            } else {
                line += static_cast<char>(bytes[i]);
            }
        }
        // An empty text still gets one empty line. The code below relies on that when it indexes
        // the current line or takes count - 1.
        if (open || t.lines.empty()) t.lines.push_back(line);
        return t;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out{1};
        for (const std::string& l : lines) {
            out.insert(out.end(), l.begin(), l.end());
            // The last line is ended too, so the size is the characters plus one a line plus two.
            // "ab" and an empty line take 6 bytes and read back as the same two lines.
            out.push_back(LINE_END);
        }
        out.push_back(0);
        return out;
    }
};

void draw_body(Toolkit& tk, const TextFrameColors& c, const ScrollText& text, size_t current) {
    PointerHidden hidden(tk);
    TextScreen& s = tk.screen;
    for (int row = BODY_TOP; row <= BODY_BOTTOM; ++row) {
        s.fill_cells(CLIP_RIGHT - 7 + 1, 7, row, ' ', c.base, tk.page());
        const long index = static_cast<long>(current) + (row - TEXT_FRAME_CURRENT_ROW);
        if (index < 0 || index >= static_cast<long>(text.lines.size())) continue;
        int x = TEXT_COLUMN;
        for (char ch : text.lines[static_cast<size_t>(index)]) {
            if (x > CLIP_RIGHT) break;
            if (static_cast<uint8_t>(ch) == SKIP_BYTE) {
                // A skip byte draws nothing and leaves cleared cells behind. It can carry x past
                // the edge, which the check above catches at the next character.
                x += SKIP_WIDTH;
                continue;
            }
            s.put_cell(static_cast<uint8_t>(ch), c.base, x++, row, tk.page());
        }
    }
}

size_t moved(size_t current, long by, size_t count) {
    const long last = static_cast<long>(count) - 1;
    return static_cast<size_t>(std::clamp(static_cast<long>(current) + by, 0L, std::max(last, 0L)));
}

// The movement keys and clicks that reading and editing share; false for a
// key they do not take. A click outside the body closes.
bool move_by_key(Toolkit& tk, int key, size_t& current, size_t count, bool& close) {
    switch (key) {
        case KEY_UP: current = moved(current, -1, count); return true;
        case KEY_DOWN: current = moved(current, 1, count); return true;
        case KEY_PGUP: current = moved(current, -PAGE_LINES, count); return true;
        case KEY_PGDN: current = moved(current, PAGE_LINES, count); return true;
        case KEY_HOME: current = 0; return true;
        // Has no guard for zero, so count must be at least 1.
        case KEY_END: current = count - 1; return true;
        case KEY_CLICK: {
            const int x = tk.click_column;
            const int y = tk.click_row;
            // Closing is only flagged here; the caller's loop ends when it next tests the flag. A
            // click on the current row moves by zero and counts as taken.
            if (y < BODY_TOP || y > BODY_BOTTOM || x < TEXT_COLUMN || x > CLICK_RIGHT) close = true;
            else current = moved(current, y - TEXT_FRAME_CURRENT_ROW, count);
            return true;
        }
        default: return false;
    }
}

class ScrollEditor {
public:
    ScrollEditor(World& w, RobotMemory& m, Reporter& r, int slot)
        : world_(w), memory_(m), reporter_(r), slot_(slot) {}

    // Puts the working copy into robot memory; false when it does not fit.
    bool store(const ScrollText& text) {
        const std::vector<uint8_t> bytes = text.bytes();
        // Resizing comes before any writing, so when it fails neither the bytes nor the line count
        // are written here.
        if (memory_.resize_item(ItemKind::SCROLL, slot_, static_cast<uint32_t>(bytes.size())) != 0)
            return false;
        // Fetched after the resize, so that the span is that of the resized item.
        std::span<uint8_t> room = memory_.text(slot_);
        std::memcpy(room.data(), bytes.data(), std::min(room.size(), bytes.size()));
        ScrollRecord& rec = world_.board.scrolls[static_cast<size_t>(slot_)];
        rec.line_count = static_cast<uint16_t>(text.lines.size());
        return true;
    }

    // Reports a text that would not fit; true when the user chose Fail.
    bool too_large(uint16_t code) {
        // Any answer but Fail gives false, and the caller then goes on with a text that fits.
        return error_box(reporter_, TOO_LARGE, BOX_ERROR, OPT_FAIL | OPT_OK | OPT_HELP, code) ==
               OPT_FAIL;
    }

private:
    World& world_;
    RobotMemory& memory_;
    Reporter& reporter_;
    int slot_;
};

}  // namespace

void show_scroll(Toolkit& tk, World& w, RobotMemory& memory, Reporter& reporter, int slot,
                 int type) {
    if (slot < 0 || slot >= SCROLL_SLOTS) return;
    // Slot 0 is shown without being marked as used. Both checks return before the screen is saved,
    // so nothing needs restoring.
    if (slot != 0 && !w.board.scrolls[static_cast<size_t>(slot)].used) return;
    const TextFrameColors colors = frame_colors(w);
    // Paired with the restore at the end. The loop is left by break or by the flag, never by
    // return, to keep the pair whole.
    save_screen(tk);
    draw_text_frame(tk, colors, type);
    ScrollText text = ScrollText::read(memory.text(slot));
    ScrollEditor editor(w, memory, reporter, slot);
    size_t current = 0;
    int cursor = 0;
    bool close = false;
    while (!close) {
        draw_body(tk, colors, text, current);
        if (type != TEXT_WINDOW_SCROLL_EDITOR) {
            const int key = get_key(tk);
            if (key == KEY_NONE) continue;
            if (key == KEY_ENTER || key == KEY_ESC) break;
            if (key == KEY_CLICK && tk.click_row == TEXT_FRAME_CURRENT_ROW &&
                tk.click_column >= TEXT_COLUMN && tk.click_column <= CLICK_RIGHT)
                continue;
            if (!move_by_key(tk, key, current, text.lines.size(), close)) tk.error_beep();
            continue;
        }

        // Editing: the line in the field, written back only when changed.
        std::string& line = text.lines[current];
        // One byte more than the longest line and zeroed, so the copied text is always terminated.
        std::array<char, SCROLL_LINE_MAX + 1> field{};
        // Edits are compared with this cut copy, not the full line, so just passing over an
        // overlong line does not shorten it.
        const std::string shown = line.substr(0, SCROLL_LINE_MAX);
        std::memcpy(field.data(), shown.data(), shown.size());
        // The cursor outlives each field, and the line now shown may be shorter than the one it
        // was set on.
        cursor = std::min(cursor, static_cast<int>(shown.size()));
        EntryField entry;
        entry.buffer = field;
        entry.max_length = SCROLL_LINE_MAX;
        entry.x = TEXT_COLUMN;
        entry.y = TEXT_FRAME_CURRENT_ROW;
        entry.color = colors.base;
        entry.mode = ENTRY_HANDS_BACK;
        entry.cursor = &cursor;
        const int key = text_entry(tk, entry);
        if (key == KEY_CLICK) discard_mouse_event(tk);
        const std::string edited(field.data());
        // The edit is stored before the key is acted on, so Esc or a move to another line keeps
        // what was typed.
        if (edited != shown) {
            const std::string old = line;
            line = edited;
            if (!editor.store(text)) {
                // Only a longer line can fail to fit.
                if (editor.too_large(CODE_LINE_GROWS)) break;
                // Keeps the start of the new text at the old length: if 10 characters became 12,
                // the first 10 of the new ones stay, and the size is one that was already stored.
                line = edited.substr(0, old.size());
                cursor = std::min(cursor, static_cast<int>(line.size()));
                (void)editor.store(text);
            }
        }
        const size_t count = text.lines.size();
        if (key == KEY_ESC) break;
        if (key == KEY_ENTER) {
            const size_t at = std::min(static_cast<size_t>(cursor), text.lines[current].size());
            // The split is made on a copy, because it needs one more byte for the new line end. If
            // that does not fit, the text is still whole.
            ScrollText split = text;
            // The tail is copied out before the line is cut. With the cursor at 2, "hello" becomes
            // "he" and "llo".
            split.lines.insert(split.lines.begin() + static_cast<long>(current) + 1,
                               split.lines[current].substr(at));
            split.lines[current].resize(at);
            if (!editor.store(split)) {
                if (editor.too_large(CODE_LINE_SPLITS)) break;
                continue;
            }
            text = std::move(split);
            ++current;
            cursor = 0;
            continue;
        }
        if (key == KEY_BACKSPACE) {
            if (current == 0 || cursor != 0) continue;
            const std::string& above = text.lines[current - 1];
            // A join that would pass the line limit is ignored, as the field could not show the
            // whole line.
            if (above.size() + text.lines[current].size() > SCROLL_LINE_MAX) continue;
            // Read before the append, because the reference is to the line about to grow. Joining
            // "cd" to "ab" leaves the cursor at 2, where they meet.
            const int joined_at = static_cast<int>(above.size());
            text.lines[current - 1] += text.lines[current];
            text.lines.erase(text.lines.begin() + static_cast<long>(current));
            (void)editor.store(text);  // one byte less always fits
            --current;
            cursor = joined_at;
            continue;
        }
        const size_t before = current;
        if (move_by_key(tk, key, current, count, close)) {
            // Only a real change of line sends the cursor to the start; Up on the first line
            // leaves it in place.
            if (current != before) cursor = 0;
            continue;
        }
        tk.error_beep();
    }
    restore_screen(tk);
}

void ScrollPrompts::read_scroll(Context& ctx, int slot, bool sign) {
    // The base class runs first, and the window opens only when world, memory and reporter are all
    // there. Neither window type passed below is the editor's, so the text can only be read.
    ToolkitPrompts::read_scroll(ctx, slot, sign);
    if (!ctx.world || !ctx.memory || !ctx.reporter) return;
    show_scroll(tk_, *ctx.world, *ctx.memory, *ctx.reporter, slot,
                sign ? TEXT_WINDOW_SIGN : TEXT_WINDOW_SCROLL);
}

}  // namespace kw
