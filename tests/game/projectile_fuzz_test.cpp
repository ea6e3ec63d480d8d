// Pushing, transports, rotators and projectiles over boards of random cells
// with random parameters: nothing may crash, hang, or change a cell outside
// the board's used area. Run under the sanitizers, this is what shows that a
// board from a file cannot make them read or write out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "game/projectiles.h"
#include "game/push.h"
#include "game/rotators.h"
#include "tests/game/board_fixture.h"
#include "tests/support/random_board.h"

namespace kw {
namespace {

using RandomBoards = BoardFixture;

int pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// The layer bytes outside the used area of the board.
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

void run_behaviour(Context& ctx, int x, int y, uint8_t id, uint8_t param) {
    switch (id) {
        case BULLET: update_bullet(ctx, x, y, param); break;
        case SHOOTING_FIRE: update_shooting_fire(ctx, x, y, param); break;
        case SEEKER: update_seeker(ctx, x, y, param); break;
        case MISSILE: update_missile(ctx, x, y, param); break;
        case LAZER: update_lazer(ctx, x, y, param); break;
        case CW_ROTATE: update_cw_rotate(ctx, x, y, param); break;
        case CCW_ROTATE: update_ccw_rotate(ctx, x, y, param); break;
        default: break;
    }
}

TEST_F(RandomBoards, NothingLeavesTheBoard) {
    std::mt19937 rng(20261221);
    // The recorders would grow without end over so many boards.
    engine.hooks.send_builtin_label = nullptr;
    engine.hooks.sensor_event = nullptr;
    engine.hooks.play_sfx = nullptr;
    const uint8_t ids[] = {BULLET,         SHOOTING_FIRE, SEEKER,         MISSILE,    LAZER,
                           CW_ROTATE,      CCW_ROTATE,    TRANSPORT,      BOULDER,    SENSOR,
                           PUSHABLE_ROBOT, PLAYER,        RICOCHET_PANEL, RICOCHET,   MINE,
                           NORMAL,         FLOOR,         GOOP,           STILL_WATER};
    int rounds_that_moved = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        make_random_board(world(), t.memory, rng);
        Board& b = board();
        // Many of the things these units move or hit, among the random bytes.
        const int cells = b.header.board_width * b.header.board_height;
        for (int n = 0; n < cells / 2; ++n) {
            const int x = pick(rng, 0, b.header.board_width - 1);
            const int y = pick(rng, 0, b.header.board_height - 1);
            b.level_id[idx(x, y)] = ids[pick(rng, 0, std::size(ids) - 1)];
        }
        world().game.player_x = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.player_y = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.restart_x = static_cast<uint16_t>(pick(rng, 0, 400));
        world().game.restart_y = static_cast<uint16_t>(pick(rng, 0, 400));
        random.seed(static_cast<uint16_t>(round));
        const std::vector<uint8_t> before = outside(b);
        const auto level_before = b.level_id;

        for (int update = 0; update < 6; ++update) {
            b.update_marks.fill(0);
            engine.cycle.slow_toggle = static_cast<uint8_t>(update % 2);
            for (int y = 0; y < b.header.board_height; ++y) {
                for (int x = 0; x < b.header.board_width; ++x) {
                    const int i = idx(x, y);
                    if (b.update_marks[i] & MARK_CHANGED) continue;
                    run_behaviour(ctx(), x, y, b.level_id[i], b.level_param[i]);
                }
            }
            // Calls from outside with any arguments at all.
            for (int n = 0; n < 200; ++n) {
                const int x = pick(rng, -3, b.header.board_width + 3);
                const int y = pick(rng, -3, b.header.board_height + 3);
                const int dir = pick(rng, 0, 255);
                switch (pick(rng, 0, 7)) {
                    case 0: push_line(ctx(), x, y, dir, pick(rng, 0, 1) == 1); break;
                    case 1:
                        transport(ctx(), x, y, dir, static_cast<uint8_t>(pick(rng, 0, 255)),
                                  static_cast<uint8_t>(pick(rng, 0, 255)), 7, pick(rng, 0, 1) == 1);
                        break;
                    case 2: rotate(ctx(), x, y, pick(rng, 0, 1) == 1); break;
                    case 3:
                        shoot_bullet(ctx(), x, y, dir, static_cast<BulletOwner>(pick(rng, 0, 255)));
                        break;
                    case 4: spit_fire(ctx(), x, y, dir); break;
                    case 5: shoot_seeker(ctx(), x, y, dir); break;
                    case 6: shoot_missile(ctx(), x, y, dir); break;
                    default: fire_lazer(ctx(), x, y, dir, pick(rng, -1000, 1000), 4); break;
                }
            }
        }
        EXPECT_EQ(outside(b), before);
        if (b.level_id != level_before) ++rounds_that_moved;
    }
    // The boards are busy enough that the behaviours really ran.
    EXPECT_GT(rounds_that_moved, 50);
}

// One player before, one player after every call: no push, transport,
// rotator or lazer may lose him or make a second one, and player_x,
// player_y always name his cell. Nor do they lose or copy what they move:
// boulders, robots, transports and sensors (a sensor may be under the
// player, or below his floor) are all still there.
TEST_F(RandomBoards, NothingMovedIsLostOrCopied) {
    std::mt19937 rng(77);
    engine.hooks.send_builtin_label = nullptr;
    engine.hooks.sensor_event = nullptr;
    engine.hooks.play_sfx = nullptr;
    const uint8_t ids[] = {TRANSPORT, BOULDER, SENSOR, PUSHABLE_ROBOT, CW_ROTATE, CCW_ROTATE,
                           FLOOR,     SPACE,   GOOP,   BULLET,         MISSILE,   LAZER};
    int player_moves = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        make_random_board(world(), t.memory, rng);
        Board& b = board();
        const int w = b.header.board_width, h = b.header.board_height;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = idx(x, y);
                if (pick(rng, 0, 1)) b.level_id[i] = ids[pick(rng, 0, std::size(ids) - 1)];
                if (b.level_id[i] == PLAYER) b.level_id[i] = SPACE;
                // Under layers hold floors.
                b.under_id[i] = pick(rng, 0, 1) ? FLOOR : SPACE;
            }
        }
        const int px = pick(rng, 0, w - 1), py = pick(rng, 0, h - 1);
        b.level_id[idx(px, py)] = PLAYER;
        world().game.player_x = static_cast<uint16_t>(px);
        world().game.player_y = static_cast<uint16_t>(py);
        world().game.restart_x = static_cast<uint16_t>(pick(rng, 0, w - 1));
        world().game.restart_y = static_cast<uint16_t>(pick(rng, 0, h - 1));
        world().game.under_player = {0, 7, 0};
        // The restart after a hurt puts the player over whatever is there;
        // that is the counter rules' doing, not a move of these units.
        b.header.restart_if_hurt = 0;
        auto census = [&] {
            std::array<int, 256> n{};
            for (int yy = 0; yy < h; ++yy) {
                for (int xx = 0; xx < w; ++xx) {
                    ++n[b.level_id[idx(xx, yy)]];
                    if (b.under_id[idx(xx, yy)] == SENSOR) ++n[SENSOR];
                }
            }
            if (world().game.under_player.id == SENSOR) ++n[SENSOR];
            return n;
        };
        auto count = census();

        for (int n = 0; n < 200; ++n) {
            if (n % 50 == 0) b.update_marks.fill(0);
            // Mostly near the player, so that he is pushed, carried, turned.
            const GameState& g = world().game;
            const int x = std::clamp(g.player_x + pick(rng, -2, 2), 0, w - 1);
            const int y = std::clamp(g.player_y + pick(rng, -2, 2), 0, h - 1);
            const int dir = pick(rng, 0, 3);
            const int was_x = g.player_x, was_y = g.player_y;
            const int op = pick(rng, 0, 4);
            switch (op) {
                case 0: push_line(ctx(), x, y, dir, false); break;
                case 1:
                    if (b.level_id[idx(x, y)] == TRANSPORT &&
                        transport(ctx(), x, y, dir, BOULDER, 0, 7, true) == 0) {
                        ++count[BOULDER];
                    }
                    break;
                case 2: rotate(ctx(), x, y, pick(rng, 0, 1) == 1); break;
                case 3:
                    move_thing(ctx(), g.player_x, g.player_y, dir,
                               MF_PUSH | MF_TRANSPORT | MF_WATER);
                    break;
                default: fire_lazer(ctx(), x, y, dir, 3, 4); break;
            }
            const auto now = census();
            ASSERT_EQ(now[PLAYER], 1) << "after call " << n;
            for (uint8_t id : {BOULDER, SENSOR, PUSHABLE_ROBOT, TRANSPORT}) {
                ASSERT_EQ(now[id], count[id]) << thing_name(id) << " after call " << n;
            }
            ASSERT_EQ(b.level_id[idx(g.player_x, g.player_y)], PLAYER) << "after call " << n;
            player_moves += g.player_x != was_x || g.player_y != was_y;
        }
    }
    EXPECT_GT(player_moves, 80) << "he really was moved about";
}

}  // namespace
}  // namespace kw
