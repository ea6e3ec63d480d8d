// The progress meter; see meter_window.h.
#include "ui/meter_window.h"

#include <algorithm>
#include <cstdint>

#include "screen/mouse.h"
#include "ui/windows.h"

namespace kw {
namespace {

// Paints a progress bar of 66 cells in half-cell steps with a percentage over its middle.
// meter_open draws the window and leaves the bar to meter_update, which repaints it whole from the
// counts. MeterWindow keeps those counts between calls and pairs one screen save with one restore.
constexpr int BAR_LEFT = 7;
constexpr int BAR_ROW = 11;
constexpr int BAR_CELLS = 66;
constexpr uint8_t FILLED = 0xF9;
constexpr uint8_t EMPTY = 0x9F;
constexpr uint8_t HALF_BLOCK = 222;

// The total is raised first, since the clamp needs an upper bound of at least 0 and meter_update
// divides by it.
void bring_into_range(int& done, int& total) {
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
}

}  // namespace

void meter_open(Toolkit& tk, std::string_view title, int done, int total) {
    {
        PointerHidden hidden(tk);
        TextScreen& s = tk.screen;
        draw_frame(s, tk.page(), 5, 10, 74, 12, RAISED_FRAME, true, true);
        std::string_view t = up_to_nul(title);
        if (t.size() > 66) t = t.substr(0, 66);
        const int start = 40 - static_cast<int>(t.size()) / 2;
        s.put_cell(32, 0x1F, start - 1, 10, tk.page());
        draw_clipped(s, tk.page(), t, start, 10, 0x1F, 6, 73);
        s.put_cell(32, 0x1F, start + static_cast<int>(t.size()), 10, tk.page());
    }
    meter_update(tk, done, total);
}

void meter_update(Toolkit& tk, int done, int total) {
    bring_into_range(done, total);
    PointerHidden hidden(tk);
    TextScreen& s = tk.screen;
    const int page = tk.page();
    // d counts half-cells, 0 to 132; the product is 64-bit so that large counts cannot overflow.
    const int64_t d = int64_t{done} * (BAR_CELLS * 2) / total;
    const int half = static_cast<int>(d / 2);
    if (d > 1) s.fill_cells(half, BAR_LEFT, BAR_ROW, 32, FILLED, page);
    // The empty part includes the cell that is half filled: d = 67 gives 33 full cells and 33
    // empty ones, and the half block then goes over the first of these.
    if (d < 131)
        s.fill_cells(static_cast<int>((133 - d) / 2), BAR_LEFT + half, BAR_ROW, 32, EMPTY, page);
    if (d & 1) s.put_cell(HALF_BLOCK, FILLED, BAR_LEFT + half, BAR_ROW, page);

    const int p = static_cast<int>(int64_t{done} * 100 / total);
    char field[4] = {' ', ' ', ' ', '%'};
    field[2] = static_cast<char>('0' + p % 10);
    if (p >= 10) field[1] = static_cast<char>('0' + p / 10 % 10);
    if (p >= 100) field[0] = '1';
    for (int i = 0; i < 4; ++i) {
        if (field[i] == ' ') continue;
        // Each character keeps the colour of the bar cell beneath it, so the fill shows through
        // the text.
        const uint8_t color = s.cell(37 + i, BAR_ROW, page).color;
        s.put_cell(static_cast<uint8_t>(field[i]), color, 37 + i, BAR_ROW, page);
    }
}

void MeterWindow::open(std::string_view title, int steps) {
    // Reopening restores the first screen before another is saved.
    if (open_) close();
    save_screen(tk_);
    open_ = true;
    done_ = 0;
    total_ = std::max(steps, 1);
    meter_open(tk_, title, done_, total_);
}

void MeterWindow::advance() {
    if (!open_) return;
    done_ = std::min(done_ + 1, total_);
    meter_update(tk_, done_, total_);
}

void MeterWindow::close() {
    if (!open_) return;
    open_ = false;
    PointerHidden hidden(tk_);
    restore_screen(tk_);
}

}  // namespace kw
