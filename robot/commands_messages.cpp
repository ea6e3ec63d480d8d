// The bottom message, the INPUT box and its tests, the view and the scroll
// colours.
#include "robot/commands_messages.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "robot/board_rules.h"
#include "robot/command_cells.h"
#include "screen/board_view.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/random.h"
#include "ui/dialog.h"
#include "ui/text_entry.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Carries out the robot commands for the bottom message, the INPUT answer, the view and the scroll
// colours, mostly by writing fields of the current board's header or of the game state.
// message_command picks the case by the turn's command number; only ASK and INPUT STRING open a
// box and wait for the player. The answer's text, length and number belong together, so INPUT
// STRING and CLIP INPUT both write them through store_input, and the IF STRING tests read the text
// back through input_of.
enum MessageCommand : uint8_t {
    CMD_BOTTOM_MESSAGE = 102,
    CMD_SCROLLVIEW = 110,
    CMD_INPUT_STRING = 111,
    CMD_IF_STRING_IS = 112,
    CMD_IF_STRING_IS_NOT = 113,
    CMD_IF_STRING_MATCHES = 114,
    CMD_MESSAGE_ROW = 139,
    CMD_ASK = 145,
    CMD_MESSAGE_COLUMN = 153,
    CMD_CENTER_MESSAGE = 154,
    CMD_CLEAR_MESSAGE = 155,
    CMD_RESETVIEW = 156,
    CMD_SCROLLBASE_COLOR = 159,
    CMD_SCROLLCORNER_COLOR = 160,
    CMD_SCROLLTITLE_COLOR = 161,
    CMD_SCROLLPOINTER_COLOR = 162,
    CMD_SCROLLARROW_COLOR = 163,
    CMD_VIEWPORT_AT = 164,
    CMD_VIEWPORT_SIZE = 165,
    CMD_CLIP_INPUT = 202,
    CMD_SCROLLVIEW_POSITION = 225,
    CMD_LOCKSCROLL = 229,
    CMD_UNLOCKSCROLL = 230,
    CMD_IF_FIRST_STRING_IS = 231,
    CMD_DISABLE_EDGE = 254,
    CMD_ENABLE_EDGE = 255,
};

// The message shows for this many cycles.
constexpr uint8_t MESSAGE_CYCLES = 160;
// Lies outside 0..LAST_COLUMN, the range MESSAGE COLUMN can store, so a chosen column is never
// mistaken for centring.
constexpr uint8_t MESSAGE_CENTRED = 255;
constexpr int LAST_ROW = 24;
constexpr int LAST_COLUMN = 79;

// Where the scroll colours keep each entry.
enum ScrollColor : size_t {
    SCROLL_BASE = 0,
    SCROLL_CORNER = 1,
    // Pointer comes before title here, while the command numbers have title (161) before pointer
    // (162), so an entry can't be computed as command - 159.
    SCROLL_POINTER = 2,
    SCROLL_TITLE = 3,
    SCROLL_ARROW = 4,
};

// The INPUT box.
constexpr FrameColors INPUT_FRAME{0x4C, 0x40, 0x46};
constexpr int INPUT_LEFT = 3;
constexpr int INPUT_TOP = 11;
constexpr int INPUT_RIGHT = 77;
constexpr int INPUT_BOTTOM = 14;
constexpr int INPUT_TEXT_COLUMN = 5;
constexpr uint8_t PROMPT_COLOR = 0x4E;
constexpr uint8_t ANSWER_COLOR = 0x0F;
// From column 5, 70 characters fill columns 5 to 74, which keeps them inside the frame's right
// edge at 77.
constexpr int ANSWER_CHARS = 70;

// Changes only a to z; every other byte passes through, whatever the locale.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sizes are compared first, which also keeps b[i] in range in the loop. Blanks count: "YES"
// and "yes" are the same, "YES" and "YES " are not.
bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The view points into the header, so it goes stale once store_input writes the field again. The
// last byte is never taken as text.
std::string_view input_of(const BoardHeader& h) {
    return {h.input_text, strnlen(h.input_text, sizeof h.input_text - 1)};
}

// Text too long for the field is cut, and the rest of the field is zeroed so that input_of finds
// the end. The length and number are worked out from the stored part, not from the full text, so
// the three always agree. memmove allows text to lie inside the field itself.
void store_input(BoardHeader& h, std::string_view text) {
    const size_t n = std::min(text.size(), sizeof h.input_text - 1);
    std::memmove(h.input_text, text.data(), n);
    std::memset(h.input_text + n, 0, sizeof h.input_text - n);
    set_input_answer(h, {h.input_text, n});
}

// The view's top-left by the view rule with both scroll offsets 0.
ViewOrigin unscrolled_view(const World& w) {
    // Works on a copy, so the board's own scroll offsets stay as they are; the copy keeps the
    // viewport and locked view fields.
    BoardHeader h = w.board.header;
    h.scroll_offset_x = 0;
    h.scroll_offset_y = 0;
    return compute_view(h, w.game.player_x, w.game.player_y);
}

// The command's single position (parameters 1 and 2) in board coordinates:
// the shared REL rule, clamped into the board.
ViewOrigin middle_pair(CommandTurn& t) {
    const BoardPos p =
        rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(1), t.value(2), t.x, t.y);
    return {p.x, p.y};
}

// Moves the viewport and never shrinks it. The size must already be within the screen, otherwise
// the difference would be negative and wrap in 8 bits. The sums are made in int, so a position of
// 255 doesn't wrap before the test.
void pull_viewport_back(BoardHeader& h) {
    if (h.viewport_x + h.viewport_width > SCREEN_COLUMNS) {
        h.viewport_x = static_cast<uint8_t>(SCREEN_COLUMNS - h.viewport_width);
    }
    if (h.viewport_y + h.viewport_height > SCREEN_ROWS) {
        h.viewport_y = static_cast<uint8_t>(SCREEN_ROWS - h.viewport_height);
    }
}

// A screen faded to black would hide a robot's pop-up: while it is up the
// screen is blank and the palette shown, and it is faded again afterwards.
class UnfadedForPopup {
public:
    // The faded state is read once, here, so the destructor fades out again only what this object
    // faded in. Without a palette the screen counts as not faded and nothing is done.
    explicit UnfadedForPopup(Toolkit& tk)
        : tk_(tk), faded_(tk.palette && tk.palette->palette_faded()) {
        if (!faded_) return;
        PointerHidden hidden(tk_);
        // Blanked while the palette is still black, so the fade-in shows an empty page instead of
        // the old picture.
        tk_.screen.clear_page(' ', 0x07, tk_.page());
        tk_.palette->fade_in_now();
    }
    ~UnfadedForPopup() {
        if (faded_) tk_.palette->fade_out_now();
    }
    // A copy would fade the screen out a second time when destroyed.
    UnfadedForPopup(const UnfadedForPopup&) = delete;
    UnfadedForPopup& operator=(const UnfadedForPopup&) = delete;

private:
    Toolkit& tk_;
    bool faded_;
};

// ASK: Yes jumps to "YES", No and Esc to "NO". Without a toolkit the
// question is not asked and the answer is No.
void ask(CommandTurn& line) {
    const ExpandedText question = line.expanded(1);
    // Only 0 means Yes, so this starting value ends as "NO" when there is no toolkit.
    int answer = -1;
    if (Toolkit* tk = line.ctx.toolkit) {
        UnfadedForPopup unfaded(*tk);
        // The question takes typed keys (the arrows move between Yes and
        // No), then the keyboard is as the game had it.
        const uint8_t mode = tk->keyboard.key_mode();
        tk->keyboard.set_key_mode(KEY_MODE_NORMAL);
        answer = ask_yes_no(*tk, question.view());
        tk->keyboard.set_key_mode(mode);
    }
    line.jump(answer == 0 ? "YES" : "NO");
}

// The INPUT box on the toolkit; without one (headless tools) the answer is
// empty.
void input_string(CommandTurn& line) {
    Context& ctx = line.ctx;
    BoardHeader& h = ctx.world->board.header;
    const ExpandedText prompt = line.expanded(1);
    // Zero-filled and one longer than the longest answer, so it reads as empty if nothing is typed
    // or no box is shown.
    std::array<char, ANSWER_CHARS + 1> answer{};
    if (Toolkit* tk = ctx.toolkit) {
        // The screen is saved before a faded one is blanked, and put back
        // after it is faded again.
        save_screen(*tk);
        {
            UnfadedForPopup unfaded(*tk);
            {
                // The pointer is hidden just for the drawing; this block ends before text_entry
                // runs.
                PointerHidden hidden(*tk);
                draw_window(*tk, INPUT_LEFT, INPUT_TOP, INPUT_RIGHT, INPUT_BOTTOM, INPUT_FRAME,
                            true, true);
                draw_clipped(tk->screen, tk->page(), prompt.view(), INPUT_TEXT_COLUMN,
                             INPUT_TOP + 1, PROMPT_COLOR, INPUT_TEXT_COLUMN, INPUT_RIGHT - 1);
            }
            EntryField field;
            field.buffer = answer;
            field.max_length = ANSWER_CHARS;
            field.x = INPUT_TEXT_COLUMN;
            field.y = INPUT_TOP + 2;
            field.color = ANSWER_COLOR;
            field.mode = ENTRY_ENTER_ESC;
            // Whatever key ends it, what was typed is the answer.
            text_entry(*tk, field);
        }
        PointerHidden hidden(*tk);
        restore_screen(*tk);
    }
    // Runs without a toolkit too: the old answer is then replaced by an empty one, with length 0
    // and number 0.
    store_input(h, {answer.data(), strnlen(answer.data(), ANSWER_CHARS)});
}

}  // namespace

void set_input_answer(BoardHeader& h, std::string_view text) {
    // Capped, because a length of 256 would wrap to 0, which CLIP INPUT and IF FIRST STRING take
    // as no answer.
    h.input_length = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // Steps over either sign, but only "-" sets negative.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint16_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Wraps at each digit: "70000" gives 70000 - 65536 = 4464. With a minus sign, " -12abc"
        // ends as 65524, which is -12 in 16 bits.
        n = static_cast<uint16_t>(n * 10u + static_cast<unsigned>(text[i] - '0'));
    }
    h.input_number = negative ? static_cast<uint16_t>(0u - n) : n;
}

// The pattern "A?#" accepts "ab7xyz", since nothing after the third character is compared. An
// empty pattern accepts any input.
bool input_matches(std::string_view input, std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char p = pattern[i];
        if (p == '*') return true;
        if (p == '?') continue;
        // Has to follow the tests for "*" and "?", which may stand past the input's end: "A?"
        // accepts "a", while "A#" does not.
        if (i >= input.size()) return false;
        const char c = upper(input[i]);
        if (p == '#') {
            if (c < '0' || c > '9') return false;
        } else if (p == '_') {
            if (c < 'A' || c > 'Z') return false;
        } else if (upper(p) != c) {
            return false;
        }
    }
    return true;
}

// Every case returns FINISH, also after a jump; a number without a case changes nothing.
Outcome message_command(CommandTurn& line) {
    Context& ctx = line.ctx;
    World& w = *ctx.world;
    BoardHeader& h = w.board.header;
    const uint8_t command = line.command;
    switch (command) {
        case CMD_BOTTOM_MESSAGE: {
            const ExpandedText text = line.expanded(1);
            // One byte is kept back, so even a cut message ends in a zero.
            const size_t n = std::min(text.size, sizeof h.bottom_message - 1);
            std::memcpy(h.bottom_message, text.chars.data(), n);
            std::memset(h.bottom_message + n, 0, sizeof h.bottom_message - n);
            h.message_timer = MESSAGE_CYCLES;
            break;
        }
        case CMD_MESSAGE_ROW:
            // The value is cut to 8 bits before the limit applies: -1 becomes 255 and then row 24,
            // but 256 becomes row 0.
            h.message_row = std::min<uint8_t>(static_cast<uint8_t>(line.value(1)), LAST_ROW);
            break;
        case CMD_MESSAGE_COLUMN:
            h.message_column = std::min<uint8_t>(static_cast<uint8_t>(line.value(1)), LAST_COLUMN);
            break;
        case CMD_CENTER_MESSAGE: h.message_column = MESSAGE_CENTRED; break;
        // Only the timer is cleared; the message text stays in the header.
        case CMD_CLEAR_MESSAGE: h.message_timer = 0; break;
        case CMD_DISABLE_EDGE: w.game.message_edges = 0; break;
        case CMD_ENABLE_EDGE: w.game.message_edges = 1; break;
        case CMD_INPUT_STRING: input_string(line); break;
        case CMD_ASK: ask(line); break;
        case CMD_IF_STRING_IS:
        case CMD_IF_STRING_IS_NOT: {
            const bool same = same_text(input_of(h), line.expanded(1).view());
            // One test serves both commands: IS jumps when the texts are the same, IS NOT when
            // they differ.
            if (same == (command == CMD_IF_STRING_IS)) line.jump(line.expanded(2).view());
            break;
        }
        case CMD_IF_FIRST_STRING_IS: {
            const std::string_view input = input_of(h);
            // An empty answer never jumps here, not even when compared with an empty text.
            if (h.input_length == 0 || input.empty()) break;
            // Without a blank, find gives npos and substr takes the whole input. An input that
            // starts with a blank has an empty first word.
            if (same_text(input.substr(0, input.find(' ')), line.expanded(1).view())) {
                line.jump(line.expanded(2).view());
            }
            break;
        }
        case CMD_IF_STRING_MATCHES:
            if (input_matches(input_of(h), line.expanded(1).view()))
                line.jump(line.expanded(2).view());
            break;
        case CMD_CLIP_INPUT: {
            if (h.input_length == 0) break;
            const std::string_view input = input_of(h);
            // Drops the first word and the blanks after it: "GO  12 X" becomes "12 X", with length
            // 4 and number 12. A single word leaves an empty answer.
            size_t at = input.find(' ');
            if (at == std::string_view::npos) at = input.size();
            while (at < input.size() && input[at] == ' ') ++at;
            // Copied out first, because input points into the field that store_input overwrites.
            const std::string rest(input.substr(at));
            store_input(h, rest);
            break;
        }
        case CMD_SCROLLVIEW: {
            // A real language direction d is the engine's d - 1.
            const int d = turn_dir(line, 1);
            if (!is_real_dir(d)) break;
            const int n = line.value(2);
            // is_real_dir has passed, so west is what remains for the default. A negative n
            // scrolls the opposite way.
            switch (d - 1) {
                case DIR_NORTH:
                    h.scroll_offset_y = static_cast<int16_t>(h.scroll_offset_y - n);
                    break;
                case DIR_SOUTH:
                    h.scroll_offset_y = static_cast<int16_t>(h.scroll_offset_y + n);
                    break;
                case DIR_EAST:
                    h.scroll_offset_x = static_cast<int16_t>(h.scroll_offset_x + n);
                    break;
                default: h.scroll_offset_x = static_cast<int16_t>(h.scroll_offset_x - n); break;
            }
            break;
        }
        case CMD_RESETVIEW:
            h.scroll_offset_x = 0;
            h.scroll_offset_y = 0;
            break;
        case CMD_SCROLLVIEW_POSITION: {
            const ViewOrigin at = middle_pair(line);
            const ViewOrigin v = unscrolled_view(w);
            // Replaces the offset instead of adding to it: for a wanted column of 30 and an
            // unscrolled view at 12, it becomes 18.
            h.scroll_offset_x = static_cast<int16_t>(at.x - v.x);
            h.scroll_offset_y = static_cast<int16_t>(at.y - v.y);
            break;
        }
        case CMD_LOCKSCROLL: {
            // The locked position is taken with the scroll offsets at 0, so a scroll in force
            // isn't built into it.
            const ViewOrigin v = unscrolled_view(w);
            h.locked_view_x = static_cast<int16_t>(v.x);
            h.locked_view_y = static_cast<int16_t>(v.y);
            break;
        }
        case CMD_UNLOCKSCROLL:
            h.locked_view_x = -1;
            h.locked_view_y = -1;
            break;
        case CMD_VIEWPORT_AT:
            h.viewport_x = static_cast<uint8_t>(line.value(1));
            h.viewport_y = static_cast<uint8_t>(line.value(2));
            pull_viewport_back(h);
            break;
        case CMD_VIEWPORT_SIZE:
            // Clamped before pull_viewport_back, which relies on a size within the screen. A value
            // of 0 or 256 becomes 1, and -1 becomes the full width.
            h.viewport_width =
                std::clamp<uint8_t>(static_cast<uint8_t>(line.value(1)), 1, SCREEN_COLUMNS);
            h.viewport_height =
                std::clamp<uint8_t>(static_cast<uint8_t>(line.value(2)), 1, SCREEN_ROWS);
            pull_viewport_back(h);
            break;
        case CMD_SCROLLBASE_COLOR:
            // Stored as the full 16-bit value, without cutting it to a byte; the other four
            // colours are kept the same way.
            w.game.scroll_colors[SCROLL_BASE] = static_cast<uint16_t>(line.value(1));
            break;
        case CMD_SCROLLCORNER_COLOR:
            w.game.scroll_colors[SCROLL_CORNER] = static_cast<uint16_t>(line.value(1));
            break;
        case CMD_SCROLLTITLE_COLOR:
            w.game.scroll_colors[SCROLL_TITLE] = static_cast<uint16_t>(line.value(1));
            break;
        case CMD_SCROLLPOINTER_COLOR:
            w.game.scroll_colors[SCROLL_POINTER] = static_cast<uint16_t>(line.value(1));
            break;
        case CMD_SCROLLARROW_COLOR:
            w.game.scroll_colors[SCROLL_ARROW] = static_cast<uint16_t>(line.value(1));
            break;
        default: break;
    }
    return Outcome::FINISH;
}

}  // namespace kw
