/*
 * Runs the editor's settings dialogs and carries their results into the current board and world. A
 * key command picks a page. Most pages copy header values into local variables, point the fields
 * of the shared form at those copies, and write them back only when the dialog ends in acceptance.
 * The status counter page edits the world's strings directly and finds out afterwards whether they
 * changed. A page's true result marks the world as modified, and the editor is redrawn after the
 * page in either case.
 */
#include "editor/settings_pages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "editor/board_resize.h"
#include "editor/editor_hooks.h"
#include "editor/thing_params.h"
#include "editor/thing_table_pages.h"
#include "editor/world_editor.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// Help topics. All but GLOBAL_ROBOT_HELP are passed to the form's run(); that one is pushed around
// the robot editor instead.
constexpr uint16_t STATUS_COUNTERS_HELP = 82;
constexpr uint16_t BOARD_EXITS_HELP = 83;
constexpr uint16_t BOARD_SIZE_HELP = 84;
constexpr uint16_t BOARD_INFO_HELP = 85;
constexpr uint16_t GLOBAL_INFO_HELP = 86;
constexpr uint16_t GLOBAL_ROBOT_HELP = 87;
constexpr uint16_t GLOBAL_INFO_2_HELP = 88;

// Page 1 of the global information uses every slot: two fixed buttons, nine fields and four more
// buttons make 15. add() does not check the index, so a longer page needs a larger value here.
constexpr int SLOTS = 15;
constexpr int FIRST_FIELD = 2;

// The one form the settings pages share. Each use starts from reset(): the
// field slots are cleared and the focus put on the first field, which the
// page then fills.
class SettingsForm {
public:
    SettingsForm() { reset(); }

    // Slots 0 and 1 are left alone, so a label set by set_cancel_label() outlives a reset. A page
    // that shows the form repeatedly must reset first, or its fields would be added after the
    // earlier ones.
    void reset() {
        for (int i = FIRST_FIELD; i < SLOTS; ++i) elements_[static_cast<size_t>(i)] = {};
        count_ = FIRST_FIELD + 1;
        next_ = FIRST_FIELD;
        record_.focus = FIRST_FIELD;
    }

    // The element refers to the caller's variable and label and does not own them, so both must
    // live until run() has returned.
    void add(const DialogElement& e) {
        elements_[static_cast<size_t>(next_++)] = e;
        count_ = next_;
    }
    // Clamps the caller's variable itself before the dialog opens, so it can change even when the
    // user cancels. With limits 0 to 99, a 300 becomes 99 at once. This is why pages pass copies
    // and not header fields.
    void number(std::string_view label, uint8_t x, uint8_t y, int min, int max, int16_t& v) {
        v = static_cast<int16_t>(std::clamp<int>(v, min, max));
        add({DE_NUMBER, x, y, label, static_cast<int16_t>(min), static_cast<int16_t>(max), &v});
    }
    // Only the upper end needs a limit because the value is unsigned: a stored 7 with three
    // choices becomes 2, the last one.
    void radio(std::string_view items, int count, int width, uint8_t x, uint8_t y, uint8_t& v) {
        v = static_cast<uint8_t>(std::min<int>(v, count - 1));
        add({DE_RADIO, x, y, items, static_cast<int16_t>(count), static_cast<int16_t>(width), &v});
    }
    // The boxes use one byte apiece, in the order of the labels, and v must hold at least count
    // bytes.
    void checks(std::string_view items, int count, int width, uint8_t x, uint8_t y,
                std::span<uint8_t> v) {
        add({DE_CHECKS, x, y, items, static_cast<int16_t>(count), static_cast<int16_t>(width),
             v.first(static_cast<size_t>(count))});
    }
    // With allow_none the page takes 0 to mean no board, so it has to translate between 0 and
    // NO_BOARD itself.
    void board(std::string_view label, uint8_t x, uint8_t y, bool allow_none, int16_t& v) {
        add({DE_BOARD, x, y, label, static_cast<int16_t>(allow_none ? 1 : 0), 0, &v});
    }
    // The length leaves out the terminator: callers pass one less than the size of the buffer.
    void input(std::string_view label, uint8_t x, uint8_t y, int length, std::span<char> text) {
        add({DE_INPUT, x, y, label, static_cast<int16_t>(length), 0, text});
    }
    // The code is what run() returns when this button ends the dialog. 0 and 1 belong to OK and
    // Cancel, so extra buttons start at 2.
    void button(std::string_view caption, uint8_t x, uint8_t y, int code) {
        add({DE_BUTTON, x, y, caption, static_cast<int16_t>(code), 0, {}});
    }
    void set_cancel_label(std::string_view label) { elements_[1].label = label; }

    // The element span is set here because the count is final only once the page has added its
    // fields. The help topic is pushed and popped around the dialog, so the previous one is back
    // when the result is returned.
    int run(Toolkit& tk, Context& ctx, uint16_t help) {
        record_.elements = std::span<DialogElement>(elements_.data(), static_cast<size_t>(count_));
        push_help_context(tk, help);
        const int r = run_dialog(tk, record_, false, FIRST_FIELD, &ctx);
        pop_help_context(tk);
        return r;
    }

private:
    // Positions are relative to the form's corner at 10, 4: a button at screen column 25 and row
    // 19 is entered as 15, 15.
    std::array<DialogElement, SLOTS> elements_{{
        {DE_BUTTON, 25 - 10, 19 - 4, "OK", 0, 0, {}},
        {DE_BUTTON, 47 - 10, 19 - 4, "Cancel", 1, 0, {}},
    }};
    DialogRecord record_{10, 4, 69, 21, "Edit settings", {}, FIRST_FIELD};
    int count_ = FIRST_FIELD + 1;
    int next_ = FIRST_FIELD;
};

// ---- board exits ----

constexpr std::array<std::string_view, 4> EXIT_LABELS = {
    "Board to north:", "Board to south:", "Board to east:", "Board to west:"};

// ---- board info ----

constexpr std::string_view BOARD_FLAGS =
    "Can shoot\nCan bomb\nFire burns space\nFire burns fakes\nFire burns trees\n"
    "Fire burns brown\nForest to floor\nCollect bombs\nFire burns forever\nRestart if hurt";

// The flags in the order the check list shows them.
std::array<uint8_t*, 10> board_flags(BoardHeader& h) {
    // The index ties each pointer to a line of BOARD_FLAGS: entry 3 is "Fire burns fakes" in both.
    // A flag added or moved in one list must be added or moved in the other, or a box would change
    // the wrong rule.
    return {&h.can_shoot,          &h.can_bomb,         &h.fire_burns_space, &h.fire_burns_fakes,
            &h.fire_burns_trees,   &h.fire_burns_brown, &h.forest_to_floor,  &h.collect_bombs,
            &h.fire_burns_forever, &h.restart_if_hurt};
}

// ---- global info ----

enum DeathMode : uint8_t { DEATH_SAME_POSITION = 0, DEATH_RESTART = 1, DEATH_TELEPORT = 2 };
// The header keeps the death board in one byte, where this value and NO_BOARD are markers and not
// board numbers.
constexpr uint8_t SAME_POSITION_BOARD = 254;

// The form's view of the header: the single board byte is split into a mode for the radio list and
// a board for the board field. A board stays 0 when the mode does not teleport.
struct GlobalPage1 {
    int16_t death_board = 0;
    int16_t death_x = 0;
    int16_t death_y = 0;
    uint8_t death_mode = 0;
    int16_t endgame_board = 0;
    int16_t endgame_x = 0;
    int16_t endgame_y = 0;
    uint8_t endgame_mode = 0;
    // An array of one, because a check list takes a span of bytes.
    std::array<uint8_t, 1> game_over_sfx{};
};

// Unpacks the markers: a death board of 254 gives mode 0 with board 0, NO_BOARD gives mode 1, and
// 7 gives mode 2 with board 7. store_page1() is the reverse and must change along with it.
GlobalPage1 page1_from(const WorldHeader& h) {
    GlobalPage1 p;
    if (h.death_board == SAME_POSITION_BOARD) {
        p.death_mode = DEATH_SAME_POSITION;
    } else if (h.death_board == NO_BOARD) {
        p.death_mode = DEATH_RESTART;
    } else {
        p.death_mode = DEATH_TELEPORT;
        p.death_board = h.death_board;
    }
    if (h.endgame_board == NO_BOARD) {
        p.endgame_mode = 0;
    } else {
        p.endgame_mode = 1;
        p.endgame_board = h.endgame_board;
    }
    // The limit is applied before narrowing to a signed type, so a large stored value becomes 99
    // and not a negative number.
    p.death_x = static_cast<int16_t>(std::min<int>(h.death_x, 99));
    p.death_y = static_cast<int16_t>(std::min<int>(h.death_y, 99));
    p.endgame_x = static_cast<int16_t>(std::min<int>(h.endgame_x, 99));
    p.endgame_y = static_cast<int16_t>(std::min<int>(h.endgame_y, 99));
    p.game_over_sfx[0] = h.game_over_sfx != 0 ? 1 : 0;
    return p;
}

// The mode decides and the board field counts only for a teleport: with board 7 picked but
// "Restart board" chosen, NO_BOARD is stored and the 7 is dropped.
void store_page1(WorldHeader& h, const GlobalPage1& p) {
    switch (p.death_mode) {
        case DEATH_TELEPORT: h.death_board = static_cast<uint8_t>(p.death_board); break;
        case DEATH_RESTART: h.death_board = NO_BOARD; break;
        default: h.death_board = SAME_POSITION_BOARD; break;
    }
    h.endgame_board = p.endgame_mode == 1 ? static_cast<uint8_t>(p.endgame_board) : NO_BOARD;
    h.death_x = static_cast<uint16_t>(p.death_x);
    h.death_y = static_cast<uint16_t>(p.death_y);
    h.endgame_x = static_cast<uint16_t>(p.endgame_x);
    h.endgame_y = static_cast<uint16_t>(p.endgame_y);
    h.game_over_sfx = p.game_over_sfx[0];
}

// The first two values must stay equal to the codes of the form's fixed OK and Cancel buttons; the
// others are given to the extra buttons of page 1.
enum GlobalButton {
    GLOBAL_OK = 0,
    GLOBAL_CANCEL = 1,
    GLOBAL_MORE = 2,
    GLOBAL_CHARS = 3,
    GLOBAL_DAMAGE = 4,
    GLOBAL_ROBOT_BUTTON = 5
};

// Shows the page once and returns the code that ended it. The fields write to p whatever that code
// is, so the caller decides whether p is stored.
int run_global_page1(SettingsForm& form, Toolkit& tk, Context& ctx, GlobalPage1& p) {
    form.reset();
    form.board("Death board-", 1, 2, false, p.death_board);
    form.number("Death X- ", 1, 5, 0, 99, p.death_x);
    form.number("Death Y- ", 1, 6, 0, 99, p.death_y);
    form.radio("Death- Same position\nDeath- Restart board\nDeath- Teleport", 3, 20, 1, 8,
               p.death_mode);
    form.board("Endgame board-", 30, 2, false, p.endgame_board);
    form.number("Endgame X- ", 30, 5, 0, 99, p.endgame_x);
    form.number("Endgame Y- ", 30, 6, 0, 99, p.endgame_y);
    form.radio("Endgame- Game over\nEndgame- Teleport", 2, 18, 30, 8, p.endgame_mode);
    form.checks("Play game over sfx", 1, 18, 30, 11, p.game_over_sfx);
    form.button("More", 5, 13, GLOBAL_MORE);
    form.button("Edit Chars", 12, 13, GLOBAL_CHARS);
    form.button("Edit Dmg", 25, 13, GLOBAL_DAMAGE);
    form.button("Edit Global Robot", 36, 13, GLOBAL_ROBOT_BUTTON);
    return form.run(tk, ctx, GLOBAL_INFO_HELP);
}

struct GlobalPage2 {
    int16_t first_board = 0;
    int16_t edging_color = 0;
    int16_t starting_lives = 1;
    int16_t maximum_lives = 1;
    int16_t starting_health = 1;
    int16_t maximum_health = 1;
    std::array<uint8_t, 3> flags{};
};

// Header counts are unsigned 16-bit values, but number fields edit signed ones: 40000 becomes
// 32767 and 0 becomes 1.
constexpr int16_t clamp_count(uint16_t v) {
    return static_cast<int16_t>(std::clamp<int>(v, 1, 32767));
}

// Page 2; true when it ended with Previous.
bool run_global_page2(SettingsForm& form, Toolkit& tk, Context& ctx) {
    WorldHeader& h = ctx.world->header;
    GlobalPage2 p;
    p.first_board = h.first_board;
    p.edging_color = h.edging_color;
    p.starting_lives = clamp_count(h.starting_lives);
    p.maximum_lives = clamp_count(h.maximum_lives);
    p.starting_health = clamp_count(h.starting_health);
    p.maximum_health = clamp_count(h.maximum_health);
    // Any nonzero header byte counts as set and is brought to 1 for the check boxes.
    p.flags = {static_cast<uint8_t>(h.enemy_hurt_enemy != 0),
               static_cast<uint8_t>(h.clear_on_exit != 0),
               static_cast<uint8_t>(h.only_from_swap != 0)};
    form.reset();
    form.board("First board-", 6, 2, false, p.first_board);
    form.add({DE_COLOR, 38, 3, "Edging color- ", 0, 0, &p.edging_color});
    form.number("Starting lives-  ", 6, 5, 1, 32767, p.starting_lives);
    form.number("Maximum lives-   ", 6, 6, 1, 32767, p.maximum_lives);
    form.number("Starting health- ", 6, 8, 1, 32767, p.starting_health);
    form.number("Maximum health-  ", 6, 9, 1, 32767, p.maximum_health);
    // Code 2 separates this button from OK. Both store the page, but only Previous makes the
    // function return true.
    form.button("Previous", 38, 9, 2);
    form.checks(
        "Enemies' bullets hurt other enemies\nClear messages and projectiles on exit\n"
        "Can only play world from a 'SWAP WORLD'",
        3, 39, 6, 11, p.flags);
    const int r = form.run(tk, ctx, GLOBAL_INFO_2_HELP);
    // As on every page that offers Cancel, Cancel and Esc leave the world as
    // it was.
    if (r != 0 && r != 2) return false;
    h.first_board = static_cast<uint8_t>(p.first_board);
    h.edging_color = static_cast<uint8_t>(p.edging_color);
    h.starting_lives = static_cast<uint16_t>(p.starting_lives);
    h.maximum_lives = static_cast<uint16_t>(p.maximum_lives);
    h.starting_health = static_cast<uint16_t>(p.starting_health);
    h.maximum_health = static_cast<uint16_t>(p.maximum_health);
    // A starting value may not exceed its maximum: 10 lives with a maximum of 5 are stored as 5.
    // This has to follow the stores above, since it compares the new header values.
    h.starting_lives = std::min(h.starting_lives, h.maximum_lives);
    h.starting_health = std::min(h.starting_health, h.maximum_health);
    h.enemy_hurt_enemy = p.flags[0];
    h.clear_on_exit = p.flags[1];
    h.only_from_swap = p.flags[2];
    return r == 2;
}

// Asks for the global robot's name; false when the prompt was left by Esc.
bool name_global_robot(Toolkit& tk, Context& ctx) {
    // The prompt writes straight into the robot's name, so the text typed before Esc is kept even
    // though false is returned.
    const int key = robot_name_prompt(tk, ctx.world->board.robots[GLOBAL_ROBOT]);
    return key != KEY_ESC;
}

// ---- size and viewport ----

struct SizeCopies {
    // Working copies, signed because the number fields edit int16_t. They last across the turns of
    // the size page's loop, so entries survive Center and a declined question.
    int16_t viewport_x;
    int16_t viewport_y;
    int16_t viewport_width;
    int16_t viewport_height;
    int16_t board_width;
    int16_t board_height;
    uint8_t shape;
};

// The order matters: the board is first cut to the shape, then the viewport to the board, then to
// what is left of the 80 by 25 screen. With a shape 60 wide, a board of 100 becomes 60 and a
// viewport of 80 becomes 60; at X position 30 it is cut again to 50.
void clamp_size(SizeCopies& c, uint8_t shape) {
    const ShapeSize arrays = shape_size(shape);
    c.board_width = static_cast<int16_t>(std::min<int>(c.board_width, arrays.width));
    c.board_height = static_cast<int16_t>(std::min<int>(c.board_height, arrays.height));
    c.viewport_width = std::min(c.viewport_width, c.board_width);
    c.viewport_height = std::min(c.viewport_height, c.board_height);
    c.viewport_width = static_cast<int16_t>(std::min(c.viewport_width, int16_t(80 - c.viewport_x)));
    c.viewport_height =
        static_cast<int16_t>(std::min(c.viewport_height, int16_t(25 - c.viewport_y)));
}

// The cursor and view after the board changed under them: inside the board,
// or back at the corner; the block corners and the mode start afresh.
void keep_cursor_on_board(EditorState& s, const BoardHeader& h) {
    // The axes are handled separately: a board that only became narrower sends the column back to
    // 0 and keeps the row.
    if (s.board_x() >= h.board_width) s.cursor_x = s.view_x = 0;
    if (s.board_y() >= h.board_height) s.cursor_y = s.view_y = 0;
    s.corner_x = s.corner_y = s.corner2_x = s.corner2_y = 0;
    s.mode = MODE_CURRENT;
}

}  // namespace

// Edits copies of the four exits; any result other than OK returns before the header is touched.
bool edit_board_exits(Toolkit& tk, Context& ctx) {
    BoardHeader& h = ctx.world->board.header;
    std::array<int16_t, 4> exits{};
    SettingsForm form;
    for (size_t i = 0; i < exits.size(); ++i) {
        // The board field shows 0 as none, so NO_BOARD is turned into 0 here and back again when
        // the page is stored.
        exits[i] = h.board_exits[i] == NO_BOARD ? 0 : h.board_exits[i];
        form.board(EXIT_LABELS[i], 12, static_cast<uint8_t>(4 + 2 * i), true, exits[i]);
    }
    if (form.run(tk, ctx, BOARD_EXITS_HELP) != 0) return false;
    // Board 0 is "(none)": an exit can never lead to the first board.
    for (size_t i = 0; i < exits.size(); ++i) {
        h.board_exits[i] = exits[i] == 0 ? NO_BOARD : static_cast<uint8_t>(exits[i]);
    }
    return true;
}

bool edit_board_info(Toolkit& tk, Context& ctx) {
    World& w = *ctx.world;
    BoardHeader& h = w.board.header;
    // The buffer starts zeroed and one byte less than its size is copied, so the name is
    // terminated whatever the world held.
    std::array<char, BOARD_NAME_FIELD> name{};
    // A current board number outside the table falls back to entry 0, so the name array is not
    // read or written beyond its end.
    const uint8_t current = w.current_board < BOARD_COUNT ? w.current_board : 0;
    std::memcpy(name.data(), w.board_names[current], BOARD_NAME_FIELD - 1);
    // These pointers lead into the header and serve twice, to fill the boxes and, after OK, to
    // store them.
    const auto flags = board_flags(h);
    std::array<uint8_t, 10> checks{};
    for (size_t i = 0; i < flags.size(); ++i) checks[i] = *flags[i] != 0 ? 1 : 0;
    int16_t time_limit = static_cast<int16_t>(std::min<int>(h.time_limit, 32767));
    uint8_t explosions = h.explosions_leave;
    uint8_t save_mode = h.save_mode;
    uint8_t overlay = h.overlay_mode;

    SettingsForm form;
    form.input("Board name- ", 9, 1, BOARD_NAME_FIELD - 1, name);
    form.checks(BOARD_FLAGS, 10, 18, 5, 2, checks);
    form.number("Time limit- ", 5, 13, 0, 32767, time_limit);
    form.radio("Explosions to space\nExplosions to ash\nExplosions to fire", 3, 19, 33, 2,
               explosions);
    form.radio("Can save\nCan't save\nCan save on sensors", 3, 19, 33, 6, save_mode);
    form.radio("No overlay\nNormal overlay\nStatic overlay\nTransparent overlay", 4, 19, 33, 10,
               overlay);
    if (form.run(tk, ctx, BOARD_INFO_HELP) != 0) return false;
    std::memcpy(w.board_names[current], name.data(), BOARD_NAME_FIELD);
    w.board_names[current][BOARD_NAME_FIELD - 1] = 0;
    for (size_t i = 0; i < flags.size(); ++i) *flags[i] = checks[i];
    h.time_limit = static_cast<uint16_t>(time_limit);
    h.explosions_leave = explosions;
    h.save_mode = save_mode;
    h.overlay_mode = overlay;
    return true;
}

// Loops until the entries are accepted or Esc is pressed, and only then changes the board. The
// header keeps the old size during the loop, which is what the test for a reduction compares
// against.
bool edit_board_size(WorldEditor& editor) {
    Toolkit& tk = editor.toolkit();
    Context& ctx = editor.context();
    BoardHeader& h = editor.board().header;
    SizeCopies c{h.viewport_x,
                 h.viewport_y,
                 h.viewport_width,
                 h.viewport_height,
                 static_cast<int16_t>(h.board_width),
                 static_cast<int16_t>(h.board_height),
                 h.board_shape};
    SettingsForm form;
    // The second button keeps its code 1 but here means "centre the viewport", so Esc is the way
    // to leave without a change.
    form.set_cancel_label("Center");
    bool accepted = false;
    for (;;) {
        form.reset();
        form.number("Viewport X pos: ", 15, 2, 0, 79, c.viewport_x);
        form.number("Viewport Y pos: ", 15, 3, 0, 24, c.viewport_y);
        form.number("Viewport X size:", 15, 4, 1, 80, c.viewport_width);
        form.number("Viewport Y size:", 15, 5, 1, 25, c.viewport_height);
        form.number("Board X size:   ", 15, 6, 1, 400, c.board_width);
        form.number("Board Y size:   ", 15, 7, 1, 166, c.board_height);
        form.radio(
            "Max size 60x166\nMax size 80x125\nMax size 100x100\nMax size 200x50\n"
            "Max size 400x25",
            5, 16, 15, 9, c.shape);
        const int r = form.run(tk, ctx, BOARD_SIZE_HELP);
        // Runs for every result, before any test of it, because the fields limit only single
        // values and not their combination. OK uses the newly chosen shape, other results the
        // board's present one.
        clamp_size(c, r == 0 ? c.shape : h.board_shape);
        if (r == DIALOG_ESC) break;
        if (r == 1) {
            // Centres on column 40 and row 12: a viewport 60 wide and 25 high goes to 10, 0. The
            // loop then shows the form again with the new position.
            c.viewport_x = static_cast<int16_t>(40 - c.viewport_width / 2);
            c.viewport_y = static_cast<int16_t>(12 - c.viewport_height / 2);
            continue;
        }
        // Losing columns or rows in either direction asks first. A smaller shape can cause this
        // too, since clamp_size() has already cut the sizes. Declining shows the form again with
        // the entries kept.
        if (c.board_width >= h.board_width && c.board_height >= h.board_height) {
            accepted = true;
            break;
        }
        if (confirm_box(tk, "Reduce board size- Are you sure?") == 0) {
            accepted = true;
            break;
        }
    }
    if (!accepted) return false;
    // Must be taken before the header changes: rebuild_layers() needs the old size and the old
    // array width to find the cells.
    const OldBoardSize old{h.board_width, h.board_height, h.array_width};
    const uint16_t old_rows = h.array_height;
    set_board_shape(h, c.shape);
    h.viewport_x = static_cast<uint8_t>(c.viewport_x);
    h.viewport_y = static_cast<uint8_t>(c.viewport_y);
    h.viewport_width = static_cast<uint8_t>(c.viewport_width);
    h.viewport_height = static_cast<uint8_t>(c.viewport_height);
    h.board_width = static_cast<uint16_t>(c.board_width);
    h.board_height = static_cast<uint16_t>(c.board_height);
    // Moving only the viewport needs no rebuild, but a new shape does even at the same board size:
    // 50 by 50 going from "60x166" to "100x100" changes the array width.
    if (h.board_width != old.width || h.board_height != old.height || h.array_width != old.stride ||
        h.array_height != old_rows) {
        EditorState& s = editor.state();
        // Called with a thing's id and slot. If the editor's buffer refers to the same record, it
        // is parked. Robots share one slot table with pushable robots, and signs with scrolls, so
        // a robot in slot 3 matches a buffered pushable robot with parameter 3.
        rebuild_layers(ctx, old, [&](uint8_t id, uint8_t slot) {
            const bool robot = id == ROBOT || id == PUSHABLE_ROBOT;
            const bool buffer_robot = s.buffer_id == ROBOT || s.buffer_id == PUSHABLE_ROBOT;
            const bool scroll = id == SIGN || id == SCROLL;
            const bool buffer_scroll = s.buffer_id == SIGN || s.buffer_id == SCROLL;
            const bool same_table = (robot && buffer_robot) || (scroll && buffer_scroll) ||
                                    (id == SENSOR && s.buffer_id == SENSOR);
            if (same_table && s.buffer_param == slot) editor.park_buffer();
        });
        keep_cursor_on_board(s, h);
    }
    return true;
}

bool edit_global_info(Toolkit& tk, Context& ctx, EditorHooks& hooks) {
    WorldHeader& h = ctx.world->header;
    SettingsForm form;
    bool stored = false;
    for (;;) {
        // Read afresh on each turn, so page 1 shows what was last stored when the user returns
        // from another page.
        GlobalPage1 p = page1_from(h);
        const int r = run_global_page1(form, tk, ctx, p);
        // Cancelling after an earlier button still returns true, because that button had already
        // stored page 1.
        if (r == DIALOG_ESC || r == GLOBAL_CANCEL) return stored;
        // Every button except Cancel stores page 1 before its own action starts, so leaving for
        // another page does not lose the entries.
        store_page1(h, p);
        stored = true;
        switch (r) {
            case GLOBAL_MORE:
                // Only Previous leads back to page 1; any other end of page 2 closes the whole
                // dialog. The result is true even if page 2 was cancelled, as page 1 is stored.
                if (!run_global_page2(form, tk, ctx)) return true;
                break;
            case GLOBAL_CHARS: edit_char_table(tk, ctx); break;
            case GLOBAL_DAMAGE: edit_damage_table(tk, ctx); break;
            case GLOBAL_ROBOT_BUTTON:
                if (name_global_robot(tk, ctx)) {
                    push_help_context(tk, GLOBAL_ROBOT_HELP);
                    if (!hooks.edit_robot(GLOBAL_ROBOT)) tk.error_beep();
                    pop_help_context(tk);
                }
                break;
            default: return true;
        }
    }
}

bool edit_status_counters(Toolkit& tk, Context& ctx) {
    World& w = *ctx.world;
    char before[6][NAME_FIELD];
    // Taken before the names are terminated below, so cutting an overlong name also counts as a
    // change.
    std::memcpy(before, w.status_counters, sizeof before);
    // The names are edited in place: a bad world's name without its end
    // is cut to the field first.
    for (auto& name : w.status_counters) name[NAME_FIELD - 1] = 0;
    SettingsForm form;
    // Its label is 18 characters from column 12 and the short ones are 3 from column 27, so all
    // six labels end at column 30.
    form.input("Status counter 1: ", 12, 5, NAME_FIELD - 1, w.status_counters[0]);
    constexpr std::array<std::string_view, 5> LABELS = {"2: ", "3: ", "4: ", "5: ", "6: "};
    for (size_t i = 0; i < LABELS.size(); ++i) {
        form.input(LABELS[i], 27, static_cast<uint8_t>(6 + i), NAME_FIELD - 1,
                   w.status_counters[i + 1]);
    }
    // The result is ignored: there is no copy to discard, so Cancel and Esc keep what was typed.
    // The comparison below alone decides what is returned.
    form.run(tk, ctx, STATUS_COUNTERS_HELP);
    return std::memcmp(before, w.status_counters, sizeof before) != 0;
}

bool run_settings_command(WorldEditor& editor, int key) {
    EditorState& s = editor.state();
    Toolkit& tk = editor.toolkit();
    Context& ctx = editor.context();
    bool changed = false;
    // Sorts out foreign keys before anything happens. While the overlay is edited, Alt+S is passed
    // on by returning false, and the other four keys count as handled but open no page.
    switch (key) {
        case 'X':
        case 'I':
        case 'G':
        case KEY_ALT_P:
        case KEY_ALT_S:
            // In overlay editing these are not the overlay's; Alt+S there
            // belongs to the drawing commands (show level).
            if (s.overlay_editing()) return key != KEY_ALT_S;
            break;
        default: return false;
    }
    switch (key) {
        case 'X': changed = edit_board_exits(tk, ctx); break;
        case 'I': changed = edit_board_info(tk, ctx); break;
        case KEY_ALT_P: changed = edit_board_size(editor); break;
        case 'G': changed = edit_global_info(tk, ctx, editor.hooks()); break;
        case KEY_ALT_S: changed = edit_status_counters(tk, ctx); break;
        default: break;
    }
    // The flag is only ever set here, so a cancelled page does not clear an earlier change.
    if (changed) s.modified = true;
    s.redraw_all();
    return true;
}

}  // namespace kw
