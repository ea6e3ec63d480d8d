// A board for robot tests and benchmarks: the world-side owners on the
// headless platform, an engine with the program's own hooks, and robots made
// from program text by the project's assembler. Header-only and free of the
// test framework, so that benchmarks use it too.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "game/engine.h"
#include "game/game_cycle.h"
#include "platform/headless/headless_platform.h"
#include "robot/program_text.h"
#include "screen/random.h"
#include "shell/owners.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw::test {

struct RobotWorld {
    explicit RobotWorld(int width = 20, int height = 10)
        : owners(services(platform)),
          ready(start_empty_world(owners) == StorageResult::OK),
          world(ready ? &owners.world() : nullptr),
          memory(owners.memory()),
          engine(owners.engine()),
          random(owners.random()),
          ctx(owners.ctx()) {
        random.seed(1);
        Board& b = world->board;
        set_board_shape(b.header, 2);
        b.header.board_width = static_cast<uint16_t>(width);
        b.header.board_height = static_cast<uint16_t>(height);
        clear_layers(b);
        b.update_marks.fill(0);
        reset_thing_tables(world->things);
        reset_counter_table(*world);
        world->counters[COUNTER_LIVES].value = 3;
        world->counters[COUNTER_HEALTH].value = 100;
        place_player(width - 1, height - 1);
        engine.cycle.game_speed = 1;
    }

    // The platform alone: robots need no screen, music or reporter.
    static OwnerServices services(HeadlessPlatform& p) {
        OwnerServices s;
        s.platform = &p.services;
        return s;
    }

    void place_player(int x, int y) {
        Board& b = world->board;
        b.level_id[static_cast<size_t>(x + y * b.header.array_width)] = PLAYER;
        world->game.player_x = static_cast<uint16_t>(x);
        world->game.player_y = static_cast<uint16_t>(y);
    }

    // Puts a program made from text (one line per text line) into a slot;
    // false when a line does not assemble or it does not fit.
    bool load_program(int slot, std::string_view text) {
        const TextAssembly a = text_to_program(text);
        if (!a.rejected.empty()) {
            rejected = a.rejected.front().text;
            return false;
        }
        if (memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(a.program.size())) != 0)
            return false;
        std::span<uint8_t> bytes = memory.program(slot);
        std::copy(a.program.begin(), a.program.end(), bytes.begin());
        RobotRecord& r = world->board.robots[static_cast<size_t>(slot)];
        r.used = 1;
        r.program_position = 1;
        return true;
    }

    // A robot on the board at (x, y): its slot, or 0 when the text is refused.
    int add_robot(int x, int y, std::string_view text, std::string_view name = {},
                  uint8_t id = ROBOT) {
        const int slot = find_free_robot(world->board, true);
        if (slot == 0 || !load_program(slot, text)) return 0;
        RobotRecord& r = world->board.robots[static_cast<size_t>(slot)];
        set_name(r, name);
        r.xpos = static_cast<int16_t>(x);
        r.ypos = static_cast<int16_t>(y);
        Board& b = world->board;
        const size_t i = static_cast<size_t>(x + y * b.header.array_width);
        b.level_id[i] = id;
        b.level_color[i] = 0x0F;
        b.level_param[i] = static_cast<uint8_t>(slot);
        return slot;
    }

    bool set_global(std::string_view text, std::string_view name = {}) {
        if (!load_program(GLOBAL_ROBOT, text)) return false;
        RobotRecord& r = robot(GLOBAL_ROBOT);
        set_name(r, name);
        return true;
    }

    static void set_name(RobotRecord& r, std::string_view name) {
        std::memset(r.name, 0, sizeof r.name);
        if (!name.empty())
            std::memcpy(r.name, name.data(), std::min<size_t>(name.size(), NAME_FIELD - 1));
    }

    RobotRecord& robot(int slot) { return world->board.robots[static_cast<size_t>(slot)]; }
    std::string name(int slot) {
        const RobotRecord& r = robot(slot);
        return std::string(r.name, strnlen(r.name, NAME_FIELD - 1));
    }
    int16_t counter(std::string_view name) { return counter_table_read(*world, name); }

    // The line number (from 1) of the robot's program position; 0 when stopped.
    int line_of(int slot) {
        const RobotRecord& r = robot(slot);
        if (r.program_position == 0) return 0;
        return RobotProgram(memory.program(slot)).line_number(r.program_position);
    }

    void cycles(int n) {
        for (int i = 0; i < n; ++i) run_cycle(ctx, true, first_frame);
    }

    HeadlessPlatform platform;
    // The program's own assembly, hooks included.
    Owners owners;
    bool ready = false;
    World* world;
    RobotMemory& memory;
    Engine& engine;
    Random& random;
    Context& ctx;
    bool first_frame = false;
    std::string rejected;
};

}  // namespace kw::test
