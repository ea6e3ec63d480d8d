// The message box drawn and read on the toolkit.
#include "robot/toolkit_box_view.h"

#include <algorithm>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "ui/key_input.h"
#include "ui/text_frame.h"
#include "ui/windows.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// Draws the message box on the toolkit's screen and turns its keys and clicks into box input. open
// saves the screen and the key mode and draws the frame, show fills in one page and may be called
// again for each new one, and next_input waits for a key. close puts back what open saved, so the
// two must be paired.
constexpr uint8_t CHOICE_MARK = 16;
constexpr int CHOICE_TEXT_COLUMN = BOX_TEXT_COLUMN + 2;
constexpr int CENTRE_COLUMN = 40;

TextFrameColors frame_colors(const World& w) {
    const auto& c = w.game.scroll_colors;
    // The scroll colours are stored as 16-bit values, of which only the low byte is used.
    auto low = [](uint16_t v) { return static_cast<uint8_t>(v & 0xFF); };
    return {low(c[0]), low(c[1]), low(c[2]), low(c[3]), low(c[4])};
}

}  // namespace

void ToolkitBoxView::open() {
    // The screen is saved before the frame is drawn, so that close can bring back the play screen.
    save_screen(tk_);
    tk_.mouse.show_pointer();
    // The box opens in the middle of play, where the arrows are held keys
    // that type nothing: it takes typed keys while it is open, so that the
    // arrows scroll it and reach its choices.
    saved_key_mode_ = tk_.keyboard.key_mode();
    tk_.keyboard.set_key_mode(KEY_MODE_NORMAL);
    draw_text_frame(tk_, frame_colors(*ctx_.world), TEXT_WINDOW_ROBOT_BOX);
}

void ToolkitBoxView::show(const BoxPage& page) {
    const TextFrameColors c = frame_colors(*ctx_.world);
    // This guard lives until show returns, so it covers all the drawing below.
    PointerHidden hidden(tk_);
    TextScreen& s = tk_.screen;
    const int p = tk_.page();
    // The title row inside the bar, then the title centred on column 40.
    for (int x = TEXT_FRAME_LEFT + 1; x < TEXT_FRAME_RIGHT; ++x) {
        s.put_cell(' ', c.base, x, TEXT_FRAME_TITLE_ROW, p);
    }
    const std::string_view title = up_to_nul(page.title);
    // A title of 10 or 11 characters starts at column 35, as the half is rounded down.
    draw_clipped(s, p, title, CENTRE_COLUMN - static_cast<int>(title.size() / 2),
                 TEXT_FRAME_TITLE_ROW, c.title, TEXT_FRAME_LEFT + 1, TEXT_FRAME_RIGHT - 1);
    for (int i = 0; i < BOX_ROWS; ++i) {
        const int row = BOX_FIRST_ROW + i;
        // Each row is blanked even when the page has no line for it, or text from the page shown
        // before would remain.
        for (int x = BOX_TEXT_COLUMN; x <= BOX_TEXT_LAST_COLUMN; ++x)
            s.put_cell(' ', c.base, x, row, p);
        const std::optional<BoxRow>& line = page.rows[static_cast<size_t>(i)];
        if (!line) continue;
        const ClipRect clip{BOX_TEXT_COLUMN, row, BOX_TEXT_LAST_COLUMN, row};
        switch (line->command) {
            case BOX_TEXT:
                draw_clipped(s, p, line->text, BOX_TEXT_COLUMN, row, c.base, BOX_TEXT_COLUMN,
                             BOX_TEXT_LAST_COLUMN);
                break;
            case BOX_COLOR_TEXT:
                draw_color_clipped(s, p, line->text, BOX_TEXT_COLUMN, row, c.base, clip, false);
                break;
            case BOX_CENTERED: {
                // The width comes from color_string_length rather than the size of the text, since
                // colour codes take up no columns. A width of 9 starts at column 36.
                const int x = CENTRE_COLUMN - color_string_length(up_to_nul(line->text)) / 2;
                draw_color_clipped(s, p, line->text, x, row, c.base, clip, false);
                break;
            }
            case BOX_CHOICE:
            case BOX_IF_CHOICE:
                // The mark stands in the first text column and the label starts two columns on,
                // leaving a blank between them.
                s.put_cell(CHOICE_MARK, c.arrow, BOX_TEXT_COLUMN, row, p);
                draw_color_clipped(s, p, line->text, CHOICE_TEXT_COLUMN, row, c.base, clip, false);
                break;
            default: break;
        }
    }
}

BoxInput ToolkitBoxView::next_input() {
    for (;;) {
        const int key = get_key(tk_);
        switch (key) {
            // continue goes back to the outer loop, so next_input returns only once there is a
            // key.
            case KEY_NONE: continue;
            case KEY_UP: return {BoxKey::UP};
            case KEY_DOWN: return {BoxKey::DOWN};
            case KEY_PGUP: return {BoxKey::PAGE_UP};
            case KEY_PGDN: return {BoxKey::PAGE_DOWN};
            case KEY_HOME: return {BoxKey::HOME};
            case KEY_END: return {BoxKey::END};
            case KEY_ENTER: return {BoxKey::ENTER};
            case KEY_ESC: return {BoxKey::ESCAPE};
            // The click's place is copied out of the toolkit along with the key.
            case KEY_CLICK: return {BoxKey::CLICK, tk_.click_column, tk_.click_row};
            default: return {BoxKey::OTHER};
        }
    }
}

void ToolkitBoxView::refuse() {
    tk_.error_beep();
}

void ToolkitBoxView::close() {
    restore_screen(tk_);
    tk_.mouse.hide_pointer();
    // saved_key_mode_ is set by open, so close must not run without it.
    tk_.keyboard.set_key_mode(saved_key_mode_);
}

}  // namespace kw
