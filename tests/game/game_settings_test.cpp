// The game settings dialog from key scripts: what OK takes over, that Cancel
// and Esc change nothing, and the music switched off and on with its names
// kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/play_loop.h"
#include "tests/game/play_fixture.h"

namespace kw {
namespace {

using test::PlayWorld;

// Each press ends its own line, so the result can be put before or between other commands of a
// script.
std::string tabs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "press TAB\n";
    return s;
}

// Zeroes the whole field first and copies at most size - 1 characters, so a longer name is cut and
// still ends in a zero.
void set_name(char* field, size_t size, const char* name) {
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

TEST(GameSettings, OkTakesTheCopiesOverCancelAndEscDoNot) {
    // The scripts rely on the order in which TAB visits the controls: speed, music, speaker,
    // overall volume, effects volume, OK, Cancel. Five TABs from the start therefore reach OK and
    // six reach Cancel.
    struct Case {
        const char* name;
        std::string keys;
        bool ok;
        uint8_t speed;
        bool speaker_on;
        uint8_t overall;
        uint8_t effects;
        std::vector<std::string> music_calls;
    } cases[] = {
        {"speed", "press RIGHT\npress RIGHT\n" + tabs(5) + "press ENTER", true, 6, true, 8, 8, {}},
        {"speaker off",
         tabs(2) + "press DOWN\n" + tabs(3) + "press ENTER",
         true,
         4,
         false,
         8,
         8,
         {}},
        {"volumes",
         tabs(3) + "press LEFT\npress TAB\npress LEFT\npress LEFT\npress TAB\npress ENTER",
         true,
         4,
         true,
         7,
         6,
         {"volume 40"}},
        {"cancel",
         "press RIGHT\n" + tabs(3) + "press LEFT\n" + tabs(3) + "press ENTER",
         false,
         4,
         true,
         8,
         8,
         {}},
        {"esc", "press RIGHT\npress ESC", false, 4, true, 8, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld p;
        // The starting point for the expected speeds: two presses of RIGHT make 4 + 2 = 6, while
        // Cancel and Esc leave 4.
        p.engine.cycle.game_speed = 4;
        p.t.speaker.set_sound_on(true);
        // The board's own volume. Lowering the overall volume to 7 sends this 40 to the music
        // again and leaves the board's value alone.
        p.world.board.header.music_volume = 40;
        p.t.music.calls.clear();
        // Starts as the wrong answer, so a dialog that did not run or return fails the check.
        bool ok = !c.ok;
        p.pop_up(c.keys, [&] { ok = game_settings(p.ctx); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(p.engine.cycle.game_speed, c.speed);
        EXPECT_EQ(p.t.speaker.sound_on(), c.speaker_on);
        EXPECT_EQ(p.engine.session.sound.music_volume, c.overall);
        EXPECT_EQ(p.engine.session.sound.sample_volume, c.effects);
        EXPECT_EQ(p.t.music.calls, c.music_calls);
        // Whichever way the dialog is left, it must take back the help context and the window it
        // opened.
        EXPECT_EQ(p.toolkit.help.depth, 0);
        EXPECT_EQ(p.toolkit.windows.depth, 0);
    }
}

TEST(GameSettings, TheMusicSwitchKeepsTheModuleNames) {
    struct Case {
        const char* name;
        bool music_on;
        uint8_t device;
        const char* keys;
        bool music_on_after;
        std::vector<std::string> calls;
    } cases[] = {
        {"off",
         true,
         1,
         "press TAB\npress DOWN\npress TAB\npress TAB\npress TAB\npress TAB\npress ENTER",
         false,
         {"stop"}},
        {"on",
         false,
         1,
         "press TAB\npress UP\npress TAB\npress TAB\npress TAB\npress TAB\npress ENTER",
         true,
         {"load TUNE.MOD"}},
        {"on without a sound device",
         false,
         0,
         "press TAB\npress UP\npress TAB\npress TAB\npress TAB\npress TAB\npress ENTER",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld p;
        p.engine.session.sound.music_on = c.music_on;
        p.engine.session.sound.sound_device = c.device;
        // The board names "*" while the game holds the module really playing. Switching on has to
        // load TUNE.MOD, the real name, and not the board's "*".
        set_name(p.world.board.header.mod_name, sizeof p.world.board.header.mod_name, "*");
        set_name(p.world.game.real_mod_playing, sizeof p.world.game.real_mod_playing, "TUNE.MOD");
        p.t.music.calls.clear();
        p.pop_up(c.keys, [&] { game_settings(p.ctx); });
        // Without a sound device the switch does not take: music stays off and nothing is loaded.
        EXPECT_EQ(p.engine.session.sound.music_on, c.music_on_after);
        EXPECT_EQ(p.t.music.calls, c.calls);
        EXPECT_STREQ(p.world.board.header.mod_name, "*");
        // Must outlast switching off, since switching on again loads the module by this name.
        EXPECT_STREQ(p.world.game.real_mod_playing, "TUNE.MOD");
    }
}

}  // namespace
}  // namespace kw
