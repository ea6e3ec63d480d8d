// The robot commands that act on the board: directions and REL frames, the
// robot's movement and its own cell, placing things and shooting, the board
// tests, copying robots, and sensors steered by name. Small boards whose
// robots are written as program text, run through whole game cycles.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "robot/board_rules.h"
#include "robot/program_format.h"
#include "tests/support/hostile_program.h"
#include "tests/support/random_board.h"
#include "tests/support/robot_world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

using test::RobotWorld;

// The language's direction values (the command table's names clash with the
// cell operations' in one unit).
constexpr uint16_t DIR_IDLE = 0, DIR_NORTH = 1, DIR_SOUTH = 2, DIR_EAST = 3, DIR_WEST = 4,
                   DIR_RANDNS = 5, DIR_RANDNE = 7, DIR_RANDNB = 8, DIR_SEEK = 9, DIR_RANDANY = 10,
                   DIR_BENEATH = 11, DIR_ANYDIR = 12, DIR_FLOW = 13, DIR_NODIR = 14, DIR_RANDB = 15,
                   DIR_RANDP = 0x10, DIR_CW = 0x20, DIR_OPP = 0x40, DIR_RANDNOT = 0x80;

// Rows lie array_width cells apart, which need not equal the board_width that count() walks, so an
// index must not be built from board_width. Nothing checks the range: x and y have to be on the
// board already.
size_t at(const RobotWorld& rw, int x, int y) {
    return static_cast<size_t>(x + y * rw.world->board.header.array_width);
}
uint8_t id_at(const RobotWorld& rw, int x, int y) {
    return rw.world->board.level_id[at(rw, x, y)];
}
// Writes the top layer and nothing else: the under layer keeps its content and no robot or sensor
// record is made. A caller that puts a thing with a record must pass its slot as param, as
// add_sensor does.
void put(RobotWorld& rw, int x, int y, uint8_t id, uint8_t color = 7, uint8_t param = 0) {
    Board& b = rw.world->board;
    b.level_id[at(rw, x, y)] = id;
    b.level_color[at(rw, x, y)] = color;
    b.level_param[at(rw, x, y)] = param;
}
// Looks at the top layer of the visible board_width by board_height area. A thing in the under
// layer is not counted, so LAYBOMB BENEATH has to be checked through under_id instead.
int count(const RobotWorld& rw, uint8_t id) {
    const Board& b = rw.world->board;
    int n = 0;
    for (int y = 0; y < b.header.board_height; ++y)
        for (int x = 0; x < b.header.board_width; ++x) n += id_at(rw, x, y) == id;
    return n;
}

// --- the shared rules -----------------------------------------------------

TEST(BoardRules, ResolveDir) {
    RobotWorld rw;
    // Player and asking cell (5, 5) share row 5, so SEEK has no vertical distance to close and can
    // only answer east.
    rw.world->game.player_x = 15;
    rw.world->game.player_y = 5;
    const std::array<uint8_t, 4> none{};
    // The blocked array is in the order north, south, east, west, so a direction's entry is its
    // value less one: DIR_EAST is 3 and sits at index 2. Zero means free; both 1 and 3 count as
    // blocked.
    const std::array<uint8_t, 4> east_only{0, 0, 1, 0};
    struct DirCase {
        uint16_t value;
        std::array<uint8_t, 4> blocked;
        int expect;
    };
    // The modifier bits act after the base direction has been settled, random ones included: with
    // only east blocked, RANDB can pick nothing but east, and OPP then turns it to west. IDLE and
    // BENEATH pass through CW and OPP unchanged. When a random choice has no candidate the result
    // is NODIR.
    const DirCase cases[] = {
        {DIR_NORTH, none, DIR_NORTH},
        {DIR_CW | DIR_OPP | DIR_NORTH, none, DIR_WEST},  // east, then reversed
        {DIR_CW | DIR_EAST, none, DIR_SOUTH},
        {DIR_OPP | DIR_WEST, none, DIR_EAST},
        {DIR_RANDB, none, DIR_NODIR},
        {DIR_RANDB, east_only, DIR_EAST},
        {DIR_RANDB | DIR_OPP, east_only, DIR_WEST},
        {DIR_RANDNB, {1, 1, 1, 1}, DIR_NODIR},
        {DIR_RANDNB, {1, 1, 3, 1}, DIR_NODIR},  // shot at counts as blocked
        {DIR_RANDNB, {1, 0, 1, 1}, DIR_SOUTH},
        {DIR_BENEATH | DIR_CW, none, DIR_BENEATH},
        {DIR_IDLE | DIR_OPP, none, DIR_IDLE},
        {DIR_NODIR, none, DIR_NODIR},
        {DIR_ANYDIR, none, DIR_ANYDIR},
        {DIR_FLOW, none, DIR_SOUTH},  // walk_dir 2 below
        {0xFFFF, none, DIR_NODIR},    // RANDB with nothing blocked
    };
    for (const DirCase& c : cases) {
        // Some rows draw at random, but from sets with at most one member, so eight repeats must
        // agree. The 2 passed as walk_dir is south in the same numbering as the directions, which
        // is what FLOW returns.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(resolve_dir(rw.ctx, c.value, 5, 5, 2, c.blocked), c.expect) << c.value;
        }
    }
    // SEEK with the player straight east always gives east.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(resolve_dir(rw.ctx, DIR_SEEK, 5, 5, 0, none), DIR_EAST);
    // Random choices stay inside their sets; RANDNOT never gives the direction.
    for (int i = 0; i < 200; ++i) {
        // These draws check membership, not spread: a resolver that gave north each time would
        // still pass the RANDNS line.
        const int ns = resolve_dir(rw.ctx, DIR_RANDNS, 5, 5, 0, none);
        EXPECT_TRUE(ns == DIR_NORTH || ns == DIR_SOUTH);
        const int ne = resolve_dir(rw.ctx, DIR_RANDNE, 5, 5, 0, none);
        EXPECT_TRUE(ne == DIR_NORTH || ne == DIR_EAST);
        EXPECT_NE(resolve_dir(rw.ctx, DIR_RANDNOT | DIR_SOUTH, 5, 5, 0, none), DIR_SOUTH);
        // RANDP picks a direction at right angles to the one it is combined with, so north leaves
        // east and west.
        const int p = resolve_dir(rw.ctx, DIR_RANDP | DIR_NORTH, 5, 5, 0, none);
        EXPECT_TRUE(p == DIR_EAST || p == DIR_WEST);
        const int any = resolve_dir(rw.ctx, DIR_RANDANY, 5, 5, 0, none);
        EXPECT_TRUE(is_real_dir(any));
    }
}

// Checks how a coordinate pair gets its frame: the kind of pair and the mode together choose an
// origin, the pair is added to it, and the sum is clamped to 0..19 by 0..9. Clamping comes last,
// so an origin far off the board still gives a cell on it.
TEST(BoardRules, RelTransformAddsTheOriginAndClamps) {
    RobotWorld rw(20, 10);  // the player at (19, 9)
    // The counters are written straight into the world, without a robot program. XPOS and YPOS lie
    // far off the board on opposite sides, so their frame must clamp x to 19 and y to 0.
    auto set = [&](std::string_view name, int16_t v) { counter_table_write(*rw.world, name, v); };
    set("XPOS", 30000);
    set("YPOS", -30000);
    set("FIRSTXPOS", 2);
    set("FIRSTYPOS", 3);
    set("LASTXPOS", 4);
    set("LASTYPOS", 5);
    struct RelCase {
        PairKind kind;
        uint8_t mode;
        int x, y;
        int ex, ey;
    };
    // Modes 1, 2 and 3 frame a MIDDLE pair by robot, player and counters; 5, 6 and 7 do the same
    // for FIRST and LAST. Mode 3 also serves those two, but from counters of their own: FIRST
    // takes (2, 3) + (1, 1) = (3, 4) and LAST takes (4, 5) + (1, 1) = (5, 6). A pair without a
    // frame is still clamped, so (0, -1) in mode 6 becomes (0, 0).
    const RelCase cases[] = {
        {PairKind::MIDDLE, 0, 3, 4, 3, 4},   {PairKind::MIDDLE, 0, -5, 99, 0, 9},
        {PairKind::MIDDLE, 1, 1, 1, 6, 7},  // the robot at (5, 6)
        {PairKind::MIDDLE, 5, 1, 1, 1, 1},  // FIRST/LAST modes leave the middle
        {PairKind::FIRST, 5, 1, 1, 6, 7},    {PairKind::MIDDLE, 2, 0, -1, 19, 8},
        {PairKind::MIDDLE, 6, 0, -1, 0, 0},  {PairKind::LAST, 6, -2, 0, 17, 9},
        {PairKind::MIDDLE, 3, 1, 1, 19, 0},  // counters far off the board
        {PairKind::FIRST, 3, 1, 1, 3, 4},    {PairKind::LAST, 3, 1, 1, 5, 6},
        {PairKind::FIRST, 7, 0, 0, 19, 0},   {PairKind::MIDDLE, 7, 2, 2, 2, 2},
        {PairKind::MIDDLE, 200, 2, 2, 2, 2},  // an unknown mode adds nothing
    };
    for (const RelCase& c : cases) {
        // The trailing 5 and 6 are the robot's own cell, the origin of the self frame.
        const BoardPos p = rel_transform(rw.ctx, c.kind, c.mode, c.x, c.y, 5, 6);
        EXPECT_EQ(p.x, c.ex) << int(c.mode) << " " << c.x;
        EXPECT_EQ(p.y, c.ey) << int(c.mode) << " " << c.y;
    }
}

// A colour value below 0x100 is complete, with the background in the high four bits. From 0x100 it
// gives the foreground alone, from 0x110 the background alone, and 0x120 leaves both open. Merging
// fills the open half from the second argument; matching ignores it.
TEST(BoardRules, ColourWildcards) {
    EXPECT_EQ(merge_color(0x1E, 0x47), 0x1E);
    // 0x10E brings foreground E and takes background 4 from 0x47, giving 0x4E.
    EXPECT_EQ(merge_color(0x100 + 0xE, 0x47), 0x4E);  // keeps the background
    EXPECT_EQ(merge_color(0x110 + 0x2, 0x47), 0x27);  // keeps the foreground
    EXPECT_EQ(merge_color(0x120, 0x47), 0x47);
    // A value far beyond the wildcard range acts like 0x120 and keeps the old colour.
    EXPECT_EQ(merge_color(0xFFFF, 0x47), 0x47);
    EXPECT_TRUE(color_matches(0x47, 0x47));
    EXPECT_FALSE(color_matches(0x47, 0x48));
    // Foreground 7 is asked for on any background, so 0x37 fits and 0x38 does not.
    EXPECT_TRUE(color_matches(0x107, 0x37));
    EXPECT_FALSE(color_matches(0x107, 0x38));
    EXPECT_TRUE(color_matches(0x114, 0x4F));
    EXPECT_FALSE(color_matches(0x114, 0x5F));
    EXPECT_TRUE(color_matches(0x120, 0x00));
    // 256 lies just above what a param byte can hold, so it can stand for "any" without hiding a
    // real value.
    EXPECT_TRUE(param_matches(256, 9));
    EXPECT_TRUE(param_matches(9, 9));
    EXPECT_FALSE(param_matches(8, 9));
}

// --- the commands, as a table of programs --------------------------------

struct Case {
    const char* name;
    // A bare pointer: the text must outlive the Case. Literals do; built strings need an owner
    // that stays put until run_cases returns.
    const char* program;
    int x, y;  // the robot
    // May be nullptr, which makes an empty function that run_cases skips.
    std::function<void(RobotWorld&)> setup;
    int cycles;
    // Receives the slot of the robot under test, and may run more cycles itself, as the PERSISTENT
    // GO row does.
    std::function<void(RobotWorld&, int slot)> check;
};

// Runs each row in a fresh 20 by 10 world with the player in the last cell, (19, 9), so rows
// cannot affect one another. Setup comes first, then the robot is added under the name "bot", then
// the cycles run and the check looks at the result. Several rows depend on that name and on the
// player's place.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the row's name to any failure, since the checks sit in lambdas whose line numbers
        // alone do not tell the row.
        SCOPED_TRACE(c.name);
        RobotWorld rw(20, 10);
        // Has to precede add_robot: the row that fills the robot slots relies on the robot then
        // taking the single one left.
        if (c.setup) c.setup(rw);
        const int s = rw.add_robot(c.x, c.y, c.program, "bot");
        // A program that fails to load gives slot 0. The assertion leaves run_cases, so the rows
        // after a rejected one do not run.
        ASSERT_NE(s, 0) << rw.rejected;
        rw.cycles(c.cycles);
        c.check(rw, s);
        // Whatever a row did, it must not have made a second player on the top layer.
        EXPECT_LE(count(rw, PLAYER), 1);
    }
}

// The cycle counts carry the meaning here, as a robot gets one turn per cycle. A step, a pause or
// GOTOXY ends the turn, while a command that merely finishes lets the next line run in the same
// turn. The counters raised after a movement command show which of the two happened.
TEST(BoardCommands, Movement) {
    run_cases({
        {"GO NORTH 2 next to a wall stays two turns, then goes on",
         "go north 2\ninc \"x\" by 1\nend", 5, 5, [](RobotWorld& rw) { put(rw, 5, 4, NORMAL); }, 3,
         [](RobotWorld& rw, int s) {
             // The wall uses up both turns of GO without a step. In the third turn GO is spent and
             // INC runs at once, so three cycles give x = 1.
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
             EXPECT_EQ(rw.counter("x"), 1);
             EXPECT_EQ(rw.robot(s).xpos, 5);
         }},
        {"GO EAST 2 moves twice", "go east 2\nend", 5, 5, nullptr, 2,
         [](RobotWorld& rw, int s) {
             EXPECT_EQ(id_at(rw, 7, 5), ROBOT);
             EXPECT_EQ(rw.robot(s).xpos, 7);
             EXPECT_EQ(rw.line_of(s), 1);
         }},
        {"GO with no real direction finishes", "go randb 5\ninc \"x\" by 1\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("x"), 1); }},
        {"TRY WEST at the left edge jumps in the same turn",
         "try west else \"x\"\nend\n: \"x\"\ninc \"j\" by 1\nend", 0, 3, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("j"), 1); }},
        {"TRY EAST that moves ends the turn", "try east else \"x\"\ninc \"k\" by 1\nend\n: \"x\"",
         3, 3, nullptr, 1,
         [](RobotWorld& rw, int s) {
             EXPECT_EQ(rw.counter("k"), 0);
             EXPECT_EQ(id_at(rw, 4, 3), ROBOT);
             EXPECT_EQ(rw.line_of(s), 2);
         }},
        {"a movement string spans turns and ends at a blank", "/ \"nni e\"\ninc \"done\" by 1\nend",
         5, 5, nullptr, 3,
         [](RobotWorld& rw, int s) {
             EXPECT_EQ(id_at(rw, 5, 3), ROBOT);
             EXPECT_EQ(rw.counter("done"), 0);
             EXPECT_EQ(rw.line_of(s), 1);
         }},
        {"the movement string's pause, then the blank finishes",
         "/ \"nni e\"\ninc \"done\" by 1\nend", 5, 5, nullptr, 4,
         [](RobotWorld& rw, int) {
             // The fourth turn meets the blank, which ends the string: the "e" behind it is not
             // carried out, and INC runs in the same turn.
             EXPECT_EQ(id_at(rw, 5, 3), ROBOT);
             EXPECT_EQ(id_at(rw, 6, 3), SPACE);
             EXPECT_EQ(rw.counter("done"), 1);
         }},
        {"a blocked step of a movement string is skipped", "/ \"ne\"\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 5, 4, NORMAL); }, 2,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 6, 5), ROBOT); }},
        {"PERSISTENT GO waits for the step", "persistent go \"ne\"\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 5, 4, NORMAL); }, 3,
         [](RobotWorld& rw, int s) {
             // A blocked step does not advance the place in the string, so command_progress is
             // still 0 after three turns. Once the wall is gone, two cycles carry out "n" and "e"
             // and end at (6, 4).
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
             EXPECT_EQ(rw.robot(s).command_progress, 0);
             put(rw, 5, 4, SPACE);
             rw.cycles(2);
             EXPECT_EQ(id_at(rw, 6, 4), ROBOT);
         }},
        {"GOTOXY moves the robot and ends the turn", "gotoxy 2 8\ninc \"x\" by 1\nend", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int s) {
             // The new cell, the emptied old cell and the record's xpos have to agree, as the
             // record keeps its own copy of the position.
             EXPECT_EQ(id_at(rw, 2, 8), ROBOT);
             EXPECT_EQ(id_at(rw, 5, 5), SPACE);
             EXPECT_EQ(rw.counter("x"), 0);
             EXPECT_EQ(rw.robot(s).xpos, 2);
         }},
        {"GOTOXY onto the player does not move", "gotoxy 19 9\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) {
             // Neither cell may change: the target holds the player, who must not be overwritten.
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
         }},
        {"GOTOXY far off the board is clamped", "gotoxy 30000 -30000\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 19, 0), ROBOT); }},
        {"WALK sets the walking direction; FLOW keeps it", "walk east\nwalk flow\nend", 5, 5,
         nullptr, 1, [](RobotWorld& rw, int s) { EXPECT_EQ(rw.robot(s).walk_dir, 3); }},
        {"WALK NODIR stops walking", "walk east\nwalk nodir\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int s) { EXPECT_EQ(rw.robot(s).walk_dir, 0); }},
    });
}

// Covers commands that change the robot's own cell or record. Becoming an ordinary thing frees the
// record and ends the program; becoming the other kind of robot keeps the record, and the program
// goes on in the same turn.
TEST(BoardCommands, TheRobotsOwnCell) {
    run_cases({
        {"BECOME Floor on water leaves an empty under layer", "become c0e Floor p03", 5, 5,
         [](RobotWorld& rw) { rw.world->board.under_id[at(rw, 5, 5)] = STILL_WATER; }, 1,
         [](RobotWorld& rw, int s) {
             // Colour and param come from the command, c0e and p03. The water that lay beneath
             // must not stay there under the new floor.
             const Board& b = rw.world->board;
             EXPECT_EQ(id_at(rw, 5, 5), FLOOR);
             EXPECT_EQ(b.level_color[at(rw, 5, 5)], 0x0E);
             EXPECT_EQ(b.level_param[at(rw, 5, 5)], 3);
             EXPECT_EQ(b.under_id[at(rw, 5, 5)], SPACE);
             // The cell no longer names a record, so a slot left in use would be lost for later
             // robots.
             EXPECT_EQ(rw.robot(s).used, 0);
         }},
        {"BECOME Gem keeps the colour's wildcard part", "become c?? Gem p07", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int s) {
             // With both halves of the colour open, the robot's own colour 0x0F carries over to
             // the gem.
             EXPECT_EQ(id_at(rw, 5, 5), GEM);
             EXPECT_EQ(rw.world->board.level_color[at(rw, 5, 5)], 0x0F);
             EXPECT_EQ(rw.robot(s).used, 0);
         }},
        {"BECOME Player uncovers what lay under, no second player", "become c?? 127 p??", 5, 5,
         [](RobotWorld& rw) { rw.world->board.under_id[at(rw, 5, 5)] = FLOOR; }, 1,
         [](RobotWorld& rw, int s) {
             // The robot goes, the floor beneath it comes up, and the one player counted is the
             // one at (19, 9).
             EXPECT_EQ(id_at(rw, 5, 5), FLOOR);
             EXPECT_EQ(count(rw, PLAYER), 1);
             EXPECT_EQ(rw.robot(s).used, 0);
         }},
        {"BECOME a thing above 127 does nothing", "become c?? 200 p??\ninc \"x\" by 1", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int) {
             // The line is passed over rather than ending the robot, so INC still runs in the same
             // turn.
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
        {"BECOME PushableRobot stays a robot", "become c?? PushableRobot p??\ninc \"x\" by 1", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int s) {
             // The id changes but the slot stays in use, and INC proves that the program was not
             // stopped.
             EXPECT_EQ(id_at(rw, 5, 5), PUSHABLE_ROBOT);
             EXPECT_EQ(rw.robot(s).used, 1);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
        {"BECOME PUSHABLE, then NONPUSHABLE", "become pushable\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 5, 5), PUSHABLE_ROBOT); }},
        {"lavawalker, CHAR and COLOR", "become a lavawalker\nchar 65\ncolor c1e\nend", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int s) {
             // All three lines take effect in a single turn. Two write to the robot's record,
             // while the colour belongs to the board cell.
             EXPECT_EQ(rw.robot(s).lavawalker, 1);
             EXPECT_EQ(rw.robot(s).robot_char, 65);
             EXPECT_EQ(rw.world->board.level_color[at(rw, 5, 5)], 0x1E);
         }},
        {"EXPLODE 3", "explode 3", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int s) {
             // The size goes into the param's high four bits, less one: 3 gives 2 * 16 = 0x20. The
             // robot's record is freed along with its cell.
             EXPECT_EQ(id_at(rw, 5, 5), EXPLOSION);
             EXPECT_EQ(rw.world->board.level_param[at(rw, 5, 5)], 0x20);
             EXPECT_EQ(rw.robot(s).used, 0);
         }},
    });
}

// Covers commands that write to cells other than the robot's own, or swap, push and open what is
// there. Besides the target cell, the checks look at what must stay as it was: the player, the
// robot's own cell and the records behind them.
TEST(BoardCommands, Placement) {
    run_cases({
        {"PUT next to the player does nothing", "put c?? Gem p?? to east\nend", 18, 9, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 19, 9), PLAYER); }},
        {"PUT over a robot destroys its record", "put c0a Gem p05 to east\nend", 5, 5,
         [](RobotWorld& rw) { rw.add_robot(6, 5, "end", "other"); }, 1,
         [](RobotWorld& rw, int s) {
             EXPECT_EQ(id_at(rw, 6, 5), GEM);
             EXPECT_EQ(rw.world->board.level_color[at(rw, 6, 5)], 0x0A);
             EXPECT_EQ(rw.world->board.level_param[at(rw, 6, 5)], 5);
             EXPECT_EQ(rw.robot(s + 1).used, 0);
         }},
        {"PUT refuses robots, the player and ids above 127",
         "put c?? 127 p?? to east\nput c?? 200 p?? to west\nput c?? Robot p?? to north\nend", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int) {
             // Each refused PUT aims at a different free neighbour, so one that slipped through
             // would show in its own cell.
             EXPECT_EQ(id_at(rw, 6, 5), SPACE);
             EXPECT_EQ(id_at(rw, 4, 5), SPACE);
             EXPECT_EQ(id_at(rw, 5, 4), SPACE);
             EXPECT_EQ(count(rw, PLAYER), 1);
         }},
        {"PUT off the board finishes", "put c?? Gem p?? to north\ninc \"x\" by 1", 5, 0, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("x"), 1); }},
        {"REL TO PLAYER frames one PUT AT only",
         "rel to player\nput c0e Gem p00 at 0 -1\nput c0e Gem p00 at 3 -1\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) {
             // The first PUT adds (0, -1) to the player's (19, 9) and lands on (19, 8). That uses
             // up the frame, so the second reads (3, -1) as a plain cell and clamps it to (3, 0).
             EXPECT_EQ(id_at(rw, 19, 8), GEM);
             EXPECT_EQ(id_at(rw, 3, 0), GEM);
         }},
        {"REL TO COUNTERS with counters far off the board clamps",
         "set \"xpos\" to 30000\nset \"ypos\" to -30000\nrel to counters\nput c0e Gem p00 at 0 "
         "0\nend",
         5, 5, nullptr, 1, [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 19, 0), GEM); }},
        {"REL TO SELF", "rel to self\nput c0e Gem p00 at -2 1\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 3, 6), GEM); }},
        {"PUT over itself ends the robot", "put c0e Gem p00 at 5 5\ninc \"x\" by 1", 5, 5, nullptr,
         1,
         [](RobotWorld& rw, int s) {
             // Overwriting its own cell frees the robot's record in the middle of its turn. The
             // turn must stop there: the INC that follows must not run, so x stays 0.
             EXPECT_EQ(id_at(rw, 5, 5), GEM);
             EXPECT_EQ(rw.robot(s).used, 0);
             EXPECT_EQ(rw.counter("x"), 0);
         }},
        {"PUT BENEATH the player writes his under layer",
         "put c?? Floor p?? to beneath of player\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) {
             // The player stays on top; the floor goes into the layer under him.
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
             EXPECT_EQ(rw.world->board.under_id[at(rw, 19, 9)], FLOOR);
         }},
        {"PUT TO WEST OF PLAYER", "put c?? Gem p?? to west of player\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 18, 9), GEM); }},
        {"LAYBOMB and LAYBOMB HIGH BENEATH", "laybomb east\nlaybomb high beneath\nend", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int) {
             // Both bombs are laid in one turn. The high one differs by the top bit of its param,
             // 128 against 0, and BENEATH puts it in the under layer of the robot's cell, leaving
             // the robot in place.
             const Board& b = rw.world->board;
             EXPECT_EQ(id_at(rw, 6, 5), LIT_BOMB);
             EXPECT_EQ(b.level_param[at(rw, 6, 5)], 0);
             EXPECT_EQ(b.level_color[at(rw, 6, 5)], 8);
             EXPECT_EQ(b.under_id[at(rw, 5, 5)], LIT_BOMB);
             EXPECT_EQ(b.under_param[at(rw, 5, 5)], 128);
         }},
        {"SWITCH exchanges two neighbours", "switch north with south\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 5, 4, GEM, 0x0A, 3); }, 1,
         [](RobotWorld& rw, int) {
             // North held a gem and south was empty. The param has to travel with the id, so 3 is
             // looked for in the gem's new cell.
             EXPECT_EQ(id_at(rw, 5, 4), SPACE);
             EXPECT_EQ(id_at(rw, 5, 6), GEM);
             EXPECT_EQ(rw.world->board.level_param[at(rw, 5, 6)], 3);
         }},
        {"PUSH moves a boulder away", "push east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, BOULDER); }, 1,
         [](RobotWorld& rw, int) {
             // The boulder moves one cell and the robot does not follow it.
             EXPECT_EQ(id_at(rw, 7, 5), BOULDER);
             EXPECT_EQ(id_at(rw, 6, 5), SPACE);
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
         }},
        {"PUSH leaves a wall", "push east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, NORMAL); }, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 6, 5), NORMAL); }},
        {"OPEN opens a door beside the robot as the player's touch does", "open east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, DOOR, 0x0C, 0); }, 1,
         [](RobotWorld& rw, int s) {
             // Counted over the whole board, because a door can swing out of its own cell as it
             // opens.
             EXPECT_EQ(count(rw, DOOR), 0);
             EXPECT_EQ(count(rw, OPEN_DOOR), 1);
             EXPECT_STREQ(rw.world->board.header.bottom_message, "You open the door.");
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
             // A robot's cell holds its slot number as param. Opening the door on the robot's
             // behalf must leave that link whole.
             EXPECT_EQ(rw.world->board.level_param[at(rw, 5, 5)], s);
         }},
        {"OPEN of a locked door without its key", "open east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, DOOR, 0x0C, 8); }, 1,
         [](RobotWorld& rw, int) {
             // The param 8 is what locks this door: the one in the row before differs from it by
             // that bit alone. The refusal shows up as a message, and the door stays.
             EXPECT_EQ(id_at(rw, 6, 5), DOOR);
             EXPECT_STREQ(rw.world->board.header.bottom_message, "The door is locked!");
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
         }},
        {"OPEN of a door that swings into the robot pushes it aside", "open east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, DOOR, 0x0C, 1); }, 1,
         [](RobotWorld& rw, int s) {
             // The door swings west into (5, 5), so the robot is pushed on to (4, 5). Cell and
             // record must both follow, and the robot must end with the ordinary ROBOT id.
             EXPECT_EQ(count(rw, OPEN_DOOR), 1);
             EXPECT_EQ(count(rw, PUSHABLE_ROBOT), 0);  // its own id again
             EXPECT_EQ(count(rw, ROBOT), 1);
             EXPECT_EQ(rw.robot(s).xpos, 4);
             EXPECT_EQ(id_at(rw, 4, 5), ROBOT);
         }},
        {"OPEN of what is no door or gate", "open east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, NORMAL); }, 1,
         [](RobotWorld& rw, int) {
             // An empty message shows that nothing was tried on the wall, neither an opening nor a
             // refusal.
             EXPECT_EQ(id_at(rw, 6, 5), NORMAL);
             EXPECT_EQ(rw.world->board.header.bottom_message[0], '\0');
         }},
        {"OPEN opens an unlocked gate", "open east\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 6, 5, GATE, 0x0C, 0); }, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(id_at(rw, 6, 5), OPEN_GATE); }},
        {"ROTATECW turns the neighbours", "rotatecw\nend", 5, 5,
         [](RobotWorld& rw) { put(rw, 5, 4, BOULDER); }, 1,
         [](RobotWorld& rw, int) {
             // The eight cells around the robot shift one place clockwise, so what stood north at
             // (5, 4) comes to the north-east at (6, 4).
             EXPECT_EQ(id_at(rw, 5, 4), SPACE);
             EXPECT_EQ(id_at(rw, 6, 4), BOULDER);
         }},
    });
}

// Shooting does not end the turn, so two shots and a following INC fit into one cycle. Counting
// bullets then tells how many shots were really fired.
TEST(BoardCommands, Shooting) {
    run_cases({
        {"SHOOT EAST twice toward an open cell fires once",
         "shoot east\nshoot east\ninc \"x\" by 1\nend", 2, 5, nullptr, 1,
         [](RobotWorld& rw, int) {
             // Both SHOOT lines ran, since INC after them did, yet one bullet is on the board.
             EXPECT_EQ(count(rw, BULLET), 1);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
        {"SHOOT EAST twice at a breakaway wall fires both shots", "shoot east\nshoot east\nend", 2,
         5, [](RobotWorld& rw) { put(rw, 3, 5, BREAKAWAY); }, 1,
         [](RobotWorld& rw, int) {
             // The first shot breaks the wall away and the second leaves a bullet, so a single
             // bullet here stands for two shots.
             EXPECT_NE(id_at(rw, 3, 5), BREAKAWAY);
             EXPECT_EQ(count(rw, BULLET), 1);
         }},
        {"SHOOT with no real direction", "shoot nodir\nshoot beneath\nend", 2, 5, nullptr, 1,
         [](RobotWorld& rw, int) { EXPECT_EQ(count(rw, BULLET), 0); }},
        {"SHOOT at a wall finishes", "shoot east\nshoot east\ninc \"x\" by 1\nend", 2, 5,
         [](RobotWorld& rw) { put(rw, 3, 5, NORMAL); }, 1,
         [](RobotWorld& rw, int) {
             // Neither shot gets through or holds up the program: the wall is unchanged and INC
             // still runs.
             EXPECT_EQ(id_at(rw, 3, 5), NORMAL);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
    });
}

// Each condition is put in front of the same tail, and y tells whether it jumped. One setup serves
// the whole table, so the expected results can be read off one small board.
TEST(BoardCommands, BoardTests) {
    auto gem = [](RobotWorld& rw) {
        // The gem is the robot's north neighbour, as the robot stands at (5, 5). Colour 0x1A gives
        // the tests separate halves to match: c?a and c1? fit, c2? does not. The floor is for the
        // test that looks beneath.
        put(rw, 5, 4, GEM, 0x1A, 4);
        rw.world->board.under_id[at(rw, 5, 5)] = FLOOR;
    };
    // Each program adds 1 to y when it jumps.
    auto jumps = [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("y"), 1); };
    auto goes_on = [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("y"), 0); };
    // The END before the label stops a program that did not jump, which would otherwise fall into
    // the INC.
    const std::string tail = "\nend\n: \"y\"\ninc \"y\" by 1\nend";
    // For ALIGNEDROBOT the table relies on the robot counting as aligned with itself: it is the
    // only one on the board and bears the name "bot". West of the player is (18, 9), an empty
    // cell.
    const std::pair<const char*, bool> tests[] = {
        {"if any c1a Gem p04 \"y\"", true},
        {"if any c?? Gem p05 \"y\"", false},
        {"if no c?? Gem p?? \"y\"", false},
        {"if no c?? Boulder p?? \"y\"", true},
        {"if c?a Gem p?? to north \"y\"", true},
        {"if c1? Gem p?? to north \"y\"", true},
        {"if c2? Gem p?? to north \"y\"", false},
        {"if not c?? Gem p?? to north \"y\"", false},
        {"if not c?? Gem p?? to south \"y\"", true},
        {"if c?? Floor p?? to beneath \"y\"", true},
        {"if c?? Gem p?? to nodir \"y\"", false},
        {"if c?? Gem p?? at 5 4 \"y\"", true},
        {"if c?? Gem p?? at 5 -40 \"y\"", false},
        {"if at 5 5 \"y\"", true},
        {"if at 5 6 \"y\"", false},
        {"if west of player is c?? Space p?? \"y\"", true},
        {"if east of player is c?? Space p?? \"y\"", false},  // off the board
        {"if alignedrobot with \"bot\" \"y\"", true},
        {"if alignedrobot with \"none\" \"y\"", false},
    };
    std::vector<std::string> programs;
    // The strings are finished before any pointer to them is taken. Taking c_str() while the
    // vector still grows would leave rows pointing into strings that had been moved.
    for (const auto& t : tests) programs.push_back(std::string(t.first) + tail);
    std::vector<Case> cases;
    for (size_t i = 0; i < programs.size(); ++i) {
        cases.push_back({tests[i].first, programs[i].c_str(), 5, 5, gem, 1,
                         tests[i].second ? std::function<void(RobotWorld&, int)>(jumps)
                                         : std::function<void(RobotWorld&, int)>(goes_on)});
    }
    run_cases(cases);
}

// Runs commands that need a position on a robot that has none. Those lines must finish without
// acting or jumping, while PUT AT and IF ANY, which do not depend on the robot's cell, must still
// work.
TEST(BoardCommands, TheGlobalRobotHasNoCell) {
    RobotWorld rw(20, 10);
    put(rw, 3, 3, GEM);
    // The program doubles as a trace. Label "a" is reached through IF ANY near the end, so
    // arriving there proves that the earlier lines were got through. TRY and the two neighbour
    // tests would jump to "q", which must not happen.
    ASSERT_TRUE(rw.set_global(
        "go east 1\ntry east else \"q\"\nput c?? Gem p?? to east\nshoot east\nlaybomb beneath\n"
        "if c?? Gem p?? to north \"q\"\nif alignedrobot with \"x\" \"q\"\nput c0e Gem p00 at 1 1\n"
        "if any c?? Gem p?? \"a\"\nend\n: \"a\"\ninc \"a\" by 1\nend\n: \"q\"\ninc \"q\" by 1"));
    rw.cycles(2);
    EXPECT_EQ(id_at(rw, 1, 1), GEM);
    EXPECT_EQ(rw.counter("a"), 1);
    EXPECT_EQ(rw.counter("q"), 0);
    // The record must survive too: none of these lines may end the global robot.
    EXPECT_EQ(rw.robot(GLOBAL_ROBOT).used, 1);
}

// A copy needs a free slot and a cell that may be overwritten. If either is lacking, the command
// has to leave both board and records alone and let the program go on.
TEST(BoardCommands, Copying) {
    run_cases({
        {"DUPLICATE SELF TO EAST", "duplicate self to east\nend", 5, 5, nullptr, 1,
         [](RobotWorld& rw, int s) {
             // Asserted first because the cell's param is a slot number only if a robot is there.
             // The assertion leaves this lambda, not run_cases.
             ASSERT_EQ(id_at(rw, 6, 5), ROBOT);
             const int copy = rw.world->board.level_param[at(rw, 6, 5)];
             EXPECT_NE(copy, s);
             EXPECT_EQ(rw.robot(copy).used, 1);
             EXPECT_EQ(rw.name(copy), "bot");
             // The copy starts from the top of the program instead of from the original's current
             // line.
             EXPECT_EQ(rw.robot(copy).program_position, 1);
         }},
        {"DUPLICATE SELF with no free slot does nothing", "duplicate self to east\ninc \"x\" by 1",
         5, 5,
         [](RobotWorld& rw) {
             // Marks the slots from 2 up to the one before GLOBAL_ROBOT as taken. Slot 1 remains
             // for the robot under test, and nothing for its copy.
             for (int i = 2; i < GLOBAL_ROBOT; ++i) rw.robot(i).used = 1;
         },
         1,
         [](RobotWorld& rw, int) {
             EXPECT_EQ(id_at(rw, 6, 5), SPACE);
             EXPECT_EQ(rw.counter("x"), 1);
         }},
        {"DUPLICATE SELF onto the player does nothing", "duplicate self at 19 9\nend", 5, 5,
         nullptr, 1,
         [](RobotWorld& rw, int s) {
             // No record may be claimed for a copy that could not be placed, so the slot after the
             // robot's own is still free.
             EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
             EXPECT_EQ(rw.robot(s + 1).used, 0);
         }},
        {"COPYROBOT by name takes the program and restarts", "copyrobot \"other\"\nend", 5, 5,
         [](RobotWorld& rw) { rw.add_robot(8, 8, "inc \"c\" by 1\nend", "other"); }, 2,
         [](RobotWorld& rw, int s) {
             // The other robot runs its INC once; the copy runs it in its
             // second turn.
             EXPECT_EQ(rw.counter("c"), 2);
             // The name comes over with the program, but the robot keeps its own cell.
             EXPECT_EQ(rw.name(s), "other");
             EXPECT_EQ(id_at(rw, 5, 5), ROBOT);
         }},
        {"COPYROBOT TO a neighbour that is no robot", "copyrobot to east\ninc \"x\" by 1", 5, 5,
         nullptr, 1, [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("x"), 1); }},
    });
}

// Tries three ways of naming the receiving cell: a neighbour, (6, 5); fixed coordinates, (8, 8);
// and a cell beside the player, (19, 8).
TEST(BoardCommands, SendToACell) {
    run_cases({
        {"SEND TO EAST, AT x y and TO a direction OF PLAYER",
         "send to east to \"hi\"\nsend at 8 8 to \"hi\"\nsend to north of player to \"hi\"\nend", 5,
         5,
         [](RobotWorld& rw) {
             // Each receiver stops at its END, so its counter can rise only through the message.
             // Separate counters tell which form of address failed.
             rw.add_robot(6, 5, "end\n: \"hi\"\ninc \"a\" by 1", "a");
             rw.add_robot(8, 8, "end\n: \"hi\"\ninc \"b\" by 1", "b");
             rw.add_robot(19, 8, "end\n: \"hi\"\ninc \"c\" by 1", "c");
         },
         2,
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.counter("a"), 1);
             EXPECT_EQ(rw.counter("b"), 1);
             EXPECT_EQ(rw.counter("c"), 1);
         }},
    });
}

// --- sensors --------------------------------------------------------------

int add_sensor(RobotWorld& rw, int x, int y, std::string_view name, std::string_view robot) {
    // Makes both halves of a sensor: the record that holds its names, and the board cell whose
    // param is the record's slot. Returns the slot so that a test can look at the record later.
    const int slot = find_free_sensor(rw.world->board, true);
    SensorRecord& s = rw.world->board.sensors[static_cast<size_t>(slot)];
    // Copies the letters without a terminator, so the rest of the field must already be zero and
    // the name has to fit.
    std::memcpy(s.name, name.data(), name.size());
    std::memcpy(s.robot_to_mail, robot.data(), robot.size());
    // Finding a slot does not reserve it. Without this mark the next call could be given the same
    // one.
    s.used = 1;
    put(rw, x, y, SENSOR, 0x07, static_cast<uint8_t>(slot));
    return slot;
}

// Checks who a sensor command reaches and what it changes. Names and messages match in either
// case, one name may belong to several sensors, and "all" reaches every one of them.
TEST(Sensors, CommandsByName) {
    RobotWorld rw(20, 10);
    const int a = add_sensor(rw, 3, 3, "door1", "boss");
    const int b = add_sensor(rw, 7, 3, "door1", "boss");
    const int c = add_sensor(rw, 9, 9, "other", "boss");
    // The order matters: "all" sets the letter A on the three sensors first, then "other" is given
    // 66 over it. COLOR takes hex digits, while CHAR takes a decimal number.
    ASSERT_NE(rw.add_robot(1, 1,
                           "send \"door1\" to \"n\"\nsend \"DOOR1\" to \"N\"\nsend \"all\" to "
                           "\"CHAR'A'\"\nsend \"other\" to \"COLOR 1f\"\nsend \"other\" to "
                           "\"CHAR 66\"\nend",
                           "boss"),
              0);
    rw.cycles(1);
    // Two moves north, one sent in small letters and one in capitals, bring both "door1" sensors
    // from y = 3 to y = 1 within a single turn.
    EXPECT_EQ(id_at(rw, 3, 1), SENSOR);
    EXPECT_EQ(id_at(rw, 7, 1), SENSOR);
    EXPECT_EQ(id_at(rw, 3, 3), SPACE);
    const Board& bd = rw.world->board;
    EXPECT_EQ(bd.sensors[a].sensor_char, 'A');
    EXPECT_EQ(bd.sensors[b].sensor_char, 'A');
    EXPECT_EQ(bd.sensors[c].sensor_char, 66);
    // A sensor's colour is kept in its board cell, not in its record.
    EXPECT_EQ(bd.level_color[at(rw, 9, 9)], 0x1F);
}

// Shows how strictly the CHAR message is read. A quoted letter must follow the word directly;
// after a blank a number is read.
TEST(Sensors, CharForms) {
    struct CharCase {
        const char* label;
        uint8_t expect;
    };
    // With a blank before it, 'A' is no number and gives 0. The number is cut to a byte, so 300
    // becomes 300 - 256 = 44.
    const CharCase cases[] = {
        {"CHAR'A'", 'A'}, {"char 65", 65}, {"CHAR 'A'", 0}, {"CHAR  300", 44}};
    for (const CharCase& c : cases) {
        RobotWorld rw(20, 10);
        const int s = add_sensor(rw, 3, 3, "s", "r");
        // Starts from a value that no row expects, so that the result 0 proves a write and not an
        // untouched record.
        rw.world->board.sensors[s].sensor_char = 9;
        ASSERT_NE(rw.add_robot(1, 1, std::string("send \"s\" to \"") + c.label + "\"\nend"), 0);
        rw.cycles(1);
        EXPECT_EQ(rw.world->board.sensors[s].sensor_char, c.expect) << c.label;
    }
}

// A sensor moved into the player slides under him instead of being blocked, and from then on a
// move of the sensor carries him along. Each stage checks the cells, the under layer and what the
// sensor's robot was told.
TEST(Sensors, MovingIntoThePlayerAndWalls) {
    RobotWorld rw(20, 10);  // the player at (19, 9)
    const int s = add_sensor(rw, 19, 8, "s", "boss");
    // A colour unlike add_sensor's 0x07, so that it can be recognised once the sensor is under the
    // player.
    rw.world->board.level_color[at(rw, 19, 8)] = 0x1F;
    // The sensor's robot counts what it hears; another one sends.
    const char* boss =
        "end\n: \"sensoron\"\ninc \"on\" by 1\nend\n: \"sensorthud\"\ninc \"thud\" by 1\nend";
    ASSERT_NE(rw.add_robot(1, 1, boss, "boss"), 0);
    const int sender = rw.add_robot(3, 1, "send \"s\" to \"s\"\nend", "sender");
    ASSERT_NE(sender, 0);
    rw.cycles(1);
    const Board& b = rw.world->board;
    EXPECT_EQ(rw.counter("on"), 1);
    // The sensor left its old cell and went into the player's under layer with id, slot and colour
    // together. Losing the slot would cut the cell off from its record.
    EXPECT_EQ(id_at(rw, 19, 8), SPACE);
    EXPECT_EQ(id_at(rw, 19, 9), PLAYER);
    EXPECT_EQ(b.under_id[at(rw, 19, 9)], SENSOR);
    EXPECT_EQ(b.under_param[at(rw, 19, 9)], s);
    EXPECT_EQ(b.under_color[at(rw, 19, 9)], 0x1F);

    // Under the player, told into the board's edge: it stays, its robot hears
    // SENSORTHUD. Told west into open floor, the player moves with it.
    ASSERT_TRUE(rw.load_program(sender,
                                "send \"s\" to \"e\"\nsend \"s\" to \"w\"\nsend \"s\" to "
                                "\"COLOR 2a\"\nend"));
    rw.cycles(1);
    EXPECT_EQ(rw.counter("thud"), 1);
    EXPECT_EQ(id_at(rw, 18, 9), PLAYER);
    // The game keeps the player's position apart from the board, so it has to follow when the
    // sensor carries him.
    EXPECT_EQ(rw.world->game.player_x, 18);
    EXPECT_EQ(b.under_id[at(rw, 18, 9)], SENSOR);
    // While the sensor lies under the player its colour is in the under layer, and COLOR must
    // write there.
    EXPECT_EQ(b.under_color[at(rw, 18, 9)], 0x2A);
    // Both layers of the old cell are empty: player and sensor moved as one.
    EXPECT_EQ(id_at(rw, 19, 9), SPACE);
    EXPECT_EQ(b.under_id[at(rw, 19, 9)], SPACE);
}

TEST(Sensors, DieAndNotOnTheBoard) {
    RobotWorld rw(20, 10);
    const int s = add_sensor(rw, 4, 4, "s", "r");
    // Makes a record that is in use and named "s" while no cell on the board refers to it, so one
    // name reaches a placed and an unplaced sensor.
    const int gone = find_free_sensor(rw.world->board, true);
    rw.world->board.sensors[gone].used = 1;
    std::memcpy(rw.world->board.sensors[gone].name, "s", 1);
    // CHAR is sent before DIE, since DIE frees the placed sensor's record.
    ASSERT_NE(rw.add_robot(1, 1, "send \"s\" to \"char 70\"\nsend \"s\" to \"die\"\nend"), 0);
    rw.cycles(1);
    EXPECT_EQ(id_at(rw, 4, 4), SPACE);
    EXPECT_EQ(rw.world->board.sensors[s].used, 0);
    // The one not on the board takes CHAR and ignores DIE.
    EXPECT_EQ(rw.world->board.sensors[gone].sensor_char, 70);
    EXPECT_EQ(rw.world->board.sensors[gone].used, 1);
}

// --- bad input ------------------------------------------------------------

std::string listing(RobotWorld& rw, int slot) {
    // Turns a stored program into text for the failure message: the command number, then its
    // parameters, with strings in quotes. Command 4 with the value 7 and the text n prints as 4: 7
    // "n".
    std::string out;
    const RobotProgram p(rw.memory.program(slot));
    // Goes from line to line by the program's own layout until the end mark, and the cursor gives
    // out parameters until it has none left.
    for (size_t pos = FIRST_LINE; !p.is_end(pos); pos = p.next_line(pos)) {
        out += std::to_string(p.command(pos)) + ":";
        ParamCursor c(p.line(pos));
        while (std::optional<RawParam> r = c.next()) {
            // Appended piece by piece: GCC 12 takes a literal + temporary
            // string for an overlapping copy (-Wrestrict) in optimised builds.
            out += ' ';
            if (r->is_string) {
                out += '"';
                out += r->text;
                out += '"';
            } else {
                out += std::to_string(r->value);
            }
        }
        out += "\n";
    }
    return out;
}

// Random lines of the board families with any parameter values, over random
// boards: nothing may write outside the board (the sanitizers watch), take a
// slot that does not exist or leave two players.
TEST(BoardCommands, HostileParametersOnRandomBoards) {
    const uint8_t commands[] = {
        4,   5,   6,   7,   8,   9,   20,  21,  22,  23,  24,  25,  26,  31,  32,  53,  68, 69,
        70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  81,  82,  83,  84,  85,  86,  99, 100,
        101, 124, 125, 133, 134, 140, 141, 142, 193, 194, 195, 196, 197, 198, 203, 227, 232};
    // The fixed seed makes the rounds come out the same from run to run, so the round number in a
    // failure is enough to find the case again.
    std::mt19937 rng(1414);
    for (int round = 0; round < 300; ++round) {
        RobotWorld rw(20, 10);
        RandomBoardLimits limits;
        limits.max_robots = 6;
        limits.max_program = 200;
        make_random_board(*rw.world, rw.memory, rng, limits);
        Board& b = rw.world->board;
        // Exactly one player, wherever he is (none hidden under things).
        for (size_t i = 0; i < LAYER_SIZE; ++i) {
            // Goes through the whole layer array, not just the visible part, so that no stray
            // player is left in either layer before one is placed.
            if (b.level_id[i] == PLAYER) b.level_id[i] = 0;
            if (b.under_id[i] == PLAYER) b.under_id[i] = 0;
        }
        // The remainders keep the position inside this round's board, whose size may differ from
        // the 20 by 10 it began with.
        rw.place_player(static_cast<int>(rng() % b.header.board_width),
                        static_cast<int>(rng() % b.header.board_height));
        // The strings mix movement letters, the robot name "bot", the counter name "x" and an
        // empty text, so that random lines sometimes hit something that exists.
        HostileLines lines{commands, {"n", "nsewi", "bot", "x", "ALL", "&x&", "", "e e"}, 300};
        const std::vector<uint8_t> program = hostile_program(rng, lines);
        // Every third round the global robot, which has no cell, runs it too.
        const int s = add_hostile_robot(rw, rng, program, round % 3 == 0);
        // Slot 0 means that the robot was not added, so there is nothing to run in this round.
        if (s == 0) continue;
        // The cast keeps the low 16 bits, so the counter can be negative or far off the board
        // wherever a line uses it.
        counter_table_write(*rw.world, "x", static_cast<int16_t>(rng()));
        rw.cycles(4);
        // Counted over the full array rather than with count(), which would miss a player written
        // outside the visible board.
        int players = 0;
        for (int i = 0; i < LAYER_SIZE; ++i)
            players += b.level_id[static_cast<size_t>(i)] == PLAYER;
        ASSERT_LE(players, 1) << round << "\n" << listing(rw, s);
        if (round % 3 == 0) {
            // Whatever lines it ran, BECOME and the like included, the global robot must still own
            // its record.
            ASSERT_EQ(rw.robot(GLOBAL_ROBOT).used, 1) << round;
        }
    }
}

}  // namespace
}  // namespace kw
