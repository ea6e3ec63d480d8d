// The mouse service; see mouse.h.
#include "screen/mouse.h"

#include <algorithm>

#include "platform/display.h"
#include "screen/text_screen.h"

namespace kw {

namespace {

// A 640-point picture over 80 columns gives 8 points a column.
constexpr int POINTS_PER_COLUMN = PICTURE_WIDTH / SCREEN_COLUMNS;

// Integer division finds the column: x = 17 gives 2 and x = 639 gives 79. The cap holds a larger x
// on column 79, so the cell index built from it stays in its row.
uint8_t column_of(uint16_t x) {
    return static_cast<uint8_t>(std::min(x / POINTS_PER_COLUMN, SCREEN_COLUMNS - 1));
}

uint8_t row_of(uint16_t y) {
    return static_cast<uint8_t>(std::min(y / GLYPH_ROWS, SCREEN_ROWS - 1));
}

MouseCells cells_of(const PointerState& s) {
    return {s.buttons, column_of(s.x), row_of(s.y)};
}

}  // namespace

Mouse::Mouse(Input& input, TextScreen& screen) : input_(input), screen_(screen) {
    input_.set_mouse_sink(this);
}

Mouse::~Mouse() {
    input_.set_mouse_sink(nullptr);
}

bool Mouse::install_mouse() {
    if (installed_) return true;
    if (!input_.detect_mouse()) return false;
    installed_ = true;
    // Events left from an earlier installation are dropped here.
    head_ = count_ = 0;
    hide_count_ = 0;
    drawn_ = false;
    pointer_page_ = screen_.visible_page();
    // move_pointer sets only the cell, so the buttons are read from the driver here.
    buttons_ = input_.mouse_state().buttons;
    // This comes last because move_pointer does nothing until installed_ is set, and its redraw
    // depends on drawn_, hide_count_ and pointer_page_ being reset first.
    move_pointer(0, 0);
    return true;
}

void Mouse::remove_mouse() {
    if (!installed_) return;
    put_back();
    installed_ = false;
    head_ = count_ = 0;
}

bool Mouse::mouse_event_pending() {
    input_.poll();
    return count_ > 0;
}

MouseEvent Mouse::peek_mouse_event() {
    input_.poll();
    if (count_ == 0) return {0, column_, row_};
    return queue_[head_];
}

// The peek polls before count_ is tested, and it returns a copy, so the entry can leave the ring
// afterwards. With an empty queue the kind 0 event is returned and nothing is removed.
MouseEvent Mouse::next_mouse_event() {
    const MouseEvent e = peek_mouse_event();
    if (count_ > 0) {
        head_ = (head_ + 1) % EVENT_QUEUE_SIZE;
        --count_;
    }
    return e;
}

// Restores the colour saved by draw_pointer and leaves the character alone. A second call does
// nothing, as drawn_ is then false.
void Mouse::put_back() {
    if (!drawn_) return;
    screen_.page(pointer_page_)[drawn_row_ * SCREEN_COLUMNS + drawn_column_].color = saved_color_;
    drawn_ = false;
}

// Inverts the cell's colour, so 0x07 becomes 0xF8. An earlier drawing must be put back first, or
// saved_color_ would take an already inverted byte.
void Mouse::draw_pointer() {
    if (!installed_ || hide_count_ != 0) return;
    ScreenCell& cell = screen_.page(pointer_page_)[row_ * SCREEN_COLUMNS + column_];
    saved_color_ = cell.color;
    cell.color = static_cast<uint8_t>(255 - cell.color);
    drawn_column_ = column_;
    drawn_row_ = row_;
    drawn_ = true;
}

void Mouse::hide_pointer() {
    if (!installed_) return;
    ++hide_count_;
    put_back();
}

void Mouse::show_pointer() {
    // A show without a hide before it leaves the pointer shown; the count
    // never goes below 0.
    if (!installed_ || hide_count_ == 0) return;
    if (--hide_count_ == 0) draw_pointer();
}

void Mouse::set_pointer_page(int page) {
    if (!installed_) return;
    // put_back finds the cell through pointer_page_, so it has to run before the page changes.
    put_back();
    pointer_page_ = page & 1;
    draw_pointer();
}

void Mouse::move_pointer(int column, int row) {
    if (!installed_) return;
    column_ = static_cast<uint8_t>(std::clamp(column, 0, SCREEN_COLUMNS - 1));
    row_ = static_cast<uint8_t>(std::clamp(row, 0, SCREEN_ROWS - 1));
    input_.move_mouse(static_cast<uint16_t>(column_ * POINTS_PER_COLUMN),
                      static_cast<uint16_t>(row_ * GLYPH_ROWS));
    // The old cell is remembered in drawn_column_ and drawn_row_, so it can still be restored
    // after column_ and row_ have changed.
    put_back();
    draw_pointer();
}

MouseCells Mouse::mouse_state() {
    if (!installed_) return {};
    return cells_of(input_.mouse_state());
}

void Mouse::set_published_column(int column) {
    // The snapshot takes the column even with no mouse installed; only the pointer move is skipped
    // then.
    published_.column = static_cast<uint8_t>(std::clamp(column, 0, SCREEN_COLUMNS - 1));
    move_pointer(published_.column, row_);
}

void Mouse::set_published_row(int row) {
    published_.row = static_cast<uint8_t>(std::clamp(row, 0, SCREEN_ROWS - 1));
    move_pointer(column_, published_.row);
}

void Mouse::mouse_event(const PointerEvent& event) {
    if (!installed_) return;
    const MouseCells at = cells_of(event.state);
    column_ = at.column;
    row_ = at.row;
    buttons_ = at.buttons;
    if (event.bits & MOUSE_MOVED) {
        put_back();
        draw_pointer();
    }
    // A pure move leaves kind at 0 and is not queued; a move that comes with a press queues the
    // press alone.
    const auto kind = static_cast<uint8_t>(event.bits & ~MOUSE_MOVED);
    if (kind == 0) return;
    // When the queue is full the new event is lost and the older ones stay, but the position and
    // buttons above are already up to date.
    if (count_ == EVENT_QUEUE_SIZE) {
        if (error_beep_) error_beep_();
        return;
    }
    queue_[(head_ + count_) % EVENT_QUEUE_SIZE] = {kind, column_, row_};
    ++count_;
}

}  // namespace kw
