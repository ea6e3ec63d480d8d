// A world to play in tests of the play loop: the test context's owners with a
// screen, keys, a mouse and the toolkit on the same headless platform, a
// 20 x 10 board with the player at (5, 5), robots made from program text,
// and the loop run from a key script until it returns or the script is used
// up (ScriptEnded from the loop's before_cycle, or from a pop-up waiting).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game/engine.h"
#include "game/play_loop.h"
#include "platform/headless/headless_input.h"
#include "robot/program_text.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_dump.h"
#include "screen/text_screen.h"
#include "tests/support/test_context.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "ui/windows.h"
#include "world/counter_table.h"
#include "world/things.h"

namespace kw::test {

struct PlayRun {
    bool returned = false;  // the loop returned (else the script ran out)
    PlayEnd end = PlayEnd::QUIT;
    std::string dump;  // the visible page at the end
};

struct PlayWorld {
    PlayWorld() {
        ctx.screen = &screen;
        ctx.keyboard = &keyboard;
        ctx.mouse = &mouse;
        ctx.toolkit = &toolkit;
        toolkit.palette = &t.palette;
        toolkit.timer = &t.platform.timer;
        toolkit.reporter = &t.reporter;
        toolkit.beep = [this] { ++beeps; };
        t.music.attach(t.world);
        keyboard.install_keyboard(false);
        init_window_buffers(toolkit);

        Board& b = world.board;
        set_board_shape(b.header, 2);
        b.header.board_width = 20;
        b.header.board_height = 10;
        clear_layers(b);
        b.update_marks.fill(0);
        reset_thing_tables(world.things);
        reset_counter_table(world);
        world.counters[COUNTER_LIVES].value = 3;
        world.counters[COUNTER_HEALTH].value = 100;
        place_player(5, 5);
        engine.cycle.game_speed = 1;
        // Each cycle lets the clock move on so that scripted keys arrive.
        engine.session.before_cycle = [this] {
            ++cycles;
            const bool idle = t.platform.input.events_left() == 0 && !key_pending(toolkit);
            idle_cycles = idle ? idle_cycles + 1 : 0;
            // A few cycles more, so that what the last key set off is done.
            if (idle_cycles > 3) throw ScriptEnded{};
            t.platform.timer.wait_ticks(2);
        };
    }

    void place_player(int x, int y) {
        Board& b = world.board;
        b.level_id[static_cast<size_t>(x + y * b.header.array_width)] = PLAYER;
        world.game.player_x = static_cast<uint16_t>(x);
        world.game.player_y = static_cast<uint16_t>(y);
    }
    size_t at(int x, int y) const {
        return static_cast<size_t>(x + y * world.board.header.array_width);
    }

    // A robot at (x, y) running the program text; its slot, 0 when refused.
    int add_robot(int x, int y, std::string_view text) {
        const TextAssembly a = text_to_program(text);
        const int slot = find_free_robot(world.board, true);
        if (!a.rejected.empty() || slot == 0) return 0;
        if (t.memory.resize_item(ItemKind::ROBOT, slot, static_cast<uint32_t>(a.program.size())))
            return 0;
        std::span<uint8_t> bytes = t.memory.program(slot);
        std::copy(a.program.begin(), a.program.end(), bytes.begin());
        RobotRecord& r = world.board.robots[static_cast<size_t>(slot)];
        r.used = 1;
        r.program_position = 1;
        r.xpos = static_cast<int16_t>(x);
        r.ypos = static_cast<int16_t>(y);
        world.board.level_id[at(x, y)] = ROBOT;
        world.board.level_color[at(x, y)] = 0x0F;
        world.board.level_param[at(x, y)] = static_cast<uint8_t>(slot);
        return slot;
    }

    int16_t counter(std::string_view name) { return counter_table_read(world, name); }

    // Runs the loop under the script ("nomouse" is added unless it clicks).
    PlayRun play(std::string_view script) {
        std::string text(script);
        if (text.find("click") == std::string::npos) text = "nomouse\n" + text;
        EXPECT_TRUE(t.platform.input.load_text(text)) << text;
        if (!mouse.present()) mouse.install_mouse();
        PlayRun r;
        try {
            r.end = play_loop(ctx, first_frame);
            r.returned = true;
        } catch (const ScriptEnded&) {
        }
        r.dump = text_dump(screen);
        return r;
    }

    // A pop-up of the loop alone, run under the script.
    template <class Fn>
    std::string pop_up(std::string_view script, Fn fn) {
        EXPECT_TRUE(t.platform.input.load_text("nomouse\n" + std::string(script)));
        try {
            fn();
        } catch (const ScriptEnded&) {
        }
        return text_dump(screen);
    }

    TestContext t;
    World& world = *t.world;
    Context& ctx = t.ctx;
    Engine& engine = *t.ctx.engine;
    TextScreen screen{t.platform.display};
    Keyboard keyboard{t.platform.input};
    Mouse mouse{t.platform.input, screen};
    Toolkit toolkit{screen, t.platform.input, keyboard, mouse};
    bool first_frame = false;
    int beeps = 0;
    int cycles = 0;
    int idle_cycles = 0;
};

}  // namespace kw::test
