#include "game/inventory.h"
#include "robot/counters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/engine.h"
#include "screen/thing_catalogue.h"
#include "world/context.h"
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

}  // namespace
}  // namespace kw
