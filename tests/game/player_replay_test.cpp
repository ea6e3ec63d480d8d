// A replay: a key script walks the player over a small board as the play
// loop runs it, one cycle a frame on the headless clock, with the program's
// hooks and the speaker recording what it played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/game_cycle.h"
#include "game/game_start.h"
#include "game/inventory.h"
#include "platform/headless/headless_platform.h"
#include "screen/keyboard.h"
#include "sound/note_string.h"
#include "sound/speaker.h"
#include "tests/support/test_context.h"
#include "world/board_store.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

void put(Board& b, int x, int y, uint8_t id, uint8_t color, uint8_t param = 0) {
    const int i = cell_index(b, x, y);
    b.level_id[i] = id;
    b.level_color[i] = color;
    b.level_param[i] = param;
}

// The tones a fresh speaker queues for an effect, rests left out.
std::vector<uint16_t> effect_frequencies(int effect) {
    Speaker s;
    s.play_sfx(effect, nullptr);
    std::vector<uint16_t> out;
    for (size_t n = 0; n < s.queued(); ++n) {
        const uint16_t f = s.queued_entry(n).frequency;
        if (f != REST_FREQUENCY && (out.empty() || out.back() != f)) out.push_back(f);
    }
    return out;
}

// One step: the arrow is held for about a cycle and a half, then the script
// waits long enough for the step's sound to end (the key's runs 342 ticks;
// an effect asked for while another plays is not heard).
std::string step(const char* key, int wait = 400) {
    return std::string("down ") + key + "\nwait 10\nup " + key + "\nwait " + std::to_string(wait) +
           "\n";
}

TEST(PlayerReplay, GemsAKeyAHurtTheDoorAndTheStairs) {
    TestContext t;
    Context& ctx = t.ctx;
    World& w = *t.world;
    // Board 0: row 2 from the player east: two gems, a red key, a fish that
    // hurts on dry land, and the key's locked door (opening north) over the
    // stairs to board 1. The player goes through as soon as the door's sound
    // has played, well before an open door swings back.
    Board& b = w.board;
    clear_layers(b);
    b.header.board_width = 20;
    b.header.board_height = 8;
    put(b, 1, 2, PLAYER, 0);
    put(b, 2, 2, GEM, 0x0A);
    put(b, 3, 2, GEM, 0x0A);
    put(b, 4, 2, KEY, 0x0C);
    // A cell between the key and the fish: a fish next to the player bites
    // him on its own update, and it must not do so while the key's sound
    // still plays (an effect asked for then is not heard).
    put(b, 6, 2, FISH, 0x01, 0x40);
    put(b, 7, 2, DOOR, 0x0C, 8);
    const int door = cell_index(b, 7, 2);
    b.under_id[door] = STAIRS;
    b.under_color[door] = 0x1A;
    b.under_param[door] = 1;
    t.store.store_current();
    // Board 1: its stairs back at (3, 4).
    t.store.new_board(1, false);
    clear_layers(w.board);
    w.board.header.board_width = 10;
    w.board.header.board_height = 6;
    put(w.board, 3, 4, STAIRS, 0x1A, 0);
    t.store.store_current();
    t.store.switch_board(0);

    Engine& engine = *ctx.engine;
    engine.cycle.game_speed = 1;
    std::vector<int> effects;
    auto play = engine.hooks.play_sfx;
    engine.hooks.play_sfx = [&](Context& c, int n) {
        effects.push_back(n);
        play(c, n);
    };
    HeadlessPlatform& p = t.platform;
    p.timer.set_tick_listener(&t.speaker);
    Keyboard keyboard(p.input);
    ctx.keyboard = &keyboard;
    start_game_on_board(ctx, 0);
    keyboard.install_keyboard(false);
    keyboard.set_key_mode(KEY_MODE_GAME);

    std::string script = "nomouse\nwait 20\n";
    for (int i = 0; i < 5; ++i) script += step("RIGHT");
    script += step("RIGHT", 90);  // the door opens
    script += step("RIGHT");
    ASSERT_TRUE(p.input.load_text(script));

    std::vector<std::string> messages;
    std::string row2;
    bool first_frame = true;
    for (int cycle = 0; cycle < 700 && w.current_board == 0; ++cycle) {
        run_cycle(ctx, true, first_frame);
        p.timer.advance_frame();
        const std::string m = w.board.header.bottom_message;
        if (w.current_board == 0 && !m.empty() && (messages.empty() || messages.back() != m)) {
            messages.push_back(m);
        }
        if (w.current_board != 0) break;
        row2.clear();
        for (int x = 1; x <= 8; ++x) {
            row2 += std::string(thing_name(w.board.level_id[cell_index(w.board, x, 2)])) + " ";
        }
    }
    // Let the last sound play out.
    for (int cycle = 0; cycle < 60; ++cycle) {
        run_cycle(ctx, true, first_frame);
        p.timer.advance_frame();
    }

    EXPECT_EQ(w.current_board, 1);
    EXPECT_EQ(w.game.player_x, 3);
    EXPECT_EQ(w.game.player_y, 4);
    EXPECT_EQ(w.board.under_id[cell_index(w.board, 3, 4)], STAIRS);
    EXPECT_EQ(engine_counter(ctx, "GEMS"), 2);
    EXPECT_EQ(w.game.score, 2u);
    EXPECT_EQ(engine_counter(ctx, "HEALTH"), w.header.starting_health - w.things.id_damage[FISH]);
    for (uint8_t k : w.game.keys) EXPECT_EQ(k, 127);  // the key opened the door
    EXPECT_EQ(messages, (std::vector<std::string>{"You grab the key.", "Ouch!",
                                                  "You unlock and open the door."}));
    // Before the stairs: gems, key and fish gone from the row, the player
    // by the open door's cell, which shows the stairs.
    EXPECT_EQ(row2, "Space Space Space Space Space Player Stairs Space ");

    EXPECT_EQ(effects, (std::vector<int>{0, 0, 8, 21, 20, 37}));
    std::vector<uint16_t> expected;
    for (int e : effects) {
        for (uint16_t f : effect_frequencies(e)) {
            if (expected.empty() || expected.back() != f) expected.push_back(f);
        }
    }
    std::vector<uint16_t> heard;
    for (const SpeakerSpan& s : p.audio.tones()) {
        if (heard.empty() || heard.back() != s.frequency) heard.push_back(s.frequency);
    }
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace kw
