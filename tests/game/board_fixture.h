// A small playing board for the tests of pushing, transports, rotators and
// projectiles: a 30 x 20 board of Space with a game started, the engine's
// hooks installed as the program installs them, and what the engine tells
// robots and sensors and the sounds it plays recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "robot/counters.h"
#include "robot/engine_hooks.h"
#include "screen/random.h"
#include "tests/support/test_context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

struct Cell {
    uint8_t id = 0;
    uint8_t color = 7;
    uint8_t param = 0;
    bool operator==(const Cell&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << thing_name(c.id) << "(" << int(c.color) << "," << int(c.param) << ")";
}

constexpr Cell EMPTY_CELL{0, 7, 0};

struct Label {
    int slot;
    BuiltinEvent event;
    bool operator==(const Label&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Label& l) {
    return os << "slot " << l.slot << " event " << int(l.event);
}

struct SensorEvent {
    int slot;
    std::string label;
    bool operator==(const SensorEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SensorEvent& e) {
    return os << "sensor " << e.slot << " " << e.label;
}

class BoardFixture : public ::testing::Test {
protected:
    TestContext t;
    Engine engine;
    Random random{1};
    std::vector<Label> labels;
    std::vector<SensorEvent> sensor_events;
    std::vector<int> sounds;

    static constexpr int WIDTH = 30;
    static constexpr int HEIGHT = 20;

    BoardFixture() {
        Context& c = t.ctx;
        c.engine = &engine;
        c.random = &random;
        Board& b = board();
        clear_layers(b);
        b.header.board_width = WIDTH;
        b.header.board_height = HEIGHT;
        b.update_marks.fill(0);
        install_engine_hooks(engine.hooks);
        engine.hooks.send_builtin_label = [this](Context&, int slot, BuiltinEvent e) {
            labels.push_back({slot, e});
        };
        engine.hooks.sensor_event = [this](Context&, int slot, std::string_view label) {
            sensor_events.push_back({slot, std::string(label)});
        };
        engine.hooks.play_sfx = [this](Context&, int n) { sounds.push_back(n); };
        // The player stands out of the way in the far corner until a test
        // puts him elsewhere.
        put_player_at(WIDTH - 1, HEIGHT - 1);
        start_game(c);
    }

    World& world() { return *t.world; }
    Board& board() { return t.world->board; }
    Context& ctx() { return t.ctx; }

    int idx(int x, int y) const { return x + y * t.world->board.header.array_width; }
    Cell level(int x, int y) const {
        const Board& b = t.world->board;
        const int i = idx(x, y);
        return {b.level_id[i], b.level_color[i], b.level_param[i]};
    }
    Cell under(int x, int y) const {
        const Board& b = t.world->board;
        const int i = idx(x, y);
        return {b.under_id[i], b.under_color[i], b.under_param[i]};
    }
    Cell under_player() const {
        const UnderPlayer& u = t.world->game.under_player;
        return {u.id, u.color, u.param};
    }
    void set(int x, int y, Cell c) {
        Board& b = board();
        const int i = idx(x, y);
        b.level_id[i] = c.id;
        b.level_color[i] = c.color;
        b.level_param[i] = c.param;
    }
    void set_under(int x, int y, Cell c) {
        Board& b = board();
        const int i = idx(x, y);
        b.under_id[i] = c.id;
        b.under_color[i] = c.color;
        b.under_param[i] = c.param;
    }
    uint8_t mark(int x, int y) const { return t.world->board.update_marks[idx(x, y)]; }
    void clear_marks() { board().update_marks.fill(0); }

    // Moves the player's cell; the old one becomes Space.
    void put_player_at(int x, int y) {
        GameState& g = world().game;
        if (level(g.player_x, g.player_y).id == PLAYER) set(g.player_x, g.player_y, EMPTY_CELL);
        set(x, y, {PLAYER, 0, 0});
        g.player_x = static_cast<uint16_t>(x);
        g.player_y = static_cast<uint16_t>(y);
        g.restart_x = g.player_x;
        g.restart_y = g.player_y;
    }

    // A robot of the board in the next free slot, standing at (x, y).
    int add_robot(int x, int y, uint8_t id = ROBOT) {
        const int slot = find_free_robot(board(), true);
        EXPECT_GT(slot, 0);
        board().robots[slot].used = 1;
        set(x, y, {id, 15, static_cast<uint8_t>(slot)});
        return slot;
    }

    int add_sensor(int x, int y, uint8_t color = 9) {
        const int slot = find_free_sensor(board(), true);
        EXPECT_GT(slot, 0);
        board().sensors[slot].used = 1;
        set(x, y, {SENSOR, color, static_cast<uint8_t>(slot)});
        return slot;
    }

    // Runs a thing's behaviour as the board update does, with the cell's
    // parameter; slow says whether this is one of the slow updates.
    using Behaviour = void (*)(Context&, int x, int y, uint8_t param);
    void run(Behaviour behaviour, int x, int y, bool slow = true) {
        engine.cycle.slow_toggle = slow ? 0 : 1;
        behaviour(ctx(), x, y, level(x, y).param);
    }

    int16_t health() { return get_counter(ctx(), "HEALTH", 0); }
    const char* message() { return board().header.bottom_message; }

    // The level layer's ids of a row from x0 to x1, as names joined by spaces.
    std::string row(int y, int x0, int x1) const {
        std::string s;
        for (int x = x0; x <= x1; ++x) {
            if (!s.empty()) s += ' ';
            s += std::string(thing_name(level(x, y).id));
        }
        return s;
    }
};

}  // namespace kw
