// Every behaviour of the board update over boards of random cells with
// random parameters, as a board from a file may hold them: nothing may
// crash, hang, or change a cell outside the board's used area. Run under
// the sanitizers, this shows that no parameter byte makes a behaviour read
// or write out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/board_update.h"
#include "tests/game/board_fixture.h"
#include "tests/support/random_board.h"

namespace kw {
namespace {

using RandomBehaviourBoards = BoardFixture;

int pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::vector<uint8_t> outside(const Board& b) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < LAYER_SIZE; ++i) {
        const int x = i % b.header.array_width;
        const int y = i / b.header.array_width;
        if (x < b.header.board_width && y < b.header.board_height) continue;
        for (auto* layer : {&b.level_id, &b.level_color, &b.level_param, &b.under_id,
                            &b.under_color, &b.under_param}) {
            bytes.push_back((*layer)[i]);
        }
    }
    return bytes;
}

TEST_F(RandomBehaviourBoards, NoParameterLeavesTheBoard) {
    std::mt19937 rng(4321);
    engine.hooks.send_builtin_label = nullptr;
    engine.hooks.sensor_event = nullptr;
    engine.hooks.play_sfx = nullptr;
    engine.hooks.run_robot = nullptr;
    // The things with a behaviour, and some they meet.
    std::vector<uint8_t> ids;
    for (int id = 0; id < THING_COUNT; ++id) {
        if (thing_behaviour(static_cast<uint8_t>(id)) && id != ROBOT && id != PUSHABLE_ROBOT) {
            ids.push_back(static_cast<uint8_t>(id));
        }
    }
    const uint8_t met[] = {SPACE, FLOOR,   WEB,    THICK_WEB, STILL_WATER, E_WATER, GOOP,  BOMB,
                           TREE,  BOULDER, NORMAL, STAIRS,    PLAYER,      ROBOT,   SENSOR};
    int rounds_that_changed = 0;
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        make_random_board(world(), t.memory, rng);
        Board& b = board();
        const int w = b.header.board_width, h = b.header.board_height;
        for (int n = 0; n < w * h; ++n) {
            const int i = idx(pick(rng, 0, w - 1), pick(rng, 0, h - 1));
            b.level_id[i] = pick(rng, 0, 2) ? ids[pick(rng, 0, static_cast<int>(ids.size()) - 1)]
                                            : met[pick(rng, 0, std::size(met) - 1)];
            b.level_param[i] = static_cast<uint8_t>(pick(rng, 0, 255));
            if (pick(rng, 0, 3) == 0) b.under_id[i] = met[pick(rng, 0, 6)];
        }
        // Every setting of the board that a behaviour reads, at any value.
        b.header.explosions_leave = static_cast<uint8_t>(pick(rng, 0, 255));
        b.header.fire_burns_space = static_cast<uint8_t>(pick(rng, 0, 1));
        b.header.fire_burns_brown = static_cast<uint8_t>(pick(rng, 0, 1));
        b.header.fire_burns_forever = static_cast<uint8_t>(pick(rng, 0, 1));
        b.header.lazer_phase = static_cast<int8_t>(pick(rng, -128, 127));
        world().game.player_x = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.player_y = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.restart_x = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.restart_y = static_cast<uint16_t>(pick(rng, 0, 400));
        random.seed(static_cast<uint16_t>(round));
        const std::vector<uint8_t> before = outside(b);
        const auto level_before = b.level_id;
        const auto param_before = b.level_param;

        for (int update = 0; update < 8; ++update) {
            b.update_marks.fill(0);
            engine.cycle.slow_toggle = static_cast<uint8_t>(update % 2);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int i = idx(x, y);
                    const uint8_t id = b.level_id[i];
                    if (id < 25 || (b.update_marks[i] & MARK_CHANGED) || !is_updated(id)) continue;
                    if (const ThingBehaviour f = thing_behaviour(id))
                        f(ctx(), x, y, b.level_param[i]);
                }
            }
            // Called from outside with cells off the board too.
            for (int n = 0; n < 50; ++n) {
                const ThingBehaviour f =
                    thing_behaviour(ids[pick(rng, 0, static_cast<int>(ids.size()) - 1)]);
                f(ctx(), pick(rng, -3, w + 3), pick(rng, -3, h + 3),
                  static_cast<uint8_t>(pick(rng, 0, 255)));
            }
        }
        EXPECT_EQ(outside(b), before);
        if (b.level_id != level_before || b.level_param != param_before) ++rounds_that_changed;
    }
    EXPECT_GT(rounds_that_changed, 70);
}

}  // namespace
}  // namespace kw
