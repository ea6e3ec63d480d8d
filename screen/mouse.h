// The program's mouse service: where the mouse is in text cells, its queue of
// button events, the pointer the program draws itself by inverting the colour
// byte of the cell under it, and the snapshot robots read as MOUSEX, MOUSEY and
// BUTTONS.
//
// It is the sink of the platform's mouse driver (platform/input.h). The driver
// calls it only while the program polls or waits for input, never in the
// middle of one of the service's own operations, so those need no guard
// against being interrupted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/input.h"

namespace kw {

class TextScreen;

// One entry of the event queue: the driver's event bits without the move bit
// (MOUSE_LEFT_PRESSED and the rest), and the cell where it happened.
struct MouseEvent {
    uint8_t kind = 0;
    uint8_t column = 0;
    uint8_t row = 0;
    bool operator==(const MouseEvent&) const = default;
};

// Buttons (MouseButton bits) and a cell.
struct MouseCells {
    uint8_t buttons = 0;
    uint8_t column = 0;
    uint8_t row = 0;
    bool operator==(const MouseCells&) const = default;
};

class Mouse : public MouseSink {
public:
    // A click is two events, its press and its release.
    static constexpr size_t EVENT_QUEUE_SIZE = 16;

    // Registers itself as the input's mouse sink for its lifetime; the pointer
    // is drawn on the screen's pages.
    Mouse(Input& input, TextScreen& screen);
    ~Mouse() override;
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // The toolkit's error beep, sounded when an event finds the queue full.
    void set_error_beep(std::function<void()> beep) { error_beep_ = std::move(beep); }

    // Detects the mouse; when there is one, puts the pointer at (0, 0) on the
    // visible page, empties the queue, starts taking the driver's events and
    // shows the pointer. Returns whether there is a mouse.
    bool install_mouse();
    // Takes the pointer off the screen and stops taking events.
    void remove_mouse();
    bool present() const { return installed_; }

    bool mouse_event_pending();
    // The oldest event, or (0, current column, current row) when there is none.
    MouseEvent peek_mouse_event();
    MouseEvent next_mouse_event();

    // Hiding puts back the colour byte under the pointer; showing when the
    // count comes back to 0 draws the pointer where the mouse is.
    void hide_pointer();
    void show_pointer();
    int hide_count() const { return hide_count_; }
    // After a page swap: the pointer leaves the old page and is drawn on this one.
    void set_pointer_page(int page);
    // Moves the mouse and the pointer to a cell (clamped to the screen).
    void move_pointer(int column, int row);

    // The buttons and cell as the mouse itself reports them now.
    MouseCells mouse_state();
    // The buttons and cell as the last driver event left them.
    MouseCells current() const { return {buttons_, column_, row_}; }

    // Copies the current cell and buttons into the snapshot robots read; once
    // per game cycle.
    void publish_mouse() { published_ = current(); }
    const MouseCells& published() const { return published_; }
    // A robot's MOUSEX: clamped to 0..79, it becomes the snapshot's column and
    // the pointer moves there, keeping its row. MOUSEY likewise for the row.
    void set_published_column(int column);
    void set_published_row(int row);

    void mouse_event(const PointerEvent& event) override;

private:
    void put_back();
    void draw_pointer();

    Input& input_;
    TextScreen& screen_;
    std::function<void()> error_beep_;
    bool installed_ = false;
    uint8_t column_ = 0;
    uint8_t row_ = 0;
    uint8_t buttons_ = 0;
    MouseCells published_;
    std::array<MouseEvent, EVENT_QUEUE_SIZE> queue_{};
    size_t head_ = 0;
    size_t count_ = 0;
    int hide_count_ = 0;
    int pointer_page_ = 0;
    bool drawn_ = false;
    uint8_t drawn_column_ = 0;
    uint8_t drawn_row_ = 0;
    uint8_t saved_color_ = 0;
};

}  // namespace kw
