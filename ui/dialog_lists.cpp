// The element kinds that open a chooser: an item of a list, a board.
#include <algorithm>
#include <cstring>

#include "ui/dialog_elements.h"
#include "ui/selectors.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Shows a label with a field and a drop arrow on the row below, and opens a chooser on Enter,
// Space or a click. Both kinds reach their value through an int16_t pointer in the element and
// store a result of 0 or more; a negative one leaves the value as it was. The list takes its items
// from its own label, the board kind takes names from the world in the context.
constexpr uint8_t FIELD_COLOR = 0x9F;
constexpr uint8_t ARROW_COLOR = 0xF9;
constexpr int BOARD_FIELD = 26;

// Gives nullptr both when the element holds another type and when the pointer it holds is null, so
// callers need one test.
int16_t* value_of(const DialogElement& e) {
    auto* const* v = std::get_if<int16_t*>(&e.value);
    return v ? *v : nullptr;
}

void draw_arrow(ElementScope& s, int x, int y) {
    put_inside(s, ' ', ARROW_COLOR, x, y);
    put_inside(s, 31, ARROW_COLOR, x + 1, y);
    put_inside(s, ' ', ARROW_COLOR, x + 2, y);
}

void draw_plain(ElementScope& s, std::string_view text, int x, int y, uint8_t color, int right) {
    if (y < s.inside.top || y > s.inside.bottom) return;
    draw_clipped(s.tk.screen, s.tk.page(), text, x, y, color, s.inside.left,
                 std::min(right, s.inside.right));
}

// A list's label is its slots: the title, then p1 items, each p2 bytes.
int slot_width(const DialogElement& e) {
    // At least 1, because item_count divides by it.
    return std::max<int>(e.p2, 1);
}
int item_count(const DialogElement& e) {
    // The label's real size limits p1: 50 bytes in slots of 10 are 5 slots, one of them the title,
    // so a p1 of 8 still gives 4 items. An empty label gives 0.
    const int slots = static_cast<int>(e.label.size()) / slot_width(e);
    return std::clamp<int>(e.p1, 0, std::max(slots - 1, 0));
}
std::string_view slot(const DialogElement& e, int i) {
    const size_t w = static_cast<size_t>(slot_width(e));
    // A last slot that is cut short counts as missing and comes back empty.
    if ((static_cast<size_t>(i) + 1) * w > e.label.size()) return {};
    return e.label.substr(static_cast<size_t>(i) * w, w);
}

void draw_list(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
               int click_id) {
    const int w = slot_width(e);
    draw_plain(s, up_to_nul(slot(e, 0)), x, y, label_color(focused), x + w + 3);
    // One blank cell in front of the text, then w cells for the item.
    for (int i = 0; i <= w; ++i) put_inside(s, ' ', FIELD_COLOR, x + i, y + 1);
    const int16_t* v = value_of(e);
    // A value outside the items leaves the field blank. Item 0 is slot 1, since slot 0 is the
    // title.
    if (v && *v >= 0 && *v < item_count(e)) {
        // The clip rectangle is one row high and w cells wide, so the item's text cannot run into
        // the arrow or out of the dialog.
        const ClipRect inside{std::max(x + 1, s.inside.left), std::max(y + 1, s.inside.top),
                              std::min(x + w, s.inside.right), std::min(y + 1, s.inside.bottom)};
        draw_color_clipped(s.tk.screen, s.tk.page(), slot(e, *v + 1), x + 1, y + 1, FIELD_COLOR,
                           inside, false);
    }
    draw_arrow(s, x + w + 1, y + 1);
    // The field's w + 1 cells and the arrow's 3 make w + 4, over the label's row and the field's.
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, w + 4, 2);
}

KeyResult pick_item(ElementScope& s, DialogElement& e) {
    int16_t* v = value_of(e);
    if (!v || item_count(e) == 0) return {Outcome::REFUSED};
    const int w = slot_width(e);
    // A view into the label just past the title, not a copy. item_count has already made sure that
    // this many whole slots are there.
    std::span<const char> items(e.label.data() + w, static_cast<size_t>(item_count(e) * w));
    const int chosen =
        choose_from_list(s.tk, items, w, up_to_nul(slot(e, 0)), *v, item_count(e), 31);
    if (chosen >= 0) *v = static_cast<int16_t>(chosen);
    return {};
}

// The keys both kinds share; pick is the one part that differs. Up and Down leave the element, so
// the value changes through the chooser alone.
KeyResult moves_or(int key, ElementScope& s, DialogElement& e,
                   KeyResult (*pick)(ElementScope&, DialogElement&)) {
    switch (key) {
        case KEY_ENTER:
        case KEY_SPACE: return pick(s, e);
        case KEY_UP: return {Outcome::PREVIOUS};
        case KEY_DOWN: return {Outcome::NEXT};
        case KEY_HOME:
        case KEY_END: return {Outcome::NOT_MINE};
        default: return {Outcome::REFUSED};
    }
}

KeyResult key_list(ElementScope& s, DialogElement& e, int, int, int key, FocusState&) {
    return moves_or(key, s, e, pick_item);
}

KeyResult click_list(ElementScope& s, DialogElement& e, int, int, int, int, bool, FocusState&) {
    return pick_item(s, e);
}

// Boards: the variable is a board number of the world.
bool board_exists(const ElementScope& s, int board) {
    // The range is tested before the store is asked, so exists gets board numbers from 0 to
    // BOARD_COUNT - 1.
    return s.ctx && s.ctx->store && board >= 0 && board < BOARD_COUNT &&
           s.ctx->store->exists(board);
}

void draw_board(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int,
                int click_id) {
    draw_label(s, e, x, y, focused);
    for (int i = 0; i < BOARD_FIELD; ++i) put_inside(s, ' ', FIELD_COLOR, x + i, y + 1);
    const int board = value_of(e) ? *value_of(e) : -1;
    std::string_view name = "(no board)";
    // A nonzero low byte of p1 lets 0 mean no board, and pick_board hands the same choice to the
    // chooser. With that byte 0, board 0 is looked up like the others.
    if (board == 0 && (e.p1 & 255)) {
        name = "(none)";
    } else if (board_exists(s, board)) {
        const char* field = s.ctx->world->board_names[board];
        // A name may fill its whole field with no zero at the end, so the length is bounded.
        name = std::string_view(field, strnlen(field, BOARD_NAME_FIELD));
    }
    // The text starts one cell in and stops at the field's last cell, which leaves 25 characters.
    draw_plain(s, name, x + 1, y + 1, FIELD_COLOR, x + BOARD_FIELD - 1);
    draw_arrow(s, x + BOARD_FIELD, y + 1);
    if (click_id) mark_clicks(s.tk, click_id - 1, x, y, BOARD_FIELD + 3, 2);
}

KeyResult pick_board(ElementScope& s, DialogElement& e) {
    int16_t* v = value_of(e);
    // Refused before the chooser opens when there is nowhere to store a result or no world to
    // choose from.
    if (!v || !s.ctx || !s.ctx->world || !s.ctx->store) return {Outcome::REFUSED};
    const int chosen = choose_board(s.tk, *s.ctx, *v, up_to_nul(e.label), (e.p1 & 255) != 0);
    if (chosen >= 0) *v = static_cast<int16_t>(chosen);
    return {};
}

KeyResult key_board(ElementScope& s, DialogElement& e, int, int, int key, FocusState&) {
    return moves_or(key, s, e, pick_board);
}

KeyResult click_board(ElementScope& s, DialogElement& e, int, int, int, int, bool, FocusState&) {
    return pick_board(s, e);
}

}  // namespace

const ElementKindInfo LIST_KINDS[2] = {
    {true, draw_list, key_list, click_list},
    {true, draw_board, key_board, click_board},
};

}  // namespace kw
