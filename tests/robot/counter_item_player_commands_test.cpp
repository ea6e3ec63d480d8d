// The robot commands of counters, conditions, items and the player: tables of
// small programs run on a board fixture through whole game cycles, checked by
// the board, the counters, the keys, the player's position and the pending
// board change they leave.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/engine.h"
#include "robot/commands.h"
#include "robot/interpreter.h"
#include "robot/program_format.h"
#include "screen/keyboard.h"
#include "sound/speaker.h"
#include "tests/support/hostile_program.h"
#include "tests/support/random_board.h"
#include "tests/support/robot_world.h"
#include "world/board_store.h"
#include "world/counter_table.h"
#include "world/things.h"
#include "world/world_ops.h"

namespace kw {
namespace {

using test::RobotWorld;

// Layers are stored by rows of array_width cells, which is not the same field as the visible
// board_width, so the row step must come from array_width. No range check is made here: the
// callers pass cells inside the board.
size_t at(const RobotWorld& rw, int x, int y) {
    return static_cast<size_t>(x + y * rw.world->board.header.array_width);
}
// Reads the level layer alone; what lies beneath a robot or the player has to be read from
// under_id.
uint8_t id_at(const RobotWorld& rw, int x, int y) {
    return rw.world->board.level_id[at(rw, x, y)];
}
// Overwrites the three level bytes of a cell and leaves the under layer as it was. It makes no
// robot or sensor record, so a SENSOR put here needs a slot filled in by the caller and passed as
// param.
void put(RobotWorld& rw, int x, int y, uint8_t id, uint8_t color = 7, uint8_t param = 0) {
    Board& b = rw.world->board;
    b.level_id[at(rw, x, y)] = id;
    b.level_color[at(rw, x, y)] = color;
    b.level_param[at(rw, x, y)] = param;
}
// Clears the cell the game records for the player, then places him anew. The clearing comes first
// because it reads player_x and player_y while they still name the old cell; leaving it out would
// put two PLAYER cells on the board.
void move_player(RobotWorld& rw, int x, int y) {
    Board& b = rw.world->board;
    const GameState& g = rw.world->game;
    b.level_id[at(rw, g.player_x, g.player_y)] = SPACE;
    rw.place_player(x, y);
}
// Counts cells of one id in the visible part of the level layer, adding 1 for each comparison that
// holds. Things in the under layer or beyond board_width and board_height do not count.
int count(const RobotWorld& rw, uint8_t id) {
    const Board& b = rw.world->board;
    int n = 0;
    for (int y = 0; y < b.header.board_height; ++y)
        for (int x = 0; x < b.header.board_width; ++x) n += id_at(rw, x, y) == id;
    return n;
}

// One row of a run_cases table. setup may be null, check must be set, and cycles is given just
// where one cycle is not enough for the effect to show.
struct Case {
    const char* name;
    const char* program;
    // Runs before the robot is added, so a robot added here takes the lower slot and "bot" the
    // next one.
    std::function<void(RobotWorld&)> setup;
    std::function<void(RobotWorld&, int slot)> check;
    int cycles = 1;
};

// Each case: a robot "bot" at (5, 5) on a 20 × 10 board, the player at
// (19, 9) unless the setup moves him.
void run_cases(const std::vector<Case>& cases) {
    // A fresh world for each case keeps counters, keys and the player's position of one row from
    // leaking into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobotWorld rw(20, 10);
        if (c.setup) c.setup(rw);
        const int s = rw.add_robot(5, 5, c.program, "bot");
        // A failed ASSERT returns from run_cases, so the rows after it are not run; rejected shows
        // which program text was not understood.
        ASSERT_NE(s, 0) << rw.rejected;
        rw.cycles(c.cycles);
        c.check(rw, s);
        // Holds after every case, whatever it checks itself: a command that moves the player must
        // not leave a second one behind.
        EXPECT_LE(count(rw, PLAYER), 1);
    }
}

// Builds a check for the common case of a single counter. The lambda copies the name's pointer,
// not its text, so name must outlive the check, as a string literal does. The slot argument is
// ignored.
std::function<void(RobotWorld&, int)> counter_is(const char* name, int value) {
    return [=](RobotWorld& rw, int) { EXPECT_EQ(rw.counter(name), value) << name; };
}

// --- counters --------------------------------------------------------------

TEST(CounterCommands, Arithmetic) {
    // expect is the value of "x" after one cycle, as a signed 16-bit number.
    struct Arith {
        const char* program;
        int expect;
    };
    // Results wrap to sixteen bits: 300 * 300 = 90000 becomes 90000 - 65536 = 24464, and 20000
    // doubled becomes -25536. Dividing -32768 by -1 would give 32768, which does not fit and comes
    // back as -32768. A divisor of 0 gives 0. Halving rounds down, so -3 gives -2, while divide
    // rounds toward zero, so -7 by 2 gives -3.
    const Arith cases[] = {
        {"set \"x\" to 7\nmultiply \"x\" by 0", 0},
        {"set \"x\" to 300\nmultiply \"x\" by 300", static_cast<int16_t>(90000 & 0xFFFF)},
        {"set \"x\" to -7\nmultiply \"x\" by 3", -21},
        {"set \"x\" to 7\ndivide \"x\" by 0", 0},
        {"set \"x\" to -7\ndivide \"x\" by 2", -3},  // toward zero
        {"set \"x\" to -32768\ndivide \"x\" by -1", -32768},
        {"set \"x\" to 7\nmodulo \"x\" by 0", 0},
        {"set \"x\" to -7\nmodulo \"x\" by 3", -1},  // the sign of the value
        {"set \"x\" to 7\nmodulo \"x\" by -3", 1},
        {"set \"x\" to -32768\nmodulo \"x\" by -1", 0},
        {"set \"x\" to -3\nhalf \"x\"", -2},
        {"set \"x\" to 7\nhalf \"x\"", 3},
        {"set \"x\" to 20000\ndouble \"x\"", static_cast<int16_t>(40000 - 65536)},
        {"set \"x\" to -5\ndouble \"x\"", -10},
        {"set \"y\" to 4\nset \"x\" to 9\nmultiply \"x\" by \"y\"", 36},
        {"set \"x\" to random 3 through 3", 3},
    };
    for (const Arith& c : cases) {
        SCOPED_TRACE(c.program);
        RobotWorld rw;
        ASSERT_NE(rw.add_robot(5, 5, c.program), 0) << rw.rejected;
        // One cycle is enough because none of these commands ends the robot's turn.
        rw.cycles(1);
        EXPECT_EQ(rw.counter("x"), c.expect);
    }
}

// The score is wider than a counter, so these commands must work on the whole field. 0x90000001
// has its top bit set: a signed shift would give 0xC8000000 in place of 0x48000000, and
// sixteen-bit work would lose the upper half. The second program writes the name in capitals, so
// the match must ignore case.
TEST(CounterCommands, ScoreDoublesAndHalvesAsItsThirtyTwoBits) {
    RobotWorld rw;
    rw.world->game.score = 0x90000001u;
    ASSERT_NE(rw.add_robot(5, 5, "half \"score\"\nend"), 0);
    rw.cycles(1);
    EXPECT_EQ(rw.world->game.score, 0x48000000u);  // unsigned shift
    RobotWorld rw2;
    rw2.world->game.score = 0x40000001u;
    ASSERT_NE(rw2.add_robot(5, 5, "double \"SCORE\"\nend"), 0);
    rw2.cycles(1);
    EXPECT_EQ(rw2.world->game.score, 0x80000002u);
}

TEST(CounterCommands, RandomStaysInsideItsRange) {
    // a and b are passed in the order given; lo and hi are the same bounds sorted, since {5, 1}
    // must draw from 1 to 5 just as {1, 5} does.
    struct Range {
        int16_t a, b;
        int lo, hi;
    };
    const Range ranges[] = {{5, 1, 1, 5}, {1, 5, 1, 5}, {-3, -3, -3, -3}, {-2, 2, -2, 2}};
    RobotWorld rw;
    for (const Range& r : ranges) {
        bool seen_lo = false;
        bool seen_hi = false;
        // With five possible values drawn evenly, the chance that 400 draws miss a given end is
        // 0.8 to the power 400, below one in 10 to the 38th. Both ends must turn up, which catches
        // a range that is one short. For {-3, -3} the first draw sets both flags.
        for (int i = 0; i < 400; ++i) {
            const int v = random_between(rw.ctx, r.a, r.b);
            ASSERT_GE(v, r.lo);
            ASSERT_LE(v, r.hi);
            seen_lo |= v == r.lo;
            seen_hi |= v == r.hi;
        }
        EXPECT_TRUE(seen_lo && seen_hi) << r.a << " " << r.b;
    }
    // The whole range: values of both signs and far from either end.
    bool negative = false;
    bool positive = false;
    // The span here is 32767 + 32768 + 1 = 65536 values, which is 0 when held in sixteen bits, so
    // the width has to be computed in a wider type. The bounds of 1000 keep draws close to zero
    // from passing as proof of a wide spread.
    for (int i = 0; i < 200; ++i) {
        const int v = random_between(rw.ctx, -32768, 32767);
        negative |= v < -1000;
        positive |= v > 1000;
    }
    EXPECT_TRUE(negative && positive);
    // INC and DEC BY RANDOM go through the counter.
    ASSERT_NE(rw.add_robot(5, 5,
                           "set \"x\" to 10\ninc \"x\" by random 2 through 2\n"
                           "dec \"y\" by random 4 through 4\nend"),
              0);
    // "x" goes from 10 to 12. "y" was never set and so starts from 0, which gives -4. The ranges
    // hold a single value, so the result is fixed even though it is drawn at random.
    rw.cycles(1);
    EXPECT_EQ(rw.counter("x"), 12);
    EXPECT_EQ(rw.counter("y"), -4);
}

TEST(CounterCommands, Comparisons) {
    // jumps tells whether the condition holds and the robot should go to the label "yes".
    struct Cmp {
        const char* test;
        bool jumps;
    };
    // Most rows sit at the edge of their comparison, with "x" at 5: < 5 fails where >= 5 holds.
    // "neg" is -1, which would read as 65535 and fail < 0 if the comparison were unsigned.
    const Cmp cases[] = {
        {"if \"x\" = 5 \"yes\"", true},      {"if \"x\" = 4 \"yes\"", false},
        {"if \"x\" < 6 \"yes\"", true},      {"if \"x\" < 5 \"yes\"", false},
        {"if \"x\" > -1 \"yes\"", true},     {"if \"x\" >= 5 \"yes\"", true},
        {"if \"x\" <= 4 \"yes\"", false},    {"if \"x\" != 5 \"yes\"", false},
        {"if \"x\" != \"y\" \"yes\"", true},  // y is 0
        {"if \"neg\" < 0 \"yes\"", true},     // signed
    };
    for (const Cmp& c : cases) {
        SCOPED_TRACE(c.test);
        RobotWorld rw;
        // The condition is placed between the two settings and an "end". Without that "end" a
        // condition that fails would run on into the label and set "j" as well, and both outcomes
        // would look alike.
        std::string program = "set \"x\" to 5\nset \"neg\" to -1\n";
        program += c.test;
        program += "\nend\n: \"yes\"\nset \"j\" to 1\nend";
        ASSERT_NE(rw.add_robot(5, 5, program), 0) << rw.rejected;
        rw.cycles(1);
        EXPECT_EQ(rw.counter("j"), c.jumps ? 1 : 0);
    }
}

TEST(CounterCommands, ArithmeticLetsTheSameLabelPassAgain) {
    // Without a counter change, passing the label twice ends the turn there.
    RobotWorld rw;
    // The loop goes back while "n" is 1, 2, 3 and 4 and falls through to "end" at 5. If the second
    // pass over "top" ended the turn, "n" would stand at 1 after the single cycle.
    ASSERT_NE(
        rw.add_robot(5, 5, ": \"top\"\ndouble \"x\"\ninc \"n\" by 1\nif \"n\" < 5 \"top\"\nend"),
        0);
    rw.cycles(1);
    EXPECT_EQ(rw.counter("n"), 5);
}

// --- conditions ------------------------------------------------------------

TEST(ConditionCommands, Table) {
    // Two ready-made checks read the same counter: "j" becomes 1 at the label "yes" and stays 0
    // when the condition fails and the robot reaches the "end" before it.
    auto jumped = counter_is("j", 1);
    auto stayed = counter_is("j", 0);
    const char* tail = "\nend\n: \"yes\"\nset \"j\" to 1\nend";
    auto prog = [&](const char* test) { return std::string(test) + tail; };
    // program is a std::string here, unlike in Case, because prog joins the text at run time; a
    // plain pointer into that temporary would dangle.
    struct Cond {
        const char* name;
        std::string program;
        std::function<void(RobotWorld&)> setup;
        bool jumps;
    };
    // The player stands at (19, 9), the last cell of a 20 by 10 board, so east of him is off the
    // board and counts as blocked while north is free. An off-board cell is not clamped: with xpos
    // 500 the answer is blocked, though (19, 3), where clamping would look, is free. Setups that
    // write to robots[1] run before the robot is added, and rely on it taking slot 1 and keeping
    // those fields.
    const std::vector<Cond> cases = {
        {"WALKING IDLE for a robot that does not walk", prog("if walking idle \"yes\""), nullptr,
         true},
        {"WALKING ANYDIR for a robot that does not walk", prog("if walking anydir \"yes\""),
         nullptr, false},
        {"WALKING EAST while walking east", prog("walk east\nif walking east \"yes\""), nullptr,
         true},
        {"IF NOT WALKING WEST while walking east", prog("walk east\nif not walking west \"yes\""),
         nullptr, true},
        {"TOUCHING ANYDIR with the player beside", prog("if touching anydir \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 6, 5); }, true},
        {"TOUCHING EAST with the player beside", prog("if touching east \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 6, 5); }, true},
        {"TOUCHING WEST with the player east", prog("if touching west \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 6, 5); }, false},
        {"TOUCHING NODIR with the player far", prog("if touching nodir \"yes\""), nullptr, true},
        {"BLOCKED NORTH by a wall", prog("if blocked north \"yes\""),
         [](RobotWorld& rw) { put(rw, 5, 4, NORMAL); }, true},
        {"BLOCKED SOUTH with space there", prog("if blocked south \"yes\""),
         [](RobotWorld& rw) { put(rw, 5, 4, NORMAL); }, false},
        {"BLOCKED IDLE with nothing around", prog("if blocked idle \"yes\""), nullptr, true},
        {"BLOCKED around the player at the corner", prog("rel to player\nif blocked east \"yes\""),
         nullptr, true},
        {"BLOCKED around the player, free side", prog("rel to player\nif blocked north \"yes\""),
         nullptr, false},
        {"BLOCKED around the counters' cell",
         prog("set \"xpos\" to 10\nset \"ypos\" to 0\nrel to counters\nif blocked north \"yes\""),
         nullptr, true},
        {"BLOCKED around an off-board counters' cell",
         prog("set \"xpos\" to 500\nset \"ypos\" to 2\nrel to counters\nif blocked south \"yes\""),
         nullptr, true},
        {"SWIMMING on a current", prog("if swimming \"yes\""),
         [](RobotWorld& rw) { rw.world->board.under_id[at(rw, 5, 5)] = E_WATER; }, true},
        {"FIREWALKING on lava", prog("if firewalking \"yes\""),
         [](RobotWorld& rw) { rw.world->board.under_id[at(rw, 5, 5)] = LAVA; }, true},
        {"FIREWALKING on floor", prog("if firewalking \"yes\""), nullptr, false},
        {"ALIGNED in a column", prog("if aligned \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 5, 9); }, true},
        {"ALIGNEDEW in a column", prog("if alignedew \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 5, 9); }, false},
        {"ALIGNEDNS in a column", prog("if alignedns \"yes\""),
         [](RobotWorld& rw) { move_player(rw, 5, 9); }, true},
        {"ALIGNED not in line", prog("if aligned \"yes\""), nullptr, false},
        {"LASTSHOT SOUTH", prog("if lastshot south \"yes\""),
         [](RobotWorld& rw) { rw.world->board.robots[1].last_shot_dir = 2; }, true},
        {"LASTTOUCH ANYDIR is never true", prog("if lasttouch anydir \"yes\""),
         [](RobotWorld& rw) { rw.world->board.robots[1].last_touch_dir = 2; }, false},
        {"SPACEPRESSED without a keyboard", prog("if spacepressed \"yes\""),
         [](RobotWorld& rw) { rw.ctx.keyboard = nullptr; }, false},
        {"PCSFXON follows the speaker switch", prog("if pcsfxon \"yes\""),
         [](RobotWorld& rw) {
             // Sets the switch outright, so the case does not lean on how the fixture starts. The
             // context holds the speaker by pointer, which may be null.
             if (rw.ctx.speaker) rw.ctx.speaker->set_sound_on(true);
         },
         true},
    };
    for (const Cond& c : cases) {
        SCOPED_TRACE(c.name);
        RobotWorld rw(20, 10);
        if (c.setup) c.setup(rw);
        ASSERT_NE(rw.add_robot(5, 5, c.program, "bot"), 0) << rw.rejected;
        // The line below picks the check by the expected outcome and calls it with slot 0, which
        // counter_is does not look at.
        rw.cycles(1);
        (c.jumps ? jumped : stayed)(rw, 0);
    }
}

// The global robot has no cell, so aligned, touching and blocked are all false for it and the
// negated form is true. If one of the first three held, the jump to "a" would set that counter and
// the robot would end before reaching "b".
TEST(ConditionCommands, BoardConditionsAreFalseForTheGlobalRobot) {
    RobotWorld rw;
    // With the player at (0, 0), a robot without a cell that was taken to stand at 0 0 would count
    // as aligned, and the test would fail.
    move_player(rw, 0, 0);
    ASSERT_TRUE(rw.set_global(
        "if aligned \"a\"\nif touching anydir \"a\"\nif blocked idle \"a\"\nif not aligned "
        "\"b\"\nend\n: \"a\"\nset \"a\" to 1\nend\n: \"b\"\nset \"b\" to 1\nend"));
    rw.cycles(1);
    EXPECT_EQ(rw.counter("a"), 0);
    EXPECT_EQ(rw.counter("b"), 1);
}

TEST(ConditionCommands, HeldKeys) {
    // Pairs a key of the keyboard with the condition word that must report it.
    struct Held {
        HeldKey key;
        const char* condition;
    };
    const Held cases[] = {{HELD_RIGHT, "rightpressed"}, {HELD_LEFT, "leftpressed"},
                          {HELD_UP, "uppressed"},       {HELD_DOWN, "downpressed"},
                          {HELD_SPACE, "spacepressed"}, {HELD_DELETE, "delpressed"}};
    for (const Held& c : cases) {
        SCOPED_TRACE(c.condition);
        RobotWorld rw;
        // The context keeps a plain pointer to this keyboard, so it has to live through both
        // run_robot calls below. A fresh one per row means that no key is held at the start.
        Keyboard keyboard(rw.platform.input);
        rw.ctx.keyboard = &keyboard;
        std::string program = "if ";
        program += c.condition;
        program += " \"yes\"\nend\n: \"yes\"\nset \"j\" to 1\nend";
        ASSERT_NE(rw.add_robot(5, 5, program), 0) << rw.rejected;
        // Gives the robot in slot 1 its turn directly, without the rest of a game cycle. With no
        // key held, the condition must fail first; otherwise a condition that is true at all times
        // would pass.
        run_robot(rw.ctx, 1, 5, 5);
        EXPECT_EQ(rw.counter("j"), 0);
        // The first turn left the robot at its "end". Position 1 is the start of a program, so
        // this makes it test the condition again, now with the key down.
        rw.robot(1).program_position = 1;
        keyboard.set_held_key(c.key, 1);
        run_robot(rw.ctx, 1, 5, 5);
        EXPECT_EQ(rw.counter("j"), 1);
    }
}

// --- items -----------------------------------------------------------------

TEST(ItemCommands, GiveTakeTrade) {
    // Returns a setup that starts the case with n gems. The inner lambda copies n, since it runs
    // after this call has returned.
    auto gems = [](int n) {
        return [n](RobotWorld& rw) {
            counter_table_write(*rw.world, "GEMS", static_cast<int16_t>(n));
        };
    };
    // Taking is all or nothing: with 3 gems, a price of 5 leaves 3. Two gifts of 30000 stop a
    // counter at 32767, but the score holds the full 60000. Taking -1 score must fail, as
    // subtracting it would raise 50 to 51. In a trade the first item is what the player gets and
    // the second what he pays, and nothing is given when the price cannot be met.
    run_cases({
        {"TAKE 5 GEMS with 3 fails and leaves 3", "take 5 gems\nend", gems(3),
         counter_is("GEMS", 3)},
        {"TAKE 5 GEMS with 5 leaves 0", "take 5 gems\nend", gems(5), counter_is("GEMS", 0)},
        {"TAKE ELSE when short jumps and changes nothing",
         "take 5 gems else \"no\"\nend\n: \"no\"\nset \"j\" to 1\nend", gems(3),
         [](RobotWorld& rw, int) {
             // Both halves matter: the jump was made, and the 3 gems were not drawn on.
             EXPECT_EQ(rw.counter("j"), 1);
             EXPECT_EQ(rw.counter("GEMS"), 3);
         }},
        {"TAKE ELSE when paid goes on",
         "take 2 gems else \"no\"\nset \"k\" to 1\nend\n: \"no\"\nset \"j\" to 1\nend", gems(3),
         [](RobotWorld& rw, int) {
             // The price of 2 is paid from 3 gems, leaving 1, and the robot goes on to the next
             // line instead of the label.
             EXPECT_EQ(rw.counter("j"), 0);
             EXPECT_EQ(rw.counter("k"), 1);
             EXPECT_EQ(rw.counter("GEMS"), 1);
         }},
        {"GIVE past the maximum saturates", "give 30000 gems\ngive 30000 gems\nend", nullptr,
         counter_is("GEMS", 32767)},
        {"GIVE LIVES stops at the world's maximum", "give 500 lives\nend", nullptr,
         [](RobotWorld& rw, int) {
             // Compared with the world's own header field, so the case holds for whatever maximum
             // the fixture sets.
             EXPECT_EQ(rw.counter("LIVES"), rw.world->header.maximum_lives);
         }},
        {"GIVE SCORE is the 32-bit score", "give 30000 score\ngive 30000 score\nend", nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->game.score, 60000u); }},
        {"TAKE SCORE above the score fails", "take 100 score\nend",
         [](RobotWorld& rw) { rw.world->game.score = 50; },
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->game.score, 50u); }},
        {"TAKE SCORE of a negative amount fails", "take -1 score\nend",
         [](RobotWorld& rw) { rw.world->game.score = 50; },
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->game.score, 50u); }},
        {"TAKE HEALTH hurts the player", "take 10 healths\nend", nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.counter("HEALTH"), 90); }},
        {"TRADE short of score jumps and changes nothing",
         "trade 1 lives for 100 score else \"no\"\nend\n: \"no\"\nset \"j\" to 1\nend",
         [](RobotWorld& rw) { rw.world->game.score = 50; },
         [](RobotWorld& rw, int) {
             // The score of 50 is short of 100, so the life must not be given either: LIVES keeps
             // its starting 3.
             EXPECT_EQ(rw.counter("j"), 1);
             EXPECT_EQ(rw.world->game.score, 50u);
             EXPECT_EQ(rw.counter("LIVES"), 3);
         }},
        {"TRADE paid gives",
         "trade 2 coins for 3 gems else \"no\"\nend\n: \"no\"\nset \"j\" to 1\nend", gems(5),
         [](RobotWorld& rw, int) {
             // The price of 3 gems comes off the 5, and the 2 coins are added.
             EXPECT_EQ(rw.counter("j"), 0);
             EXPECT_EQ(rw.counter("GEMS"), 2);
             EXPECT_EQ(rw.counter("COINS"), 2);
         }},
        {"TRADE score for gems", "trade 7 score for 3 gems else \"no\"\nend", gems(3),
         [](RobotWorld& rw, int) {
             // The whole purse may be spent: a price equal to what is held counts as paid.
             EXPECT_EQ(rw.counter("GEMS"), 0);
             EXPECT_EQ(rw.world->game.score, 7u);
         }},
    });
}

TEST(ItemCommands, Keys) {
    auto keys_full = [](RobotWorld& rw) {
        // Sixteen different colours, so a slot that was overwritten or shifted shows up in the
        // check.
        for (size_t i = 0; i < 16; ++i) rw.world->game.keys[i] = static_cast<uint8_t>(i);
    };
    // 127 marks an empty key slot. Colour 0 is a real key, so zeroed slots would count as full.
    auto no_keys = [](RobotWorld& rw) { rw.world->game.keys.fill(127); };
    run_cases({
        {"GIVEKEY takes the colour's low four bits into the first empty slot",
         "givekey c1e\ngivekey c03\nend", no_keys,
         [](RobotWorld& rw, int) {
             // 0x1E keeps its low four bits, 0x0E, in slot 0; the second key then finds slot 0
             // taken and goes to slot 1. The rest stay at 127.
             EXPECT_EQ(rw.world->game.keys[0], 0x0E);
             EXPECT_EQ(rw.world->game.keys[1], 0x03);
             EXPECT_EQ(rw.world->game.keys[2], 127);
         }},
        {"GIVEKEY ELSE with sixteen keys jumps",
         "givekey c05 else \"full\"\nend\n: \"full\"\nset \"j\" to 1\nend", keys_full,
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.counter("j"), 1);
             for (size_t i = 0; i < 16; ++i) EXPECT_EQ(rw.world->game.keys[i], i);
         }},
        {"TAKEKEY empties the first slot with the colour", "takekey c25\nend",
         [](RobotWorld& rw) {
             // Two slots hold colour 5. The command's 0x25 is cut to its low four bits, 5, and
             // must empty slot 3, the lower one, and leave slot 7 alone.
             rw.world->game.keys.fill(127);
             rw.world->game.keys[3] = 5;
             rw.world->game.keys[7] = 5;
         },
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.world->game.keys[3], 127);
             EXPECT_EQ(rw.world->game.keys[7], 5);
         }},
        {"TAKEKEY ELSE of a key not held jumps",
         "takekey c05 else \"none\"\nend\n: \"none\"\nset \"j\" to 1\nend", no_keys,
         counter_is("j", 1)},
    });
}

TEST(ItemCommands, LifeAndHealth) {
    // ENDLIFE shows as LIVES going from 3 to 2 once the whole cycle has run, so the count is read
    // after the cycle. Lowering the maximum to 40 must pull HEALTH down with it, since HEALTH may
    // not stand above its maximum.
    run_cases({
        {"ENDLIFE costs a life in the cycle's death handling", "endlife\nend", nullptr,
         counter_is("LIVES", 2)},
        {"FILLHEALTH fills to the maximum", "set \"health\" to 5\nfillhealth\nend", nullptr,
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.counter("HEALTH"), rw.world->header.maximum_health);
         }},
        {"SET MAXHEALTH below HEALTH clamps it", "set maxhealth to 40\nend", nullptr,
         [](RobotWorld& rw, int) {
             EXPECT_EQ(rw.world->header.maximum_health, 40);
             EXPECT_EQ(rw.counter("HEALTH"), 40);
         }},
    });
    // ENDGAME empties the lives too; the cycle then ends the game.
    RobotWorld rw;
    // Run apart from the table because its check reads the engine's game_over flag as well as the
    // counter.
    ASSERT_NE(rw.add_robot(5, 5, "endgame\nend"), 0);
    rw.cycles(1);
    EXPECT_EQ(rw.counter("LIVES"), 0);
    EXPECT_TRUE(rw.engine.cycle.game_over);
}

// --- looks, potions, status counters -----------------------------------------

TEST(ItemCommands, LooksAndTimers) {
    // Reads by the numbers that robot programs use, which run on through several fields of things:
    // 322 is id_chars[322], while 323 is missile_color and 454 is id_damage[127].
    auto entry = [](RobotWorld& rw, int n) { return thing_table_entry(rw.world->things, n); };
    run_cases({
        {"PLAYER CHAR sets all four", "player char is 'A'\nend", nullptr,
         [&](RobotWorld& rw, int) {
             for (int k = 318; k <= 321; ++k) EXPECT_EQ(entry(rw, k), 'A');
         }},
        {"PLAYER CHAR FOR a direction",
         "player char for west is 'W'\nplayer char for idle is 'I'\nend", nullptr,
         [&](RobotWorld& rw, int) {
             // West is the last of the player's four entries, 318 + 3 = 321. Idle has no entry: it
             // must change neither 320 nor 317, the entry just before the four, where an unchecked
             // direction of one less than north would land.
             EXPECT_EQ(entry(rw, 321), 'W');
             EXPECT_NE(entry(rw, 320), 'I');
             EXPECT_NE(entry(rw, 317), 'I');
         }},
        {"BULLETE for the three kinds", "bullete is 'e'\nend", nullptr,
         [&](RobotWorld& rw, int) {
             // The three bullet kinds have four entries each, from 306, 310 and 314, with east
             // third in each group: 308, 312 and 316. Entry 309 is a west one and must stay as it
             // was.
             EXPECT_EQ(entry(rw, 308), 'e');
             EXPECT_EQ(entry(rw, 312), 'e');
             EXPECT_EQ(entry(rw, 316), 'e');
             EXPECT_NE(entry(rw, 309), 'e');
         }},
        {"ENEMY BULLETW alone", "enemy bulletw is 'w'\nend", nullptr,
         [&](RobotWorld& rw, int) {
             // Naming a kind limits the change to its own group: 314 + 3 = 317 is set, and 313,
             // the west entry of the group before, is not.
             EXPECT_EQ(entry(rw, 317), 'w');
             EXPECT_NE(entry(rw, 313), 'w');
         }},
        {"the arrows by direction",
         "change thick arrow char for north to 'T'\nchange thin arrow char for west to 't'\nend",
         nullptr,
         [&](RobotWorld& rw, int) {
             // Thick arrows start at 250 with north; thin ones follow from 254, so west is 254 + 3
             // = 257.
             EXPECT_EQ(entry(rw, 250), 'T');
             EXPECT_EQ(entry(rw, 257), 't');
         }},
        {"CHANGE CHAR OF ID reaches the colours and the damage",
         "change char of id 323 to 5\nchange char of id 454 to 9\nchange char of id 455 to "
         "1\nchange char of id -1 to 1\nend",
         nullptr,
         [](RobotWorld& rw, int) {
             // The numbers 455 and -1 come last in the program, after the two valid writes, so
             // these values also show that the out-of-range numbers left them alone.
             EXPECT_EQ(rw.world->things.missile_color, 5);
             EXPECT_EQ(rw.world->things.id_damage[127], 9);
         }},
        {"BULLETCOLOR merges, PLAYER BULLETCOLOR replaces",
         "bulletcolor c?4\nneutral bulletcolor c1f\nend",
         [](RobotWorld& rw) {
             // The third colour has a different high half from the other two, which shows whether
             // the merge keeps each one's own.
             rw.world->things.bullet_colors = {0x0F, 0x0F, 0x2A};
         },
         [](RobotWorld& rw, int) {
             // c?4 gives just the low half, so 0x0F becomes 0x04 and 0x2A becomes 0x24. The second
             // command then replaces the middle colour, itself 0x04 by that time, with the full
             // 0x1F.
             EXPECT_EQ(rw.world->things.bullet_colors[0], 0x04);
             EXPECT_EQ(rw.world->things.bullet_colors[1], 0x1F);
             EXPECT_EQ(rw.world->things.bullet_colors[2], 0x24);
         }},
        {"PLAYERCOLOR while not invincible", "playercolor c1e\nend", nullptr,
         [](RobotWorld& rw, int) { EXPECT_EQ(rw.world->things.id_chars[322], 0x1E); }},
        {"PLAYERCOLOR while invincible changes the colour he gets back", "playercolor c1e\nend",
         [](RobotWorld& rw) {
             // A running INVINCO makes the player invincible when the robot takes its turn. The
             // colour must then go to saved_player_color, since entry 322 is in use for the
             // flashing.
             counter_table_write(*rw.world, "INVINCO", 10);
             rw.world->things.id_chars[322] = 0x0B;
         },
         [](RobotWorld& rw, int) {
             // The cycle flashes entry 322 meanwhile.
             EXPECT_EQ(rw.world->game.saved_player_color, 0x1E);
         }},
        {"the potion timers",
         "blind for 7\nfirewalker for 8\nfreezetime for 9\nslowtime for 10\nwind for 11\nend",
         nullptr,
         [](RobotWorld& rw, int) {
             // The five amounts differ, so a command that wrote to another command's timer would
             // be noticed.
             const GameState& g = rw.world->game;
             // One cycle's count-down has not run yet: the robot went after it.
             EXPECT_EQ(g.blind_timer, 7);
             EXPECT_EQ(g.firewalker_timer, 8);
             EXPECT_EQ(g.freeze_timer, 9);
             EXPECT_EQ(g.slow_timer, 10);
             EXPECT_EQ(g.wind_timer, 11);
         }},
        {"STATUS COUNTER cut to its field, out of range ignored",
         "status counter 6 is \"averyveryverylongname\"\nstatus counter 7 is \"x\"\nstatus counter "
         "0 is \"y\"\nend",
         nullptr,
         [](RobotWorld& rw, int) {
             // Status counters are numbered from 1, so number 6 is index 5. The name is cut to 14
             // characters, with a closing zero after them.
             EXPECT_EQ(std::string(rw.world->status_counters[5]), "averyveryveryl");
             // Numbers 0 and 7 must not spill into the neighbouring names, so the other five are
             // still empty.
             for (int i = 0; i < 5; ++i) EXPECT_EQ(rw.world->status_counters[i][0], '\0');
         }},
    });
}

// --- the player ----------------------------------------------------------------

// Board n named `name` beside board 0, with the robot of `program` (if any)
// at (1, 1) there; board 0 is current again afterwards.
void add_board(RobotWorld& rw, int n, const char* name, const char* program = nullptr) {
    BoardStore& store = *rw.ctx.store;
    // Board 0 has to be put away before the new board takes its place as the current one, or what
    // the test set up on it would be lost.
    store.store_current();
    store.new_board(n, false);
    // Copies without a length check, so name must fit the board name field with its closing zero.
    std::strcpy(rw.world->board_names[n], name);
    if (program) {
        // add_robot works on the current board, which is board n at this point. A failure returns
        // from add_board alone; the calling test goes on.
        ASSERT_NE(rw.add_robot(1, 1, program, "there"), 0) << rw.rejected;
    }
    // Stores board n with its robot in it before board 0 is fetched back; without this the robot
    // would be missing when the player arrives.
    store.store_current();
    ASSERT_TRUE(store.make_current(0));
}

// For add_board: leaves a trace in a counter, which belongs to the world and so can be read
// whichever board is current.
const char* JUST_ENTERED = ": \"justentered\"\nset \"entered\" to 1\nend";

TEST(PlayerCommands, Locks) {
    // The three lock fields expected in the board header, 1 for locked and 0 for free.
    struct Lock {
        const char* program;
        uint8_t ns, ew, attack;
    };
    // A lock for one direction or for attack must leave the other two fields at 0, while the bare
    // command sets all three and its opposite clears them.
    const Lock cases[] = {
        {"lockplayer", 1, 1, 1},        {"lockplayer\nunlockplayer", 0, 0, 0},
        {"lockplayer ns", 1, 0, 0},     {"lockplayer ew", 0, 1, 0},
        {"lockplayer attack", 0, 0, 1},
    };
    for (const Lock& c : cases) {
        SCOPED_TRACE(c.program);
        RobotWorld rw;
        ASSERT_NE(rw.add_robot(5, 5, c.program), 0) << rw.rejected;
        rw.cycles(1);
        const BoardHeader& h = rw.world->board.header;
        EXPECT_EQ(h.player_lock_ns, c.ns);
        EXPECT_EQ(h.player_lock_ew, c.ew);
        EXPECT_EQ(h.player_lock_attack, c.attack);
    }
}

TEST(PlayerCommands, MovesAndPuts) {
    // The player's place is held twice, in the game state and as a PLAYER cell on the board. Both
    // are checked, because a move that updates one alone would leave them at odds.
    auto player_at = [](int x, int y) {
        return [=](RobotWorld& rw, int) {
            EXPECT_EQ(rw.world->game.player_x, x);
            EXPECT_EQ(rw.world->game.player_y, y);
            EXPECT_EQ(id_at(rw, x, y), PLAYER);
        };
    };
    // Coordinates off the board are clamped per axis: 300 becomes 19 and -5 becomes 0. After "rel
    // to player" they are offsets from him, so 0 0 is his own cell. The rows with cycles set to 2
    // need the second turn, as moving or putting the player ends the first.
    run_cases({
        {"MOVE PLAYER steps him and ends the turn", "move player to north\ninc \"x\" by 1\nend",
         nullptr,
         [&](RobotWorld& rw, int s) {
             player_at(19, 8)(rw, s);
             EXPECT_EQ(rw.counter("x"), 0);
             EXPECT_EQ(rw.line_of(s), 2);
         }},
        {"MOVE PLAYER blocked still ends the turn; next turn goes on",
         "move player to north\ninc \"x\" by 1\nend",
         [](RobotWorld& rw) { put(rw, 19, 8, NORMAL); },
         [&](RobotWorld& rw, int s) {
             // The first cycle is spent on the blocked move and the second runs the next line. A
             // robot that tried the move again each turn would leave "x" at 0.
             player_at(19, 9)(rw, s);
             EXPECT_EQ(rw.counter("x"), 1);
         },
         2},
        {"MOVE PLAYER ELSE blocked jumps, the label runs next turn",
         "move player to east else \"no\"\nend\n: \"no\"\ninc \"j\" by 1\nend", nullptr,
         [&](RobotWorld& rw, int s) {
             EXPECT_EQ(rw.counter("j"), 0);
             EXPECT_EQ(rw.line_of(s), 3);
             rw.cycles(1);
             EXPECT_EQ(rw.counter("j"), 1);
         }},
        {"MOVE PLAYER ELSE that moves does not jump",
         "move player to west else \"no\"\nend\n: \"no\"\ninc \"j\" by 1\nend", nullptr,
         [&](RobotWorld& rw, int s) {
             // The extra cycle matters here too: a wrong jump would not show in "j" until the turn
             // after the move.
             player_at(18, 9)(rw, s);
             rw.cycles(1);
             EXPECT_EQ(rw.counter("j"), 0);
         }},
        {"MOVE PLAYER with no real direction does nothing", "move player to idle\nset \"x\" to 1",
         nullptr, counter_is("x", 1)},
        {"PUT PLAYER AT a robot's cell destroys that robot", "put player at 8 8\nend",
         [](RobotWorld& rw) { ASSERT_EQ(rw.add_robot(8, 8, "end", "victim"), 1); },
         [&](RobotWorld& rw, int) {
             // The victim was added in the setup and so has slot 1. Its record must be freed along
             // with its cell, or a robot without a place on the board would stay in use; the
             // player's old cell becomes SPACE.
             player_at(8, 8)(rw, 0);
             EXPECT_EQ(rw.robot(1).used, 0);
             EXPECT_EQ(id_at(rw, 19, 9), SPACE);
         }},
        {"PUT PLAYER TO a sensor keeps it under him and tells its robot",
         "put player to east\nend\n: \"sensoron\"\nset \"j\" to 1\nend",
         [](RobotWorld& rw) {
             // The cell and the record belong together: the sensor's slot number goes into the
             // cell's param, and robot_to_mail must match the name "bot" that run_cases gives the
             // robot.
             const int slot = find_free_sensor(rw.world->board, true);
             SensorRecord& sr = rw.world->board.sensors[static_cast<size_t>(slot)];
             std::strcpy(sr.robot_to_mail, "bot");
             sr.used = 1;
             put(rw, 6, 5, SENSOR, 7, static_cast<uint8_t>(slot));
         },
         [&](RobotWorld& rw, int) {
             // Unlike a robot, the sensor survives: it moves to the under layer with its record
             // still in use. Its message sends the robot to "sensoron", which runs in the second
             // cycle.
             player_at(6, 5)(rw, 0);
             EXPECT_EQ(rw.world->board.under_id[at(rw, 6, 5)], SENSOR);
             EXPECT_EQ(rw.world->board.sensors[1].used, 1);
             EXPECT_EQ(rw.counter("j"), 1);
         },
         2},
        {"PUT PLAYER AT the robot's own cell ends the robot", "put player at 5 5\nset \"x\" to 1",
         nullptr,
         [&](RobotWorld& rw, int s) {
             // The robot is destroyed by its own command, so it must stop there and not run the
             // line that sets "x".
             player_at(5, 5)(rw, s);
             EXPECT_EQ(rw.robot(s).used, 0);
             EXPECT_EQ(rw.counter("x"), 0);
         }},
        {"PUT PLAYER AT far off the board is clamped", "put player at 300 -5\nend", nullptr,
         player_at(19, 0)},
        {"PUT PLAYER ends the turn", "put player at 2 2\nset \"x\" to 1\nend", nullptr,
         [&](RobotWorld& rw, int) {
             player_at(2, 2)(rw, 0);
             EXPECT_EQ(rw.counter("x"), 0);
         }},
        {"IF PLAYER AT", "if player at 19 9 \"yes\"\nend\n: \"yes\"\nset \"j\" to 1\nend", nullptr,
         counter_is("j", 1)},
        {"IF PLAYER AT relative to the player",
         "rel to player\nif player at 0 0 \"yes\"\nend\n: \"yes\"\nset \"j\" to 1\nend", nullptr,
         counter_is("j", 1)},
    });
}

TEST(PlayerCommands, TeleportLandsOnTheNamedBoard) {
    RobotWorld rw;
    // Board 2 is made without a board 1, so the search for a name has to cope with a gap in the
    // numbers. The program spells the name in mixed case, which must still match.
    add_board(rw, 2, "Second", JUST_ENTERED);
    ASSERT_NE(rw.add_robot(5, 5, "teleport player to \"sEcOnD\" at 3 4\nset \"x\" to 1\nend"), 0);
    // The command asks for a board change and the same cycle carries it out, so the new board is
    // already current when the cycle returns.
    rw.cycles(1);
    EXPECT_EQ(rw.world->current_board, 2);
    EXPECT_EQ(rw.world->game.player_x, 3);
    EXPECT_EQ(rw.world->game.player_y, 4);
    EXPECT_EQ(id_at(rw, 3, 4), PLAYER);
    EXPECT_EQ(rw.counter("x"), 0);  // the turn ended with the teleport
    // Gives the robot of board 2 a turn, which sets "entered".
    rw.cycles(1);
    EXPECT_EQ(rw.counter("entered"), 1);
}

TEST(PlayerCommands, TeleportOntoAnOccupiedCellFreesItsRobot) {
    RobotWorld rw;
    add_board(rw, 1, "Other", "end");  // the robot at (1, 1) there
    ASSERT_NE(rw.add_robot(5, 5, "teleport player to \"Other\" at 1 1"), 0);
    rw.cycles(1);
    // Must hold before the checks below, because robot(1) and the cells are read from the current
    // board: slot 1 is now the robot that stood at (1, 1) there, not the one that sent the player.
    ASSERT_EQ(rw.world->current_board, 1);
    EXPECT_EQ(id_at(rw, 1, 1), PLAYER);
    EXPECT_EQ(rw.robot(1).used, 0);
    EXPECT_EQ(count(rw, PLAYER), 1);
}

TEST(PlayerCommands, TeleportToAMissingBoardDoesNothing) {
    RobotWorld rw;
    ASSERT_NE(rw.add_robot(5, 5, "teleport player to \"Nowhere\" at 1 1\nset \"x\" to 1\nend"), 0);
    rw.cycles(1);
    EXPECT_EQ(rw.world->current_board, 0);
    // -1 means that no board change is waiting. As nothing was done, the turn is not ended either,
    // and the next line sets "x" in the same cycle.
    EXPECT_EQ(rw.engine.cycle.pending.board, -1);
    EXPECT_EQ(rw.counter("x"), 1);
}

TEST(PlayerCommands, SavedPositions) {
    // slot1 is saved_positions[0]; programs number the slots from 1. A SavedPosition lists x, y
    // and board in that order.
    struct Saved {
        const char* name;
        const char* program;
        int board;  // where the player is afterwards
        int x, y;
        SavedPosition slot1;  // what slot 1 holds afterwards
    };
    // A slot number out of range falls back to slot 1, so saving to 9 stores {19, 9, 0} there. The
    // rows that do not save leave slot 1 at zeros, which shows that exchanging with slot 3 touches
    // no other slot than its own.
    const Saved cases[] = {
        {"SAVE TO 9 saves into slot 1", "save player position to 9", 0, 19, 9, {19, 9, 0}},
        {"SAVE then RESTORE from board 1",
         "save player position\nrestore player position from 3",
         1,
         2,
         3,
         {19, 9, 0}},
        {"RESTORE to a board the world lacks does nothing",
         "restore player position from 4",
         0,
         19,
         9,
         {0, 0, 0}},
        {"EXCHANGE swaps the slot with the present position",
         "exchange player position with 3",
         1,
         2,
         3,
         {0, 0, 0}},
    };
    for (const Saved& c : cases) {
        SCOPED_TRACE(c.name);
        RobotWorld rw;
        add_board(rw, 1, "One");
        GameState& g = rw.world->game;
        // Index 2 is the programs' slot 3 and names board 1, which exists. Index 3 is slot 4 and
        // names board 9, which was never made, so restoring from it must leave the player in
        // place.
        g.saved_positions[2] = SavedPosition{2, 3, 1};
        g.saved_positions[3] = SavedPosition{2, 3, 9};
        ASSERT_NE(rw.add_robot(5, 5, c.program), 0) << rw.rejected;
        rw.cycles(1);
        EXPECT_EQ(rw.world->current_board, c.board);
        EXPECT_EQ(g.player_x, c.x);
        EXPECT_EQ(g.player_y, c.y);
        EXPECT_EQ(g.saved_positions[0].x, c.slot1.x);
        EXPECT_EQ(g.saved_positions[0].y, c.slot1.y);
        EXPECT_EQ(g.saved_positions[0].board, c.slot1.board);
    }
    // EXCHANGE puts the player's position into the slot it used.
    RobotWorld rw;
    add_board(rw, 1, "One");
    rw.world->game.saved_positions[2] = SavedPosition{2, 3, 1};
    // The slot held (2, 3) on board 1. Afterwards it must hold (19, 9) on board 0, where the
    // player was when the command ran, not where he has arrived.
    ASSERT_NE(rw.add_robot(5, 5, "exchange player position with 3"), 0);
    rw.cycles(1);
    EXPECT_EQ(rw.world->game.saved_positions[2].x, 19);
    EXPECT_EQ(rw.world->game.saved_positions[2].y, 9);
    EXPECT_EQ(rw.world->game.saved_positions[2].board, 0);
}

TEST(PlayerCommands, RestoreAndDuplicateLeavesACopyWhereThePlayerStood) {
    RobotWorld rw;
    add_board(rw, 1, "One");
    rw.world->game.saved_positions[0] = SavedPosition{4, 4, 1};
    // The player has to leave his cell to make room for the copy while the old board is still
    // current. With a wall at (0, 0) he goes to (1, 0), which shows that the cell is looked for
    // and not simply taken to be the corner.
    put(rw, 0, 0, NORMAL);  // the first walkable cell is (1, 0)
    const int s = rw.add_robot(
        5, 5, "set \"a\" to 1\nrestore player position from 1 and duplicate self\nset \"b\" to 1");
    ASSERT_NE(s, 0);
    // Runs the robot's turn without a whole cycle, so the board change stays pending and the old
    // board can still be examined. After rw.cycles the current board would be board 1.
    run_robot(rw.ctx, s, 5, 5);
    EXPECT_EQ(rw.counter("b"), 0);
    const Board& b = rw.world->board;
    ASSERT_EQ(id_at(rw, 19, 9), ROBOT);
    // A ROBOT cell's param is the slot of its record, so this finds the copy. It must have a slot
    // of its own, as sharing one would tie two cells to one record.
    const int copy = b.level_param[at(rw, 19, 9)];
    ASSERT_NE(copy, s);
    EXPECT_EQ(b.robots[copy].used, 1);
    // The copy starts from the top of the program, though the original was already at its second
    // line when it made it.
    EXPECT_EQ(b.robots[copy].program_position, 1);
    EXPECT_EQ(b.level_color[at(rw, 19, 9)], 0x0F);  // this robot's colour
    EXPECT_EQ(id_at(rw, 1, 0), PLAYER);
    EXPECT_EQ(rw.world->game.player_x, 1);
    // The way to board 1 is still waiting, while the player has been moved on the old board and
    // counted there just once.
    EXPECT_EQ(rw.engine.cycle.pending.board, 1);
    EXPECT_EQ(count(rw, PLAYER), 1);
}

// --- untrusted parameters --------------------------------------------------------

// Programs of this family's commands with random parameters (huge, negative,
// items and conditions out of range, texts with counter references) on
// random boards, with a second board to teleport and restore to: nothing
// reads or writes outside the board, the player is one and stands where he
// is recorded, and the global robot keeps its slot.
TEST(PlayerCommands, HostileParametersOnRandomBoards) {
    const uint8_t commands[] = {
        16,  18,  19,  27,  28,  33,  34,  35,  36,  37,  56,  57,  58,  59,  60,  61,  62,
        63,  66,  67,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  109, 115,
        126, 127, 128, 129, 130, 136, 137, 138, 141, 142, 143, 146, 147, 148, 149, 150, 151,
        152, 168, 169, 170, 171, 172, 173, 180, 184, 185, 186, 187, 217, 218, 219, 220, 238};
    // The fixed seed makes std::mt19937 give the same sequence each time, so a round number in a
    // failure message leads back to the same board and program.
    std::mt19937 rng(1515);
    for (int round = 0; round < 200; ++round) {
        RobotWorld rw(20, 10);
        // The board is called "bot" because that text is also in the list given to HostileLines,
        // so a random teleport can name a board that exists.
        add_board(rw, 1, "bot");
        RandomBoardLimits limits;
        limits.max_robots = 6;
        limits.max_program = 200;
        make_random_board(*rw.world, rw.memory, rng, limits);
        Board& b = rw.world->board;
        // The random layers may hold any number of players, on top or beneath. All are cleared
        // before place_player adds one, so the later count tells what the commands did and not
        // what the generator left.
        for (size_t i = 0; i < LAYER_SIZE; ++i) {
            if (b.level_id[i] == PLAYER) b.level_id[i] = 0;
            if (b.under_id[i] == PLAYER) b.under_id[i] = 0;
        }
        // The random board has its own size, so the cell is taken modulo that size and not from
        // the 20 by 10 the world was made with.
        rw.place_player(static_cast<int>(rng() % b.header.board_width),
                        static_cast<int>(rng() % b.header.board_height));
        HostileLines lines{commands, {"n", "bot", "x", "ALL", "&x&&x", "", "e e", "score"}, 500};
        const std::vector<uint8_t> program = hostile_program(rng, lines);
        // Every third round the global robot, which has no cell, runs it too.
        const int s = add_hostile_robot(rw, rng, program, round % 3 == 0);
        // Slot 0 means that the robot was not added, so there is nothing to run this round.
        if (s == 0) continue;
        // Any sixteen-bit value, so parameters that refer to "x" may be huge or negative too.
        counter_table_write(*rw.world, "x", static_cast<int16_t>(rng()));
        rw.cycles(4);
        // The header is read after the cycles, because a teleport or restore may have made the
        // other board current, and its size is the one the player's position must fit.
        const Board& now = rw.world->board;
        const GameState& g = rw.world->game;
        EXPECT_LE(count(rw, PLAYER), 1) << round;
        EXPECT_LT(g.player_x, now.header.board_width) << round;
        EXPECT_LT(g.player_y, now.header.board_height) << round;
        // The same condition that chose the global robot above. A command that ends or destroys
        // the robot running it must not free this slot.
        if (round % 3 == 0) {
            ASSERT_EQ(rw.robot(GLOBAL_ROBOT).used, 1) << round;
        }
        // Taken as a reference to the whole array, so NAME_FIELD stays part of the type. A zero in
        // the last byte means that even the longest name ends inside its field.
        for (const char(&name)[NAME_FIELD] : rw.world->status_counters) {
            EXPECT_EQ(name[NAME_FIELD - 1], '\0');
        }
    }
}

}  // namespace
}  // namespace kw
