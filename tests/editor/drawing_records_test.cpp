// Random key scripts over the drawing keys (cursor, Space, Del, Ins, Tab,
// F2 and typing, the fill, blocks with their dialogs) on a board of robots,
// scrolls, sensors and the player. Whatever the keys did, every object cell
// must name a record of its own that is in use, no record may be named
// twice or be in use with no cell naming it, and the board keeps one player.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/cell_records.h"
#include "tests/support/editor_rig.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Where each slot of a table is named from, cell by cell.
struct SlotUse {
    std::array<int, ROBOT_SLOTS> robots{};
    std::array<int, SCROLL_SLOTS> scrolls{};
    std::array<int, SENSOR_SLOTS> sensors{};
};

void check_records(const Board& b) {
    SlotUse uses;
    int players = 0;
    const BoardHeader& h = b.header;
    for (int y = 0; y < h.board_height; ++y) {
        for (int x = 0; x < h.board_width; ++x) {
            size_t i = static_cast<size_t>(x + y * h.array_width);
            players += b.level_id[i] == PLAYER;
            const std::array<std::pair<uint8_t, uint8_t>, 2> layers = {
                {{b.level_id[i], b.level_param[i]}, {b.under_id[i], b.under_param[i]}}};
            for (auto [id, slot] : layers) {
                SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y) + " id " +
                             std::to_string(id) + " slot " + std::to_string(slot));
                switch (table_of(id)) {
                    case RecordTable::ROBOT:
                        ASSERT_TRUE(board_slot(RecordTable::ROBOT, slot));
                        EXPECT_EQ(b.robots[slot].used, 1);
                        ++uses.robots[slot];
                        break;
                    case RecordTable::SCROLL:
                        ASSERT_TRUE(board_slot(RecordTable::SCROLL, slot));
                        EXPECT_EQ(b.scrolls[slot].used, 1);
                        ++uses.scrolls[slot];
                        break;
                    case RecordTable::SENSOR:
                        ASSERT_TRUE(board_slot(RecordTable::SENSOR, slot));
                        EXPECT_EQ(b.sensors[slot].used, 1);
                        ++uses.sensors[slot];
                        break;
                    case RecordTable::NONE: break;
                }
            }
        }
    }
    EXPECT_LE(players, 1);
    for (int s = 1; s < GLOBAL_ROBOT; ++s) {
        EXPECT_EQ(uses.robots[static_cast<size_t>(s)], b.robots[static_cast<size_t>(s)].used)
            << "robot slot " << s;
    }
    for (int s = 1; s < SCROLL_SLOTS; ++s) {
        EXPECT_EQ(uses.scrolls[static_cast<size_t>(s)], b.scrolls[static_cast<size_t>(s)].used)
            << "scroll slot " << s;
    }
    for (int s = 1; s < SENSOR_SLOTS; ++s) {
        EXPECT_EQ(uses.sensors[static_cast<size_t>(s)], b.sensors[static_cast<size_t>(s)].used)
            << "sensor slot " << s;
    }
}

std::string random_script(unsigned seed, int length) {
    // Enter, Esc and the keys that open other editors stay out: the first
    // would open the robot editor's prompts, the second may leave.
    static const char* const keys[] = {
        "UP",    "DOWN",  "LEFT",   "RIGHT",     "ALT+RIGHT", "ALT+DOWN", "HOME",
        "SPACE", "SPACE", "DELETE", "INSERT",    "TAB",       "F2",       "F",
        "ALT+B", "ALT+B", "ALT+O",  "BACKSPACE", "A",         "Z",        "SHIFT+TAB",
    };
    std::mt19937 random(seed);
    std::string script = "nomouse\n";
    for (int i = 0; i < length; ++i) {
        script += "press ";
        script += keys[random() % std::size(keys)];
        script += "\n";
    }
    return script;
}

TEST(EditorRecords, RandomDrawingKeepsEveryRecordOwnedByOneCell) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        EditorRig rig;
        rig.keep_player = true;
        DriverRun r = rig.run(random_script(seed, 400), [&](WorldEditor& e) {
            Board& b = rig.board();
            set_board_shape(b.header, 2);
            b.header.board_width = 30;
            b.header.board_height = 12;
            b.header.overlay_mode = seed % 2;
            for (int i = 0; i < 12; ++i) {
                int x = 3 + (i * 7) % 25;
                int y = 1 + (i * 5) % 10;
                int robot = find_free_robot(b, true);
                put(b, x, y, i % 2 ? ROBOT : PUSHABLE_ROBOT, 7, static_cast<uint8_t>(robot));
                int scroll = find_free_scroll(b, true);
                put(b, (x + 2) % 30, y, i % 3 ? SCROLL : SIGN, 7, static_cast<uint8_t>(scroll));
                if (i < 6) {
                    put(b, (x + 4) % 30, (y + 1) % 12, SENSOR, 7,
                        static_cast<uint8_t>(find_free_sensor(b, true)));
                }
                put(b, (x + 1) % 30, (y + 3) % 12, NORMAL, static_cast<uint8_t>(i), 0);
            }
            // The buffer a robot of the board, so that parking is exercised.
            e.state().buffer_id = ROBOT;
            e.state().buffer_param = rig.param_at(3 + 7, 1 + 5);
        });
        EXPECT_NE(r.end, RunEnd::FATAL_EXIT);
        check_records(rig.board());
    }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A bad world's robot naming a slot beyond the table, grabbed as the
// buffer: drawing, the fill and a block copy with it neither crash nor name
// any record twice.
TEST(EditorRecords, ABufferNamingASlotBeyondItsTableIsHarmless) {
    for (uint8_t id : {ROBOT, SCROLL, SENSOR}) {
        SCOPED_TRACE(static_cast<int>(id));
        EditorRig rig;
        std::string keys = "nomouse\npress INSERT\npress RIGHT\npress SPACE\npress TAB\n" +
                           presses("RIGHT", 3) + "press TAB\npress DOWN\npress F\n" +
                           "press HOME\npress ALT+B\npress RIGHT\npress ALT+B\n" +
                           "press ENTER\npress ENTER\n" + presses("DOWN", 3) + "press SPACE\n";
        DriverRun r = rig.run(keys, [&](WorldEditor&) {
            Board& b = rig.board();
            set_board_shape(b.header, 2);
            b.header.board_width = 20;
            b.header.board_height = 8;
            for (int x = 0; x < 20; ++x) put(b, x, 2, NORMAL, 7, 0);
            put(b, 0, 0, id, 7, 250);
        });
        EXPECT_NE(r.end, RunEnd::FATAL_EXIT);
        // The bad cell and its block copy at (1, 3) name no record; every
        // other object names one of its own.
        EXPECT_EQ(rig.param_at(1, 3), 250);
        rig.board().level_id[rig.at(0, 0)] = SPACE;
        rig.board().level_id[rig.at(1, 3)] = SPACE;
        check_records(rig.board());
    }
}

}  // namespace
}  // namespace kw
