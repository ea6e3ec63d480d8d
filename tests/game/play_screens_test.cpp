// The play loop's pop-ups as whole screens: the game menu with the status
// window, and the game settings, each compared with a screen written out by
// hand from the windows' coordinates (tests/data/game/*.screen).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "game/inventory.h"
#include "game/play_loop.h"
#include "game/play_support.h"
#include "tests/game/play_fixture.h"
#include "tests/support/screen_fixture.h"

namespace kw {
namespace {

using test::PlayWorld;

std::string game_fixture(const std::string& name) {
    std::ifstream in(std::string(KW_TEST_DATA_DIR) + "/game/" + name + ".screen");
    std::stringstream text;
    text << in.rdbuf();
    return fixture_dump_text(text.str());
}

void blank_page(PlayWorld& p) {
    p.screen.clear_page(' ', 0x07, 0);
    p.screen.show_page(0);
    p.screen.set_draw_page(0);
}

TEST(PlayScreens, TheGameMenuAndTheStatusWindow) {
    PlayWorld p;
    World& w = p.world;
    w.counters[COUNTER_GEMS].value = 5;
    w.counters[COUNTER_HEALTH].value = 100;
    w.counters[COUNTER_LIVES].value = 3;
    std::strcpy(w.status_counters[0], "FUEL");
    std::strcpy(w.status_counters[1], "EMPTY");
    w.game.score = 1234;
    w.game.keys.fill(127);
    w.game.keys[0] = 4;
    w.game.keys[9] = 14;
    w.game.freeze_timer = 3;
    w.game.blind_timer = 9;
    p.engine.cycle.bomb_type = 1;
    blank_page(p);
    const std::string dump = p.pop_up("", [&] {
        // FUEL is made by a robot's SET; EMPTY stays 0.
        store_counter(p.ctx, "FUEL", 7);
        game_menu(p.ctx);
    });
    const std::string expected = game_fixture("game_menu");
    EXPECT_EQ(dump, expected) << dump_difference(expected, dump);
}

TEST(PlayScreens, TheGameSettings) {
    PlayWorld p;
    p.engine.cycle.game_speed = 4;
    p.engine.session.sound.music_on = false;
    p.engine.session.sound.music_volume = 8;
    p.engine.session.sound.sample_volume = 6;
    p.t.speaker.set_sound_on(true);
    blank_page(p);
    const std::string dump = p.pop_up("", [&] { game_settings(p.ctx); });
    const std::string expected = game_fixture("game_settings");
    EXPECT_EQ(dump, expected) << dump_difference(expected, dump);
}

}  // namespace
}  // namespace kw
