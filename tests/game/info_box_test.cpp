// The information box: its figures where the box's layout puts them, and as
// the debug window of play, reaching below the screen.
#include "game/info_box.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/expanded_memory.h"
#include "platform/memory_budget.h"
#include "tests/game/play_fixture.h"
#include "tests/support/screen_fixture.h"
#include "world/robot_memory.h"

namespace kw {
namespace {

using test::PlayWorld;

std::string right_aligned(uint32_t value, int width) {
    std::string s = std::to_string(value);
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Row 18's colours: the figures in 0x4F, the rest of the label in 0x4E.
std::string percent_colors(uint32_t percent) {
    const size_t n = std::to_string(percent).size();
    std::string c = "4C4F4F4E4F4E4E4E4E";
    for (size_t i = n; i < 4; ++i) c += "4E";
    for (size_t i = 0; i < n; ++i) c += "4F";
    return c + "4E40";
}

TEST(InformationBox, TheFiguresStandWhereTheLayoutPutsThem) {
    PlayWorld p;
    p.world.current_board = 7;
    p.screen.clear_page(' ', 0x07, 0);
    InformationBox box(p.ctx);
    box.draw_info_box(p.screen, 10, 12, 0);
    const std::string d = text_dump(p.screen);
    const uint32_t mem_k = static_cast<uint32_t>(p.t.platform.memory.free_bytes() / 1024);
    const uint32_t ems_k = static_cast<uint32_t>(p.t.platform.ems.free_pages()) * 16;
    const uint32_t f = p.t.memory.free_count();
    struct Row {
        int row;
        std::string cells;  // from column 10, 15 cells
        std::string colors;
    } rows[] = {
        {12, "┌─────────────┐", "4C4C4C4C4C4C4C4C4C4C4C4C4C4C46"},
        {13, "│X/Y:     /   │", "4C4E4E4E4E4E4E4E4E4E4E4C4C4C40"},
        {14, "│Board:      7│", "4C4E4E4E4E4E4E4C4C4C4C4C4C4F40"},
        {15, "│Mem:" + right_aligned(mem_k, 8) + "k│", ""},
        {16, "│EMS:" + right_aligned(ems_k, 8) + "k│", ""},
        {17, "│Robot memory-│", ""},
        {18,
         "│" + right_aligned(f / 1020, 2) + "." + std::to_string(f / 102 % 10) + "/61k" +
             right_aligned(f * 100 / 62464, 4) + "%│",
         percent_colors(f * 100 / 62464)},
        {24, "└─────────────┘", "464040404040404040404040404040"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(dump_cells(d, r.row, 10, 15), r.cells);
        if (!r.colors.empty()) {
            EXPECT_EQ(dump_colors(d, r.row, 10, 15), r.colors);
        }
    }
}

// In play the box stands at (65, 17) and its last rows fall below the screen;
// the frame writes the player's column and row over its "X/Y:" line.
TEST(InformationBox, TheDebugWindowOfPlay) {
    PlayWorld p;
    InformationBox box(p.ctx);
    p.engine.session.info_box = &box;
    const test::PlayRun r = p.play("press F6\nwait 20");
    EXPECT_EQ(dump_cells(r.dump, 17, 65, 15), "┌─────────────┐");
    EXPECT_EQ(dump_cells(r.dump, 18, 65, 15), "│X/Y:  005/005│");
    EXPECT_EQ(dump_cells(r.dump, 19, 65, 15), "│Board:      0│");
    EXPECT_EQ(dump_cells(r.dump, 24, 65, 15), "│             │");
}

}  // namespace
}  // namespace kw
