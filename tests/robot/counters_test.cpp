#include "robot/counters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/inventory.h"
#include "robot/command_table.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr const char* INVENTORY[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};

struct Counters : ::testing::Test {
    std::unique_ptr<World> world = std::make_unique<World>();
    Engine engine;
    Context ctx;
    std::vector<BuiltinEvent> events;
    std::vector<int> sounds;

    Counters() {
        for (int i = 0; i < 9; ++i) std::strcpy(world->counters[i].name, INVENTORY[i]);
        ctx.world = world.get();
        ctx.engine = &engine;
        engine.hooks.send_builtin_label = [this](Context&, int, BuiltinEvent e) {
            events.push_back(e);
        };
        engine.hooks.play_sfx = [this](Context&, int n) { sounds.push_back(n); };
        engine.hooks.stop_sfx = [this](Context&) { sounds.push_back(-1); };
    }
    int16_t get(const char* name) { return get_counter(ctx, name, 0); }
};

TEST_F(Counters, TableRules) {
    set_counter(ctx, "gems", -5, 0);
    EXPECT_EQ(world->counters[0].value, 0);
    set_counter(ctx, "MyVar", -5, 0);
    EXPECT_EQ(get("MYVAR"), -5);
    EXPECT_STREQ(world->counters[9].name, "MyVar");

    // An entry set to 0 is free: a new name takes it, the old name reads 0.
    set_counter(ctx, "myvar", 0, 0);
    set_counter(ctx, "OTHER", 7, 0);
    EXPECT_STREQ(world->counters[9].name, "OTHER");
    EXPECT_EQ(get("MYVAR"), 0);
    EXPECT_EQ(get("other"), 7);

    // Only the first 14 characters of a name count.
    set_counter(ctx, "ABCDEFGHIJKLMNOPQ", 3, 0);
    EXPECT_EQ(get("ABCDEFGHIJKLMN"), 3);

    // A full table drops the write.
    for (int i = 9; i < COUNTER_COUNT; ++i) world->counters[i].value = 1;
    set_counter(ctx, "NEWONE", 4, 0);
    EXPECT_EQ(get("NEWONE"), 0);
}

TEST_F(Counters, Saturation) {
    set_counter(ctx, "A", 32000, 0);
    inc_counter(ctx, "A", 1000, 0);
    EXPECT_EQ(get("A"), 32767);
    set_counter(ctx, "B", -32000, 0);
    dec_counter(ctx, "B", 1000, 0);
    EXPECT_EQ(get("B"), -32768);

    world->game.score = 4294967290u;
    inc_counter(ctx, "SCORE", 10, 0);
    EXPECT_EQ(world->game.score, 4294967295u);
    world->game.score = 3;
    dec_counter(ctx, "score", 10, 0);
    EXPECT_EQ(world->game.score, 0u);
    world->game.score = 70000;
    EXPECT_EQ(get("SCORE"), 4464);
    set_counter(ctx, "SCORE", -1, 0);
    EXPECT_EQ(world->game.score, 0xFFFFFFFFu);
}

TEST_F(Counters, HealthAndLivesClamp) {
    world->header.maximum_health = 200;
    world->header.maximum_lives = 99;
    set_counter(ctx, "HEALTH", 500, 0);
    EXPECT_EQ(world->counters[COUNTER_HEALTH].value, 200);
    set_counter(ctx, "Health", -20, 0);
    EXPECT_EQ(world->counters[COUNTER_HEALTH].value, 0);
    set_counter(ctx, "LIVES", -3, 0);
    EXPECT_EQ(world->counters[COUNTER_LIVES].value, 0);
    set_counter(ctx, "LIVES", 150, 0);
    EXPECT_EQ(world->counters[COUNTER_LIVES].value, 99);
}

TEST_F(Counters, HurtingThePlayer) {
    world->counters[COUNTER_HEALTH].value = 50;
    world->counters[COUNTER_INVINCO].value = 5;
    dec_counter(ctx, "HEALTH", 10, 0);
    EXPECT_EQ(world->counters[COUNTER_HEALTH].value, 50);
    EXPECT_TRUE(events.empty());

    world->counters[COUNTER_INVINCO].value = 0;
    dec_counter(ctx, "HEALTH", 0, 0);
    EXPECT_TRUE(events.empty());
    dec_counter(ctx, "HEALTH", 10, 0);
    EXPECT_EQ(world->counters[COUNTER_HEALTH].value, 40);
    EXPECT_EQ(events, (std::vector<BuiltinEvent>{EVENT_PLAYERHURT}));
}

TEST_F(Counters, RestartIfHurtMovesThePlayerBack) {
    Board& b = world->board;
    b.level_id.fill(0);
    b.under_id.fill(0);
    const int w = b.header.array_width;
    b.level_id[5 + 5 * w] = PLAYER;
    world->game.player_x = 5;
    world->game.player_y = 5;
    world->game.restart_x = 1;
    world->game.restart_y = 2;
    world->counters[COUNTER_HEALTH].value = 50;
    b.header.restart_if_hurt = 1;
    dec_counter(ctx, "HEALTH", 10, 0);
    EXPECT_EQ(world->counters[COUNTER_HEALTH].value, 40);
    EXPECT_EQ(world->game.player_x, 1);
    EXPECT_EQ(world->game.player_y, 2);
    EXPECT_EQ(b.level_id[1 + 2 * w], PLAYER);
    EXPECT_EQ(b.level_id[5 + 5 * w], SPACE);
    EXPECT_TRUE(engine.cycle.player_was_moved);

    // Already at the restart position: he stays, nothing is moved.
    engine.cycle.player_was_moved = false;
    dec_counter(ctx, "HEALTH", 10, 0);
    EXPECT_FALSE(engine.cycle.player_was_moved);
}

TEST_F(Counters, InvincibilityKeepsAndRestoresThePlayersColour) {
    uint8_t& color = world->things.id_chars[PLAYER_COLOR_ENTRY];
    color = 31;
    set_counter(ctx, "INVINCO", 113, 0);
    EXPECT_EQ(world->game.saved_player_color, 31);
    color = 99;  // flickering
    set_counter(ctx, "INVINCO", 50, 0);
    EXPECT_TRUE(sounds.empty());
    // Written below 0 counts as 0: invincibility ends.
    set_counter(ctx, "INVINCO", -4, 0);
    EXPECT_EQ(world->counters[COUNTER_INVINCO].value, 0);
    EXPECT_EQ(color, 31);
    EXPECT_EQ(sounds, (std::vector<int>{-1, 18}));
}

TEST_F(Counters, RobotsOwnCounters) {
    RobotRecord& r = world->board.robots[4];
    set_counter(ctx, "local", 12, 4);
    set_counter(ctx, "LoopCount", -2, 4);
    EXPECT_EQ(r.local_counter, 12);
    EXPECT_EQ(r.loop_count, -2);
    EXPECT_EQ(get_counter(ctx, "LOCAL", 4), 12);
    EXPECT_EQ(get_counter(ctx, "LOCAL", 5), 0);
    EXPECT_STREQ(world->counters[9].name, "");
}

// The built-ins: what each reads, and whether a write stores elsewhere or
// falls through to the table.
TEST_F(Counters, BuiltinReadsAndWrites) {
    World& w = *world;
    RobotRecord& r = w.board.robots[3];
    r.xpos = 10;
    r.ypos = 4;
    w.game.player_x = 7;
    w.game.player_y = 9;
    w.board.header.player_dirs = 0x21;
    struct Read {
        const char* name;
        int16_t value;
    } reads[] = {
        {"PLAYERDIST", 8},    {"horizpld", 3},   {"VERTPLD", 5},    {"THISX", 10},
        {"THISY", 4},         {"PLAYERX", 7},    {"playery", 9},    {"PLAYERFACEDIR", 2},
        {"PLAYERLASTDIR", 1}, {"BULLETTYPE", 1}, {"NOSUCHNAME", 0},
    };
    for (const Read& c : reads) EXPECT_EQ(get_counter(ctx, c.name, 3), c.value) << c.name;
    // The REL frame moves THISX and THISY.
    EXPECT_EQ(get_counter(ctx, "THISX", 3, REL_PLAYER), 3);
    set_counter(ctx, "YPOS", 1, 3);
    EXPECT_EQ(get_counter(ctx, "THISY", 3, REL_COUNTERS), 3);

    set_counter(ctx, "INPUTSIZE", 300, 3);
    EXPECT_EQ(w.board.header.input_length, 255);
    set_counter(ctx, "KEY", -1, 3);
    EXPECT_EQ(w.board.header.last_key, 255);
    set_counter(ctx, "KEY", 65, 3);
    EXPECT_EQ(get_counter(ctx, "key", 3), 65);
    set_counter(ctx, "BULLETTYPE", 7, 3);
    EXPECT_EQ(r.bullet_type, 2);
    set_counter(ctx, "PLAYERFACEDIR", 9, 3);
    set_counter(ctx, "PLAYERLASTDIR", -4, 3);
    EXPECT_EQ(w.board.header.player_dirs, 0x30);
    set_counter(ctx, "TIMERESET", 250, 3);
    EXPECT_EQ(w.board.header.time_limit, 250);
    set_counter(ctx, "SCROLLEDX", 12, 3);
    EXPECT_EQ(w.board.header.scroll_offset_x, 12);
    // None of these wrote the table.
    EXPECT_EQ(find_counter_entry(w, "KEY"), -1);
    EXPECT_EQ(find_counter_entry(w, "BULLETTYPE"), -1);

    // A built-in whose write is ordinary: the table entry then hides it.
    set_counter(ctx, "PLAYERDIST", 5, 3);
    EXPECT_EQ(get_counter(ctx, "PLAYERDIST", 3), 5);
    EXPECT_EQ(find_counter_entry(w, "playerdist"), 10);  // YPOS took 9
}

// The table's order and free entries through the index: a loaded table may
// hold a name twice (the lowest counts), and reusing a free entry makes the
// old name find its next holder.
TEST_F(Counters, IndexKeepsTheTablesOrder) {
    World& w = *world;
    std::strcpy(w.counters[20].name, "TWICE");
    w.counters[20].value = 0;
    std::strcpy(w.counters[30].name, "twice");
    w.counters[30].value = 8;
    reindex_counters(w);
    EXPECT_EQ(get("TWICE"), 0);      // entry 20, free but still named
    set_counter(ctx, "NEW1", 4, 0);  // takes entry 9
    for (int i = 10; i < 20; ++i) set_counter(ctx, ("FILL" + std::to_string(i)).c_str(), 1, 0);
    EXPECT_EQ(find_counter_entry(w, "FILL19"), 19);
    // Entry 20 is the lowest free one: the new name takes it, and TWICE is
    // then found in entry 30.
    set_counter(ctx, "TAKER", 2, 0);
    EXPECT_STREQ(w.counters[20].name, "TAKER");
    EXPECT_EQ(get("twice"), 8);
    EXPECT_EQ(get("TAKER"), 2);
    // Names longer than 14 characters meet on their first 14.
    set_counter(ctx, "ABCDEFGHIJKLMNxyz", 6, 0);
    EXPECT_EQ(get("abcdefghijklmnQQ"), 6);
    EXPECT_EQ(std::strlen(w.counters[21].name), 14u);
}

TEST_F(Counters, ExpandText) {
    set_counter(ctx, "A", 12, 0);
    set_counter(ctx, "NEG", -40, 0);
    set_counter(ctx, "ABCDEFGHIJKLMN", 3, 0);
    std::strcpy(world->board.header.input_text, "hello");
    const std::string hundred(100, 'x');
    struct Case {
        std::string text;
        std::string expanded;
    } cases[] = {
        {"X&A&Y", "X12Y"},
        {"50&&", "50&"},
        {"&B", "0"},
        {"&neg& left", "-40 left"},
        {"say &input&!", "say hello!"},
        {"&a", "12"},
        {"lone &", "lone &"},
        // The 14th name character ends the name; what follows is text, and an
        // "&" right after the name is taken with it.
        {"&ABCDEFGHIJKLMNOP&", "3OP&"},
        {"&ABCDEFGHIJKLMNOP&A&", "3OP12"},
        {"&ABCDEFGHIJKLMN&z", "3z"},
        {hundred, std::string(80, 'x')},
        {std::string(79, 'y') + "&A&", std::string(79, 'y') + "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(expand_text(ctx, c.text, 0).view()), c.expanded) << c.text;
    }
}

TEST_F(Counters, ParamValue) {
    set_counter(ctx, "N5", 5, 0);
    set_counter(ctx, "PICK", 99, 0);
    set_counter(ctx, "WHICH", 5, 0);
    RawParam immediate{false, 0xFFFE, {}, 3};
    EXPECT_EQ(param_value(ctx, immediate, PARAM_NUMBER, 0), -2);
    RawParam name{true, 0, "n&which&", 10};
    EXPECT_EQ(param_value(ctx, name, PARAM_NUMBER, 0), 5);
    RawParam label{true, 0, "PICK", 6};
    EXPECT_EQ(param_value(ctx, label, PARAM_STRING, 0), 0);  // no counter may stand there
}

}  // namespace
}  // namespace kw
