// kwtool session [--dir DIR] [--keys SCRIPT] [--seed S] [--config FILE]
//                [--max-ticks N] [--text OUT.txt] [--screen OUT.png]
//                [--result OUT.json] [-- PROGRAM ARGS...]
//
// Runs the whole program (start-up, the configuration step, the title
// screen, the play loop and every pop-up) on the headless backend, through
// the same run_program that kwarthel runs, with a key script
// (docs/input_scripts.md) against the virtual clock.
//
// DIR is the program's current directory (worlds, saved games, screenshots);
// the program directory is the installed one, as kwarthel finds it. The
// configuration is the session's own: a scratch copy of --config FILE, or
// none at all (a first run), so that no run depends on what an earlier one
// left. --seed replaces the time of day as the random generator's seed.
//
// The session ends when the program ends; or, once the script is used up, at
// the next time the program waits for a key or starts a game cycle; or when
// the virtual clock has passed --max-ticks ticks (default 30000, a minute).
// The screen of that moment is written as a text dump (--text) and a picture
// (--screen), and --result records
//   {"ended": "program"|"script"|"ticks", "exit_code": N or null,
//    "ticks": T, "config": [the configuration file's bytes] or null}
// (exit_code is null when the program had not ended).
//
// The exit status is 0 when the session ran, 1 when a file could not be read
// or written, 2 for a wrong command line; the program's own exit code is in
// the result.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "screen/screenshot.h"
#include "screen/text_dump.h"
#include "shell/config.h"
#include "shell/program_services.h"
#include "shell/startup.h"
#include "tools/kwtool/command_line.h"
#include "tools/kwtool/commands.h"
#include "tools/kwtool/tool_files.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool session [--dir DIR] [--keys SCRIPT] [--seed S] [--config FILE]\n"
    "                      [--max-ticks N] [--text OUT.txt] [--screen OUT.png]\n"
    "                      [--result OUT.json] [-- PROGRAM ARGS...]\n";

struct SessionOptions {
    std::string dir, keys, config, text, screen, result;
    long seed = -1;
    long max_ticks = 30000;
    std::vector<std::string> program_args;
};

std::optional<int> parse(int argc, char** argv, SessionOptions& o) {
    // What follows "--" is the program's own command line.
    int own = argc;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            own = i;
            for (int j = i + 1; j < argc; ++j) o.program_args.emplace_back(argv[j]);
            break;
        }
    }
    CommandLine app(
        "Runs the whole program headless from a key script, then writes the screen of the "
        "moment it ended and how it ended.",
        "kwtool session");
    app.add_option("--dir", o.dir, "the program's current directory (this one if not given)")
        ->type_name("DIR");
    app.add_option("--keys", o.keys, "the input script to play")->type_name("SCRIPT");
    app.add_option("--seed", o.seed,
                   "the random generator's seed, 0 to 4294967295 (the time of day if not given)")
        ->check(decimal(0, 4294967295L))
        ->type_name("S");
    app.add_option("--config", o.config,
                   "the configuration file the program starts with (none: a first run)")
        ->type_name("FILE");
    app.add_option("--max-ticks", o.max_ticks,
                   "the longest the session runs, in ticks of 1/500 s (30000 if not given)")
        ->check(decimal(0, 2000000000))
        ->type_name("N");
    app.add_option("--text", o.text, "the screen at the end as a text dump")->type_name("OUT.txt");
    app.add_option("--screen", o.screen, "the screen at the end as a PNG picture")
        ->type_name("OUT.png");
    app.add_option("--result", o.result, "how the session ended, as JSON")->type_name("OUT.json");
    return parse_command_line(app, own, argv, USAGE);
}

// The ticks of the day clock (18.2 a second since midnight), as a DOS
// machine's BIOS counts them.
uint32_t time_of_day_ticks() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto into_day = duration_cast<milliseconds>(now).count() % (24LL * 3600 * 1000);
    return static_cast<uint32_t>(into_day * 1193180 / 65536 / 1000);
}

enum class Ended { PROGRAM, SCRIPT, TICKS };

const char* ended_name(Ended e) {
    switch (e) {
        case Ended::PROGRAM: return "program";
        case Ended::SCRIPT: return "script";
        case Ended::TICKS: return "ticks";
    }
    return "program";
}

// Watches the virtual clock for the session's end: it passes the clock on to
// the input first (which plays the script), then stops the program once the
// ticks have run out.
class SessionClock : public ClockWatcher {
public:
    SessionClock(HeadlessPlatform& hp, uint64_t max_ticks, uint64_t script_end)
        : hp_(hp), max_ticks_(max_ticks), script_end_(script_end) {
        hp_.timer.set_watcher(this);
    }
    ~SessionClock() override { hp_.timer.set_watcher(&hp_.input); }
    SessionClock(const SessionClock&) = delete;
    SessionClock& operator=(const SessionClock&) = delete;

    void clock_moved() override {
        hp_.input.clock_moved();
        check_ticks();
    }
    void check_ticks() {
        if (stopping_ || hp_.timer.ticks() <= max_ticks_) return;
        stop(Ended::TICKS);
    }
    // A game cycle starts: with the script used up, the session ends here.
    void cycle() {
        check_ticks();
        if (!stopping_ && hp_.input.events_left() == 0 && hp_.timer.ticks() >= script_end_)
            stop(Ended::SCRIPT);
    }
    void stop(Ended why) {
        stopping_ = true;
        ended = why;
        throw ScriptEnded{};
    }

    Ended ended = Ended::SCRIPT;

private:
    HeadlessPlatform& hp_;
    uint64_t max_ticks_;
    uint64_t script_end_;
    bool stopping_ = false;
};

// A scratch directory of the session's own, removed with everything in it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "kwsessionXXXXXX");
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
};

std::filesystem::path own_executable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

int session_command(int argc, char** argv) {
    SessionOptions o;
    if (std::optional<int> done = parse(argc, argv, o)) return *done;
    Files files;

    ScriptParse script;
    uint64_t script_end = 0;
    if (!o.keys.empty()) {
        const std::optional<std::string> text = read_text_file(files, o.keys);
        if (!text) {
            std::fprintf(stderr, "kwtool session: cannot read %s\n", o.keys.c_str());
            return 1;
        }
        script = parse_input_script(*text);
        if (!script.ok) {
            std::fprintf(stderr, "kwtool session: %s:%zu: %s\n", o.keys.c_str(), script.error_line,
                         script.error.c_str());
            return 2;
        }
        // The script lasts to its time at the end, trailing waits included:
        // one more event after it tells when that is.
        const ScriptParse probe = parse_input_script(*text + "\nup F12\n");
        if (probe.ok && !probe.script.events.empty()) script_end = probe.script.events.back().tick;
    }

    ScratchDir scratch;
    if (scratch.path.empty()) {
        std::fputs("kwtool session: cannot make a scratch directory\n", stderr);
        return 1;
    }
    const std::filesystem::path config = scratch.path / std::string(CONFIG_FILE_NAME);
    if (!o.config.empty()) {
        const std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, o.config);
        if (!bytes || !write_whole_file(files, config.string(), *bytes)) {
            std::fprintf(stderr, "kwtool session: cannot read %s\n", o.config.c_str());
            return 1;
        }
    }

    HeadlessPlatform hp;
    if (!o.dir.empty() && !hp.files.set_current_directory(o.dir)) {
        std::fprintf(stderr, "kwtool session: cannot enter %s\n", o.dir.c_str());
        return 1;
    }
    hp.timer.set_time_of_day(o.seed >= 0 ? static_cast<uint32_t>(o.seed) : time_of_day_ticks());
    SessionClock clock(hp, static_cast<uint64_t>(o.max_ticks), script_end);
    hp.input.load(std::move(script.script));

    ProgramServices program(hp.services);
    StartupServices services = program.services();
    services.cycle_watch = [&clock] { clock.cycle(); };

    ProgramLocation where;
    where.executable = own_executable();
    where.current_dir = hp.files.current_directory();
    where.source_data_dir = std::filesystem::path(KW_SOURCE_DIR) / "data";
    where.config_file = config;

    std::vector<std::string_view> args(o.program_args.begin(), o.program_args.end());
    Ended ended = Ended::PROGRAM;
    std::optional<int> exit_code;
    try {
        exit_code = run_program(services, args, where, stdout, stderr);
    } catch (const ScriptEnded&) {
        // The program waited for a key the script no longer held, or the
        // clock said stop: what is on the screen now is the session's end.
        ended = clock.ended;
        if (ended == Ended::SCRIPT && hp.timer.ticks() > static_cast<uint64_t>(o.max_ticks))
            ended = Ended::TICKS;
    }

    if (!o.text.empty() && !write_text_file(files, o.text, text_dump(program.screen))) {
        std::fprintf(stderr, "kwtool session: cannot write %s\n", o.text.c_str());
        return 1;
    }
    if (!o.screen.empty() && !write_whole_file(files, o.screen, png_bytes(hp.display.picture()))) {
        std::fprintf(stderr, "kwtool session: cannot write %s\n", o.screen.c_str());
        return 1;
    }
    if (!o.result.empty()) {
        nlohmann::ordered_json out;
        out["ended"] = ended_name(ended);
        out["exit_code"] = exit_code ? nlohmann::ordered_json(*exit_code) : nullptr;
        out["ticks"] = hp.timer.ticks();
        if (std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, config.string())) {
            out["config"] = *bytes;
        } else {
            out["config"] = nullptr;
        }
        if (!write_text_file(files, o.result, out.dump(2) + "\n")) {
            std::fprintf(stderr, "kwtool session: cannot write %s\n", o.result.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace kw::tool
