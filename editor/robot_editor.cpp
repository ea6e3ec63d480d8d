// The robot editor; see robot_editor.h.
#include "editor/robot_editor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/char_editor.h"
#include "editor/editor_hooks.h"
#include "editor/import_export.h"
#include "editor/robot_clipboard.h"
#include "editor/thing_params.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "robot/assembler.h"
#include "robot/command_table.h"
#include "robot/program_format.h"
#include "screen/charset_palette.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "ui/dialog.h"
#include "ui/file_chooser.h"
#include "ui/key_input.h"
#include "ui/selectors.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// Keys of the editor that the other editors' key list does not name.

constexpr uint8_t HEADER_COLOR = 0x4E;
// Used for the line number, the program's length and the size limit, so that they stand out from
// their labels.
constexpr uint8_t HEADER_NUMBER_COLOR = 0x4F;
constexpr uint8_t FRAME_COLOR = 0x8F;
constexpr uint8_t HINT_COLOR = 0x1F;
// Shared by draw_row and the text field, so a marked line looks marked both while it is being
// edited and when it is only drawn.
constexpr uint8_t BLOCK_COLOR = 0x70;
constexpr uint8_t PLAIN_LINE_COLOR = 0x8E;
constexpr uint8_t FIELD_COLOR = 0x8B;
constexpr int FIELD_ROW = 11;
constexpr int FIELD_COLUMN = 2;
// With the field on row 11 this fills rows 2 to 10 above it and 12 to 20 below, just inside the
// frame rows 1 and 21. PgUp and PgDn also move by this many lines.
constexpr int ROWS_AROUND = 9;

// CODE_INSERT_TOO_LARGE serves two places: a blank line from Enter and a line from an imported
// file. The other codes belong to one error box each.
constexpr uint16_t CODE_INSERT_TOO_LARGE = 0x2203;
constexpr uint16_t CODE_STORE_TOO_LARGE = 0x2204;
constexpr uint16_t CODE_PASTE_TOO_LARGE = 0x2205;
constexpr uint16_t CODE_BAD_THING = 0x2501;
constexpr uint16_t CODE_CLIPBOARD_WRITE = 0x2601;
constexpr uint16_t CODE_CLIPBOARD_READ = 0x2602;
constexpr uint16_t CODE_EXPORT = 0x2701;
constexpr uint16_t CODE_IMPORT = 0x2801;
constexpr uint16_t CODE_LINE_TOO_LONG = 0x2901;

constexpr std::string_view TOO_LARGE = "Code/message is too large to fit into robot memory";
constexpr std::string_view CLIPBOARD_ERROR = "Error accessing clipboard file, ~ROBOCLP.TMP";

// The blank line Enter inserts.
constexpr std::array<uint8_t, 3> BLANK_LINE = {1, CMD_BLANK, 1};

// Thing ids above this have no parameter of their own to choose.
constexpr uint8_t LAST_PARAM_THING = 121;

// A cursor column past every line: the field puts it at the line's end.
constexpr int END_OF_LINE = 0x7FFF;

constexpr std::string_view HINT_ROWS[3] = {
    " F1:Help  F2:Color  F3:Char  F4:Param  F5:Char edit  F6-F10:Macros  (see Alt+O) ",
    " Alt+Home:Mark start  Alt+End:Mark end  Alt+Esc:Unmark   Alt+Enter:Block Action ",
    " Alt+Ins:Paste  Alt+O:Options  Alt+X:Export  Alt+I:Import   Alt+S/E/U/B/P:Above ",
};

char hex_digit(int v, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return digits[v & 15];
}

// Only the low eight bits count, because hex_digit masks each half: 31 gives "1f". The digits are
// lowercase whatever the display options say.
std::string two_hex(int v) {
    std::string s;
    s += hex_digit(v >> 4, false);
    s += hex_digit(v, false);
    return s;
}

// These characters bound the word that param_text looks up as a thing name.
bool word_separator(char c) {
    return c == ' ' || c == ',' || c == ';';
}

// Only the letters a to z are folded, by subtracting 32 ('a' 97 becomes 'A' 65). All other bytes
// must match exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// A buffer of fixed size for a dialog's text input, holding a copy.
template <size_t N>
std::array<char, N> field_copy(std::string_view text) {
    // The array starts zeroed and at most N - 1 bytes are copied, so the text is cut if need be
    // but a NUL always follows it. With N = 13, a name of up to 12 characters fits whole.
    std::array<char, N> f{};
    std::memcpy(f.data(), text.data(), std::min(text.size(), N - 1));
    return f;
}

}  // namespace

RobotEditor::RobotEditor(Toolkit& tk, Context& ctx, EditorHooks& hooks, RobotEditorMemory& memory,
                         int slot)
    : tk_(tk), ctx_(ctx), hooks_(hooks), m_(memory) {
    // A slot out of range is moved to the nearest valid one, so the indexing of board.robots by
    // this number stays within ROBOT_SLOTS.
    s_.slot = std::clamp(slot, 0, ROBOT_SLOTS - 1);
}

// ---------------------------------------------------------------------------
// The program's bytes

std::span<const uint8_t> RobotEditor::program() {
    // Choosers, help and board lists may have mapped the other half since.
    return ctx_.memory->program_view(s_.slot);
}

size_t RobotEditor::program_length() const {
    return ctx_.world->board.robots[static_cast<size_t>(s_.slot)].program_length;
}

// The end marker counts as a place the cursor can stand on, but it is not a line: it has no length
// byte, so callers test for it before they read one or delete there.
bool RobotEditor::at_end(size_t offset) {
    return RobotProgram(program()).is_end(offset);
}

// Both marks hold the offset at which a line starts, and both ends belong to the block. block_end
// is therefore the start of the last marked line, not the byte after it. A block_start of -1 means
// nothing is marked.
bool RobotEditor::in_block(size_t offset) const {
    return s_.block_start >= 0 && static_cast<long>(offset) >= s_.block_start &&
           static_cast<long>(offset) <= s_.block_end;
}

bool RobotEditor::is_blank_line(size_t offset) {
    if (at_end(offset)) return false;
    const std::span<const uint8_t> p = program();
    // The size test comes first so that the comparison cannot read past the program. All three
    // bytes are compared, so a line that merely begins like a blank one does not match.
    return offset + BLANK_LINE.size() <= p.size() &&
           std::equal(BLANK_LINE.begin(), BLANK_LINE.end(), p.begin() + static_cast<long>(offset));
}

// This figure is for the header only. Whether an edit fits is decided by resize_item within
// splice.
uint32_t RobotEditor::size_limit() const {
    if (s_.slot == GLOBAL_ROBOT) return MAX_ITEM_SLOT;
    const uint32_t free = ctx_.memory->free_count();
    // The robot's present slot counts as available along with the free memory, since the program
    // already occupies it. With a slot of 64 and 100 free, the limit is 164, unless MAX_ITEM_SLOT
    // is lower.
    const uint32_t own =
        s_.slot == 0 ? 16 : item_slot_size(static_cast<uint32_t>(program_length()));
    return std::min(own + free, MAX_ITEM_SLOT);
}

// All changes to the program's bytes go through here. The order is check, grow, move the tail,
// copy in, shrink, so a refusal leaves the program as it was. The marks and the current offset are
// not touched: the caller must adjust them after a success.
bool RobotEditor::splice(size_t offset, size_t remove, std::span<const uint8_t> insert) {
    const size_t length = program_length();
    // Only whole lines go in, and only before the end marker.
    if (offset < FIRST_LINE || offset + remove >= length) return false;
    // The inserted bytes are checked as a small program of their own, between a start and an end
    // marker. If that is valid they are whole lines, and can stand between any two others. An
    // empty insert, as for a deletion, is checked as an empty program.
    std::vector<uint8_t> framed;
    framed.reserve(insert.size() + EMPTY_PROGRAM_SIZE);
    framed.push_back(PROGRAM_START);
    framed.insert(framed.end(), insert.begin(), insert.end());
    framed.push_back(PROGRAM_END);
    if (!check_program(framed).ok()) return false;

    const size_t new_length = length - remove + insert.size();
    RobotMemory& memory = *ctx_.memory;
    // Growth must come before the move, because the tail needs the added room. The view of the
    // bytes is fetched only afterwards, as a span taken before the resize might no longer fit the
    // item.
    if (new_length > length &&
        memory.resize_item(ItemKind::ROBOT, s_.slot, static_cast<uint32_t>(new_length)) != 0)
        return false;
    std::span<uint8_t> bytes = memory.program(s_.slot);
    uint8_t* base = bytes.data();
    // The tail, end marker included, moves to where the insert will end. The two ranges can
    // overlap, hence memmove. For a length of 20, offset 5, 3 bytes removed and 7 inserted, 12
    // bytes move from 8 to 12 and the new length is 24.
    std::memmove(base + offset + insert.size(), base + offset + remove, length - offset - remove);
    if (!insert.empty()) std::memcpy(base + offset, insert.data(), insert.size());
    // Shrinking waits until the tail has moved down; done earlier it could cut off bytes not yet
    // moved.
    if (new_length < length)
        (void)memory.resize_item(ItemKind::ROBOT, s_.slot, static_cast<uint32_t>(new_length));
    return true;
}

// Keeps the block on the same lines after a splice. Pass inclusive as true when lines went in
// before the one at `from`, which has itself moved, and false when that line was replaced or
// removed in place. Inserting 3 bytes at 10 inclusively takes a mark at 10 to 13. Unset marks stay
// at -1.
void RobotEditor::move_marks(size_t from, bool inclusive, long by) {
    const long f = static_cast<long>(from);
    for (long* mark : {&s_.block_start, &s_.block_end}) {
        if (*mark < 0) continue;
        if (*mark > f || (inclusive && *mark == f)) *mark += by;
    }
}

// For steps that pass over an unknown number of lines, such as a paste. Moves by a single line
// adjust current_line directly instead.
void RobotEditor::count_line() {
    s_.current_line = RobotProgram(program()).line_number(s_.current_offset);
}

// ---------------------------------------------------------------------------
// The screen

void RobotEditor::draw_fixed_rows() {
    PointerHidden hidden(tk_);
    TextScreen& screen = tk_.screen;
    const int page = tk_.page();
    for (int row : {1, 21}) {
        const uint8_t corner = row == 1 ? 194 : 193;
        screen.put_cell(corner, FRAME_COLOR, 0, row, page);
        for (int x = 1; x < 79; ++x) screen.put_cell(196, FRAME_COLOR, x, row, page);
        screen.put_cell(corner, FRAME_COLOR, 79, row, page);
    }
    for (int i = 0; i < 3; ++i)
        draw_clipped(screen, page, HINT_ROWS[i], 0, 22 + i, HINT_COLOR, 0, 79);
}

void RobotEditor::draw_header() {
    PointerHidden hidden(tk_);
    TextScreen& screen = tk_.screen;
    const int page = tk_.page();
    // The whole row is blanked first, so nothing of an earlier header remains between the labels
    // and numbers.
    for (int x = 0; x < SCREEN_COLUMNS; ++x) screen.put_cell(' ', HEADER_COLOR, x, 0, page);
    draw_clipped(screen, page, "Line:", 1, 0, HEADER_COLOR, 0, 79);
    draw_clipped(screen, page, "Character:", 21, 0, HEADER_COLOR, 0, 79);
    draw_clipped(screen, page, "/", 35, 0, HEADER_COLOR, 0, 79);
    draw_clipped(screen, page, "Size:", 46, 0, HEADER_COLOR, 0, 79);
    draw_clipped(screen, page, "/", 57, 0, HEADER_COLOR, 0, 79);
    draw_number(tk_, s_.current_line, HEADER_NUMBER_COLOR, 7, 0, 5, false, 10);
    draw_number(tk_, static_cast<int>(program_length()), HEADER_NUMBER_COLOR, 52, 0, 5, false, 10);
    draw_number(tk_, static_cast<int>(size_limit()), HEADER_NUMBER_COLOR, 58, 0, 5, false, 10);
}

// Without an offset the row lies beyond the program and gets only its side borders. The pointer is
// not hidden here; draw_lines does that once for all rows.
void RobotEditor::draw_row(int row, std::optional<size_t> offset) {
    TextScreen& screen = tk_.screen;
    const int page = tk_.page();
    if (!offset) {
        for (int x = 1; x < 79; ++x) screen.put_cell(' ', FRAME_COLOR, x, row, page);
        screen.put_cell(179, FRAME_COLOR, 0, row, page);
        screen.put_cell(179, FRAME_COLOR, 79, row, page);
        return;
    }
    const size_t at = *offset;
    int color = BLOCK_COLOR;
    uint8_t edge = BLOCK_COLOR;
    if (!in_block(at)) {
        color = m_.options.syntax_highlighting ? HIGHLIGHT : PLAIN_LINE_COLOR;
        edge = m_.options.syntax_highlighting ? FRAME_COLOR : PLAIN_LINE_COLOR;
    }
    const std::span<const uint8_t> p = program();
    // The offset is limited to the program's size, because subspan has no defined result for a
    // start beyond the end.
    draw_program_line(screen, p.subspan(std::min(at, p.size())), row, color, m_.options, page);
    uint8_t left = 179;
    // When the block is a single line both marks are equal, and the S is shown.
    if (static_cast<long>(at) == s_.block_start) {
        left = 'S';
    } else if (static_cast<long>(at) == s_.block_end) {
        left = 'E';
    }
    screen.put_cell(left, edge, 0, row, page);
    screen.put_cell(179, edge, 79, row, page);
}

void RobotEditor::draw_lines() {
    PointerHidden hidden(tk_);
    const RobotProgram p(program());
    // Each half of the screen walks outward from the current line. Once a walk runs out of lines
    // `at` stays empty, and the remaining rows on that side are drawn blank. Row 11 is left to the
    // text field.
    std::optional<size_t> at = s_.current_offset;
    for (int row = FIELD_ROW - 1; row >= FIELD_ROW - ROWS_AROUND; --row) {
        if (at) at = p.previous_line(*at);
        draw_row(row, at);
    }
    at = s_.current_offset;
    for (int row = FIELD_ROW + 1; row <= FIELD_ROW + ROWS_AROUND; ++row) {
        // Nothing follows the end marker.
        if (at) at = p.is_end(*at) ? std::nullopt : std::optional<size_t>(p.next_line(*at));
        draw_row(row, at);
    }
    // The blank at column 1 belongs to the field.
    tk_.screen.put_cell(' ', in_block(s_.current_offset) ? BLOCK_COLOR : FIELD_COLOR, 1, FIELD_ROW,
                        tk_.page());
}

// ---------------------------------------------------------------------------
// The typing aids

std::string RobotEditor::color_text() {
    const int chosen = choose_color(tk_, m_.last_color, true);
    if (chosen < 0) return {};
    m_.last_color = chosen;
    std::string t = "c";
    // The wildcard ranges are tested from the highest down, so each test needs only a lower bound.
    // A plain color 31 gives "c1f", background 10 with any foreground gives "cA?", and foreground
    // 10 with any background gives "c?A".
    if (chosen >= WILDCARD_ANY) {
        t += "??";
    } else if (chosen >= WILDCARD_BACKGROUND) {
        t += hex_digit(chosen - WILDCARD_BACKGROUND, true);
        t += '?';
    } else if (chosen >= WILDCARD_FOREGROUND) {
        t += '?';
        t += hex_digit(chosen - WILDCARD_FOREGROUND, true);
    } else {
        t += two_hex(chosen);
    }
    return t;
}

std::string RobotEditor::char_text() {
    const int chosen = choose_char(tk_, m_.last_char);
    // Besides a cancelled choice this drops character 0, which would end the typed text early,
    // since the field takes it as a C string.
    if (chosen < 1) return {};
    m_.last_char = chosen;
    // These would end the line or stand for Enter in the typed text.
    if (chosen == 5 || chosen == 10 || chosen == 13 || chosen == '^') return {};
    return std::string(1, static_cast<char>(chosen));
}

// Finds the word before the cursor, takes it as a thing's name and returns the parameter to type
// after it. An empty result types nothing.
std::string RobotEditor::param_text(const std::string& text) {
    const int length = static_cast<int>(text.size());
    // The search starts left of the cursor and skips separators backwards, then widens to both
    // sides. In "abc de" with the cursor at 5, `at` is 4 and the word is "de". With the cursor at
    // 4, on the d itself, the space at 3 is skipped and the word is "abc".
    int at = std::min(s_.cursor, length) - 1;
    while (at >= 0 && word_separator(text[static_cast<size_t>(at)])) --at;
    int last = at;
    while (last >= 0 && last + 1 < length && !word_separator(text[static_cast<size_t>(last + 1)]))
        ++last;
    int first = at;
    while (first > 0 && !word_separator(text[static_cast<size_t>(first - 1)])) --first;
    std::optional<uint8_t> id;
    // `at` is -1 when only separators, or nothing, precede the cursor. A word that ends at index
    // 0, a single character opening the line, is refused as well.
    if (at >= 0 && last > 0) {
        const std::string_view word(text.data() + first, static_cast<size_t>(last - first + 1));
        for (int i = 0; i < THING_COUNT && !id; ++i)
            if (same_name(word, thing_name(static_cast<uint8_t>(i)))) id = static_cast<uint8_t>(i);
    }
    if (!id) {
        error_box(*ctx_.reporter, "Invalid \"thing\" for parameters", BOX_ERROR, OPT_OK | OPT_HELP,
                  CODE_BAD_THING);
        return {};
    }
    // No dialog opens for these things; the wildcard parameter is typed at once.
    if (*id > LAST_PARAM_THING) return " p??";
    const int value = edit_parameter(tk_, ctx_, hooks_, *id, -1);
    if (value < 0) return {};
    std::string t = " p";
    t += two_hex(value);
    return t;
}

// Types the chosen character's glyph as one byte per row, in the form "$00 $7e $ff", with spaces
// between the values but none at either end.
std::string RobotEditor::glyph_text() {
    if (!ctx_.charset) return {};
    const int ch = char_editor(tk_, *ctx_.charset, hooks_.tool_memory().chars);
    if (ch < 0) return {};
    std::array<uint8_t, GLYPH_ROWS> rows{};
    ctx_.charset->get_glyph(static_cast<uint8_t>(ch), rows);
    std::string t;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) t += ' ';
        t += '$';
        t += two_hex(rows[i]);
    }
    return t;
}

// Call this only with a key from F2 to F10. The key codes fall as the function key numbers rise,
// so KEY_F6 - key gives 0 for F6 and 4 for F10, the index of the macro.
std::string RobotEditor::typing_aid(int key, const std::string& text) {
    switch (key) {
        case KEY_F2: return color_text();
        case KEY_F3: return char_text();
        case KEY_F4: return param_text(text);
        case KEY_F5: return glyph_text();
        default: return m_.macros[static_cast<size_t>(KEY_F6 - key)];
    }
}

// ---------------------------------------------------------------------------
// Storing the line

RobotEditor::Store RobotEditor::store_line(const std::string& text, const std::string& shown) {
    // Passing over a line never changes it, even when its text would
    // assemble to other bytes.
    if (text == shown) return Store::DONE;
    AssembledLine line;
    if (assemble_line(*ctx_.reporter, text, line) != 0) return Store::REFUSED;
    const bool end = at_end(s_.current_offset);
    // Clearing the text at the end marker adds no line.
    if (end && text.empty()) return Store::DONE;
    // A line is its length byte, that many bytes, and the length again, so a length of 5 means 7
    // bytes to replace. At the end marker nothing is replaced: the new line goes in before it, and
    // the current offset then points at that line.
    const size_t old_size = end ? 0 : size_t{program()[s_.current_offset]} + 2;
    if (!splice(s_.current_offset, old_size, line.span())) {
        const uint8_t answer = error_box(*ctx_.reporter, TOO_LARGE, BOX_ERROR,
                                         OPT_FAIL | OPT_OK | OPT_HELP, CODE_STORE_TOO_LARGE);
        // Fail gives up the typed text: run loads the old line again and still carries out the
        // key. Any other answer keeps the text for more editing.
        return answer == OPT_FAIL ? Store::DONE : Store::KEPT;
    }
    // The line keeps its offset, so a mark on it stays and only marks further on move. If 7 bytes
    // became 9, those move by 2.
    move_marks(s_.current_offset, false,
               static_cast<long>(line.size) - static_cast<long>(old_size));
    return Store::DONE;
}

// ---------------------------------------------------------------------------
// The keys

void RobotEditor::up() {
    // There is no previous line at the top of the program, so repeated calls from PgUp simply stop
    // there.
    const std::optional<size_t> previous = RobotProgram(program()).previous_line(s_.current_offset);
    if (!previous) return;
    s_.current_offset = *previous;
    --s_.current_line;
}

void RobotEditor::down() {
    if (at_end(s_.current_offset)) return;
    s_.current_offset = RobotProgram(program()).next_line(s_.current_offset);
    ++s_.current_line;
}

// Call this only where is_blank_line holds, because it removes exactly three bytes. A mark on the
// deleted line keeps its offset and so passes to the line that follows, or to the end marker.
bool RobotEditor::delete_line_at(size_t offset) {
    if (!splice(offset, BLANK_LINE.size(), {})) return false;
    move_marks(offset, false, -static_cast<long>(BLANK_LINE.size()));
    return true;
}

// Keeps block_start at or before block_end whatever order the keys are pressed in. From the
// current block_end on, the key moves the end instead: with marks at 10 and 40, pressing it at 60
// gives 10 to 60.
void RobotEditor::mark_start() {
    const long here = static_cast<long>(s_.current_offset);
    if (s_.block_start < 0) {
        s_.block_start = s_.block_end = here;
    } else if (here < s_.block_end) {
        s_.block_start = here;
    } else {
        s_.block_end = here;
    }
}

// The mirror of mark_start: at or before the block's start it moves the start. With marks at 10
// and 40, pressing it at 5 gives 5 to 40.
void RobotEditor::mark_end() {
    const long here = static_cast<long>(s_.current_offset);
    if (s_.block_start < 0) {
        s_.block_start = s_.block_end = here;
    } else if (here > s_.block_start) {
        s_.block_end = here;
    } else {
        s_.block_start = here;
    }
}

// True when the key was one the editor knows.
bool RobotEditor::act(int key) {
    switch (key) {
        case KEY_UP: up(); return true;
        case KEY_DOWN: down(); return true;
        case KEY_PGUP:
            for (int i = 0; i < ROWS_AROUND; ++i) up();
            return true;
        case KEY_PGDN:
            for (int i = 0; i < ROWS_AROUND; ++i) down();
            return true;
        case KEY_ENTER:
            // In the first column Enter opens a blank line above. The current line moves on by
            // three bytes, so offset and number both advance and the cursor stays on the same
            // text.
            if (s_.cursor == 0) {
                if (splice(s_.current_offset, 0, BLANK_LINE)) {
                    move_marks(s_.current_offset, true, static_cast<long>(BLANK_LINE.size()));
                    s_.current_offset += BLANK_LINE.size();
                    ++s_.current_line;
                    return true;
                }
                const uint8_t answer =
                    error_box(*ctx_.reporter, TOO_LARGE, BOX_ERROR, OPT_FAIL | OPT_OK | OPT_HELP,
                              CODE_INSERT_TOO_LARGE);
                // Fail goes on as though Enter had been pressed further along the line; any other
                // answer leaves the cursor where it is.
                if (answer != OPT_FAIL) return true;
            }
            down();
            s_.cursor = 0;
            return true;
        // After a deletion the offset already points at the following line, so the move up still
        // lands on the line before the deleted one, with the right number.
        case KEY_BACKSPACE:
            if (is_blank_line(s_.current_offset)) (void)delete_line_at(s_.current_offset);
            s_.cursor = END_OF_LINE;
            up();
            return true;
        case KEY_DELETE:
            if (!at_end(s_.current_offset)) {
                // A blank line below goes first; the current line is removed only if the next is
                // not blank. When `next` is the end marker, is_blank_line returns false.
                const size_t next = RobotProgram(program()).next_line(s_.current_offset);
                if (is_blank_line(next)) {
                    (void)delete_line_at(next);
                } else if (is_blank_line(s_.current_offset)) {
                    (void)delete_line_at(s_.current_offset);
                }
            }
            return true;
        case KEY_ALT_HOME:
        case KEY_ALT_S: mark_start(); return true;
        case KEY_ALT_END:
        case KEY_ALT_E: mark_end(); return true;
        case KEY_ALT_ESC:
        case KEY_ALT_U: s_.block_start = s_.block_end = -1; return true;
        case KEY_ALT_ENTER:
        case KEY_ALT_B: block_dialog(); return true;
        case KEY_ALT_INSERT:
        case KEY_ALT_P: paste(); return true;
        case KEY_ALT_X: export_dialog(0); return true;
        case KEY_ALT_I: import(); return true;
        case KEY_ALT_O: options_dialog(); return true;
        case KEY_CLICK: discard_mouse_event(tk_); return true;
        default: return false;
    }
}

// ---------------------------------------------------------------------------
// Blocks and the clipboard

bool RobotEditor::allowed_to_export() {
    const World& world = *ctx_.world;
    // A world without protection, or with an empty password, is open to everyone. Otherwise the
    // password must be given, and without a means to ask for it the answer is no.
    if (world.protection_mode == NO_PROTECTION || world.password[0] == '\0') return true;
    if (!ctx_.password) return false;
    return ask_password(world, *ctx_.password, *ctx_.reporter) == 0;
}

bool RobotEditor::copy_block(std::span<const uint8_t> bytes) {
    if (!allowed_to_export()) return false;
    if (!ctx_.platform || !ctx_.platform->files ||
        !write_clipboard(*ctx_.platform->files, m_.clipboard_path, bytes)) {
        error_box(*ctx_.reporter, CLIPBOARD_ERROR, BOX_ERROR, OPT_OK | OPT_HELP,
                  CODE_CLIPBOARD_WRITE);
        return false;
    }
    return true;
}

void RobotEditor::block_dialog() {
    // The dialog writes to a copy, so Cancel leaves the remembered choice unchanged.
    uint8_t choice = m_.block_choice;
    std::array<DialogElement, 3> elements{{
        {DE_RADIO, 2, 2, "Copy block\nCut block\nClear block\nExport block", 4, 20, &choice},
        {DE_BUTTON, 5, 7, "OK", 0, 0, {}},
        {DE_BUTTON, 15, 7, "Cancel", -1, 0, {}},
    }};
    DialogRecord dialog{26, 6, 53, 15, "Choose block command", elements};
    if (run_dialog(tk_, dialog, true, 0, &ctx_) != 0) return;
    m_.block_choice = choice;
    // The order must match the radio button's labels, since `choice` is the index of the chosen
    // one.
    enum { COPY, CUT, CLEAR, EXPORT };
    // With nothing marked, the command works on the current line, which then becomes the marked
    // block.
    if (s_.block_start < 0) s_.block_start = s_.block_end = static_cast<long>(s_.current_offset);
    if (choice == EXPORT) {
        export_dialog(1);
        return;
    }
    const RobotProgram p(program());
    // The end marker can be marked but must not be copied or removed, so the block's end steps
    // back to the line before it. If the start is there too, no line is left and the block is
    // unmarked. Otherwise the start lies earlier, so a previous line exists.
    if (p.is_end(static_cast<size_t>(s_.block_end))) {
        if (p.is_end(static_cast<size_t>(s_.block_start))) {
            s_.block_start = s_.block_end = -1;
            return;
        }
        s_.block_end = static_cast<long>(*p.previous_line(static_cast<size_t>(s_.block_end)));
    }
    const size_t first = static_cast<size_t>(s_.block_start);
    const size_t after = p.next_line(static_cast<size_t>(s_.block_end));
    if (choice == COPY || choice == CUT) {
        // The bytes are copied out of robot memory before copy_block, which may ask for a
        // password. After that only the offsets are used, and `p` is not read again.
        const std::vector<uint8_t> bytes(p.bytes().begin() + static_cast<long>(first),
                                         p.bytes().begin() + static_cast<long>(after));
        // A cut whose copy failed keeps the block.
        if (!copy_block(bytes) || choice == COPY) return;
    }
    if (!splice(first, after - first, {})) return;
    // A cursor within or beyond the block goes to the line that followed it; one before the block
    // stays. With a block from 10 up to 25, an offset of 40 becomes 10.
    if (first < s_.current_offset) s_.current_offset = first;
    s_.block_start = s_.block_end = -1;
    count_line();
}

void RobotEditor::paste() {
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    const ClipboardLines clip =
        files ? read_clipboard(*files, m_.clipboard_path) : ClipboardLines{};
    if (!clip.opened) {
        error_box(*ctx_.reporter, CLIPBOARD_ERROR, BOX_ERROR, OPT_OK | OPT_HELP,
                  CODE_CLIPBOARD_READ);
        return;
    }
    // A clipboard that opens but holds no lines is not an error, and nothing happens.
    if (clip.bytes.empty()) return;
    if (!splice(s_.current_offset, 0, clip.bytes)) {
        error_box(*ctx_.reporter, TOO_LARGE, BOX_ERROR, OPT_OK | OPT_HELP, CODE_PASTE_TOO_LARGE);
        return;
    }
    // The lines went in above the current one, so marks from here on move with their lines and the
    // cursor stays on the line it was on, after the pasted text.
    move_marks(s_.current_offset, true, static_cast<long>(clip.bytes.size()));
    s_.current_offset += clip.bytes.size();
    count_line();
}

// ---------------------------------------------------------------------------
// Export and import

void RobotEditor::export_dialog(uint8_t initial_choice) {
    auto name = field_copy<EXPORT_NAME_MAX + 1>(m_.export_name);
    uint8_t choice = initial_choice;
    std::array<DialogElement, 4> elements{{
        {DE_INPUT, 5, 2, "Export robot as: ", EXPORT_NAME_MAX, FILTER_FILE_NAME,
         std::span<char>(name)},
        {DE_RADIO, 5, 4, "Entire robot\nCurrent block", 2, 13, &choice},
        {DE_BUTTON, 15, 7, "OK", 0, 0, {}},
        {DE_BUTTON, 37, 7, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{10, 8, 69, 17, "Export Robot", elements};
    if (run_dialog(tk_, dialog, true, 0, &ctx_) != 0) return;
    // The name is remembered before the password is asked for, so it is offered again even after a
    // refusal. Import uses the same remembered name.
    m_.export_name = up_to_nul(std::string_view(name.data(), name.size()));
    m_.export_choice = choice;
    if (!allowed_to_export()) return;

    // Taken only after both dialogs have closed, since they may have changed which memory is
    // mapped.
    const RobotProgram p(program());
    std::string out;
    std::string line;
    auto add = [&](size_t at) {
        disassemble_line(p.bytes().subspan(std::min(at, p.size())), m_.options, line);
        out += line;
        out += "\r\n";
    };
    // The entire robot is written up to, but without, the end marker. The block loop writes before
    // it tests, so the last marked line is included. If "Current block" is chosen with nothing
    // marked, the text stays empty and an empty file is written.
    if (choice == 0) {
        for (size_t at = FIRST_LINE; !p.is_end(at); at = p.next_line(at)) add(at);
    } else if (s_.block_start >= 0) {
        const size_t last = static_cast<size_t>(s_.block_end);
        for (size_t at = static_cast<size_t>(s_.block_start);; at = p.next_line(at)) {
            add(at);
            if (at >= last || p.is_end(at)) break;
        }
    }
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    const std::string file_name = export_file_name(m_.export_name, PieceKind::TEXT);
    // Stays false when there is no file service, the file cannot be created or the write fails, so
    // all three lead to the same report.
    bool written = false;
    if (files) {
        File f = files->create(file_name);
        written =
            f.is_open() && f.write({reinterpret_cast<const uint8_t*>(out.data()), out.size()});
    }
    if (!written)
        error_box(*ctx_.reporter, "Error exporting robot", BOX_ERROR, OPT_OK | OPT_HELP,
                  CODE_EXPORT);
}

// Assembles a text file line by line and inserts the result above the current line. Lines already
// inserted stay in the program when a later one stops the import.
void RobotEditor::import() {
    auto name = field_copy<EXPORT_NAME_MAX + 1>(m_.export_name);
    if (choose_file(tk_, ctx_, "*.TXT", name, "Import Robot", false) != 0) return;
    m_.export_name = up_to_nul(std::string_view(name.data(), name.size()));
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    File in;
    if (files) in = files->open(m_.export_name, OpenMode::READ);
    if (!in.is_open()) {
        error_box(*ctx_.reporter, "Error importing robot", BOX_ERROR, OPT_OK | OPT_HELP,
                  CODE_IMPORT);
        return;
    }
    TextLineReader reader(in);
    TextLineReader::Line line;
    AssembledLine assembled;
    while (reader.next(line)) {
        // At the end of the file, a text of no or one character finishes the import instead of
        // becoming a line. Empty lines earlier in the file are assembled like any other.
        if (line.at_end_of_file && line.text.size() < 2) break;
        if (line.too_long) {
            const uint8_t answer = error_box(*ctx_.reporter, "Line too long to import", BOX_ERROR,
                                             OPT_FAIL | OPT_OK | OPT_HELP, CODE_LINE_TOO_LONG);
            // Fail ends the import here; any other answer skips just this line.
            if (answer == OPT_FAIL) break;
            continue;
        }
        if (assemble_line(*ctx_.reporter, line.text, assembled) != 0) break;
        if (!splice(s_.current_offset, 0, assembled.span())) {
            const uint8_t answer = error_box(*ctx_.reporter, TOO_LARGE, BOX_ERROR,
                                             OPT_FAIL | OPT_OK | OPT_HELP, CODE_INSERT_TOO_LARGE);
            // Here Fail skips the line and tries the next, as a shorter one may still fit. Any
            // other answer ends the import.
            if (answer == OPT_FAIL) continue;
            break;
        }
        move_marks(s_.current_offset, true, static_cast<long>(assembled.size));
        // Moving past each inserted line keeps the lines in the file's order. The line number is
        // left until the loop has ended, where all ways out of it meet.
        s_.current_offset += assembled.size;
    }
    count_line();
}

void RobotEditor::options_dialog() {
    // The dialog edits copies of the macros and options, which are stored only after OK.
    std::array<std::array<char, ROBOT_MACRO_MAX + 1>, ROBOT_MACROS> macros{};
    for (size_t i = 0; i < macros.size(); ++i)
        macros[i] = field_copy<ROBOT_MACRO_MAX + 1>(m_.macros[i]);
    std::array<uint8_t, 3> checks = {
        static_cast<uint8_t>(m_.options.lowercase_keywords),
        static_cast<uint8_t>(m_.options.show_colors),
        static_cast<uint8_t>(m_.options.syntax_highlighting),
    };
    uint8_t base = m_.options.number_base == 16 ? 1 : 0;
    static constexpr std::string_view LABELS[ROBOT_MACROS] = {"F6-  ", "F7-  ", "F8-  ", "F9-  ",
                                                              "F10- "};
    // The positions are fixed: the heading at 0, the five macros at 1 to 5 on rows 4 to 8, and the
    // other controls from 6. A change to ROBOT_MACROS needs a new array size, indexes, labels and
    // layout.
    std::array<DialogElement, 10> elements{};
    elements[0] = {DE_TEXT, 5, 2, "Macros:", 0, 0, {}};
    for (size_t i = 0; i < macros.size(); ++i)
        elements[i + 1] = {DE_INPUT,        5, static_cast<uint8_t>(4 + i), LABELS[i],
                           ROBOT_MACRO_MAX, 0, std::span<char>(macros[i])};
    elements[6] = {DE_CHECKS,
                   33,
                   2,
                   "Use lowercase letters\nShow colors\nSyntax highlighting",
                   3,
                   21,
                   std::span<uint8_t>(checks)};
    elements[7] = {DE_RADIO, 33, 7, "Base 10 (decimal)\nBase 16 (hexadecimal)", 2, 21, &base};
    elements[8] = {DE_BUTTON, 15, 10, "OK", 0, 0, {}};
    elements[9] = {DE_BUTTON, 37, 10, "Cancel", 1, 0, {}};
    DialogRecord dialog{10, 6, 69, 17, "Edit settings", elements};
    if (run_dialog(tk_, dialog, true, 0, &ctx_) != 0) return;
    for (size_t i = 0; i < macros.size(); ++i)
        m_.macros[i] = up_to_nul(std::string_view(macros[i].data(), macros[i].size()));
    // The order of the checks must match the lines of the element's label text.
    m_.options.lowercase_keywords = checks[0] != 0;
    m_.options.show_colors = checks[1] != 0;
    m_.options.syntax_highlighting = checks[2] != 0;
    m_.options.number_base = base == 1 ? 16 : 10;
}

// ---------------------------------------------------------------------------
// The loop

void RobotEditor::run() {
    save_screen(tk_);
    s_.current_offset = FIRST_LINE;
    s_.current_line = 1;
    s_.block_start = s_.block_end = -1;
    s_.cursor = 0;
    draw_fixed_rows();

    std::vector<char> buffer(MAX_LINE_TEXT + 1);
    std::string shown;
    std::string text;
    std::string typed;
    // Set when the text has to be read again from the program's bytes. It stays false after a
    // typing aid or a refused line, so what the user typed is not overwritten.
    bool load = true;
    while (true) {
        if (load) {
            // The program may have shrunk or moved since the last pass, so its view is fetched
            // again and the offset limited to its size.
            disassemble_line(program().subspan(std::min(s_.current_offset, program().size())),
                             m_.options, shown);
            text = shown;
            load = false;
        }
        draw_header();
        draw_lines();
        // Clearing the whole buffer leaves a NUL after the copied text, at the latest in the extra
        // byte beyond MAX_LINE_TEXT. Reading the buffer back as a C string depends on it.
        std::fill(buffer.begin(), buffer.end(), '\0');
        std::memcpy(buffer.data(), text.data(), std::min(text.size(), MAX_LINE_TEXT));
        EntryField field;
        field.buffer = buffer;
        // A line longer than typing allows is shown whole and takes no more.
        field.max_length = std::max(ROBOT_LINE_TYPING_MAX, static_cast<int>(text.size()));
        field.x = FIELD_COLUMN;
        field.y = FIELD_ROW;
        field.color = in_block(s_.current_offset) ? BLOCK_COLOR : FIELD_COLOR;
        field.mode = ENTRY_HANDS_BACK;
        field.cursor = &s_.cursor;
        field.wide = true;
        // The field is given a pointer into `typed`, so the string must stay unchanged until
        // text_entry returns. It is cleared after that, so that an aid's text is typed once.
        field.typed = typed.empty() ? nullptr : typed.c_str();
        const int key = text_entry(tk_, field);
        text = buffer.data();
        typed.clear();

        // The codes fall from F2 to F10, hence the reversed bounds. The aid's text goes in on the
        // next pass, and the line is not stored yet, so it may still be incomplete.
        if (key <= KEY_F2 && key >= KEY_F10) {
            typed = typing_aid(key, text);
            continue;
        }
        // The line is stored before the key acts, because the actions work on the program's bytes
        // and offsets. This holds for Esc too: a line that cannot be stored keeps the editor open.
        const Store stored = store_line(text, shown);
        if (stored != Store::DONE) continue;
        if (key == KEY_ESC) break;
        if (!act(key)) tk_.error_beep();
        // Even after an unknown key the line is loaded again, so the field then shows the stored
        // bytes in the disassembler's form.
        load = true;
    }
    restore_screen(tk_);
}

void edit_robot(Toolkit& tk, Context& ctx, EditorHooks& hooks, RobotEditorMemory& memory,
                int slot) {
    // World, memory and the error reporter are needed throughout, so without them the editor does
    // not open. The platform, charset and password service may be absent; the commands that use
    // them check for themselves.
    if (!ctx.world || !ctx.memory || !ctx.reporter || !ctx.memory->ready()) return;
    RobotEditor editor(tk, ctx, hooks, memory, slot);
    editor.run();
}

}  // namespace kw
