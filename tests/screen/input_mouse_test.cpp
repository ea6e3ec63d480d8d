// The mouse service: the pointer drawn by inverting colour bytes, the hide
// count, the event queue and the snapshot robots read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"

namespace kw {
namespace {

// Runs the mouse service on headless devices: a script stands in for the hardware, and the tests
// read the outcome from the service and from the colour bytes of the text pages. SetUp installs
// the mouse with its pointer showing on cell (0, 0), so that cell starts out inverted.
class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        mouse.set_error_beep([this] { ++beeps; });
        ASSERT_TRUE(mouse.install_mouse());
    }

    // A failed ASSERT leaves only this helper, not the calling test: after a bad script the poll
    // is skipped and the test body runs on.
    void play(const std::string& script) {
        ASSERT_TRUE(input.load_text(script)) << script;
        input.poll();
    }

    uint8_t color(int x, int y, int page = 0) const { return screen.cell(x, y, page).color; }

    // Members are built in this order and destroyed in reverse. The input needs the timer, the
    // screen the display and the mouse both input and screen, so the mouse must stay after them.
    HeadlessTimer timer;
    HeadlessInput input{timer};
    HeadlessDisplay display;
    TextScreen screen{display};
    Mouse mouse{input, screen};
    int beeps = 0;
};

TEST_F(MouseTest, ThePointerInvertsTheCellUnderIt) {
    // A blank cell has colour 7, and the pointer flips its eight bits: 255 - 7 = 248. Flipping
    // again restores 7, as the move below shows.
    EXPECT_EQ(color(0, 0), 255 - 7);
    play("move 10 5");
    EXPECT_EQ(color(0, 0), 7);
    EXPECT_EQ(color(10, 5), 255 - 7);
    EXPECT_EQ(mouse.current(), (MouseCells{0, 10, 5}));
    // Inside a cell, points move the mouse but the pointer stays on its cell.
    play("point 87 83");
    // A cell is 8 points wide and 14 high: 87 / 8 = 10 and 83 / 14 = 5, the last point of cell
    // (10, 5).
    EXPECT_EQ(mouse.current(), (MouseCells{0, 10, 5}));
    EXPECT_EQ(color(10, 5), 255 - 7);
    play("point 639 349");
    EXPECT_EQ(mouse.current(), (MouseCells{0, 79, 24}));
    EXPECT_FALSE(mouse.mouse_event_pending());  // moves are not queued
}

TEST_F(MouseTest, HiddenPointersAreNotDrawnUntilTheCountComesBackToZero) {
    screen.put_cell('A', 0x1E, 3, 3, 0);
    mouse.hide_pointer();
    EXPECT_EQ(color(0, 0), 7);
    mouse.hide_pointer();
    play("move 3 3");
    // Two hides need two shows. The move still takes effect while hidden, so the pointer later
    // appears at (3, 3), where 0x1E inverts to 0xE1.
    EXPECT_EQ(color(3, 3), 0x1E);
    mouse.show_pointer();
    EXPECT_EQ(color(3, 3), 0x1E);
    mouse.show_pointer();
    EXPECT_EQ(color(3, 3), 0xE1);
    mouse.show_pointer();  // one too many: still shown, once
    EXPECT_EQ(mouse.hide_count(), 0);
    // The extra show did not push the count below zero, so a single hide is enough again.
    mouse.hide_pointer();
    EXPECT_EQ(color(3, 3), 0x1E);
}

TEST_F(MouseTest, ThePointerFollowsThePageSwap) {
    mouse.set_pointer_page(1);
    EXPECT_EQ(color(0, 0, 0), 7);
    EXPECT_EQ(color(0, 0, 1), 255 - 7);
    mouse.move_pointer(90, -4);  // clamped
    EXPECT_EQ(color(79, 0, 1), 255 - 7);
    // The clamped position is also written back to the input device, in points: column 79 is 632.
    EXPECT_EQ(input.mouse_state().x, 79 * 8);
    EXPECT_EQ(mouse.mouse_state(), (MouseCells{0, 79, 0}));
}

TEST_F(MouseTest, AClickIsTwoEventsAndAFullQueueDropsWithABeep) {
    play("click 4 2\nrclick 5 6");
    EXPECT_TRUE(mouse.mouse_event_pending());
    EXPECT_EQ(mouse.next_mouse_event(), (MouseEvent{MOUSE_LEFT_PRESSED, 4, 2}));
    EXPECT_EQ(mouse.next_mouse_event(), (MouseEvent{MOUSE_LEFT_RELEASED, 4, 2}));
    EXPECT_EQ(mouse.peek_mouse_event(), (MouseEvent{MOUSE_RIGHT_PRESSED, 5, 6}));
    EXPECT_EQ(mouse.next_mouse_event(), (MouseEvent{MOUSE_RIGHT_PRESSED, 5, 6}));
    EXPECT_EQ(mouse.next_mouse_event(), (MouseEvent{MOUSE_RIGHT_RELEASED, 5, 6}));
    EXPECT_EQ(mouse.next_mouse_event(), (MouseEvent{0, 5, 6}));  // empty: where the mouse is

    std::string nine_clicks;
    for (int i = 0; i < 9; ++i) nine_clicks += "click " + std::to_string(i) + " 1\n";
    play(nine_clicks);
    // Nine clicks make 18 events and 16 fit. The newest are dropped, so the eight older clicks
    // come out whole.
    EXPECT_EQ(beeps, 2);  // the ninth click's press and release
    for (int i = 0; i < 8; ++i) {
        // Each pass takes two events: the press, checked for its column, then the release, checked
        // for its kind.
        EXPECT_EQ(mouse.next_mouse_event().column, i);
        EXPECT_EQ(mouse.next_mouse_event().kind, MOUSE_LEFT_RELEASED);
    }
    EXPECT_FALSE(mouse.mouse_event_pending());
}

TEST_F(MouseTest, PublishTakesASnapshotThatRobotsCanMove) {
    play("mouse down left\nmove 7 8");
    // The snapshot keeps its default value until publish_mouse() copies the live state.
    EXPECT_EQ(mouse.published(), (MouseCells{}));
    mouse.publish_mouse();
    EXPECT_EQ(mouse.published(), (MouseCells{BUTTON_LEFT, 7, 8}));
    // Setting the snapshot also moves the real pointer: 200 is clamped to 79, and the cell at (79,
    // 8) is inverted.
    mouse.set_published_column(200);
    EXPECT_EQ(mouse.published().column, 79);
    EXPECT_EQ(color(79, 8), 255 - 7);
    mouse.set_published_row(-3);
    EXPECT_EQ(mouse.published().row, 0);
    EXPECT_EQ(color(79, 0), 255 - 7);
    EXPECT_EQ(color(79, 8), 7);
}

TEST_F(MouseTest, RemovingTakesThePointerOff) {
    play("move 2 2");
    mouse.remove_mouse();
    EXPECT_EQ(color(2, 2), 7);
    play("click 3 3");
    EXPECT_FALSE(mouse.mouse_event_pending());
}

TEST(MouseAbsent, NoMouseDrawsAndQueuesNothing) {
    HeadlessTimer timer;
    HeadlessInput input{timer};
    HeadlessDisplay display;
    TextScreen screen{display};
    Mouse mouse{input, screen};
    // The test makes no poll() call: loading the script is enough for install_mouse() to report
    // that there is no mouse.
    ASSERT_TRUE(input.load_text("nomouse\nclick 3 3"));
    EXPECT_FALSE(mouse.install_mouse());
    EXPECT_FALSE(mouse.present());
    EXPECT_FALSE(mouse.mouse_event_pending());
    EXPECT_EQ(mouse.peek_mouse_event(), (MouseEvent{0, 0, 0}));
    // Without a mouse, hiding and showing must leave the cell at 7; an inversion here would give
    // 248.
    mouse.hide_pointer();
    mouse.show_pointer();
    EXPECT_EQ(screen.cell(0, 0, 0).color, 7);
}

}  // namespace
}  // namespace kw
