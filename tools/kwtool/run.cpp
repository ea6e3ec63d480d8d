// kwtool run FILE [--cycles N] [--keys SCRIPT] [--seed S] [--password PW]
//                 [--screen OUT.png|OUT.pcx] [--state OUT.json] [--save OUT.SAV]
//                 [--trace OUT.txt] [--trace-limit N]
//
// Plays a world headless from its first board, as the title screen's Play
// does, for N game cycles (default 1) at game speed 1: no cycle waits. Each
// cycle moves the virtual clock on by one display frame (1/70 s), so a key
// script (docs/input_scripts.md) plays against the cycles at that rate. The
// random generator starts from the seed (default 0).
//
// --screen writes the last frame as the display shows it: a PNG picture, or,
// for a name ending in ".pcx", the PCX picture of the shown page. --state
// writes the state after the last cycle as JSON: the current board, the
// player's position, the inventory counters and the score, the bottom
// message, its timer, and whether the game is over ("--state -" prints it on
// standard output), with every named counter of the table ("all_counters"),
// the robots in use ("robots") and the 32-bit score. Texts are code page 437
// bytes given as UTF-8. --save writes the game in progress at the end as a
// saved game. --trace writes one line per robot command run
// (tools/kwtool/run_trace.h), at most --trace-limit lines (default 100000).
//
// The exit status is 0 when the cycles ran, 1 when the world cannot be loaded
// or an output cannot be written, 2 for a wrong command line, and 3 when a
// fatal report ended the program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/engine.h"
#include "game/game_cycle.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "robot/counters.h"
#include "robot/engine_hooks.h"
#include "screen/charset_palette.h"
#include "screen/frame_picture.h"
#include "screen/keyboard.h"
#include "screen/random.h"
#include "screen/screenshot.h"
#include "screen/text_screen.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/cp437_text.h"
#include "tools/kwtool/headless_world.h"
#include "tools/kwtool/run_state.h"
#include "tools/kwtool/run_trace.h"
#include "ui/error_box.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool run FILE [--cycles N] [--keys SCRIPT] [--seed S] [--password PW]\n"
    "                       [--screen OUT.png|OUT.pcx] [--state OUT.json] [--save OUT.SAV]\n"
    "                       [--trace OUT.txt] [--trace-limit N]\n";

struct RunOptions {
    const char* path = nullptr;
    long cycles = 1;
    const char* keys = nullptr;
    long seed = 0;
    const char* password = nullptr;
    const char* screen = nullptr;
    const char* state = nullptr;
    const char* save = nullptr;
    const char* trace = nullptr;
    long trace_limit = 100000;
};

bool parse_number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, RunOptions& o) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--cycles" && has_value) {
            if (!parse_number(argv[++i], 0, 100000000, o.cycles)) return false;
        } else if (a == "--seed" && has_value) {
            if (!parse_number(argv[++i], 0, 65535, o.seed)) return false;
        } else if (a == "--keys" && has_value) {
            o.keys = argv[++i];
        } else if (a == "--password" && has_value) {
            o.password = argv[++i];
        } else if (a == "--screen" && has_value) {
            o.screen = argv[++i];
            if (!picture_format(o.screen)) return false;  // only .png and .pcx
        } else if (a == "--state" && has_value) {
            o.state = argv[++i];
        } else if (a == "--save" && has_value) {
            o.save = argv[++i];
        } else if (a == "--trace" && has_value) {
            o.trace = argv[++i];
        } else if (a == "--trace-limit" && has_value) {
            if (!parse_number(argv[++i], 0, 2000000000, o.trace_limit)) return false;
        } else if (!a.empty() && a[0] != '-' && !o.path) {
            o.path = argv[i];
        } else {
            return false;
        }
    }
    return o.path != nullptr;
}

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const char* path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

std::string state_json(Context& ctx, const Engine& engine, long cycles) {
    const World& w = *ctx.world;
    std::string out = "{\n";
    out += "  \"cycles\": " + std::to_string(cycles) + ",\n";
    out += "  \"board\": " + std::to_string(w.current_board) + ",\n";
    out += "  \"board_name\": ";
    if (w.current_board < BOARD_COUNT) {
        out += cp437_text(w.board_names[w.current_board], BOARD_NAME_FIELD, true);
    } else {
        out += "\"\"";
    }
    out += ",\n";
    out += "  \"player\": {\"x\": " + std::to_string(w.game.player_x) +
           ", \"y\": " + std::to_string(w.game.player_y) + "},\n";
    out += "  \"counters\": {";
    constexpr const char* names[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                                     "LIVES", "HEALTH", "TIME",    "INVINCO"};
    for (const char* name : names) {
        out += "\"" + std::string(name) + "\": " + std::to_string(get_counter(ctx, name, 0)) + ", ";
    }
    out += "\"SCORE\": " + std::to_string(w.game.score) + "},\n";
    out += "  \"message\": ";
    out += cp437_text(w.board.header.bottom_message, sizeof w.board.header.bottom_message, true);
    out += ",\n";
    out += "  \"message_timer\": " + std::to_string(w.board.header.message_timer) + ",\n";
    out += std::string("  \"game_over\": ") + (engine.cycle.game_over ? "true" : "false") + ",\n";
    out += robot_state_fields(ctx);
    out += "}\n";
    return out;
}

}  // namespace

int run_command(int argc, char** argv) {
    RunOptions o;
    if (!parse(argc, argv, o)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string script_text;
    ScriptParse script;
    if (o.keys) {
        if (!read_file(o.keys, script_text)) {
            std::fprintf(stderr, "kwtool run: cannot read %s\n", o.keys);
            return 1;
        }
        script = parse_input_script(script_text);
        if (!script.ok) {
            std::fprintf(stderr, "kwtool run: %s:%zu: %s\n", o.keys, script.error_line,
                         script.error.c_str());
            return 2;
        }
    }

    HeadlessWorld hw;
    if (o.password) hw.prompt.type(o.password);
    Context& ctx = hw.ctx();
    World& world = hw.world();

    HeadlessTimer timer;
    HeadlessInput input(timer);
    HeadlessDisplay& display = hw.display();
    display.on_frame([&timer] { timer.advance_frame(); });
    Keyboard keyboard(input);
    TextScreen screen(display);
    Random random(static_cast<uint16_t>(o.seed));
    Engine engine;
    engine.cycle.game_speed = 1;
    install_engine_hooks(engine.hooks);
    ctx.platform->display = &display;
    ctx.platform->input = &input;
    ctx.platform->timer = &timer;
    ctx.screen = &screen;
    ctx.keyboard = &keyboard;
    ctx.random = &random;
    ctx.engine = &engine;

    if (!hw.load(o.path, PASSWORD_PLAY, false)) {
        std::fprintf(stderr, "kwtool run: %s: %s\n", o.path, hw.last_report().c_str());
        return 1;
    }

    long done = 0;
    RunTrace trace;
    if (o.trace) {
        if (!trace.open(o.trace, o.trace_limit)) {
            std::fprintf(stderr, "kwtool run: cannot write %s\n", o.trace);
            return 1;
        }
        trace.install(engine.hooks, done);
    }
    try {
        // As the title screen's Play starts a game.
        start_game(ctx);
        if (!hw.make_current(world.header.first_board)) {
            std::fprintf(stderr, "kwtool run: %s: %s\n", o.path, hw.last_report().c_str());
            return 3;
        }
        if (engine.hooks.send_builtin_label) {
            engine.hooks.send_builtin_label(ctx, 0, EVENT_JUSTENTERED);
            engine.hooks.send_builtin_label(ctx, 0, EVENT_JUSTLOADED);
        }
        set_counter(ctx, "TIME", static_cast<int16_t>(world.board.header.time_limit), 0);
        world.game.restart_x = world.game.player_x;
        world.game.restart_y = world.game.player_y;
        keyboard.install_keyboard(false);
        keyboard.set_key_mode(KEY_MODE_GAME);
        if (o.keys) input.load(std::move(script.script));
        hw.palette().fade_out_now();

        bool first_frame = true;
        for (; done < o.cycles; ++done) {
            run_cycle(ctx, true, first_frame);
            timer.advance_frame();
        }
    } catch (const FatalExit&) {
        std::fprintf(stderr, "kwtool run: %s: after %ld cycles: %s\n", o.path, done,
                     hw.last_report().c_str());
        return 3;
    }

    if (o.trace && !trace.close()) {
        std::fprintf(stderr, "kwtool run: cannot write %s\n", o.trace);
        return 1;
    }
    if (o.screen) {
        std::vector<uint8_t> bytes;
        if (picture_format(o.screen) == PictureFormat::PCX) {
            bytes = pcx_picture(screen, screen.visible_page(), hw.charset(), hw.palette());
        } else {
            bytes = png_bytes(display.picture());
        }
        if (!write_file(o.screen, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "kwtool run: cannot write %s\n", o.screen);
            return 1;
        }
    }
    if (o.state) {
        const std::string json = state_json(ctx, engine, done);
        // "-" names standard output, so that the state can be piped on.
        if (std::string_view(o.state) == "-") {
            if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
                std::fflush(stdout) != 0) {
                std::fprintf(stderr, "kwtool run: cannot write the state to standard output\n");
                return 1;
            }
        } else if (!write_file(o.state, json.data(), json.size())) {
            std::fprintf(stderr, "kwtool run: cannot write %s\n", o.state);
            return 1;
        }
    }
    if (o.save) {
        // As the game saves: the current board is stored first.
        if (!hw.store_current() || !hw.save(o.save, true)) {
            std::fprintf(stderr, "kwtool run: cannot write %s: %s\n", o.save,
                         hw.last_report().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace kw::tool
