// The robot commands that edit the board wholesale: copying cells and blocks
// (the level and the overlay), changing and moving every thing of a kind,
// the boulder drop, drawing on the overlay, and the board's settings. Small
// boards whose robots are written as program text, run for one game cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "robot/program_format.h"
#include "tests/support/hostile_program.h"
#include "tests/support/random_board.h"
#include "tests/support/robot_world.h"
#include "world/board_store.h"
#include "world/world_ops.h"

namespace kw {
namespace {

using test::RobotWorld;

// Cells are addressed by the array width, not the board width, so cells right of or below the
// visible board have indices too. With the array 100 wide, (2, 3) is index 302, and (20, 0) on a
// 20 wide board is a hidden cell, not the start of the next row. There is no range check.
size_t at(const RobotWorld& rw, int x, int y) {
    return static_cast<size_t>(x + y * rw.world->board.header.array_width);
}
uint8_t id_at(const RobotWorld& rw, int x, int y) {
    return rw.world->board.level_id[at(rw, x, y)];
}
uint8_t color_at(const RobotWorld& rw, int x, int y) {
    return rw.world->board.level_color[at(rw, x, y)];
}
uint8_t param_at(const RobotWorld& rw, int x, int y) {
    return rw.world->board.level_param[at(rw, x, y)];
}
// Writes the three level arrays directly and touches nothing else: the under layer keeps its
// contents and no record is made. A thing whose param names a record needs that record set up
// first, as add_sensor and add_scroll do.
void put(RobotWorld& rw, int x, int y, uint8_t id, uint8_t color = 7, uint8_t param = 0) {
    Board& b = rw.world->board;
    b.level_id[at(rw, x, y)] = id;
    b.level_color[at(rw, x, y)] = color;
    b.level_param[at(rw, x, y)] = param;
}
// Only the under layer changes, so a test can call this before or after put on the same cell.
void put_under(RobotWorld& rw, int x, int y, uint8_t id, uint8_t color, uint8_t param = 0) {
    Board& b = rw.world->board;
    b.under_id[at(rw, x, y)] = id;
    b.under_color[at(rw, x, y)] = color;
    b.under_param[at(rw, x, y)] = param;
}
// Scans the whole layer, hidden cells included, so a thing that slipped past the board's edge is
// counted as well. Things in the under layer are not.
int count(const RobotWorld& rw, uint8_t id) {
    const Board& b = rw.world->board;
    int n = 0;
    for (size_t i = 0; i < LAYER_SIZE; ++i) n += b.level_id[i] == id;
    return n;
}
// Slot 0 and the global robot's slot are left out. The robot that runs the test's program is
// counted, so a test with one other robot starts at 2.
int used_robots(const RobotWorld& rw) {
    int n = 0;
    for (int s = 1; s < GLOBAL_ROBOT; ++s) n += rw.world->board.robots[s].used;
    return n;
}
// Moves the player from his corner to (x, y).
void move_player(RobotWorld& rw, int x, int y) {
    // The old cell is emptied before the player is placed anew; otherwise two PLAYER cells could
    // remain, and run_cases expects exactly one after every case.
    put(rw, rw.world->game.player_x, rw.world->game.player_y, SPACE);
    rw.place_player(x, y);
}
// A sensor with its record at (x, y).
int add_sensor(RobotWorld& rw, int x, int y, const char* name) {
    // The record is found first, because its number becomes the param of the SENSOR cell; that
    // param is the only link from the cell to its record.
    Board& b = rw.world->board;
    const int s = find_free_sensor(b, true);
    // Copies at most one byte less than the field holds, so the last byte is left as it was. A
    // shorter name is padded with zeros up to there.
    std::strncpy(b.sensors[s].name, name, sizeof b.sensors[s].name - 1);
    put(rw, x, y, SENSOR, 0x0A, static_cast<uint8_t>(s));
    return s;
}
// A scroll with its record and a text at (x, y).
int add_scroll(RobotWorld& rw, int x, int y) {
    // As with a sensor, the cell's param is the record number. The text lives in robot memory
    // rather than in the record, so the slot must be sized before the bytes are copied into it.
    Board& b = rw.world->board;
    const int s = find_free_scroll(b, true);
    const uint8_t text[] = {1, 'h', 'i', 10, 0};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns int.
    EXPECT_EQ(rw.memory.resize_item(ItemKind::SCROLL, s, sizeof text), 0);
    std::memcpy(rw.memory.text(s).data(), text, sizeof text);
    b.scrolls[s].line_count = 1;
    put(rw, x, y, SCROLL, 0x0F, static_cast<uint8_t>(s));
    return s;
}

// Fills the board's half of robot memory with the items of robots that are
// not on the board, leaving room for the copying robot's short program only.
void fill_memory(RobotWorld& rw) {
    // Starts at slot 150, far above the low slots the tests' own robots get, and only sizes memory
    // without marking a robot as used, so used_robots is unaffected. Stops once 64 bytes or fewer
    // are free.
    for (int s = 150; s < GLOBAL_ROBOT && rw.memory.free_count() > 64; ++s) {
        // Each item takes as much as one slot may hold, or all but 32 bytes of what is left,
        // rounded down to a multiple of 16. With 100 bytes free it asks for 68, which becomes 64.
        const uint32_t want = std::min<uint32_t>(MAX_ITEM_SLOT, rw.memory.free_count() - 32);
        ASSERT_EQ(rw.memory.resize_item(ItemKind::ROBOT, s, want & ~15u), 0);
    }
}

// One table row: the program is compiled for a robot at (x, y), and check gets that robot's slot.
// setup may be null, but check is called without a test and must be given.
struct Case {
    const char* name;
    const char* program;
    int x, y;  // the robot
    std::function<void(RobotWorld&)> setup;
    std::function<void(RobotWorld&, int slot)> check;
    int cycles = 1;
};

// Each case on a fresh 20 x 10 board with the player at (19, 9).
void run_cases(const std::vector<Case>& cases) {
    // A fresh world per row keeps the rows independent. A program that is rejected ends the whole
    // table at that row, since ASSERT returns from this function; the trace names the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotWorld rw(20, 10);
        // Setup runs before the main robot is added. Robots made in setup therefore take the lower
        // slots, which is why some checks find the other robot at s - 1, and fill_memory has to
        // leave room for the program still to come.
        if (c.setup) c.setup(rw);
        const int s = rw.add_robot(c.x, c.y, c.program, "bot");
        ASSERT_NE(s, 0) << rw.rejected;
        rw.cycles(c.cycles);
        c.check(rw, s);
        // Whatever a case does, exactly one player must be left in the whole layer, hidden cells
        // included.
        EXPECT_EQ(count(rw, PLAYER), 1);
    }
}

// --- copying one cell -------------------------------------------------------

TEST(BoardEdit, CopyOneCell) {
    // Most rows put the running robot in a corner, away from the cells being copied. Coordinates
    // off the board are clamped one by one: -500 -500 becomes (0, 0), and 30000 3 becomes (19, 3)
    // on the 20 wide board.
    run_cases({
        {"COPY AT writes the level and keeps the destination's under layer",
         "copy at 2 2 to 8 3\nend", 0, 0,
         [](RobotWorld& rw) {
             // Source and destination get different under things, so the check can tell which one
             // survives: a copy that carried the under layer along would leave FLOOR below (8, 3)
             // instead of STILL_WATER.
             put(rw, 2, 2, GEM, 0x0A, 4);
             put_under(rw, 2, 2, FLOOR, 0x06);
             put(rw, 8, 3, BOULDER, 0x07);
             put_under(rw, 8, 3, STILL_WATER, 0x19);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 8, 3), GEM);
             EXPECT_EQ(color_at(rw, 8, 3), 0x0A);
             EXPECT_EQ(param_at(rw, 8, 3), 4);
             EXPECT_EQ(rw.world->board.under_id[at(rw, 8, 3)], STILL_WATER);
             EXPECT_EQ(rw.world->board.under_color[at(rw, 8, 3)], 0x19);
             EXPECT_EQ(id_at(rw, 2, 2), GEM);
         }},
        {"COPY of a robot gives the copy a slot and program of its own", "copy at 3 3 to 9 3\nend",
         0, 0, [](RobotWorld& rw) { rw.add_robot(3, 3, "set \"a\" to 1\nend", "src"); },
         [](RobotWorld& rw, int s) {
             // Asserted first, because the param is a slot number only if the cell really holds a
             // robot; the lines below use it as an index.
             ASSERT_EQ(id_at(rw, 9, 3), ROBOT);
             const int copy = param_at(rw, 9, 3);
             EXPECT_NE(copy, param_at(rw, 3, 3));
             EXPECT_NE(copy, s);
             EXPECT_EQ(rw.name(copy), "src");
             EXPECT_EQ(rw.robot(copy).xpos, 9);
             EXPECT_EQ(rw.memory.program_view(copy).size(),
                       rw.memory.program_view(param_at(rw, 3, 3)).size());
             // The running robot, the source and its copy.
             EXPECT_EQ(used_robots(rw), 3);
         }},
        {"COPY over a robot frees its record", "copy at 2 2 to 6 6\nend", 0, 0,
         [](RobotWorld& rw) {
             // The gem has no record, so once it lands on (6, 6) only the running robot may still
             // be in use. A count of 2 would mean the overwritten robot's slot had leaked.
             put(rw, 2, 2, GEM);
             rw.add_robot(6, 6, "end", "victim");
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 6, 6), GEM);
             EXPECT_EQ(used_robots(rw), 1);
         }},
        {"COPY of a sensor and of a scroll takes new records",
         "copy at 2 2 to 3 2\ncopy at 2 4 to 3 4\nend", 0, 0,
         [](RobotWorld& rw) {
             add_sensor(rw, 2, 2, "eye");
             add_scroll(rw, 2, 4);
         },
         [](RobotWorld& rw, int) {
             // Two cells that shared one record would both be hit when either thing is removed, so
             // the copies must name records of their own that are in use and hold the same name
             // and text.
             const Board& b = rw.world->board;
             const int sensor = param_at(rw, 3, 2);
             EXPECT_EQ(id_at(rw, 3, 2), SENSOR);
             EXPECT_NE(sensor, param_at(rw, 2, 2));
             EXPECT_EQ(b.sensors[sensor].used, 1);
             EXPECT_STREQ(b.sensors[sensor].name, "eye");
             const int scroll = param_at(rw, 3, 4);
             EXPECT_EQ(id_at(rw, 3, 4), SCROLL);
             EXPECT_NE(scroll, param_at(rw, 2, 4));
             EXPECT_EQ(b.scrolls[scroll].used, 1);
             EXPECT_EQ(rw.memory.text(scroll)[1], 'h');
         }},
        {"COPY from or onto the player does nothing",
         "copy at 19 9 to 2 2\ncopy at 2 3 to 19 9\nend", 0, 0,
         [](RobotWorld& rw) { put(rw, 2, 3, GEM); },
         [](RobotWorld& rw, int) {
             // The first line has the player as its source and the second as its destination;
             // neither may make a second player or remove the only one.
             EXPECT_EQ(id_at(rw, 2, 2), SPACE);
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
         }},
        {"COPY onto the robot's own cell ends it there", "copy at 2 2 to 5 5\ninc \"x\" by 1", 5, 5,
         [](RobotWorld& rw) { put(rw, 2, 2, GEM); },
         [](RobotWorld& rw, int s) {
             // The robot's cell is overwritten while its program runs. Its record must be freed
             // and the rest of the program dropped: the INC on the next line would otherwise leave
             // x at 1.
             EXPECT_EQ(id_at(rw, 5, 5), GEM);
             EXPECT_EQ(rw.robot(s).used, 0);
             EXPECT_EQ(rw.counter("x"), 0);
         }},
        {"COPY far off the board is clamped to its edges", "copy at -500 -500 to 30000 3\nend", 5,
         5, [](RobotWorld& rw) { put(rw, 0, 0, GEM); },
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 19, 3), GEM); }},
        {"REL SELF FIRST frames the source only, REL PLAYER LAST the destination only",
         "rel self first\ncopy at 1 0 to 2 2\nrel player last\ncopy at 2 2 to -1 -1\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, CRATE, 0x0E); },
         [](RobotWorld& rw, int) {
             // From the robot at (5, 5), source 1 0 is (6, 5), while destination 2 2 stays
             // absolute. The second line reads (2, 2) as an absolute source, which also shows that
             // the first frame does not carry over, and -1 -1 from the player at (19, 9) gives
             // (18, 8).
             EXPECT_EQ(id_at(rw, 2, 2), CRATE);
             EXPECT_EQ(id_at(rw, 18, 8), CRATE);
         }},
        {"COPY BLOCK takes its corners through the first and last frames",
         "rel counters first\nrel self last\ncopy block at 0 0 for 2 1 to 1 1\nend", 5, 5,
         [](RobotWorld& rw) {
             // The first corner 0 0 is taken from these counters and becomes (10, 2); the last
             // corner 1 1 is taken from the robot at (5, 5) and becomes (6, 6). The 2 by 1 block
             // then fills (6, 6) and (7, 6).
             counter_table_write(*rw.world, "XPOS", 10);
             counter_table_write(*rw.world, "YPOS", 2);
             put(rw, 10, 2, GEM, 0x0A, 1);
             put(rw, 11, 2, GEM, 0x0A, 2);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(param_at(rw, 6, 6), 1);
             EXPECT_EQ(param_at(rw, 7, 6), 2);
         }},
        {"COPY dir TO dir copies between the neighbours", "copy east to west\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, CRATE, 0x0E); },
         [](RobotWorld& rw, int) {
             // The robot at (5, 5) is the centre: east is (6, 5) and west is (4, 5).
             EXPECT_EQ(id_at(rw, 4, 5), CRATE);
             EXPECT_EQ(color_at(rw, 4, 5), 0x0E);
         }},
        {"COPY dir TO dir without a neighbour finishes",
         "copy north to south\ncopy idle to south\ninc \"x\" by 1\nend", 5, 0,
         [](RobotWorld& rw) { put(rw, 5, 1, GEM); },
         [](RobotWorld& rw, int) {
             // The robot stands in row 0, so there is no cell to the north, and idle names none
             // either. Both copies leave the gem to the south alone, and x = 1 shows that the
             // program ran on past them.
             EXPECT_EQ(id_at(rw, 5, 1), GEM);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
    });
}

TEST(BoardEdit, CopyWithoutSlotsOrMemory) {
    // Three outcomes of a shortage: without a slot the destination stays as it was; a single copy
    // without memory still makes the robot, but with an empty program; a block copy leaves that
    // one cell out and goes on with the others.
    run_cases({
        {"no free robot slot: nothing happens", "copy at 3 3 to 8 8\nend", 0, 0,
         [](RobotWorld& rw) {
             // The source takes slot 1 and the running robot will take slot 2, so marking from 3
             // upwards leaves none for the copy.
             rw.add_robot(3, 3, "end", "src");
             put(rw, 8, 8, GEM);
             // Every slot but the one the copying robot is about to take.
             for (int s = 3; s < GLOBAL_ROBOT; ++s) rw.robot(s).used = 1;
         },
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 8, 8), GEM); }},
        {"a program that does not fit: the record with the empty program",
         "copy at 3 3 to 8 8\nend", 0, 0,
         [](RobotWorld& rw) {
             // Forty lines make a program far larger than the 64 bytes or fewer that fill_memory
             // leaves. The robot must be added before the memory is filled, or its own program
             // would not fit.
             std::string text;
             for (int i = 0; i < 40; ++i) text += "set \"some_counter\" to 1\n";
             rw.add_robot(3, 3, text, "big");
             fill_memory(rw);
         },
         [](RobotWorld& rw, int) {
             ASSERT_EQ(id_at(rw, 8, 8), ROBOT);
             const int copy = param_at(rw, 8, 8);
             // The record is copied in full measure apart from the program: it is in use and bears
             // the source's name, and its program is just the two bytes checked below, with the
             // position on the second.
             EXPECT_EQ(rw.robot(copy).used, 1);
             EXPECT_EQ(rw.name(copy), "big");
             EXPECT_EQ(rw.robot(copy).program_position, 1);
             const std::span<const uint8_t> p = rw.memory.program_view(copy);
             ASSERT_EQ(p.size(), 2u);
             EXPECT_EQ(p[0], 0xFF);
             EXPECT_EQ(p[1], 0x00);
         }},
        {"in a block the robot that does not fit is skipped and its slot given back",
         "copy block at 3 3 for 2 1 to 8 8\nend", 0, 0,
         [](RobotWorld& rw) {
             std::string text;
             for (int i = 0; i < 40; ++i) text += "set \"some_counter\" to 1\n";
             rw.add_robot(3, 3, text, "big");
             // A neighbour that needs no memory, to show that the block goes on after the cell it
             // had to skip.
             put(rw, 4, 3, GEM);
             put(rw, 8, 8, BOULDER);
             fill_memory(rw);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 8, 8), BOULDER);
             EXPECT_EQ(id_at(rw, 9, 8), GEM);
             // Only the source and the running robot. The slot taken for the copy that failed must
             // be free again, or the count would be 3.
             EXPECT_EQ(used_robots(rw), 2);
         }},
    });
}

// --- copying a block ----------------------------------------------------------

// A block of 4 x 3 distinct cells at (6, 3) copied by (dx, dy) onto itself
// must arrive intact whatever the direction: the copy order, not luck,
// decides it. The overlay form is checked the same way.
TEST(BoardEdit, BlockCopyOntoItselfArrivesIntact) {
    // The four straight moves and one diagonal for each pair of signs. No offset exceeds 2, so the
    // copies stay within columns 4 to 11 and rows 1 to 7, clear of the robot at (0, 0) and the
    // player at (19, 9).
    const int offsets[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, -2}, {1, -1}, {-2, 2}};
    for (const bool overlay : {false, true}) {
        for (const auto& o : offsets) {
            const int dx = o[0];
            const int dy = o[1];
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy) +
                         (overlay ? " overlay" : ""));
            RobotWorld rw(20, 10);
            Board& b = rw.world->board;
            // Distinct for each cell and never 0: it runs from 10 to 42, and i = 2, j = 1 gives
            // 31. A cell copied too late therefore shows which source cell it really came from.
            // With offset (1, 0), going left to right would spread column 0's values over the
            // whole block.
            auto value = [](int i, int j) { return static_cast<uint8_t>(10 + i * 10 + j); };
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 3; ++j) {
                    // All twelve cells hold the same thing, so the id cannot tell them apart; the
                    // value travels in the level param, the under colour and both overlay arrays.
                    put(rw, 6 + i, 3 + j, GEM, 0x0A, value(i, j));
                    put_under(rw, 6 + i, 3 + j, FLOOR, value(i, j));
                    b.overlay_char[at(rw, 6 + i, 3 + j)] = value(i, j);
                    b.overlay_color[at(rw, 6 + i, 3 + j)] = value(i, j);
                }
            }
            // For offset (1, 0) this gives "copy block at 6 3 for 4 3 to 7 3".
            std::string program =
                overlay ? "copy overlay block at 6 3 for 4 3 to " : "copy block at 6 3 for 4 3 to ";
            program += std::to_string(6 + dx) + " " + std::to_string(3 + dy) + "\nend";
            ASSERT_NE(rw.add_robot(0, 0, program), 0) << rw.rejected;
            rw.cycles(1);
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 3; ++j) {
                    // Only the destination is compared; the part of the source that the copy did
                    // not cover is not looked at.
                    const size_t d = at(rw, 6 + dx + i, 3 + dy + j);
                    if (overlay) {
                        EXPECT_EQ(b.overlay_char[d], value(i, j)) << i << "," << j;
                        EXPECT_EQ(b.overlay_color[d], value(i, j)) << i << "," << j;
                    } else {
                        EXPECT_EQ(b.level_param[d], value(i, j)) << i << "," << j;
                        // A block copy carries the under layer with it, unlike COPY AT for a
                        // single cell, which keeps the destination's.
                        EXPECT_EQ(b.under_color[d], value(i, j)) << i << "," << j;
                    }
                }
            }
        }
    }
}

TEST(BoardEdit, BlockCopy) {
    // Sizes below 1 count as 1, and a block is cut where either it or its destination meets the
    // board's edge. In the row with equal corners a robot lies inside the block: a copy onto
    // itself that was really carried out could take a new slot or free the old one, so the count
    // of 2 must hold.
    run_cases({
        {"w = 0 copies one column", "copy block at 2 2 for 0 2 to 10 2\nend", 0, 0,
         [](RobotWorld& rw) {
             // Gems in three columns, so that a copy wider than one column would show at (11, 2).
             for (int x = 2; x < 5; ++x) {
                 put(rw, x, 2, GEM);
                 put(rw, x, 3, GEM);
             }
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 10, 2), GEM);
             EXPECT_EQ(id_at(rw, 10, 3), GEM);
             EXPECT_EQ(id_at(rw, 11, 2), SPACE);
         }},
        {"negative sizes copy one cell", "copy block at 2 2 for -5 -30000 to 10 2\nend", 0, 0,
         [](RobotWorld& rw) {
             // The second gem lies below the first, so a height taken as more than 1 would show at
             // (10, 3).
             put(rw, 2, 2, GEM);
             put(rw, 2, 3, GEM);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 10, 2), GEM);
             EXPECT_EQ(id_at(rw, 10, 3), SPACE);
         }},
        {"a block wider than the board stops at its edge, hidden cells untouched",
         "copy block at 0 0 for 500 300 to 15 7\nend", 0, 9,
         [](RobotWorld& rw) {
             // The player's usual corner (19, 9) lies in the destination and would be skipped; at
             // (10, 9) he is outside both the source rows and the destination.
             move_player(rw, 10, 9);
             // Each gem's param is its column, so the check can tell which source column arrived
             // where.
             for (int x = 0; x < 20; ++x) put(rw, x, 0, GEM, 0x0A, static_cast<uint8_t>(x));
         },
         [](RobotWorld& rw, int) {
             // From column 15 only five columns fit, so columns 0 to 4 of the source land in 15 to
             // 19, and the param at x must be x - 15.
             for (int x = 15; x < 20; ++x) EXPECT_EQ(param_at(rw, x, 7), x - 15);
             EXPECT_EQ(id_at(rw, 15, 8), SPACE);  // three rows fit: 7, 8, 9
             const Board& b = rw.world->board;
             // Cells right of column 19 exist in the array but not on the board. A copy cut by the
             // array width instead of the board width would leave gems here.
             for (int x = 20; x < 100; ++x)
                 for (int y = 0; y < 10; ++y) EXPECT_EQ(b.level_id[at(rw, x, y)], SPACE);
         }},
        {"the player in the block leaves an empty cell, and is never overwritten",
         "copy block at 17 8 for 3 2 to 16 7\nend", 0, 0,
         [](RobotWorld& rw) {
             // Gems all around the player, so the one empty cell in the result can only be his
             // image.
             for (int x = 17; x < 20; ++x)
                 for (int y = 8; y < 10; ++y)
                     if (id_at(rw, x, y) != PLAYER) put(rw, x, y, GEM, 0x0A, 1);
             // Something under the player, to show that it is not carried along: the cell that
             // stands for him is empty in both layers.
             put_under(rw, 19, 9, FLOOR, 0x06);
         },
         [](RobotWorld& rw, int) {
             // The block moves by (-1, -1), so the player's cell (19, 9) maps to (18, 8). That
             // cell is itself part of the source and must have been read, for (17, 7), before it
             // is emptied.
             const Board& b = rw.world->board;
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
             // The player's image at (18, 8): level and under empty.
             EXPECT_EQ(id_at(rw, 18, 8), SPACE);
             EXPECT_EQ(color_at(rw, 18, 8), 7);
             EXPECT_EQ(b.under_id[at(rw, 18, 8)], SPACE);
             EXPECT_EQ(id_at(rw, 16, 7), GEM);
             EXPECT_EQ(id_at(rw, 17, 8), GEM);
         }},
        {"a block over the player skips his cell", "copy block at 2 2 for 2 2 to 18 8\nend", 0, 0,
         [](RobotWorld& rw) {
             for (int x = 2; x < 4; ++x)
                 for (int y = 2; y < 4; ++y) put(rw, x, y, GEM);
         },
         [](RobotWorld& rw, int) {
             // Three of the four gems land; the fourth would fall on (19, 9) and is left out
             // without stopping the rest.
             EXPECT_EQ(id_at(rw, 18, 8), GEM);
             EXPECT_EQ(id_at(rw, 19, 8), GEM);
             EXPECT_EQ(id_at(rw, 18, 9), GEM);
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
         }},
        {"a block over the robot itself ends it at once",
         "copy block at 0 0 for 3 3 to 4 4\ninc \"x\" by 1", 5, 5,
         [](RobotWorld& rw) {
             // The block moves by (4, 4), so the passenger at (1, 1) is copied onto (5, 5), the
             // cell of the robot whose program does the copying.
             rw.add_robot(1, 1, "end", "passenger");
             put(rw, 0, 0, GEM);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.counter("x"), 0);
             EXPECT_EQ(id_at(rw, 4, 4), GEM);
             // The passenger's copy now stands where the running robot stood,
             // perhaps in its old slot.
             ASSERT_EQ(id_at(rw, 5, 5), ROBOT);
             // Told by name and not by slot, since the freed slot may be taken again at once. The
             // two robots in use are the passenger and its copy.
             EXPECT_EQ(rw.name(param_at(rw, 5, 5)), "passenger");
             EXPECT_EQ(used_robots(rw), 2);
         }},
        {"the same corners do nothing", "copy block at 2 2 for 3 3 to 2 2\nend", 0, 0,
         [](RobotWorld& rw) { rw.add_robot(3, 3, "end", "one"); },
         [](RobotWorld& rw, int) { EXPECT_EQ(used_robots(rw), 2); }},
        {"a destination far off the board is clamped into it",
         "copy block at -100 -100 for 2 2 to 30000 30000\nend", 5, 5,
         [](RobotWorld& rw) {
             // The clamped destination is (19, 9), the player's usual corner, and his cell is
             // never overwritten, so he has to leave it first.
             move_player(rw, 10, 0);
             put(rw, 0, 0, GEM, 0x0A, 1);
             put(rw, 1, 0, GEM, 0x0A, 2);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 19, 9), GEM);
             // Only one cell fits at the corner, and it must be the block's first one, param 1,
             // not its second.
             EXPECT_EQ(param_at(rw, 19, 9), 1);
         }},
        {"a copy of a scroll in a block takes its own record",
         "copy block at 2 2 for 1 1 to 12 2\nend", 0, 0,
         [](RobotWorld& rw) { add_scroll(rw, 2, 2); },
         [](RobotWorld& rw, int) {
             // The block form must give out records as the single copy does, even for a block of
             // one cell.
             EXPECT_EQ(id_at(rw, 12, 2), SCROLL);
             EXPECT_NE(param_at(rw, 12, 2), param_at(rw, 2, 2));
             EXPECT_EQ(rw.world->board.scrolls[param_at(rw, 12, 2)].used, 1);
         }},
    });
}

// --- changing things ----------------------------------------------------------

TEST(BoardEdit, Change) {
    run_cases({
        {"Door also matches open doors", "change from c?? Door p?? to c?? Floor p??\nend", 0, 0,
         [](RobotWorld& rw) {
             put(rw, 2, 2, DOOR, 0x0C, 3);
             put(rw, 3, 2, OPEN_DOOR, 0x0C, 3);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 2, 2), FLOOR);
             EXPECT_EQ(id_at(rw, 3, 2), FLOOR);
             EXPECT_EQ(param_at(rw, 3, 2), 3);  // p?? keeps the param
             EXPECT_EQ(color_at(rw, 3, 2), 0x0C);
         }},
        {"Whirlpool matches its other phases",
         "change from c?? Whirlpool p?? to c?? Normal p00\nend", 0, 0,
         [](RobotWorld& rw) {
             // Neither cell holds the phase the program names, so both changes depend on the
             // phases being matched as one kind.
             put(rw, 2, 2, WHIRLPOOL2);
             put(rw, 3, 2, WHIRLPOOL4);
         },
         [](RobotWorld& rw, int) { EXPECT_EQ(count(rw, NORMAL), 2); }},
        {"a robot into a gem frees its record",
         "change from c?? PushableRobot p?? to c0a Gem p01\nend", 0, 0,
         [](RobotWorld& rw) { rw.add_robot(4, 4, "end", "other", PUSHABLE_ROBOT); },
         [](RobotWorld& rw, int s) {
             // The other robot was added just before the running one, hence slot s - 1. The gem's
             // param 1 is an ordinary value now, and the record it replaced must be free.
             EXPECT_EQ(id_at(rw, 4, 4), GEM);
             EXPECT_EQ(param_at(rw, 4, 4), 1);
             EXPECT_EQ(rw.robot(s - 1).used, 0);
             EXPECT_EQ(used_robots(rw), 1);
         }},
        {"a gem into a robot, anything into or from the player, is refused",
         "change from c?? Gem p?? to c?? Robot p??\nchange from c?? Gem p?? to c?? 127 "
         "p??\nchange from c?? 127 p?? to c?? Gem p??\nchange from c?? Gem p?? to c?? Sensor "
         "p??\nchange from c?? Gem p?? to c?? Scroll p??\nend",
         0, 0, [](RobotWorld& rw) { put(rw, 2, 2, GEM); },
         [](RobotWorld& rw, int) {
             // A robot, sensor or scroll needs a record that its param names. A gem has none to
             // hand over, so the change would leave a cell naming a record that is not its own.
             EXPECT_EQ(id_at(rw, 2, 2), GEM);
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
         }},
        {"into Space uncovers water, in its own colour",
         "change from c?? Boulder p?? to c0e Space p??\nend", 0, 0,
         [](RobotWorld& rw) {
             // The boulder on water and the one on nothing show both outcomes: the first cell
             // takes the water and its colour 0x19, and its under layer is emptied; the second
             // becomes Space in the colour asked for, 0x0E.
             put(rw, 2, 2, BOULDER);
             put_under(rw, 2, 2, STILL_WATER, 0x19);
             put(rw, 3, 2, BOULDER, 0x30);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 2, 2), STILL_WATER);
             EXPECT_EQ(color_at(rw, 2, 2), 0x19);
             EXPECT_EQ(rw.world->board.under_id[at(rw, 2, 2)], SPACE);
             EXPECT_EQ(id_at(rw, 3, 2), SPACE);
             EXPECT_EQ(color_at(rw, 3, 2), 0x0E);
         }},
        {"a wildcard half keeps that half of the colour; colour and param select",
         "change from c?a Gem p02 to c3? Gem p09\nend", 0, 0,
         [](RobotWorld& rw) {
             // 0x1A matches c?a by its low half. The target c3? replaces the high half and keeps
             // the low one, giving 0x3A.
             put(rw, 2, 2, GEM, 0x1A, 2);
             put(rw, 3, 2, GEM, 0x1B, 2);  // other foreground
             put(rw, 4, 2, GEM, 0x1A, 3);  // other param
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(color_at(rw, 2, 2), 0x3A);
             EXPECT_EQ(param_at(rw, 2, 2), 9);
             EXPECT_EQ(color_at(rw, 3, 2), 0x1B);
             EXPECT_EQ(param_at(rw, 4, 2), 3);
         }},
        {"params that mean nothing become 0; Explosion loses bits 2 and 3",
         "change from c?? Gem p01 to c?? Ice p07\nchange from c?? Gem p02 to c?? Explosion "
         "p3f\nend",
         5, 5,  // after the cells in the board update, so the explosion has not acted yet
         [](RobotWorld& rw) {
             // The params 1 and 2 let each of the two lines pick its own gem.
             put(rw, 2, 2, GEM, 7, 1);
             put(rw, 3, 2, GEM, 7, 2);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 2, 2), ICE);
             EXPECT_EQ(param_at(rw, 2, 2), 0);
             EXPECT_EQ(id_at(rw, 3, 2), EXPLOSION);
             // 0x3F without bits 2 and 3 (0x0C) is 0x33.
             EXPECT_EQ(param_at(rw, 3, 2), 0x33);
         }},
        {"a pushable robot into a robot keeps its slot",
         "change from c?? PushableRobot p?? to c0c Robot p05\nend", 0, 0,
         [](RobotWorld& rw) { rw.add_robot(4, 4, "end", "other", PUSHABLE_ROBOT); },
         [](RobotWorld& rw, int s) {
             EXPECT_EQ(id_at(rw, 4, 4), ROBOT);
             // The param is the robot's slot, so the p05 asked for must be ignored; written as it
             // stands, it would make the cell name slot 5. The colour is free to change.
             EXPECT_EQ(param_at(rw, 4, 4), s - 1);
             EXPECT_EQ(rw.robot(s - 1).used, 1);
             EXPECT_EQ(color_at(rw, 4, 4), 0x0C);
         }},
        {"the robot changing itself leaves at once",
         "change from c?? Robot p?? to c?? Gem p??\ninc \"x\" by 1", 5, 5, nullptr,
         [](RobotWorld& rw, int s) {
             // The robot's cell is gone in the middle of its turn, so the record is freed and the
             // INC after the change must not run.
             EXPECT_EQ(id_at(rw, 5, 5), GEM);
             EXPECT_EQ(rw.robot(s).used, 0);
             EXPECT_EQ(rw.counter("x"), 0);
         }},
        {"every one of the 10000 cells is visited, hidden ones too",
         "change from c07 Space p00 to c01 Normal p00\nend", 0, 0, nullptr,
         [](RobotWorld& rw, int) {
             const Board& b = rw.world->board;
             // (50, 5) lies beyond the 20 by 10 board and the last index is the array's far
             // corner; both start as Space in colour 7 with param 0, as the program asks.
             EXPECT_EQ(b.level_id[at(rw, 50, 5)], NORMAL);
             EXPECT_EQ(b.level_id[LAYER_SIZE - 1], NORMAL);
             EXPECT_EQ(count(rw, NORMAL), LAYER_SIZE - 2);  // all but the player and robot
         }},
    });
}

// --- moving things ------------------------------------------------------------

// A line of three boulders along each direction moves one cell, none twice.
TEST(BoardEdit, MoveAllMovesEachThingOnce) {
    struct Dir {
        const char* name;
        int dx, dy;
    };
    const Dir dirs[] = {{"north", 0, -1}, {"south", 0, 1}, {"east", 1, 0}, {"west", -1, 0}};
    for (const Dir& d : dirs) {
        SCOPED_TRACE(d.name);
        RobotWorld rw(20, 10);
        // The line points in the direction of the move, with k = 2 in front. For east it covers
        // columns 9 to 11 of row 4 and must end in columns 10 to 12.
        for (int k = 0; k < 3; ++k) put(rw, 9 + k * d.dx, 4 + k * d.dy, BOULDER, 0x0E);
        put(rw, 2, 2, BOULDER, 0x07);  // another colour stays
        ASSERT_NE(rw.add_robot(0, 0, std::string("move all c0e Boulder p?? to ") + d.name), 0);
        rw.cycles(1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(id_at(rw, 9 + (k + 1) * d.dx, 4 + (k + 1) * d.dy), BOULDER) << k;
        // The tail cell is empty and the three cells ahead are full. A boulder moved twice would
        // leave a gap in the line, and one left behind would still stand here.
        EXPECT_EQ(id_at(rw, 9, 4), SPACE);
        EXPECT_EQ(id_at(rw, 2, 2), BOULDER);
        // The three that moved and the one of another colour; none lost and none doubled.
        EXPECT_EQ(count(rw, BOULDER), 4);
    }
}

TEST(BoardEdit, MoveAll) {
    run_cases({
        {"MOVE ALL ends the turn, also without a real direction",
         "move all c?? Gem p?? to idle\ninc \"x\" by 1\nend", 0, 0,
         [](RobotWorld& rw) { put(rw, 4, 4, GEM); },
         [](RobotWorld& rw, int) {
             // One cycle is run, and MOVE ALL uses up the robot's turn even though nothing moved,
             // so the INC is still waiting.
             EXPECT_EQ(rw.counter("x"), 0);
             EXPECT_EQ(id_at(rw, 4, 4), GEM);
         }},
        {"blocked things stay; the one behind pushes nothing through the wall",
         "move all c?? Boulder p?? to east\nend", 0, 0,
         [](RobotWorld& rw) {
             put(rw, 5, 4, BOULDER);
             put(rw, 6, 4, BOULDER);
             put(rw, 7, 4, NORMAL);
             // Column 20 exists in the array but is hidden, so the move must be stopped by the
             // board's width.
             put(rw, 19, 2, BOULDER);  // at the edge
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 5, 4), BOULDER);
             EXPECT_EQ(id_at(rw, 6, 4), BOULDER);
             EXPECT_EQ(id_at(rw, 19, 2), BOULDER);
         }},
        {"things enter water and keep what they leave", "move all c?? Crate p?? to south\nend", 0,
         0,
         [](RobotWorld& rw) {
             // Both layers change at both ends: the crate leaves the floor it stood on, which
             // comes back into the level, and the water it enters goes under it.
             put(rw, 4, 4, CRATE);
             put_under(rw, 4, 4, FLOOR, 0x06);
             put(rw, 4, 5, STILL_WATER, 0x19);
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 4, 5), CRATE);
             EXPECT_EQ(rw.world->board.under_id[at(rw, 4, 5)], STILL_WATER);
             EXPECT_EQ(id_at(rw, 4, 4), FLOOR);
         }},
    });
}

// --- the boulder drop ---------------------------------------------------------

TEST(BoardEdit, AvalancheDropsBouldersOnFloorsOnly) {
    // Rows 0 to 2 are solid, row 3 is stairs, row 4 is floor and the rest is empty. The robot and
    // the player stand in the bottom row.
    RobotWorld rw(20, 10);
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 3; ++y) put(rw, x, y, NORMAL);
        put(rw, x, 3, STAIRS, 0x0F, 1);
        put(rw, x, 4, FLOOR, 0x06);
    }
    ASSERT_NE(rw.add_robot(0, 9, "avalanche\nend"), 0);
    rw.cycles(1);
    const Board& b = rw.world->board;
    int boulders = 0;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 3; ++y) EXPECT_EQ(id_at(rw, x, y), NORMAL);
        EXPECT_EQ(id_at(rw, x, 3), STAIRS);
        // Where boulders land is random, so a cell is checked only if one is there: the floor must
        // have gone under it, not been lost.
        if (id_at(rw, x, 4) == BOULDER) {
            EXPECT_EQ(b.under_id[at(rw, x, 4)], FLOOR);
        }
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) boulders += id_at(rw, x, y) == BOULDER;
    // The index is split by the array width of 100: 1020 is column 20, row 10. Everything outside
    // the visible 20 by 10 must still be Space.
    for (size_t i = 0; i < LAYER_SIZE; ++i) {
        const int x = static_cast<int>(i % 100);
        const int y = static_cast<int>(i / 100);
        if (x >= 20 || y >= 10) {
            EXPECT_EQ(b.level_id[i], SPACE) << x << "," << y;
        }
    }
    // About one in 18 of the 139 free cells.
    EXPECT_GE(boulders, 1);
    EXPECT_LE(boulders, 30);
    EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
}

// --- the overlay --------------------------------------------------------------

TEST(BoardEdit, Overlay) {
    run_cases({
        {"PUT OVERLAY on a board without overlay switches it to transparent",
         "put c0f 'A' overlay at 0 0\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) {
             const Board& b = rw.world->board;
             EXPECT_EQ(b.header.overlay_mode, 3);
             EXPECT_EQ(b.overlay_char[0], 'A');
             EXPECT_EQ(b.overlay_color[0], 0x0F);
         }},
        {"PUT OVERLAY merges the colour and keeps a static overlay",
         "overlay static\nput c?e 'B' overlay at 3 2\nend", 5, 5,
         [](RobotWorld& rw) { rw.world->board.overlay_color[at(rw, 3, 2)] = 0x41; },
         [](RobotWorld& rw, int) {
             const Board& b = rw.world->board;
             EXPECT_EQ(b.header.overlay_mode, 2);
             EXPECT_EQ(b.overlay_char[at(rw, 3, 2)], 'B');
             // c?e sets only the low half, so the 0x41 from the setup becomes 0x4E.
             EXPECT_EQ(b.overlay_color[at(rw, 3, 2)], 0x4E);
         }},
        {"CHANGE OVERLAY by character and colour, and by colour alone",
         "change overlay from c0f 'A' to c?e 'Z'\nchange overlay from c?2 to c5?\nend", 5, 5,
         [](RobotWorld& rw) {
             Board& b = rw.world->board;
             // A mode set beforehand, so the check can see that CHANGE OVERLAY leaves it alone.
             b.header.overlay_mode = 1;
             b.overlay_char[at(rw, 1, 1)] = 'A';
             b.overlay_color[at(rw, 1, 1)] = 0x0F;
             b.overlay_char[at(rw, 2, 1)] = 'A';
             b.overlay_color[at(rw, 2, 1)] = 0x1F;  // other background
             b.overlay_char[at(rw, 3, 1)] = 'q';
             b.overlay_color[at(rw, 3, 1)] = 0x72;
         },
         [](RobotWorld& rw, int) {
             const Board& b = rw.world->board;
             EXPECT_EQ(b.header.overlay_mode, 1);
             // The first line needs both character and colour to match, so the 'A' in 0x1F stays.
             // The second names no character: it turns 0x72 into 0x52 and keeps the 'q'.
             EXPECT_EQ(b.overlay_char[at(rw, 1, 1)], 'Z');
             EXPECT_EQ(b.overlay_color[at(rw, 1, 1)], 0x0E);
             EXPECT_EQ(b.overlay_char[at(rw, 2, 1)], 'A');
             EXPECT_EQ(b.overlay_char[at(rw, 3, 1)], 'q');
             EXPECT_EQ(b.overlay_color[at(rw, 3, 1)], 0x52);
         }},
        {"WRITE OVERLAY stops at the board's right edge",
         "write overlay c1e \"hello\" at 17 2\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) {
             const Board& b = rw.world->board;
             EXPECT_EQ(b.header.overlay_mode, 3);
             EXPECT_EQ(b.overlay_char[at(rw, 17, 2)], 'h');
             // From column 17 only "hel" fits. The rest would otherwise go to the hidden columns
             // 20 and 21 or wrap to the next row, and the checks below look in both places.
             EXPECT_EQ(b.overlay_char[at(rw, 19, 2)], 'l');
             EXPECT_EQ(b.overlay_color[at(rw, 19, 2)], 0x1E);
             // Two cells never written hold the same character; an overrun would have put 'l' and
             // 'o' there, which differ.
             EXPECT_EQ(b.overlay_char[at(rw, 20, 2)], b.overlay_char[at(rw, 21, 2)]);
             EXPECT_NE(b.overlay_char[at(rw, 20, 2)], 'l');
             EXPECT_NE(b.overlay_char[at(rw, 0, 3)], 'o');
         }},
        {"OVERLAY ON", "overlay on\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->board.header.overlay_mode, 1); }},
        {"OVERLAY TRANSPARENT", "overlay transparent\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->board.header.overlay_mode, 3); }},
    });
}

// --- board settings -----------------------------------------------------------

TEST(BoardEdit, Settings) {
    // The save mode is 0 when enabled, 1 when disabled and 2 for sensors only; the row that
    // enables saving starts from 1, so the result cannot be a leftover. Exits are indexed north 0,
    // south 1, east 2, west 3.
    run_cases({
        {"SET EDGE COLOR", "set edge color to c04\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->header.edging_color, 4); }},
        {"the saving modes", "disable saving\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->board.header.save_mode, 1); }},
        {"sensor-only saving", "enable sensoronly saving\nend", 5, 5, nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->board.header.save_mode, 2); }},
        {"enable saving", "enable saving\nend", 5, 5,
         [](RobotWorld& rw) { rw.world->board.header.save_mode = 1; },
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->board.header.save_mode, 0); }},
        {"BOARD TO dir IS a name finds the board in any case",
         "board to east is \"CAVERN\"\nboard to north is none\nend", 5, 5,
         [](RobotWorld& rw) {
             std::strcpy(rw.world->board_names[0], "Cavern");
             // The exit starts with a real board number, so the check can see that "none" replaces
             // it.
             rw.world->board.header.board_exits[0] = 7;
         },
         [](RobotWorld& rw, int) {
             const uint8_t* exits = rw.world->board.header.board_exits;
             EXPECT_EQ(exits[2], 0);
             EXPECT_EQ(exits[0], NO_BOARD);
         }},
        {"a board in the store is found by name; of two the first wins",
         "board to south is \"cellar\"\nboard to west is \"twin\"\nend", 5, 5,
         [](RobotWorld& rw) {
             // The current board is stored before new ones are made, and each new one is stored
             // before the next. The switch back to board 0 must come last, since run_cases then
             // adds the robot to whichever board is current.
             BoardStore& store = *rw.ctx.store;
             store.store_current();
             for (int n : {4, 7, 9}) {
                 store.new_board(n, false);
                 store.store_current();
             }
             ASSERT_TRUE(store.switch_board(0));
             std::strcpy(rw.world->board_names[4], "Cellar");
             std::strcpy(rw.world->board_names[7], "Twin");
             std::strcpy(rw.world->board_names[9], "Twin");
         },
         [](RobotWorld& rw, int) {
             const uint8_t* exits = rw.world->board.header.board_exits;
             // Numbers 7 and 9 share the name "Twin", and the search settles on the lower one.
             EXPECT_EQ(exits[1], 4);
             EXPECT_EQ(exits[3], 7);
         }},
        {"a name no existing board bears, or no real direction, changes nothing",
         "board to west is \"Ghost\"\nboard to idle is \"Cavern\"\nboard to idle is none\nend", 5,
         5,
         [](RobotWorld& rw) {
             std::strcpy(rw.world->board_names[0], "Cavern");
             // Number 9 has an entry in the name list only, so a search by name alone would find
             // it and set the exit to 9.
             std::strcpy(rw.world->board_names[9], "Ghost");  // a name, but no board
             // The same value in every exit, so a write to any of them, even for idle, would show.
             for (uint8_t& e : rw.world->board.header.board_exits) e = 4;
         },
         [](RobotWorld& rw, int) {
             for (uint8_t e : rw.world->board.header.board_exits) EXPECT_EQ(e, 4);
         }},
    });
}

// The global robot edits the board too; it has no cell to lose.
TEST(BoardEdit, TheGlobalRobotCopiesAndChanges) {
    RobotWorld rw(20, 10);
    // The gem is copied to (3, 3), then the block with both gems goes to (10, 5), giving (10, 5)
    // and (11, 6). All four become coins and move one cell south: (2, 3), (3, 4), (10, 6) and (11,
    // 7).
    put(rw, 2, 2, GEM, 0x0A, 1);
    ASSERT_TRUE(rw.set_global(
        "copy at 2 2 to 3 3\ncopy block at 2 2 for 2 2 to 10 5\nchange from c?? Gem p?? to c?? "
        "Coin p??\nmove all c?? Coin p?? to south\nset \"done\" to 1\nend"));
    rw.cycles(1);
    EXPECT_EQ(id_at(rw, 3, 4), COIN);
    EXPECT_EQ(id_at(rw, 2, 3), COIN);
    EXPECT_EQ(id_at(rw, 10, 6), COIN);
    EXPECT_EQ(id_at(rw, 11, 7), COIN);
    EXPECT_EQ(count(rw, COIN), 4);
    EXPECT_EQ(count(rw, GEM), 0);
}

// Which record table a cell's thing names (0 robots, 1 scrolls, 2 sensors),
// or -1 for a thing without a record.
int record_kind(const Board& b, size_t i) {
    // Plain and pushable robots share one table, and signs share the scroll table, so two cells
    // with different ids can still name the same record.
    const uint8_t id = b.level_id[i];
    if (id == ROBOT || id == PUSHABLE_ROBOT) return 0;
    if (id == SIGN || id == SCROLL) return 1;
    return id == SENSOR ? 2 : -1;
}
// A cell may not name slot 0 or, for robots, the global robot's slot. The range is tested before
// the table is read, since a random param may lie beyond its end. Things without a record pass.
bool record_used(const Board& b, size_t i) {
    const uint8_t p = b.level_param[i];
    switch (record_kind(b, i)) {
        case 0: return p >= 1 && p < GLOBAL_ROBOT && b.robots[p].used;
        case 1: return p >= 1 && p < SCROLL_SLOTS && b.scrolls[p].used;
        case 2: return p >= 1 && p < SENSOR_SLOTS && b.sensors[p].used;
        default: return true;
    }
}
// Empties the cell but leaves the record alone. A record in use that no cell names is allowed
// here; the test only follows cells to records, not the other way.
void kind_off(Board& b, size_t i) {
    b.level_id[i] = SPACE;
    b.level_param[i] = 0;
}

// Random lines of this family with any parameter values over random boards:
// nothing may write outside the layers (the sanitizers watch) or leave two
// players, and no two cells may come to name one robot, scroll or sensor
// record, nor a cell name a record that is not in use.
TEST(BoardEdit, HostileParametersOnRandomBoards) {
    const uint8_t commands[] = {118, 119, 120, 121, 122, 131, 132, 135, 201, 235,
                                236, 237, 239, 240, 241, 242, 243, 245, 246, 247,
                                140, 141, 142, 193, 194, 195, 196, 197, 198};
    // A fixed seed makes each run the same, so a failure comes back in the same round. The rounds
    // share one generator, so a later round depends on the draws of those before it.
    std::mt19937 rng(2718);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        RobotWorld rw(20, 10);
        RandomBoardLimits limits;
        limits.max_robots = 6;
        limits.max_program = 200;
        make_random_board(*rw.world, rw.memory, rng, limits);
        Board& b = rw.world->board;
        // One player, and records named by one cell each: the random runs
        // of things with records that name none become Space.
        std::set<std::pair<int, int>> named;
        for (size_t i = 0; i < LAYER_SIZE; ++i) {
            // Players the random board holds are removed, as one is placed below.
            if (b.level_id[i] == PLAYER) b.level_id[i] = 0;
            // What lies under a thing can come up into the level when that thing goes, so a player
            // or any id from SENSOR upwards is cleared here as well; it could otherwise surface
            // and break the checks without a command being at fault.
            if (b.under_id[i] == PLAYER || b.under_id[i] >= SENSOR) b.under_id[i] = 0;
            const int kind = record_kind(b, i);
            // The first cell to name a record keeps it and later ones become Space. A cell emptied
            // here passes the next line, because record_used then sees Space, which needs no
            // record.
            if (kind >= 0 && !named.insert({kind, b.level_param[i]}).second) kind_off(b, i);
            if (kind >= 0 && !record_used(b, i)) kind_off(b, i);
        }
        // The position is drawn from the header's size, so the player stands on the visible board
        // whatever dimensions it has.
        rw.place_player(static_cast<int>(rng() % b.header.board_width),
                        static_cast<int>(rng() % b.header.board_height));
        HostileLines lines{
            commands, {"n", "a long text running past the edge", "x", "&x&", "", "e e"}, 300};
        const std::vector<uint8_t> program = hostile_program(rng, lines);
        // Every third round the global robot, which has no cell, runs it too.
        const int s = add_hostile_robot(rw, rng, program, round % 3 == 0);
        // Slot 0 means the robot could not be added, so there is nothing to run and the round is
        // skipped.
        if (s == 0) continue;
        // The cast keeps the low 16 bits of the draw, so x covers the whole signed range, negative
        // values included.
        counter_table_write(*rw.world, "x", static_cast<int16_t>(rng()));
        rw.cycles(3);
        ASSERT_LE(count(rw, PLAYER), 1);
        // The set is used again from empty: it held the pairs of the starting board, and every
        // pair would otherwise look like a repeat.
        named.clear();
        for (size_t i = 0; i < LAYER_SIZE; ++i) {
            const int kind = record_kind(b, i);
            if (kind < 0) continue;
            // insert reports false in its second member when the pair is already there, meaning an
            // earlier cell names the same record.
            EXPECT_TRUE(named.insert({kind, b.level_param[i]}).second)
                << "record " << kind << "/" << int(b.level_param[i]) << " named twice";
            EXPECT_TRUE(record_used(b, i)) << "record " << kind << "/" << int(b.level_param[i]);
        }
    }
}

}  // namespace
}  // namespace kw
