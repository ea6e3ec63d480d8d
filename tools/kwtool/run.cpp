// kwtool run FILE [--cycles N] [--keys SCRIPT] [--seed S] [--password PW]
//                 [--screen OUT.png|OUT.pcx] [--state OUT.json] [--audio OUT.wav]
//                 [--save OUT.SAV] [--trace OUT.txt] [--trace-limit N]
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
// bytes given as UTF-8. --audio writes what the speaker played during the run
// as a WAV file (tools/kwtool/run_audio.h). --save writes the game in progress
// at the end as a saved game. --trace writes one line per robot command run
// (tools/kwtool/run_trace.h), at most --trace-limit lines (default 100000).
//
// The exit status is 0 when the cycles ran, 1 when the world cannot be loaded
// or an output cannot be written, 2 for a wrong command line, and 3 when a
// fatal report ended the program.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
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
#include "services/error_box.h"
#include "shell/startup.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/cp437_text.h"
#include "tools/kwtool/headless_world.h"
#include "tools/kwtool/run_audio.h"
#include "tools/kwtool/run_state.h"
#include "tools/kwtool/run_trace.h"
#include "tools/kwtool/tool_files.h"
#include "world/board_store.h"
#include "world/protection.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool run FILE [--cycles N] [--keys SCRIPT] [--seed S] [--password PW]\n"
    "                       [--screen OUT.png|OUT.pcx] [--state OUT.json] [--audio OUT.wav]\n"
    "                       [--save OUT.SAV] [--trace OUT.txt] [--trace-limit N]\n";

struct RunOptions {
    const char* path = nullptr;
    long cycles = 1;
    const char* keys = nullptr;
    long seed = 0;
    const char* password = nullptr;
    const char* screen = nullptr;
    const char* state = nullptr;
    const char* audio = nullptr;
    const char* save = nullptr;
    const char* trace = nullptr;
    long trace_limit = 100000;
};

// The command line's texts, which RunOptions points into.
struct RunTexts {
    std::string path, keys, password, screen, state, audio, save, trace;
};

std::optional<int> parse(int argc, char** argv, RunOptions& o, RunTexts& t) {
    CommandLine app(
        "Plays a world headless from its first board for N cycles, then writes the "
        "last frame and the state.",
        "kwtool run");
    app.add_option("FILE", t.path, "the world file")->required();
    app.add_option("--cycles", o.cycles,
                   "the game cycles to play, up to 100000000 (1 if not given)")
        ->check(decimal(0, 100000000))
        ->type_name("N");
    CLI::Option* keys =
        app.add_option("--keys", t.keys, "the input script to play")->type_name("SCRIPT");
    app.add_option("--seed", o.seed, "the random generator's seed, 0 to 65535 (0 if not given)")
        ->check(decimal(0, 65535))
        ->type_name("S");
    CLI::Option* password =
        app.add_option("--password", t.password, "the password of a world that may not be played")
            ->type_name("PW");
    CLI::Option* screen =
        app.add_option("--screen", t.screen,
                       "the last frame: .png as the display shows it, .pcx the shown page")
            ->check(picture_name())
            ->type_name("OUT.png|OUT.pcx");
    CLI::Option* state = app.add_option("--state", t.state,
                                        "the state after the last cycle as JSON (- for "
                                        "standard output)")
                             ->type_name("OUT.json");
    CLI::Option* audio = app.add_option("--audio", t.audio,
                                        "what the speaker played, as 16-bit stereo WAV at 44100 Hz")
                             ->type_name("OUT.wav");
    CLI::Option* save =
        app.add_option("--save", t.save, "the game in progress at the end, as a saved game")
            ->type_name("OUT.SAV");
    CLI::Option* trace =
        app.add_option("--trace", t.trace, "one line per robot command run")->type_name("OUT.txt");
    app.add_option("--trace-limit", o.trace_limit,
                   "the most lines the trace holds, up to 2000000000 (100000 if not given)")
        ->check(decimal(0, 2000000000))
        ->type_name("N");
    if (std::optional<int> done = parse_command_line(app, argc, argv, USAGE)) return done;
    o.path = t.path.c_str();
    if (!keys->empty()) o.keys = t.keys.c_str();
    if (!password->empty()) o.password = t.password.c_str();
    if (!screen->empty()) o.screen = t.screen.c_str();
    if (!state->empty()) o.state = t.state.c_str();
    if (!audio->empty()) o.audio = t.audio.c_str();
    if (!save->empty()) o.save = t.save.c_str();
    if (!trace->empty()) o.trace = t.trace.c_str();
    return std::nullopt;
}

std::string state_json(Context& ctx, const Engine& engine, long cycles) {
    const World& w = *ctx.world;
    // In the order a reader looks for them.
    nlohmann::ordered_json out;
    out["cycles"] = cycles;
    out["board"] = w.current_board;
    out["board_name"] = w.current_board < BOARD_COUNT
                            ? cp437_text(w.board_names[w.current_board], BOARD_NAME_FIELD)
                            : std::string();
    out["player"] = {{"x", w.game.player_x}, {"y", w.game.player_y}};
    nlohmann::ordered_json counters;
    for (const char* name :
         {"GEMS", "AMMO", "LOBOMBS", "HIBOMBS", "COINS", "LIVES", "HEALTH", "TIME", "INVINCO"})
        counters[name] = get_counter(ctx, name, 0);
    counters["SCORE"] = w.game.score;
    out["counters"] = counters;
    out["message"] =
        cp437_text(w.board.header.bottom_message, sizeof w.board.header.bottom_message);
    out["message_timer"] = w.board.header.message_timer;
    out["game_over"] = engine.cycle.game_over;
    add_robot_state(ctx, out);
    return out.dump(2) + "\n";
}

}  // namespace

int run_command(int argc, char** argv) {
    RunOptions o;
    RunTexts texts;
    if (std::optional<int> done = parse(argc, argv, o, texts)) return *done;
    Files files;
    ScriptParse script;
    if (o.keys) {
        const std::optional<std::string> script_text = read_text_file(files, o.keys);
        if (!script_text) {
            std::fprintf(stderr, "kwtool run: cannot read %s\n", o.keys);
            return 1;
        }
        script = parse_input_script(*script_text);
        if (!script.ok) {
            std::fprintf(stderr, "kwtool run: %s:%zu: %s\n", o.keys, script.error_line,
                         script.error.c_str());
            return 2;
        }
    }

    HeadlessWorld hw;
    if (!hw.ready()) {
        std::fprintf(stderr, "kwtool run: %s\n", hw.failure());
        return 1;
    }
    if (o.password) hw.prompt.type(o.password);
    Context& ctx = hw.ctx();
    // A no-play world a robot swaps to asks the same scripted prompt.
    ctx.password = &hw.prompt;
    World& world = hw.world();

    // The game runs on the platform's own clock and input; each frame the
    // display waits for moves that clock on.
    HeadlessTimer& timer = hw.platform().timer;
    HeadlessInput& input = hw.platform().input;
    HeadlessDisplay& display = hw.display();
    Keyboard keyboard(input);
    TextScreen screen(display);
    set_program_display(hw.display(), screen);
    hw.random().seed(static_cast<uint16_t>(o.seed));
    Engine& engine = hw.engine();
    engine.cycle.game_speed = 1;
    ctx.screen = &screen;
    ctx.keyboard = &keyboard;
    RunAudio run_audio(timer);
    run_audio.attach(ctx, hw.speaker());
    if (o.audio) run_audio.attach_music(ctx, kwtool_program_dir().string());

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
        if (!hw.start_game_on_board(world.header.first_board)) {
            std::fprintf(stderr, "kwtool run: %s: %s\n", o.path, hw.last_report().c_str());
            return 3;
        }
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
        if (!write_whole_file(files, o.screen, bytes)) {
            std::fprintf(stderr, "kwtool run: cannot write %s\n", o.screen);
            return 1;
        }
    }
    if (o.audio && !run_audio.write_wav(o.audio)) {
        std::fprintf(stderr, "kwtool run: cannot write %s\n", o.audio);
        return 1;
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
        } else if (!write_text_file(files, o.state, json)) {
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
