// The play loop's keys from key scripts: quitting and its question, the bomb
// strength, the labels robots wait for, the debug window and the debugging
// keys, and the game menu's keys and clicks.
#include "game/play_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/game_cycle.h"
#include "game/game_start.h"
#include "game/inventory.h"
#include "platform/display.h"
#include "screen/board_view.h"
#include "tests/game/play_fixture.h"
#include "ui/headless_driver.h"
#include "world/board_store.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw {
namespace {

using test::PlayRun;
using test::PlayWorld;

// Records the labels the loop sends to robots, and passes them on.
struct LabelLog {
    explicit LabelLog(PlayWorld& p) {
        auto send = p.engine.hooks.send_label;
        p.engine.hooks.send_label = [this, send](Context& ctx, std::string_view robots,
                                                 std::string_view label) {
            sent.push_back(std::string(robots) + " " + std::string(label));
            if (send) send(ctx, robots, label);
        };
    }
    std::vector<std::string> sent;
};

TEST(PlayLoop, EscAsksAndOnlyOkQuits) {
    struct Case {
        const char* keys;
        bool quits;
    } cases[] = {
        {"press ESC\npress ENTER", true},
        {"press ESC\npress TAB\npress ENTER", false},  // Cancel
        {"press ESC\npress ESC", false},
        // Esc in the game menu closes it; Esc chosen by a click asks.
        {"press ENTER\npress ESC", false},
        {"press ENTER\nwait 5\nclick 15 8\nwait 5\npress ENTER", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        const PlayRun r = p.play(c.keys);
        EXPECT_EQ(r.returned, c.quits);
        if (c.quits) {
            EXPECT_EQ(r.end, PlayEnd::QUIT);
            EXPECT_TRUE(p.t.palette.palette_faded());
            EXPECT_EQ(p.keyboard.key_mode(), 1);
        }
        EXPECT_EQ(p.toolkit.help.depth, 0) << "the loop gives its help context back";
        EXPECT_EQ(p.toolkit.windows.depth, 0);
    }
}

TEST(PlayLoop, LettersAndDigitsSendTheirKeyLabels) {
    struct Case {
        const char* keys;
        std::vector<std::string> labels;
        uint8_t last_key;
    } cases[] = {
        {"press A", {"ALL KEYA"}, 'A'},
        {"type \"a\"", {"ALL KEYA"}, 'A'},  // lower case is upper case
        {"press 5\npress Z", {"ALL KEY5", "ALL KEYZ"}, 'Z'},
        {"press 0", {}, 0},      // the bomb strength, no label
        {"press MINUS", {}, 0},  // anything else: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        LabelLog log(p);
        p.play(c.keys);
        EXPECT_EQ(log.sent, c.labels);
        EXPECT_EQ(p.world.board.header.last_key, c.last_key);
    }
}

TEST(PlayLoop, ARobotWaitingForAKeyIsTold) {
    PlayWorld p;
    const int slot = p.add_robot(2, 2, "end\n: \"keyq\"\nset \"pressed\" to 7\nend\n");
    ASSERT_NE(slot, 0);
    p.play("press Q\nwait 10");
    EXPECT_EQ(p.counter("pressed"), 7);
}

TEST(PlayLoop, AKeyTypedDuringABoardChangeWaitsForTheNextCycle) {
    PlayWorld p;
    p.t.store.new_board(1, false);
    LabelLog log(p);
    int cycle_of_label = -1;
    auto send = p.engine.hooks.send_label;
    p.engine.hooks.send_label = [&](Context& ctx, std::string_view robots, std::string_view l) {
        cycle_of_label = p.cycles;
        send(ctx, robots, l);
    };
    // The first cycle changes the board; the key is there before it ends.
    p.engine.hooks.under_player_effects = [&](Context& ctx) {
        if (p.cycles == 1) set_pending_change(ctx, 1, PENDING_AT, 3, 3);
    };
    p.play("press B");
    EXPECT_EQ(cycle_of_label, 2);
}

TEST(PlayLoop, TheBombStrengthToggle) {
    struct Case {
        const char* name;
        const char* keys;
        bool lock_attack;
        bool can_bomb;
        bool game_over;
        uint8_t bomb_type;
        const char* message;
        bool heard = true;
    } cases[] = {
        {"0", "press 0", false, true, false, 0, "You switch to low strength bombs."},
        {"F5 twice", "press F5\npress F5", false, true, false, 1,
         "You switch to high strength bombs."},
        {"Insert", "press INSERT", false, true, false, 0, "You switch to low strength bombs."},
        {"locked attack: silent", "press 0", true, true, false, 0, "", false},
        {"no bombs here: silent", "press 0", false, false, false, 0, "", false},
        {"after the game ended: no change", "press 0", false, true, true, 1, "Game over", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld p;
        p.engine.cycle.bomb_type = 1;
        p.world.board.header.player_lock_attack = c.lock_attack;
        p.world.board.header.can_bomb = c.can_bomb;
        // The loop clears game_over as it starts; the game ends in its first cycle.
        if (c.game_over) p.world.counters[COUNTER_LIVES].value = 0;
        if (c.game_over) p.world.counters[COUNTER_HEALTH].value = 0;
        std::vector<int> sounds;
        p.engine.hooks.play_sfx = [&](Context&, int e) { sounds.push_back(e); };
        p.play(c.keys);
        EXPECT_EQ(p.engine.cycle.bomb_type, c.bomb_type);
        const BoardHeader& h = p.world.board.header;
        const std::string shown(h.bottom_message,
                                strnlen(h.bottom_message, sizeof h.bottom_message));
        EXPECT_EQ(shown, c.message);
        const bool heard = std::find(sounds.begin(), sounds.end(), 35) != sounds.end();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(PlayLoop, F6SwitchesTheDebugWindowAndTheProgramMode) {
    struct Case {
        uint8_t mode_before;
        const char* keys;
        bool on;
        uint8_t mode_after;
    } cases[] = {
        {MODE_PLAY, "press F6", true, MODE_DEBUG_WINDOW},
        {MODE_PLAY, "press F6\npress F6", false, MODE_PLAY},
        {MODE_EDITOR, "press F6", true, MODE_EDITOR},  // a test from the editor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        p.engine.session.program_mode = c.mode_before;
        p.play(c.keys);
        EXPECT_EQ(p.engine.session.debug_window_on, c.on);
        EXPECT_EQ(p.engine.session.program_mode, c.mode_after);
    }
}

// What the frame shows of the debug window is the painter's.
TEST(PlayLoop, TheDebugWindowDrawsTheInformationBox) {
    struct Painter : InfoBoxPainter {
        void draw_info_box(TextScreen& s, int left, int top, int page) override {
            s.draw_text("INFO", left, top, 0x4F, page, false);
        }
    } painter;
    PlayWorld p;
    p.engine.session.info_box = &painter;
    const PlayRun r = p.play("press F6\nwait 20");
    EXPECT_NE(r.dump.find("INFO"), std::string::npos);
}

TEST(PlayLoop, F7FillsTheInventoryOnlyWhileDebugging) {
    for (uint8_t level : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(level));
        PlayWorld p;
        p.engine.session.debug_level = level;
        p.world.header.maximum_health = 150;
        p.world.header.maximum_lives = 9;
        p.world.board.header.time_limit = 300;
        p.world.board.header.player_lock_ns = 1;
        p.world.game.score = 1234;
        p.play("press F7");
        if (level == 0) {
            EXPECT_EQ(p.counter("GEMS"), 0);
            EXPECT_EQ(p.world.game.score, 1234u);
            EXPECT_EQ(p.world.board.header.player_lock_ns, 1);
            continue;
        }
        for (const char* name : {"GEMS", "AMMO", "COINS", "LOBOMBS", "HIBOMBS"})
            EXPECT_EQ(p.counter(name), 32767) << name;
        EXPECT_EQ(p.counter("HEALTH"), 150);
        EXPECT_EQ(p.counter("LIVES"), 9);
        EXPECT_GT(p.counter("TIME"), 290);  // counted down by the cycles since
        EXPECT_EQ(p.world.game.score, 0u);  // not a high value
        for (int i = 0; i < 16; ++i) EXPECT_EQ(p.world.game.keys[i], i);
        EXPECT_EQ(p.world.board.header.player_lock_ns, 0);
    }
}

TEST(PlayLoop, F8ClearsTheNeighboursOnTheBoard) {
    struct Case {
        int x, y;
        int cleared;
    } cases[] = {{5, 5, 8}, {0, 0, 3}, {19, 9, 3}, {0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        PlayWorld p;
        Board& b = p.world.board;
        b.level_id[p.at(5, 5)] = SPACE;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) b.level_id[p.at(x, y)] = NORMAL;
        p.place_player(c.x, c.y);
        p.engine.session.debug_level = 1;
        p.play("press F8");
        int spaces = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) spaces += b.level_id[p.at(x, y)] == SPACE;
        EXPECT_EQ(spaces, c.cleared);
        EXPECT_EQ(b.level_id[p.at(c.x, c.y)], PLAYER);
    }
    PlayWorld p;  // without debugging nothing is cleared
    p.world.board.level_id[p.at(4, 5)] = NORMAL;
    p.play("press F8");
    EXPECT_EQ(p.world.board.level_id[p.at(4, 5)], NORMAL);
}

TEST(PlayLoop, TheDisplayResetHidesTheCursorAndTurnsBlinkingOff) {
    PlayWorld p;
    p.screen.set_cursor_shape(CURSOR_UNDERLINE);
    p.screen.set_blink(true);
    p.play("press EQUALS");
    EXPECT_EQ(p.screen.cursor_shape(), CURSOR_HIDDEN);
    EXPECT_FALSE(p.screen.blink());
}

// F1 opens help on the loop's topic inside the key reader; F1 chosen by a
// click in the game menu does nothing.
TEST(PlayLoop, HelpOpensOnlyFromTheF1Key) {
    struct Case {
        const char* keys;
        std::vector<uint16_t> topics;
    } cases[] = {
        {"press F1", {91}},
        {"press ENTER\nwait 5\nclick 12 6", {}},
        {"press F2\nwait 5\npress F1\npress ESC", {92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        RecordingHelp help;
        p.toolkit.help_opener = &help;
        p.play(c.keys);
        EXPECT_EQ(help.topics, c.topics);
    }
}

// After a pop-up the pointer is hidden again unless a robot asked for it.
TEST(PlayLoop, ThePointerFollowsCursorstateAfterAPopUp) {
    for (int16_t cursorstate : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(cursorstate);
        PlayWorld p;
        store_counter(p.ctx, "CURSORSTATE", cursorstate);
        p.play("click 0 0\npress F2\nwait 5\npress ESC");
        EXPECT_EQ(p.mouse.hide_count() > 0, cursorstate == 0);
    }
}

TEST(PlayLoop, TheScreenshotKeyWritesAPicture) {
    PlayWorld p;
    p.play("press RBRACKET");
    EXPECT_TRUE(p.t.platform.files.exists("screen0.pcx"));
}

TEST(PlayLoop, TheGameMenuActsOnTheKeyChosen) {
    struct Case {
        const char* keys;
        uint8_t bomb_type;
    } cases[] = {
        {"press ENTER\npress F5", 0},             // a key of the table
        {"press ENTER\nwait 5\nclick 20 12", 0},  // the line "F5/Ins- Toggle bomb type"
        {"press ENTER\nwait 5\nclick 20 7", 1},   // "Enter - Menu/status": nothing
        {"press ENTER\nwait 5\nclick 5 12", 1},   // beside the menu: nothing
        {"press ENTER\npress ENTER", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PlayWorld p;
        p.engine.cycle.bomb_type = 1;
        p.play(c.keys);
        EXPECT_EQ(p.engine.cycle.bomb_type, c.bomb_type);
        EXPECT_EQ(p.toolkit.windows.depth, 0);
    }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Random presses of every key the loop and its pop-ups know, on the default
// world, for a few seeds: whatever the order (menus inside menus, saves and
// loads of whatever was saved, settings half changed), the loop never
// crashes and always has a current board to play.
TEST(PlayLoop, RandomKeysNeverBreakTheGame) {
    static constexpr const char* KEYS[] = {
        "ENTER", "ESC", "TAB",    "F2", "F3",   "F4",   "F5",    "F6",    "F9",        "F10",   "0",
        "A",     "5",   "EQUALS", "UP", "DOWN", "LEFT", "RIGHT", "SPACE", "BACKSPACE", "INSERT"};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        PlayWorld p;
        std::filesystem::copy_file(KW_SOURCE_DIR "/data/QUELLAR.KWT",
                                   p.t.dir.path + "/QUELLAR.KWT");
        WorldFileHooks hooks;
        ASSERT_EQ(load_world(p.ctx, hooks, "QUELLAR.KWT", PASSWORD_PLAY, false), 0);
        start_game_on_board(p.ctx, p.world.header.first_board);
        std::mt19937 random(seed);
        std::string script;
        for (int i = 0; i < 150; ++i) {
            script += "press ";
            script += KEYS[random() % std::size(KEYS)];
            script += "\nwait ";
            script += std::to_string(random() % 30);
            script += "\n";
        }
        const PlayRun r = p.play(script);
        EXPECT_TRUE(!r.returned || r.end == PlayEnd::QUIT);
        ASSERT_LT(p.world.current_board, BOARD_COUNT);
        EXPECT_EQ(p.t.store.entry(p.world.current_board).kind, STORE_CURRENT);
    }
}

}  // namespace
}  // namespace kw
