// The player's steps, touches and the cells that act on him, on the small
// board of the push tests with the program's hooks.
#include "game/player.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game/game_cycle.h"
#include "game/inventory.h"
#include "screen/keyboard.h"
#include "tests/game/board_fixture.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Answers the questions from a list (No when it runs out) and records them
// and the scrolls read.
class RecordingPrompts : public PlayerPrompts {
public:
    // The question is stored before the empty check, so one that gets the default No is still on
    // record. It is kept as a std::string, because the view may point at text that is gone once
    // the call returns.
    bool ask_yes_no(Context&, std::string_view question) override {
        questions.emplace_back(question);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // A mode is noted only when the context has a keyboard, so modes can be shorter than read and
    // the two lists cannot always be matched by index.
    void read_scroll(Context& ctx, int slot, bool sign) override {
        read.push_back({slot, sign});
        if (ctx.keyboard) modes.push_back(ctx.keyboard->key_mode());
    }

    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::pair<int, bool>> read;
    std::vector<int> modes;  // the keyboard's mode while a scroll is read
};

// The steps go through player_move with the prompts above in the engine's place for questions.
// Base members such as engine and t are already built when this constructor runs, so it can hook
// prompts in. Each test starts with him at (5, 5), which makes (6, 5) the cell a first move east
// meets.
class PlayerTest : public BoardFixture {
protected:
    RecordingPrompts prompts;

    PlayerTest() {
        engine.prompts = &prompts;
        put_player_at(5, 5);
    }
    int16_t count(const char* name) { return engine_counter(ctx(), name); }
    // The value is narrowed to 16 bits without a check, so callers must stay within int16_t; 32767
    // is the largest value the tests pass.
    void set_count(const char* name, int v) {
        set_engine_counter(ctx(), name, static_cast<int16_t>(v));
    }
    int move(int dir) { return player_move(ctx(), dir); }
    std::pair<int, int> at() const { return {t.world->game.player_x, t.world->game.player_y}; }
    // 127 marks an empty slot, so each slot with another value counts as a key, whatever its
    // colour.
    int keys_held() const {
        int n = 0;
        for (uint8_t k : t.world->game.keys) n += k != 127;
        return n;
    }
    // With a colour other than 127 in each slot there is no room for another key, which is how the
    // tests make him unable to pick one up.
    void fill_keys(uint8_t color) { world().game.keys.fill(color); }
    // Another board in the store; this one stays current as it was.
    void add_board(int n) {
        // The order matters: new_board puts the new board in the current board's place, so this
        // one has to be stored first and then fetched back with switch_board(0).
        t.store.store_current();
        t.store.new_board(n, false);
        t.store.switch_board(0);
    }
};

TEST_F(PlayerTest, WalkingOverFloorKeepsWhatHeCoversAndRecordsTheDirection) {
    set(6, 5, {CARPET, 4, 0});
    // The result is 0 when he takes the step and 1 when the thing keeps him from stepping. It does
    // not tell whether he moved: a transport gives 1 although it has carried him off.
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(at(), std::make_pair(6, 5));
    EXPECT_EQ(level(6, 5), (Cell{PLAYER, 0, 0}));
    EXPECT_EQ(under(6, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(level(5, 5), EMPTY_CELL);
    // The low four bits hold the direction plus one, which leaves 0 free for "not moving". They
    // are masked out because the upper bits carry other flags that a step must not be judged by.
    EXPECT_EQ(board().header.player_dirs & 0x0F, DIR_EAST + 1);
    // A wall does not let him through and changes nothing.
    set(7, 5, {SOLID, 7, 0});
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(at(), std::make_pair(6, 5));
    EXPECT_EQ(under(6, 5), (Cell{CARPET, 4, 0}));
}

TEST_F(PlayerTest, AGemOnCarpetLeavesHimOnTheCarpet) {
    set(6, 5, {GEM, 10, 0});
    set_under(6, 5, {CARPET, 4, 0});
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(count("GEMS"), 1);
    EXPECT_EQ(world().game.score, 1u);
    EXPECT_EQ(level(6, 5).id, PLAYER);
    // The gem leaves the upper layer before he steps in, so he covers the carpet that lay beneath
    // it and not the gem.
    EXPECT_EQ(under(6, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(sounds, std::vector<int>{0});
}

// Each item with its counter below and at its maximum: the counter rules cap
// it and the item is taken all the same.
TEST_F(PlayerTest, ItemsRaiseTheirCountersUpToTheirMaxima) {
    // The maxima differ: 200 for HEALTH, 99 for LIVES, 32767 for the others here. AMMO at 32700
    // plus 255 would be 32955, more than 16 bits can hold, so the sum has to be capped before it
    // is stored. A pouch holds two amounts in units of five: 0x21 is 1 * 5 gems from the low four
    // bits and 2 * 5 coins from the high ones.
    struct Row {
        uint8_t id, param;
        const char* counter;
        int start, expected, sound;
    } rows[] = {
        {GEM, 0, "GEMS", 4, 5, 0},
        {GEM, 0, "GEMS", 32767, 32767, 0},
        {MAGIC_GEM, 0, "HEALTH", 100, 101, 1},
        {MAGIC_GEM, 0, "HEALTH", 200, 200, 1},
        {HEALTH, 30, "HEALTH", 100, 130, 2},
        {HEALTH, 255, "HEALTH", 100, 200, 2},
        {AMMO, 10, "AMMO", 0, 10, 3},
        {AMMO, 255, "AMMO", 32700, 32767, 3},
        {COIN, 0, "COINS", 32767, 32767, 4},
        {LIFE, 0, "LIVES", 3, 4, 5},
        {LIFE, 0, "LIVES", 99, 99, 5},
        {POUCH, 0x21, "GEMS", 0, 5, 38},
        {POUCH, 0x21, "COINS", 0, 10, 38},
        {BOMB, 0, "LOBOMBS", 2, 3, 6},
        {BOMB, 1, "HIBOMBS", 32767, 32767, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(thing_name(r.id)) + " " + r.counter + " " +
                     std::to_string(r.start));
        // The step of the row before left him on (6, 5), so he goes back before that cell gets its
        // next item.
        put_player_at(5, 5);
        set(6, 5, {r.id, 7, r.param});
        // The counters live on from row to row, so each row sets its own start value.
        set_count(r.counter, r.start);
        sounds.clear();
        EXPECT_EQ(move(DIR_EAST), 0);
        EXPECT_EQ(count(r.counter), r.expected);
        EXPECT_EQ(at(), std::make_pair(6, 5));
        EXPECT_EQ(sounds, std::vector<int>{r.sound});
    }
    // Two bomb rows follow the last pouch, so this also shows that collecting a bomb leaves the
    // message line alone.
    EXPECT_STREQ(message(), "The pouch contains 5 gems and 10 coins.");
}

TEST_F(PlayerTest, AnUncollectedBombIsLitWhereItLies) {
    // With collect_bombs at 0 the bomb is not picked up but lit in its place. The colour stays,
    // the parameter goes from 3 to 128 (bit 7 alone), and the result 1 shows that the bomb keeps
    // him out.
    board().header.collect_bombs = 0;
    set(6, 5, {BOMB, 8, 3});
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(level(6, 5), (Cell{LIT_BOMB, 8, 128}));
    EXPECT_EQ(sounds, std::vector<int>{33});
}

// Keys, locks, doors and gates, with the key of their colour held or not.
TEST_F(PlayerTest, KeysLocksDoorsAndGates) {
    // A door or gate that opens still gives 1, since opening takes the whole move and he walks
    // through on a later one; a lock gives way at once and gives 0. A matching key is used up, so
    // keys_after drops to 0, while an unlocked gate leaves the key of colour 3 alone. Bit 3 of a
    // door's parameter is its lock, and a gate is locked by parameter 1.
    struct Row {
        const char* name;
        Cell thing;
        int key;  // the colour held, -1 none, 16 every slot full of colour 1
        Cell after;
        int keys_after;
        int result;
        const char* message;
        std::vector<int> sounds;
    } rows[] = {
        {"key taken", {KEY, 0x1E, 0}, -1, {PLAYER, 0, 0}, 1, 0, "You grab the key.", {8}},
        {"key, slots full",
         {KEY, 0x1E, 0},
         16,
         {KEY, 0x1E, 0},
         16,
         1,
         "You can't carry any more keys!",
         {9}},
        {"lock with key", {LOCK, 0x0E, 0}, 14, {PLAYER, 0, 0}, 0, 0, "You open the lock.", {10}},
        {"lock without",
         {LOCK, 0x0E, 0},
         3,
         {LOCK, 0x0E, 0},
         1,
         1,
         "You need an appropriate key!",
         {11}},
        // The key is the colour's low four bits: 0x3E opens with 14.
        {"locked door with key",
         {DOOR, 0x3E, 8},
         14,
         {SPACE, 7, 0},
         0,
         1,
         "You unlock and open the door.",
         {20}},
        {"locked door without",
         {DOOR, 0x0E, 8},
         13,
         {DOOR, 0x0E, 8},
         1,
         1,
         "The door is locked!",
         {19}},
        {"unlocked door", {DOOR, 0x0E, 0}, -1, {SPACE, 7, 0}, 0, 1, "You open the door.", {20}},
        {"locked gate with key",
         {GATE, 0x0C, 1},
         12,
         {OPEN_GATE, 0x0C, 22},
         0,
         1,
         "You unlock and open the gate.",
         {15}},
        {"locked gate without",
         {GATE, 0x0C, 1},
         -1,
         {GATE, 0x0C, 1},
         0,
         1,
         "The gate is locked!",
         {14}},
        {"unlocked gate",
         {GATE, 0x0C, 0},
         3,
         {OPEN_GATE, 0x0C, 22},
         1,
         1,
         "You open the gate.",
         {15}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        put_player_at(5, 5);
        world().game.keys.fill(127);
        // 16 lies outside the colours 0 to 15, so it can serve as a marker here. It is also the
        // number of slots, which is why keys_after is 16 in that row.
        if (r.key == 16) fill_keys(1);
        // The key goes into slot 4 with empty slots before it, so the search for a matching key
        // must not stop at the first empty slot.
        if (r.key >= 0 && r.key < 16) world().game.keys[4] = static_cast<uint8_t>(r.key);
        set(6, 5, r.thing);
        set(6, 4, EMPTY_CELL);
        sounds.clear();
        EXPECT_EQ(move(DIR_EAST), r.result);
        // An opened door leaves plain space behind and swings north into (6, 4). That cell is
        // emptied for each row so that the door has somewhere to go.
        EXPECT_EQ(level(6, 5), r.after);
        EXPECT_EQ(keys_held(), r.keys_after);
        EXPECT_STREQ(message(), r.message);
        EXPECT_EQ(sounds, r.sounds);
    }
    // The taken key went into the first empty slot as its colour's low bits.
    put_player_at(5, 5);
    world().game.keys.fill(127);
    world().game.keys[0] = 3;
    set(6, 5, {KEY, 0x1E, 0});
    move(DIR_EAST);
    // 0x1E has the low four bits 0xE, which is 14, and slot 0 is already taken by colour 3, so the
    // key lands in slot 1.
    EXPECT_EQ(world().game.keys[1], 14);
}

TEST_F(PlayerTest, ADoorSwingsTheWayItsBitsSayAndABlockedOneStaysAPlainClosedDoor) {
    // bits 0..2: 0 north, 1 west, 2 north, 3 east, 4 south, 5 west, 6 south, 7 east
    const std::pair<int, int> to[8] = {{10, 9},  {9, 10}, {10, 9},  {11, 10},
                                       {10, 11}, {9, 10}, {10, 11}, {11, 10}};
    // Values below 8 leave bit 3, the lock, clear, so no key is needed and only the direction
    // varies.
    for (uint8_t bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(int(bits));
        // Without this the open door from the round before would still stand on the board, perhaps
        // in a cell the next door needs.
        clear_layers(board());
        // Two cells south of the door he is clear of all the cells it can swing into, (10, 11)
        // included. He is then not next to the door, so the touch is made directly and not by a
        // move.
        put_player_at(10, 12);
        set(10, 10, {DOOR, 6, bits});
        EXPECT_EQ(touch_thing(ctx(), 10, 10, DIR_NORTH), TOUCH_STAYS);
        // The open door keeps the closed one's colour and bits. With bits 4, for example, it goes
        // from (10, 10) south to (10, 11) and its parameter stays 4.
        EXPECT_EQ(level(to[bits].first, to[bits].second), (Cell{OPEN_DOOR, 6, bits}));
        EXPECT_EQ(level(10, 10).id, SPACE);
    }
    clear_layers(board());
    put_player_at(5, 6);
    set(5, 5, {DOOR, 0x0E, 8});  // locked, swings north
    set(5, 4, {SOLID, 7, 0});
    world().game.keys[0] = 14;
    sounds.clear();
    EXPECT_EQ(move(DIR_NORTH), 1);
    // The lock is undone before the way is tried: the parameter falls from 8 to 0 and the key is
    // spent although the door cannot move. Later touches then need no key, only a free cell at (5,
    // 4).
    EXPECT_EQ(level(5, 5), (Cell{DOOR, 0x0E, 0}));
    EXPECT_EQ(keys_held(), 0);
    EXPECT_STREQ(message(), "The door is blocked from opening!");
    EXPECT_EQ(sounds, std::vector<int>{19});
}

// The low four bits of the parameter say what is inside and the high four how much. Most amounts
// count in fives: 0x32 is 3 * 5 = 15 coins and 0xFA is 15 * 5 = 75 bombs. Lives count singly, so
// 0x23 adds 2 to the 7 he has. For the key in 0x31 the 3 is its colour. The GEMS value in that row
// only shows that no gems come with it.
TEST_F(PlayerTest, ChestContents) {
    struct Row {
        uint8_t param;
        const char* counter;
        int expected;
        const char* message;
        uint8_t param_after;
    } rows[] = {
        {0x32, "COINS", 15, "Inside the chest you find 15 coins.", 0},
        {0x13, "LIVES", 8, "Inside the chest you find 1 free life.", 0},
        {0x23, "LIVES", 9, "Inside the chest you find 2 free lives.", 0},
        {0x44, "AMMO", 20, "Inside the chest you find 20 rounds of ammo.", 0},
        {0x55, "GEMS", 25, "Inside the chest you find 25 gems.", 0},
        {0x16, "HEALTH", 105, "Inside the chest you find 5 health.", 0},
        {0x29, "LOBOMBS", 10, "Inside the chest you find 10 low strength bombs.", 0},
        {0xFA, "HIBOMBS", 75, "Inside the chest you find 75 high strength bombs.", 0},
        {0x31, "GEMS", 0, "Inside the chest you find a key.", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.param));
        put_player_at(5, 5);
        set_count("HEALTH", 100);
        set_count("LIVES", 7);
        set(6, 5, {CHEST, 6, r.param});
        sounds.clear();
        // A chest blocks him whether or not he takes what is in it. Emptying it sets the parameter
        // to 0 and leaves the chest and its colour in place.
        EXPECT_EQ(move(DIR_EAST), 1);
        EXPECT_EQ(count(r.counter), r.expected);
        EXPECT_STREQ(message(), r.message);
        EXPECT_EQ(level(6, 5), (Cell{CHEST, 6, r.param_after}));
        EXPECT_EQ(sounds, std::vector<int>{41});
        // These go back to 0 after each row, so a row's expected value is simply the amount found.
        // HEALTH and LIVES are set at the top of the loop instead, because they need a start
        // value.
        for (const char* c : {"COINS", "AMMO", "GEMS", "LOBOMBS", "HIBOMBS"}) set_count(c, 0);
    }
    // The key from 0x31 has colour 3, the high four bits, and went into the first slot because all
    // were empty.
    EXPECT_EQ(world().game.keys[0], 3);

    // An empty chest only sounds.
    sounds.clear();
    set(6, 5, {CHEST, 6, 0});
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(sounds, std::vector<int>{40});
}

TEST_F(PlayerTest, AChestsKeyWithEverySlotFullStaysInTheChest) {
    fill_keys(1);
    set(6, 5, {CHEST, 6, 0x31});
    EXPECT_EQ(move(DIR_EAST), 1);
    // The parameter is left whole, so the key is not lost and can be fetched once a slot is free.
    EXPECT_EQ(level(6, 5).param, 0x31);
    EXPECT_STREQ(message(), "Inside the chest is a key, but you can't carry any more keys!");
}

TEST_F(PlayerTest, AChestsPotionOrRingIsAskedAbout) {
    set_count("HEALTH", 100);
    set(6, 5, {CHEST, 6, 0x47});  // a potion of healing 50
    // Assigning the list replaces whatever was left in it, so each move starts with exactly the
    // answer meant for it.
    prompts.answers = {false};
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(level(6, 5).param, 0x47);
    EXPECT_EQ(count("HEALTH"), 100);
    set(6, 5, {CHEST, 6, 0x48});  // a ring of the same
    prompts.answers = {true};
    sounds.clear();
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(level(6, 5), (Cell{CHEST, 6, 0}));
    // In 0x47 and 0x48 the low four bits tell potion (7) from ring (8), and the high four hold the
    // effect. Effect 4 heals 50, so 100 becomes 150, just as for a potion lying on the board.
    EXPECT_EQ(count("HEALTH"), 150);
    EXPECT_EQ(world().game.score, 5u);
    EXPECT_STREQ(message(), "* Healing *");
    // Sound 41 is the chest's, as for other contents, and 39 follows from the effect itself, so
    // the chest is heard before the potion or ring works.
    EXPECT_EQ(sounds, (std::vector<int>{41, 39}));
    EXPECT_EQ(prompts.questions,
              (std::vector<std::string>{"Inside the chest you find a potion. Drink it?",
                                        "Inside the chest you find a ring. Wear it?"}));
    // Without anyone to ask, the answer is No.
    engine.prompts = nullptr;
    set(6, 5, {CHEST, 6, 0x47});
    move(DIR_EAST);
    EXPECT_EQ(level(6, 5).param, 0x47);
}

// Effects 2 and 12 are left out because they fill the board at random; the next test covers them.
// Each remaining effect runs on the same five things, and every result is checked in every row, so
// an effect that also did another's work would show.
TEST_F(PlayerTest, PotionEffects) {
    struct Row {
        uint8_t effect;
        const char* message;
    } rows[] = {
        {0, "* No effect *"},       {1, "* Invinco *"},         {3, "* Healing *"},
        {4, "* Healing *"},         {5, "* Poison *"},          {6, "* Blind *"},
        {7, "* Kill enemies *"},    {8, "* Firewalking *"},     {9, "* Detonate *"},
        {10, "* Banish dragons *"}, {11, "* Summon dragons *"}, {13, "* Freeze time *"},
        {14, "* Wind *"},           {15, "* Slow time *"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.effect));
        clear_layers(board());
        GameState& g = world().game;
        // The timers and counters outlive clear_layers, so they are reset here; otherwise an
        // effect's 200 would still be there in later rows.
        g.blind_timer = g.firewalker_timer = g.freeze_timer = g.wind_timer = g.slow_timer = 0;
        set_count("INVINCO", 0);
        set_count("HEALTH", 100);
        labels.clear();
        put_player_at(5, 5);
        set(6, 5, {POTION, 9, r.effect});
        set(1, 1, {DRAGON, 2, 0});
        set(2, 1, {SNAKE, 2, 0});
        set(3, 1, {BULLET_GUN, 2, 0});
        set(4, 1, {BOMB, 8, 1});
        set(5, 1, {BOMB, 8, 0});
        EXPECT_EQ(move(DIR_EAST), 0);
        EXPECT_STREQ(message(), r.message);
        // Effect 3 heals 10, effect 4 heals 50 and effect 5 takes 10, each from the 100 set above.
        const int health = r.effect == 3 ? 110 : r.effect == 4 ? 150 : r.effect == 5 ? 90 : 100;
        EXPECT_EQ(count("HEALTH"), health);
        EXPECT_EQ(count("INVINCO"), r.effect == 1 ? 113 : 0);
        // Both sides are booleans. For effect 1 the list must be exactly this one label; for the
        // others it must merely not be that list.
        EXPECT_EQ(r.effect == 1, (labels == std::vector<Label>{{0, EVENT_INVINCO}}));
        EXPECT_EQ(g.blind_timer, r.effect == 6 ? 200 : 0);
        EXPECT_EQ(g.firewalker_timer, r.effect == 8 ? 200 : 0);
        EXPECT_EQ(g.freeze_timer, r.effect == 13 ? 200 : 0);
        EXPECT_EQ(g.wind_timer, r.effect == 14 ? 200 : 0);
        EXPECT_EQ(g.slow_timer, r.effect == 15 ? 200 : 0);
        // Effect 7 clears the creature away. Effect 10 turns only the dragon into a ghost, in its
        // own colour 2. Effect 11 makes a fresh dragon of colour 4 out of the dragon and the snake
        // alike.
        const Cell dragon = r.effect == 7    ? EMPTY_CELL
                            : r.effect == 10 ? Cell{GHOST, 2, 0x33}
                            : r.effect == 11 ? Cell{DRAGON, 4, 0x66}
                                             : Cell{DRAGON, 2, 0};
        EXPECT_EQ(level(1, 1), dragon);
        const Cell snake = r.effect == 7    ? EMPTY_CELL
                           : r.effect == 11 ? Cell{DRAGON, 4, 0x66}
                                            : Cell{SNAKE, 2, 0};
        EXPECT_EQ(level(2, 1), snake);
        // The gun stays as it is in every row, so neither killing enemies nor summoning dragons
        // may count it among the creatures.
        EXPECT_EQ(level(3, 1), (Cell{BULLET_GUN, 2, 0}));
        // The high four bits of an explosion's parameter are its size: 4 for the high strength
        // bomb with parameter 1, 2 for the low strength one with parameter 0.
        EXPECT_EQ(level(4, 1), (r.effect == 9 ? Cell{EXPLOSION, 0xEF, 0x40} : Cell{BOMB, 8, 1}));
        EXPECT_EQ(level(5, 1), (r.effect == 9 ? Cell{EXPLOSION, 0xEF, 0x20} : Cell{BOMB, 8, 0}));
        // Each potion is worth 5 points and the score is not reset, so it grows with the row
        // number: the third row expects 15. The subtraction gives the row's index only because r
        // is a reference into rows; a copy would make it meaningless.
        EXPECT_EQ(world().game.score, 5u * (&r - rows + 1));
    }
}

TEST_F(PlayerTest, BlastAndAvalancheFillOpenGroundAtTheirRatesAndNothingElse) {
    for (uint8_t effect : {uint8_t{2}, uint8_t{12}}) {
        SCOPED_TRACE(int(effect));
        clear_layers(board());
        put_player_at(0, 0);
        set(1, 0, {POTION, 9, effect});
        for (int x = 0; x < WIDTH; ++x) set(x, 19, {STAIRS, 7, 0});  // entrances never
        // Outside the board's used area nothing changes.
        set(WIDTH, 0, EMPTY_CELL);
        move(DIR_EAST);
        const uint8_t made = effect == 2 ? EXPLOSION : BOULDER;
        int n = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const Cell c = level(x, y);
                if (c.id != made) continue;
                ++n;
                // The scan covers 100 by 100 cells and not just the board, so a fill that ran past
                // the used area would be found. The limit is HEIGHT - 1 because the bottom row is
                // all stairs, which must survive.
                EXPECT_TRUE(x < WIDTH && y < HEIGHT - 1) << x << "," << y;
                if (effect == 2) {
                    EXPECT_EQ(c.color, 0xEF);
                    EXPECT_GE(c.param >> 4, 2);
                    EXPECT_LE(c.param >> 4, 6);
                } else {
                    EXPECT_EQ(c.color, 7);
                }
            }
        }
        // About 570 open cells: 1/50 gives ~11, 1/18 ~32.
        const int expected = (WIDTH * (HEIGHT - 1) - 2) / (effect == 2 ? 50 : 18);
        // The fill is random, so the bounds are wide: with 11 expected, any count from 4 to 32
        // passes. The 2 taken off the open cells are his own and the potion's.
        EXPECT_GT(n, expected / 3);
        EXPECT_LT(n, expected * 3);
    }
}

TEST_F(PlayerTest, PoisonOnABoardThatRestartsRemovesThePotionAndKeepsHimOut) {
    board().header.restart_if_hurt = 1;
    world().game.restart_x = 1;
    world().game.restart_y = 1;
    set(6, 5, {RING, 9, 5});
    // The poison hurts him in the middle of his step, and the restart moves him to (1, 1). The
    // step must then be given up, or he would be put on the ring's cell after all. The ring is
    // gone all the same, so it cannot work twice.
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(level(6, 5), EMPTY_CELL);
    EXPECT_EQ(at(), std::make_pair(1, 1));
    EXPECT_EQ(count("HEALTH"), 90);
}

// Walking into things that hurt.
TEST_F(PlayerTest, HurtsAndCreatures) {
    // Here "after" is what (6, 5) holds once the move is over and "stepped" says whether he stands
    // there. Creatures that die of the touch let him in, unless the hurt has sent him to the
    // restart position. The dragon, the spike and a ghost with bit 3 set survive and keep him out.
    // For fish and slimeblobs bit 6 (0x40) is what makes them hurt.
    struct Row {
        const char* name;
        Cell thing;
        bool restart;
        bool hurt;
        Cell after;
        bool stepped;
        std::vector<int> sounds;
    } rows[] = {
        {"snake", {SNAKE, 2, 0}, false, true, {PLAYER, 0, 0}, true, {21}},
        {"snake, restart", {SNAKE, 2, 0}, true, true, EMPTY_CELL, false, {21}},
        {"spike", {SPIKE, 7, 0}, false, true, {SPIKE, 7, 0}, false, {21}},
        {"bullet", {BULLET, 15, 0}, false, true, {PLAYER, 0, 0}, true, {21}},
        {"dragon", {DRAGON, 4, 0}, false, true, {DRAGON, 4, 0}, false, {21}},
        {"ghost", {GHOST, 7, 0}, false, true, {PLAYER, 0, 0}, true, {21}},
        {"invincible ghost", {GHOST, 7, 8}, false, true, {GHOST, 7, 8}, false, {21}},
        {"ghost, restart", {GHOST, 7, 0}, true, true, EMPTY_CELL, false, {21}},
        {"fish that hurts", {FISH, 1, 0x40}, false, true, {PLAYER, 0, 0}, true, {21}},
        {"fish", {FISH, 1, 0}, false, false, {FISH, 1, 0}, false, {}},
        {"slimeblob that hurts",
         {SLIMEBLOB, 2, 0x40},
         false,
         true,
         {BREAKAWAY, 2, 0x40},
         false,
         {21}},
        {"invincible slimeblob",
         {SLIMEBLOB, 2, 0x80},
         false,
         false,
         {SLIMEBLOB, 2, 0x80},
         false,
         {}},
        {"thief", {THIEF, 2, 0}, false, false, {THIEF, 2, 0}, false, {44}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        board().header.restart_if_hurt = r.restart;
        put_player_at(5, 5);
        world().game.restart_x = 1;
        world().game.restart_y = 1;
        set_count("HEALTH", 100);
        set_count("GEMS", 3);
        set(6, 5, r.thing);
        sounds.clear();
        move(DIR_EAST);
        const int damage = world().things.id_damage[r.thing.id];
        if (r.hurt) {
            // A damage of 0 in the table would let the health check below pass without any hurt,
            // so it is ruled out first.
            EXPECT_GT(damage, 0);
        }
        EXPECT_EQ(count("HEALTH"), r.hurt ? 100 - damage : 100);
        EXPECT_EQ(level(6, 5), r.after);
        // A step onto the cell comes first; failing that he is at the restart position if the row
        // has one, or still where he began.
        const auto expected_at = r.stepped   ? std::make_pair(6, 5)
                                 : r.restart ? std::make_pair(1, 1)
                                             : std::make_pair(5, 5);
        EXPECT_EQ(at(), expected_at);
        EXPECT_EQ(sounds, r.sounds);
    }
    EXPECT_EQ(count("GEMS"), 2);  // the thief with bit 7 clear took one
    set(6, 5, {THIEF, 2, 0x80});
    move(DIR_EAST);
    EXPECT_EQ(count("GEMS"), 0);  // ... one with it set two, and GEMS stops at 0
    // A restart position on the ghost itself: the hurt puts him there, and
    // the ghost's removal does not take him away again.
    board().header.restart_if_hurt = 1;
    put_player_at(5, 5);
    world().game.restart_x = 6;
    world().game.restart_y = 5;
    set(6, 5, {GHOST, 7, 0});
    move(DIR_EAST);
    EXPECT_EQ(level(6, 5).id, PLAYER);
    EXPECT_EQ(at(), std::make_pair(6, 5));
    // A creature that hurts and dies over Goop leaves him out of the Goop.
    board().header.restart_if_hurt = 0;
    put_player_at(5, 5);
    set(6, 5, {SNAKE, 2, 0});
    set_under(6, 5, {GOOP, 7, 0});
    move(DIR_EAST);
    // When the snake dies its cell shows what lay under it, and that is Goop, which he cannot
    // enter.
    EXPECT_EQ(level(6, 5), (Cell{GOOP, 7, 0}));
    EXPECT_EQ(at(), std::make_pair(5, 5));
}

TEST_F(PlayerTest, OtherTouches) {
    set(6, 5, {FOREST, 2, 0});
    EXPECT_EQ(move(DIR_EAST), 0);
    // The forest becomes floor of the same colour as he steps in, and he covers that floor. With
    // forest_to_floor at 0, as below, it leaves an empty cell instead.
    EXPECT_EQ(under(6, 5), (Cell{FLOOR, 2, 0}));
    board().header.forest_to_floor = 0;
    set(7, 5, {FOREST, 2, 0});
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(under(7, 5), EMPTY_CELL);

    set(8, 5, {INVIS_WALL, 3, 9});
    EXPECT_EQ(move(DIR_EAST), 1);
    // The wall becomes visible with its colour and parameter kept. It still blocks him, so he
    // stays at (7, 5) and the following things are all placed at (8, 5).
    EXPECT_EQ(level(8, 5), (Cell{NORMAL, 3, 9}));
    EXPECT_STREQ(message(), "Oof! You ran into an invisible wall.");

    set(8, 5, {GOOP, 7, 0});
    labels.clear();
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_STREQ(message(), "There is goop in your way!");
    EXPECT_EQ(labels, (std::vector<Label>{{0, EVENT_GOOPTOUCHED}}));

    set(8, 5, {MINE, 7, 0x35});
    EXPECT_EQ(move(DIR_EAST), 1);
    // Only the high four bits of the mine's parameter go into the explosion: 0x35 gives 0x30.
    EXPECT_EQ(level(8, 5), (Cell{EXPLOSION, 7, 0x30}));
    set(8, 5, {EYE, 7, 0x3F});
    EXPECT_EQ(move(DIR_EAST), 1);
    // An eye keeps its size one bit lower than an explosion does, so the value is doubled and then
    // masked: 0x3F * 2 is 0x7E, and 0x7E & 0x70 is 0x70.
    EXPECT_EQ(level(8, 5), (Cell{EXPLOSION, 7, 0x70 & (0x3F * 2)}));

    set(8, 5, {ENERGIZER, 7, 0});
    labels.clear();
    EXPECT_EQ(move(DIR_EAST), 0);
    // The energizer gives the same 113 and sends the same label as potion effect 1, but he walks
    // onto its cell at once.
    EXPECT_EQ(count("INVINCO"), 113);
    EXPECT_STREQ(message(), "Energize!");
    EXPECT_EQ(labels, (std::vector<Label>{{0, EVENT_INVINCO}}));
}

TEST_F(PlayerTest, RobotsAreToldOfTheTouchAndAPushableOneIsPushed) {
    const int slot = add_robot(6, 5);
    labels.clear();
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_TOUCH}}));
    // He walks east and so stands on the robot's west side; the robot records the side he came
    // from, not the way he was going.
    EXPECT_EQ(board().robots[slot].last_touch_dir, 4);  // from the west
    set(6, 5, EMPTY_CELL);
    const int pushable = add_robot(5, 4, PUSHABLE_ROBOT);
    labels.clear();
    EXPECT_EQ(move(DIR_NORTH), 0);
    EXPECT_EQ(level(5, 3).id, PUSHABLE_ROBOT);
    EXPECT_EQ(at(), std::make_pair(5, 4));
    ASSERT_FALSE(labels.empty());
    // Only the first label is checked: the touch has to be told before the push, and the push may
    // send labels of its own.
    EXPECT_EQ(labels[0], (Label{pushable, EVENT_TOUCH}));
}

TEST_F(PlayerTest, ScrollsAndSignsAreRead) {
    // The keyboard types while the text is up and is the game's afterwards.
    Keyboard keyboard(t.platform.input);
    keyboard.install_keyboard(false);
    keyboard.set_key_mode(KEY_MODE_GAME);
    ctx().keyboard = &keyboard;
    const int scroll = find_free_scroll(board(), true);
    set(6, 5, {SCROLL, 15, static_cast<uint8_t>(scroll)});
    // Asking twice must give two different records, or the scroll and the sign would share one and
    // the check of what was read could not tell them apart.
    const int sign = find_free_scroll(board(), true);
    set(5, 4, {SIGN, 15, static_cast<uint8_t>(sign)});
    // A sign stays and blocks him, while a scroll is used up by reading and he steps onto its
    // cell.
    EXPECT_EQ(move(DIR_NORTH), 1);
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(prompts.read, (std::vector<std::pair<int, bool>>{{sign, true}, {scroll, false}}));
    EXPECT_EQ(level(5, 4).id, SIGN);
    EXPECT_EQ(at(), std::make_pair(6, 5));
    EXPECT_EQ(board().scrolls[scroll].used, 0);  // the read scroll's record is free again
    EXPECT_EQ(sounds, (std::vector<int>{47, 47}));
    EXPECT_EQ(prompts.modes, (std::vector<int>{KEY_MODE_NORMAL, KEY_MODE_NORMAL}));
    EXPECT_EQ(keyboard.key_mode(), KEY_MODE_GAME);
    // The keyboard is local to this test and the context outlives it, so the pointer is cleared
    // before the keyboard is destroyed.
    ctx().keyboard = nullptr;
}

TEST_F(PlayerTest, PushingALine) {
    set(6, 5, {BOULDER, 7, 0});
    set(7, 5, {CRATE, 6, 0});
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(row(5, 5, 8), "Space Player Boulder Crate");
    set(9, 5, {SOLID, 7, 0});
    // The solid at (9, 5) leaves the crate no room, so the whole line stays put; a push moves all
    // of it or nothing.
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(row(5, 5, 9), "Space Player Boulder Crate Solid");
    // A SliderEW goes only east and west.
    set(6, 4, {SLIDER_EW, 7, 0});
    EXPECT_EQ(move(DIR_NORTH), 1);
}

TEST_F(PlayerTest, EdgeExitsSetTheChangeAtTheOppositeEdge) {
    // The target board has to exist in the store, because an exit to a missing one, like 77 below,
    // counts as no exit.
    add_board(3);
    Board& b = board();
    // Here a and bb are the arrival position: leaving west from row 7 asks for (399, 7), leaving
    // east for (0, 7). The 399 and 199 are fixed numbers for the far edge and do not come from
    // this board's size.
    struct Row {
        int dir, x, y;
        int a, bb;
    } rows[] = {
        {DIR_WEST, 0, 7, 399, 7},
        {DIR_EAST, WIDTH - 1, 7, 0, 7},
        {DIR_NORTH, 4, 0, 4, 199},
        {DIR_SOUTH, 4, HEIGHT - 1, 4, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dir);
        put_player_at(r.x, r.y);
        engine.cycle.pending = PendingChange{};
        b.header.board_exits[r.dir] = 3;
        // The move only asks for the change by filling in pending; the board itself is not
        // switched here. A default PendingChange has board -1, meaning none is asked for.
        EXPECT_EQ(move(r.dir), 0);
        EXPECT_EQ(engine.cycle.pending.board, 3);
        EXPECT_EQ(engine.cycle.pending.mode, PENDING_AT);
        EXPECT_EQ(engine.cycle.pending.a, r.a);
        EXPECT_EQ(engine.cycle.pending.b, r.bb);
        EXPECT_EQ(b.header.player_dirs & 15, r.dir + 1);
        // No exit, or one to a board that is not there: nothing.
        engine.cycle.pending = PendingChange{};
        b.header.board_exits[r.dir] = 255;
        EXPECT_EQ(move(r.dir), 1);
        b.header.board_exits[r.dir] = 77;
        EXPECT_EQ(move(r.dir), 1);
        EXPECT_EQ(engine.cycle.pending.board, -1);
        EXPECT_EQ(at(), std::make_pair(r.x, r.y));
    }
}

TEST_F(PlayerTest, EntrancesAndSensors) {
    add_board(2);
    put_player_at(5, 5);
    set(6, 5, {STAIRS, 0x1A, 2});
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(at(), std::make_pair(6, 5));
    EXPECT_EQ(under(6, 5), (Cell{STAIRS, 0x1A, 2}));
    EXPECT_EQ(engine.cycle.pending.board, 2);
    EXPECT_EQ(engine.cycle.pending.mode, PENDING_ENTRANCE);
    // What a and b mean depends on the mode: for PENDING_ENTRANCE they are the entrance's colour
    // and id, for PENDING_AT a position.
    EXPECT_EQ(engine.cycle.pending.a, 0x1A);
    EXPECT_EQ(engine.cycle.pending.b, STAIRS);
    EXPECT_EQ(sounds, std::vector<int>{37});
    // One to this board or to none: he only steps onto it.
    engine.cycle.pending = PendingChange{};
    set(7, 5, {CAVE, 0x1A, 0});
    set(8, 5, {CAVE, 0x1A, 99});
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(move(DIR_EAST), 0);
    // Neither cave sets pending, board 0 being the current one and board 99 not in the store, yet
    // both moves succeed and take him to (8, 5).
    EXPECT_EQ(engine.cycle.pending.board, -1);

    const int sensor = add_sensor(9, 5);
    EXPECT_EQ(move(DIR_EAST), 0);
    EXPECT_EQ(sensor_events, (std::vector<SensorEvent>{{sensor, "SENSORON"}}));
    EXPECT_EQ(under(9, 5).id, SENSOR);
}

TEST_F(PlayerTest, ATransportCarriesHimAndHisOldCellGetsBackWhatHeCovered) {
    set_under(5, 5, EMPTY_CELL);
    // under_player is a third layer: it keeps what the cell he stands on had beneath it. So here
    // the floor lies directly under him and the carpet under the floor.
    world().game.under_player = {CARPET, 4, 0};
    set_under(5, 5, {FLOOR, 3, 0});
    set(6, 5, {TRANSPORT, 7, 2});  // east
    set(8, 5, {TILES, 9, 0});
    set(7, 5, {SOLID, 7, 0});
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(at(), std::make_pair(8, 5));
    EXPECT_EQ(level(8, 5).id, PLAYER);
    EXPECT_EQ(under(8, 5), (Cell{TILES, 9, 0}));
    // On leaving, each layer moves back up by one: the floor returns to the upper layer and the
    // carpet from under_player goes beneath it. Restoring only one of them would lose the other.
    EXPECT_EQ(level(5, 5), (Cell{FLOOR, 3, 0}));
    EXPECT_EQ(under(5, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(board().header.player_dirs & 15, DIR_EAST + 1);
    EXPECT_EQ(engine.cycle.pending.board, -1);
}

TEST_F(PlayerTest, ATransportOntoAnEntranceTakesHimThrough) {
    add_board(4);
    put_player_at(5, 5);
    set(6, 5, {TRANSPORT, 7, 2});
    set(7, 5, {CAVE, 0x2B, 4});
    sounds.clear();
    EXPECT_EQ(move(DIR_EAST), 1);
    EXPECT_EQ(at(), std::make_pair(7, 5));
    EXPECT_EQ(under(7, 5), (Cell{CAVE, 0x2B, 4}));
    // The landing asks for the board change just as a step onto the cave would, although
    // player_move returns 1 here and 0 there.
    EXPECT_EQ(engine.cycle.pending.board, 4);
    EXPECT_EQ(engine.cycle.pending.mode, PENDING_ENTRANCE);
    EXPECT_EQ(engine.cycle.pending.a, 0x2B);
    EXPECT_EQ(engine.cycle.pending.b, CAVE);
    EXPECT_EQ(sounds, (std::vector<int>{27, 37}));  // the transport's, then the entrance's
}

TEST_F(PlayerTest, TheCellUnderHim) {
    // A current carries him one cell a cycle.
    set_under(5, 5, {S_WATER, 1, 0});
    under_player_effects(ctx());
    EXPECT_EQ(at(), std::make_pair(5, 6));
    // Ice keeps him sliding the way he last went, until he is blocked.
    put_player_at(5, 10);
    set_under(5, 10, {ICE, 11, 0});
    for (int x = 6; x <= 8; ++x) set(x, 10, {ICE, 11, 0});
    set(9, 10, {SOLID, 7, 0});
    // The low four bits say which way he slides. The 0x10 is an unrelated bit, set so that the
    // check below can show it is left alone.
    board().header.player_dirs = 0x10 | (DIR_EAST + 1);
    for (int expected = 6; expected <= 8; ++expected) {
        under_player_effects(ctx());
        EXPECT_EQ(at(), std::make_pair(expected, 10));
    }
    under_player_effects(ctx());
    EXPECT_EQ(at(), std::make_pair(8, 10));
    // Being blocked clears the direction but keeps 0x10. The next call therefore finds no
    // direction and leaves him at rest on the ice.
    EXPECT_EQ(board().header.player_dirs, 0x10);
    under_player_effects(ctx());
    EXPECT_EQ(at(), std::make_pair(8, 10));

    struct Row {
        uint8_t under;
        bool firewalking;
        bool hurt;
        const char* message;
        std::vector<int> sounds;
    } rows[] = {
        {LAVA, false, true, "Augh!", {22}},  {FIRE, false, true, "Ouch!", {43}},
        {LAVA, true, false, "", {}},         {FIRE, true, false, "", {}},
        {STILL_WATER, false, false, "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(thing_name(r.under)) + (r.firewalking ? " firewalking" : ""));
        put_player_at(3, 3);
        set_under(3, 3, {r.under, 4, 0});
        set_count("HEALTH", 100);
        world().game.firewalker_timer = r.firewalking ? 10 : 0;
        // The message of an earlier row would otherwise remain, and the rows that expect none
        // could not be checked.
        show_message(world(), "");
        sounds.clear();
        under_player_effects(ctx());
        // A running firewalker timer spares him lava and fire alike, with neither message nor
        // sound. Still water never hurts and, unlike the current above, does not carry him.
        EXPECT_EQ(count("HEALTH"), r.hurt ? 100 - world().things.id_damage[r.under] : 100);
        EXPECT_STREQ(message(), r.message);
        EXPECT_EQ(sounds, r.sounds);
        EXPECT_EQ(at(), std::make_pair(3, 3));
    }
}

// Whatever bytes stand around him, his steps stay on the board and never
// crash: every id, colour and parameter, in all four directions, with the
// player at the edges too.
TEST_F(PlayerTest, AnyBytesAroundHimAreSafe) {
    // The seed is fixed, so a failing round comes up again in the next run.
    Random bytes(7);
    world().game.keys.fill(127);
    for (int round = 0; round < 3000; ++round) {
        const int x = bytes.random() % WIDTH;
        const int y = bytes.random() % HEIGHT;
        board().header.restart_if_hurt = bytes.random() & 1;
        board().header.collect_bombs = bytes.random() & 1;
        for (int dir = 0; dir < 4; ++dir) {
            const CellPos n = step(board(), x, y, dir);
            if (!n.on_board()) continue;
            set(n.x, n.y,
                {static_cast<uint8_t>(bytes.random()), static_cast<uint8_t>(bytes.random()),
                 static_cast<uint8_t>(bytes.random())});
            // The mask keeps ids in the under layer below 128, while the upper layer gets the full
            // range of a byte.
            set_under(n.x, n.y,
                      {static_cast<uint8_t>(bytes.random() & 0x7F),
                       static_cast<uint8_t>(bytes.random()), static_cast<uint8_t>(bytes.random())});
        }
        // The last round may have moved him anywhere, and the loop above fills only the
        // neighbours, so he is put at this round's position here.
        if (level(x, y).id != PLAYER) {
            put_player_at(x, y);
        }
        set_under(
            x, y,
            {static_cast<uint8_t>(bytes.random() & 0x7F), 7, static_cast<uint8_t>(bytes.random())});
        board().header.board_exits[bytes.random() % 4] = static_cast<uint8_t>(bytes.random());
        // The list is refilled each round, so that chests offering a potion or ring are answered
        // Yes and the effects run too.
        prompts.answers = {true, true};
        // The directions go up to 5, so two values beyond the four real directions are tried as
        // well.
        player_move(ctx(), bytes.random() % 6);
        under_player_effects(ctx());
        const GameState& g = world().game;
        ASSERT_LT(g.player_x, WIDTH);
        ASSERT_LT(g.player_y, HEIGHT);
        // This short check in each round catches a stray write in the round that made it; the full
        // scan of both layers follows once, after the loop.
        for (int i = WIDTH; i < 100; ++i) ASSERT_EQ(board().level_id[i], 0) << i;
        // A change asked for in this round is dropped, since nothing here carries it out and it
        // must not reach the next round.
        engine.cycle.pending = PendingChange{};
    }
    // Nothing outside the board's used area was written.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (x < WIDTH && y < HEIGHT) continue;
            ASSERT_EQ(level(x, y), EMPTY_CELL) << x << "," << y;
            ASSERT_EQ(under(x, y), EMPTY_CELL) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kw
