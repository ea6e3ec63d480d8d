/*
 * Runs the program's start-up and shutdown on a headless machine and checks what reaches the
 * screen, the log, the output streams and the exit code. Machine owns the headless devices and the
 * fake services, and the fakes write into its one shared log, so a test can check the order of
 * calls across services. What is true only in the middle of a run is read through hooks the fakes
 * call: a test sets them before run and compares what they captured afterwards. Later tests build
 * a Program directly to look into its context and to call shut_down themselves. The last test
 * checks the search for the data folder on a scratch directory tree.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_input.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_timer.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "sound/speaker.h"
#include "tests/support/test_context.h"
#include "ui/toolkit.h"
#include "world/board_store.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// The services still to come are fakes that write what they were asked into
// one log, so that a test sees the order of the calls across them.
using Log = std::vector<std::string>;

// Draws nothing and allocates nothing. Clearing buffers_ok makes the buffer allocation fail, which
// is one of the ways a test brings about the out-of-memory path.
struct FakeWindows : WindowServices {
    Log& log;
    bool buffers_ok = true;
    std::function<std::string()> note;  // added to the log line of free_window_buffers
    explicit FakeWindows(Log& l) : log(l) {}
    // The call is logged before the result is known, so a failed allocation leaves an entry too.
    bool init_window_buffers() override {
        log.push_back("init_window_buffers");
        return buffers_ok;
    }
    // The note is evaluated at the moment of the call, so it can capture state in the middle of
    // shutdown. Text it returns becomes part of the entry, and a search for the plain name then no
    // longer matches.
    void free_window_buffers() override {
        log.push_back("free_window_buffers" + (note ? note() : std::string()));
    }
    // Only the corners and the light colour enter the log, as in "window 3,9-76,11 127". The dark
    // colours and the two flags are not recorded, so a change to them passes unnoticed here.
    bool draw_window(int x1, int y1, int x2, int y2, WindowColors c, bool, bool) override {
        log.push_back("window " + std::to_string(x1) + "," + std::to_string(y1) + "-" +
                      std::to_string(x2) + "," + std::to_string(y2) + " " +
                      std::to_string(c.light));
        return true;
    }
};

// The topic number is logged in decimal, so tests look for entries such as "help_context 72".
struct FakeHelp : HelpServices {
    Log& log;
    explicit FakeHelp(Log& l) : log(l) {}
    void set_help_context(uint8_t t) override {
        log.push_back("help_context " + std::to_string(t));
    }
    void context_help(uint8_t t) override { log.push_back("context_help " + std::to_string(t)); }
};

// Stands in for the speaker in the tests that pass a sound-effects service. The tick is not
// logged, because its entries would depend on how far the timer ran.
struct FakeSoundEffects : SoundEffects {
    Log& log;
    std::function<std::string()> note;  // added to the log line of stop_sfx
    explicit FakeSoundEffects(Log& l) : log(l) {}
    void tick() override {}
    void stop_sfx() override { log.push_back("stop_sfx" + (note ? note() : std::string())); }
};

// The result is handed back after the hook has run, so a test can either set it beforehand or
// change it from inside the hook.
struct FakeConfiguration : ConfigurationStep {
    Log& log;
    ConfigurationResult result;
    std::function<void()> during;  // runs while the start-up screen is up
    explicit FakeConfiguration(Log& l) : log(l) {}
    ConfigurationResult configure_sound(const StartOptions&) override {
        log.push_back("configure");
        if (during) during();
        return result;
    }
    void update_config() override { log.push_back("update_config"); }
};

// Shutting down and forgetting the device have separate entries, since a run that never started
// the sound still reaches the second one.
struct FakeSound : SoundSystem {
    Log& log;
    explicit FakeSound(Log& l) : log(l) {}
    void start() override { log.push_back("sound start"); }
    void shut_down() override { log.push_back("sound shut_down"); }
    void forget_device() override { log.push_back("sound none"); }
};

// The hook is the body of the title screen: what it throws leaves run just as an error in a real
// title screen would, and the tests of fatal exits rely on that.
struct FakeTitle : TitleScreen {
    Log& log;
    std::function<void()> during;
    explicit FakeTitle(Log& l) : log(l) {}
    void run(const TitleSetup&) override {
        log.push_back("title");
        if (during) during();
    }
};

// Logs nothing: it is there so that the editor service is not missing.
struct FakeEditor : EditorEntry {
    void run_editor(Context&) override {}
};

// Captures what the program writes to its standard and error output.
struct Captured {
    FILE* file = std::tmpfile();
    ~Captured() { std::fclose(file); }
    std::string text() {
        // A stream that was just written has to be flushed or repositioned before it is read.
        // Rewinding makes each call return the whole output from the start, so text may be called
        // more than once.
        std::fflush(file);
        std::rewind(file);
        std::string s;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) s.append(buf, n);
        return s;
    }
};

// The program's owners on the headless backend, and fakes for the rest.
struct Machine {
    // The headless services are copied first, and then the display, input and timer are replaced
    // by the Machine's own, so that tests can inspect the same objects the program uses. The body
    // runs after all the members exist, so their addresses are valid here.
    explicit Machine(const HeadlessOptions& options = {}) : headless(options) {
        platform = headless.services;
        platform.display = &display;
        platform.input = &input;
        platform.timer = &timer;
        // A fixed time makes the random seed predictable. Its high half is 0x0001 and its low half
        // 0xFFFE, which the seed test combines.
        timer.set_time_of_day(0x0001FFFE);
    }

    // Members are initialised in the order of declaration, so the log comes before the fakes that
    // refer to it, and likewise the display, timer and input before what is built on them.
    Log log;
    HeadlessPlatform headless;
    HeadlessDisplay display;
    HeadlessTimer timer;
    HeadlessInput input{timer};
    TextScreen screen{display};
    Charset charset{display};
    Palette palette{display};
    Keyboard keyboard{input};
    Mouse mouse{input, screen};
    Platform platform;
    RecordingReporter reporter;
    FakeWindows windows{log};
    FakeHelp help{log};
    FakeSoundEffects sound_effects{log};
    FakeConfiguration configuration{log};
    FakeSound sound{log};
    FakeTitle title{log};
    FakeEditor editor;
    Captured out, err;

    // The struct holds bare pointers into this Machine, which must therefore outlive any Program
    // built from it. Tests change single fields of the returned copy to leave a service out or
    // replace it.
    StartupServices all() {
        StartupServices s;
        s.platform = &platform;
        s.screen = &screen;
        s.charset = &charset;
        s.palette = &palette;
        s.keyboard = &keyboard;
        s.mouse = &mouse;
        s.reporter = &reporter;
        s.windows = &windows;
        s.help = &help;
        s.sound_effects = &sound_effects;
        s.configuration = &configuration;
        s.sound = &sound;
        s.title = &title;
        s.editor = &editor;
        return s;
    }
    // Goes through run_program, which also shuts down, so after it returns the tests see the
    // machine as it is left at exit. Both output streams are captured.
    int run(std::vector<std::string_view> args, const StartupServices& services) {
        return run_program(services, args, ProgramLocation{}, out.file, err.file);
    }
    int run(std::vector<std::string_view> args = {}) { return run(std::move(args), all()); }

    bool has(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // True when the entries appear in the log in this order.
    bool in_order(const std::vector<std::string>& entries) const {
        // The search goes on behind the last match, so other entries may lie between, but an entry
        // listed twice must occur twice. With the log a, b, c the list a, c holds and the list c,
        // a does not.
        auto at = log.begin();
        for (const std::string& e : entries) {
            at = std::find(at, log.end(), e);
            if (at == log.end()) return false;
            ++at;
        }
        return true;
    }

    // The text at a cell of page 0 and the colour of its first char.
    std::string text(int x, int y, size_t length) const {
        std::string s;
        // Reads one cell per character along the row, without wrapping, so x plus length must stay
        // within the screen's width.
        for (size_t i = 0; i < length; ++i)
            s += static_cast<char>(screen.cell(x + static_cast<int>(i), y, 0).ch);
        return s;
    }
    uint8_t color(int x, int y) const { return screen.cell(x, y, 0).color; }
};

// What the start-up screen shows while the configuration step runs.
struct Shown {
    std::string text;
    uint8_t color;
};
// Copies the text and colour out, because the screen is blanked before the run returns.
Shown shown_at(Machine& m, int x, int y, size_t length) {
    return {m.text(x, y, length), m.color(x, y)};
}

TEST(Startup, DrawsTheStartupScreenAndReportsWhatItFound) {
    Machine m;
    std::vector<Shown> shown;
    bool keyboard_in = false, mouse_in = false, faded = true;
    Rgb6 color9{};
    // The configuration step is the moment when the start-up screen is complete and still visible.
    m.configuration.during = [&] {
        // The order here must match the expected table below, which is compared by index. Each
        // length is that of the expected text: the title at column 27 has 25 characters.
        shown = {shown_at(m, 27, 2, 25),  shown_at(m, 27, 17, 23), shown_at(m, 4, 18, 14),
                 shown_at(m, 41, 18, 17), shown_at(m, 43, 22, 15), shown_at(m, 19, 18, 4),
                 shown_at(m, 19, 20, 6),  shown_at(m, 59, 18, 12), shown_at(m, 59, 19, 2),
                 shown_at(m, 19, 21, 5),  shown_at(m, 19, 22, 2)};
        keyboard_in = m.keyboard.installed();
        mouse_in = m.mouse.present();
        faded = m.palette.palette_faded();
        color9 = m.palette.get_rgb(9);
    };
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    // Stops the test when the hook never ran, since the loop below would otherwise index an empty
    // vector.
    ASSERT_EQ(shown.size(), 11u);
    const std::vector<std::pair<std::string, uint8_t>> expected = {
        {"Kwarthel version 2.51S3.1", 127},
        {"BETA- PLEASE DISTRIBUTE", 127},
        {"Graphics card:", 122},
        {"Keyboard handler:", 122},
        {"Sound card DMA:", 122},
        {"VGA+", 121},
        {"32768k", 121},  // 2048 free pages of 16 kilobytes
        {"Default mode", 121},
        {"Ok", 121},
        {"4096k", 121},
        {"Ok", 121},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].first);
        EXPECT_EQ(shown[i].color, expected[i].second) << expected[i].first;
    }
    EXPECT_TRUE(keyboard_in);
    EXPECT_TRUE(mouse_in);
    EXPECT_FALSE(faded);
    EXPECT_EQ(color9, (Rgb6{42, 42, 63}));
    EXPECT_EQ(m.out.text(), "");
    EXPECT_EQ(m.err.text(), "");
}

TEST(Startup, BringsUpAndTakesDownInOrder) {
    Machine m;
    bool storage_ready = false;
    m.title.during = [&] {
        // The title screen starts on a blank, dark screen with the world's
        // storage ready.
        storage_ready = m.reporter.reports().empty() && m.palette.palette_faded() &&
                        m.text(27, 2, 8) == std::string(8, ' ');
    };
    // If the keyboard were still installed at that point, the entry would read "stop_sfx keyboard"
    // and the plain "stop_sfx" expected below would not be found. The mouse is checked in the same
    // way.
    m.sound_effects.note = [&] { return m.keyboard.installed() ? " keyboard" : ""; };
    m.windows.note = [&] { return m.mouse.present() ? " mouse" : ""; };
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    EXPECT_TRUE(storage_ready);
    EXPECT_TRUE(
        m.in_order({"window 0,0-79,24 127", "window 2,1-77,3 120", "window 2,4-77,16 120",
                    "window 2,17-77,23 120", "init_window_buffers", "configure", "sound start",
                    "help_context 72", "title", "update_config", "sound shut_down", "sound none",
                    // the keyboard is gone before the sound effects stop with
                    // the timer, the mouse before the window buffers
                    "stop_sfx", "free_window_buffers"}))
        << ::testing::PrintToString(m.log);
    EXPECT_FALSE(m.has("context_help 71"));
    // Shutdown puts the machine back: keyboard and mouse gone, blinking, a
    // blank page 0, 400 lines on a VGA and the normal cursor.
    EXPECT_FALSE(m.keyboard.installed());
    EXPECT_FALSE(m.mouse.present());
    EXPECT_TRUE(m.screen.blink());
    EXPECT_EQ(m.screen.visible_page(), 0);
    // These are the eight cells where the program's name stood on the start-up screen.
    EXPECT_EQ(m.text(27, 2, 8), std::string(8, ' '));
    EXPECT_EQ(m.display.state().scan_lines, 400);
    EXPECT_EQ(m.screen.cursor_shape(), CURSOR_UNDERLINE);
    EXPECT_FALSE(m.palette.palette_faded());
}

TEST(Startup, ReportsWhatTheCommandLineForcedAndWhatIsShort) {
    struct Case {
        // The mouse field says whether the machine has one at all. In the first case it is present
        // and the command line turns it off, while in the second it is not there to be found.
        std::vector<std::string_view> args;
        HeadlessOptions options;
        bool mouse;
        std::vector<std::tuple<int, int, std::string, uint8_t>> expected;
    };
    // The sizes straddle the limits for the warning colour. Of 227 kilobytes of core, robot memory
    // takes 128 and leaves 99, shown in 124, while 100 is shown in 121. 63 pages of 16 kilobytes
    // make 1008k in 124, and 64 pages make 1024k in 121.
    const std::vector<Case> cases = {
        {{"-ega", "-noems", "-nomouse", "-keyb2"},
         {},
         true,
         {{19, 18, "EGA (command line)", 125},
          {19, 20, "Forced off", 125},
          {59, 18, "Alternate mode", 125},
          {59, 19, "Forced off", 125}}},
        // Without expanded memory robot memory takes its 128 kilobytes of core.
        {{},
         {.ems_pages = 0, .conventional_memory = (128 + 99) * 1024},
         false,
         {{19, 20, "None", 124}, {59, 19, "No mouse found", 124}, {19, 21, "99k", 124}}},
        {{},
         {.ems_pages = 63, .conventional_memory = 100 * 1024},
         true,
         {{19, 20, "1008k", 124}, {19, 21, "100k", 121}}},
        {{}, {.ems_pages = 64}, true, {{19, 20, "1024k", 121}}},
    };
    for (const Case& c : cases) {
        Machine m(c.options);
        // The script has to be loaded before the run, because the mouse is looked for during
        // start-up.
        if (!c.mouse) m.input.load_text("nomouse");
        std::vector<std::tuple<int, int, std::string, uint8_t>> got;
        m.configuration.during = [&] {
            // Reads as many cells as the expected text is long, so anything written further along
            // the row is not compared.
            for (const auto& [x, y, text, color] : c.expected)
                got.emplace_back(x, y, m.text(x, y, text.size()), m.color(x, y));
        };
        EXPECT_EQ(m.run(c.args), EXIT_NORMAL);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Startup, NoEmsKeepsExpandedMemoryFromTheWorldsStorage) {
    Machine m;
    bool board_store_without_ems = false;
    m.title.during = [&] {
        // All pages still free while the title screen runs means that neither robot memory nor the
        // board store took any.
        board_store_without_ems = m.headless.ems.free_pages() == EMS_DEFAULT_PAGES;
    };
    m.run({"-noems"});
    EXPECT_TRUE(board_store_without_ems);
    // Given back at shutdown when it was used.
    Machine used;
    int during = 0;
    // Without the option, fewer pages are free during the title screen, which shows that the check
    // above could fail.
    used.title.during = [&] { during = used.headless.ems.free_pages(); };
    used.run();
    EXPECT_LT(during, EMS_DEFAULT_PAGES);
    EXPECT_EQ(used.headless.ems.free_pages(), EMS_DEFAULT_PAGES);
}

TEST(Startup, DisplayBelowEgaEndsBeforeTheCommandLine) {
    for (DisplayProbe probe : {DisplayProbe{0, -1, -1}, DisplayProbe{1, -1, -1},
                               DisplayProbe{-1, -1, 0}, DisplayProbe{-1, -1, 1}}) {
        Machine m;
        // The card is looked at during the run, so setting the probe on a finished Machine is
        // early enough.
        m.display.set_probe(probe);
        // The help option would end with EXIT_HELP if the command line were read first, so this
        // exit code proves the order.
        EXPECT_EQ(m.run({"-?"}), EXIT_NO_EGA);
        EXPECT_EQ(m.out.text(), "\n\nSorry, Kwarthel requires an EGA graphics card or better.\n");
        EXPECT_EQ(m.err.text(), "");
        EXPECT_TRUE(m.log.empty());
        EXPECT_FALSE(m.keyboard.installed());
        EXPECT_EQ(m.display.state().scan_lines, 350);
    }
}

TEST(Startup, HelpEndsBeforeAnythingIsInstalled) {
    Machine m;
    EXPECT_EQ(m.run({"-x"}), EXIT_HELP);
    EXPECT_EQ(m.out.text(), help_output(CommandLineOutcome::HELP_AFTER_ERROR));
    // No service was asked for anything, so there is nothing to undo on this path.
    EXPECT_TRUE(m.log.empty());
    EXPECT_EQ(m.err.text(), "");
}

TEST(Startup, OutOfMemoryShowsTheNoticeWaitsForAKeyAndEndsNormally) {
    struct Case {
        bool buffers_ok;
        HeadlessOptions options;
    };
    // Each case fails at a different place: the window buffers, the core memory with 19 kilobytes,
    // and robot memory, whose 128 kilobytes do not fit into 64 of core.
    const Case cases[] = {
        {false, {}},
        {true, {.conventional_memory = 19 * 1024}},
        // robot memory cannot be had: no expanded memory and too little core
        {true, {.ems_pages = 0, .conventional_memory = 64 * 1024}},
    };
    for (const Case& c : cases) {
        Machine m(c.options);
        m.windows.buffers_ok = c.buffers_ok;
        m.input.load_text("at 5 press ENTER");
        std::string notice;
        std::string allocs;
        // The notice is still on the screen when the window buffers are freed, so it is read
        // there. Returning an empty note keeps the log entry plain for the exact search below.
        m.windows.note = [&] {
            notice = m.text(9, 10, 62);
            allocs = m.text(19, 22, 13);
            return std::string();
        };
        EXPECT_EQ(m.run(), EXIT_NORMAL);
        EXPECT_TRUE(m.has("window 3,9-76,11 127")) << ::testing::PrintToString(m.log);
        // The single scripted key has been consumed, so the program did not end before it was
        // pressed.
        EXPECT_EQ(m.input.events_left(), 0u) << "waited for the key";
        EXPECT_FALSE(m.has("configure"));
        EXPECT_FALSE(m.has("sound start"));
        EXPECT_FALSE(m.keyboard.installed());
        // What was never had is never given back.
        EXPECT_EQ(m.has("free_window_buffers"), c.buffers_ok);
        // With failed buffers the freeing call never comes, the hook does not run and both strings
        // stay empty, so there is no text to compare.
        if (c.buffers_ok) {
            EXPECT_EQ(notice, "Out of memory error- Please increase available core/EMS memory");
            EXPECT_NE(allocs.substr(0, 2), "Ok");
        }
    }
}

TEST(Startup, EscInTheConfigurationEndsWithoutSound) {
    Machine m;
    m.configuration.result.escaped = true;
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    // The device is forgotten even though the sound was never started, and the sound effects are
    // still stopped.
    EXPECT_TRUE(m.in_order({"configure", "sound none", "stop_sfx"}));
    EXPECT_FALSE(m.has("sound start"));
    EXPECT_FALSE(m.has("title"));
    EXPECT_FALSE(m.has("update_config"));
}

TEST(Startup, FirstRunShowsTheGettingStartedHelp) {
    Machine m;
    m.configuration.result.first_run = true;
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    // The help comes after the sound has started and before the context for the title screen is
    // set.
    EXPECT_TRUE(m.in_order({"sound start", "context_help 71", "help_context 72", "title"}));
}

TEST(Startup, FatalExitStopsTheSoundAndShutsDownWithCode3) {
    Machine m;
    m.title.during = [&] {
        // The box does not return to the title screen here: the fatal exit unwinds out of the hook
        // into the program's shutdown.
        error_box(m.reporter, "Error accessing boards", BOX_FATAL, OPT_EXIT | OPT_HELP, 0x0701);
    };
    EXPECT_EQ(m.run(), EXIT_FATAL);
    ASSERT_EQ(m.reporter.reports().size(), 1u);
    EXPECT_TRUE(m.in_order({"title", "sound shut_down", "sound none", "stop_sfx"}))
        << ::testing::PrintToString(m.log);
    // The settings are stored only by a normal end.
    EXPECT_FALSE(m.has("update_config"));
    EXPECT_FALSE(m.keyboard.installed());
    EXPECT_EQ(m.screen.cursor_shape(), CURSOR_UNDERLINE);
}

TEST(Startup, DeviceErrorsAreAnsweredInTheCriticalErrorBox) {
    Machine m;
    ScratchDirectory dir;
    Files& files = m.headless.files;
    // Files created below land in the scratch directory, not in the folder the tests were started
    // from.
    ASSERT_TRUE(files.set_current_directory(dir.path));
    bool retried = false;
    bool failed = false;
    m.title.during = [&] {
        // Retry: the call goes through the second time.
        m.reporter.answer_next(OPT_RETRY);
        files.inject_device_error(EIO, 1);
        retried = files.create("A.TXT").is_open();
        // Fail: the call fails.
        m.reporter.answer_next(OPT_FAIL);
        files.inject_device_error(EROFS, 2);
        // The box's Fail answer reaches the caller as a file that is not open, not as an
        // exception.
        failed = !files.create("B.TXT").is_open();
        // Exit: the fatal exit.
        m.reporter.answer_next(OPT_EXIT);
        files.inject_device_error(EIO, 1);
        (void)files.create("C.TXT");  // E ends the program in the box
    };
    EXPECT_EQ(m.run(), EXIT_FATAL);
    EXPECT_TRUE(retried);
    EXPECT_TRUE(failed);
    // One box for each of the three errors: the retried call succeeded and did not ask again.
    ASSERT_EQ(m.reporter.reports().size(), 3u);
    EXPECT_EQ(m.reporter.reports()[0].message, "Could not write.");
    EXPECT_EQ(m.reporter.reports()[0].kind, BOX_CRITICAL);
    EXPECT_EQ(m.reporter.reports()[0].options, OPT_FAIL | OPT_RETRY | OPT_EXIT);
    EXPECT_EQ(m.reporter.reports()[0].code, 0);
    EXPECT_EQ(m.reporter.reports()[1].message, "Disk is write-protected.");
    // After shutdown no box answers device errors.
    files.inject_device_error(EIO, 1);
    EXPECT_FALSE(files.create("D.TXT").is_open());
    // The count is unchanged from before, so the last failure went straight to the caller.
    EXPECT_EQ(m.reporter.reports().size(), 3u);
}

TEST(Startup, AnUnexpectedErrorStillPutsTheMachineBack) {
    Machine m;
    // An exception of a type the program does not expect ends with the fatal code, and its message
    // goes to the error output behind the program's name.
    m.title.during = [] { throw std::runtime_error("lost"); };
    EXPECT_EQ(m.run(), EXIT_FATAL);
    EXPECT_NE(m.err.text().find("kwarthel: lost\n"), std::string::npos);
    EXPECT_TRUE(m.in_order({"title", "sound shut_down", "sound none", "stop_sfx"}));
    EXPECT_FALSE(m.keyboard.installed());
    EXPECT_TRUE(m.screen.blink());
}

TEST(Startup, EgaCardsKeepTheir350LinesAtExit) {
    Machine m;
    // The opposite of the default VGA run, which ends on 400 lines.
    m.display.set_probe(DisplayProbe{4, -1, -1});  // EGA, colour
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    EXPECT_EQ(m.palette.display_class(), DISPLAY_EGA);
    EXPECT_EQ(m.display.state().scan_lines, 350);
    EXPECT_EQ(m.screen.cursor_shape(), CURSOR_UNDERLINE);
}

TEST(Startup, WithoutServicesItSaysWhatIsMissingAndEnds) {
    Machine m;
    EXPECT_EQ(m.run({"-lgame"}, StartupServices{}), EXIT_NORMAL);
    EXPECT_EQ(m.out.text(), "");
    const std::string err = m.err.text();
    // A reverse search limited to position 0 tests whether the output begins with this text.
    EXPECT_EQ(err.rfind("kwarthel: not present in this build:", 0), 0u) << err;
    for (const char* service : {"display", "mouse", "timer", "keyboard", "expanded memory",
                                "memory budget", "configuration step", "title screen"})
        EXPECT_NE(err.find(service), std::string::npos) << service;
    // The sound system is the program's own: it is never missing.
    EXPECT_EQ(err.find("sound system"), std::string::npos) << err;
    // The first and the last occurrence being at the same position means that there is just one.
    EXPECT_EQ(err.find("display"), err.rfind("display")) << "each named once";

    // With the display, the platform and the keyboard but nothing still to
    // come, the start-up screen stays up until a key; nothing is reported
    // about the mouse that is not there.
    Machine d;
    StartupServices some;
    some.platform = &d.platform;
    some.screen = &d.screen;
    some.charset = &d.charset;
    some.palette = &d.palette;
    some.keyboard = &d.keyboard;
    // This key is what ends the start-up screen. The check of the remaining events shows that it
    // was waited for and used.
    d.input.load_text("at 10 press ESC");
    std::string mouse_row;
    EXPECT_EQ(d.run({}, some), EXIT_NORMAL);
    EXPECT_EQ(d.input.events_left(), 0u);
    const std::string derr = d.err.text();
    // The speaker's effects are the program's own, always there.
    EXPECT_EQ(derr.find("sound effects"), std::string::npos);
    for (const char* service : {"windows", "mouse", "title screen"})
        EXPECT_NE(derr.find(service), std::string::npos) << service;
    EXPECT_EQ(derr.find("display"), std::string::npos);
    EXPECT_EQ(derr.find("keyboard"), std::string::npos);
}

TEST(Startup, SeedsTheRandomGeneratorAndSetsUpTheWorld) {
    Machine m;
    // Built directly and not through Machine's run, so that the hook can reach the context and the
    // test can call shut_down itself.
    Program program(m.all(), m.out.file, m.err.file);
    std::vector<std::string_view> args = {"-lgame"};
    m.title.during = [&] {
        Context& ctx = program.context();
        ASSERT_NE(ctx.world, nullptr);
        ASSERT_NE(ctx.memory, nullptr);
        ASSERT_NE(ctx.store, nullptr);
        EXPECT_TRUE(ctx.memory->ready());
        EXPECT_EQ(ctx.world->file_name, "game.KWT");
        EXPECT_EQ(ctx.random, &program.random());
        EXPECT_EQ(ctx.reporter, &m.reporter);
        EXPECT_EQ(ctx.palette, &m.palette);
        EXPECT_EQ(ctx.keyboard, &m.keyboard);
        EXPECT_NE(ctx.engine, nullptr);
    };
    EXPECT_EQ(program.run(args, ProgramLocation{}), EXIT_NORMAL);
    // The seed is the exclusive or of the two halves of the time of day that Machine sets, 0x0001
    // and 0xFFFE, which gives 0xFFFF.
    EXPECT_EQ(program.random().state(), 0x0001 ^ 0xFFFE);
    program.shut_down(EXIT_NORMAL);
    // Shutdown clears these pointers, so a world or robot memory taken from the context must not
    // be used after it.
    EXPECT_EQ(program.context().world, nullptr);
    EXPECT_EQ(program.context().memory, nullptr);
}

TEST(Startup, TheProgramsSpeakerPlaysFromTheTimersStartToShutdown) {
    Machine m;
    HeadlessAudio audio{m.timer};
    // Must be set before the Program is built. The services hold a pointer to this platform, so
    // the change is seen through it.
    m.platform.audio = &audio;
    StartupServices services = m.all();
    services.sound_effects = nullptr;  // the program's own
    // Declared after the audio and the machine it uses, and so destroyed before them.
    Program program(services, m.out.file, m.err.file);
    m.title.during = [&] {
        Context& ctx = program.context();
        ASSERT_NE(ctx.speaker, nullptr);
        // The engine's hooks reach it, and the tick plays it on the audio.
        ctx.engine->hooks.play_sfx(ctx, 31);
        // Thirty ticks are more than the 19 the effect lasts, so its span is complete when it is
        // compared.
        m.timer.advance_to_tick(m.timer.ticks() + 30);
        EXPECT_EQ(audio.tones(), (std::vector<SpeakerSpan>{{720, 19}}));
        // A long note that still sounds when the title screen returns.
        audio.clear();
        ctx.speaker->play_notes("wc", false);
        m.timer.advance_to_tick(m.timer.ticks() + 5);
    };
    EXPECT_EQ(program.run({}, ProgramLocation{}), EXIT_NORMAL);
    // The run on its own does not silence the speaker: the note is still sounding until shut_down
    // is called.
    EXPECT_EQ(audio.sounding(), 254);
    // Shutdown silences it and stops the tick: nothing queued plays.
    program.shut_down(EXIT_NORMAL);
    EXPECT_EQ(audio.sounding(), 0);
    EXPECT_FALSE(program.context().speaker->sfx_busy());
    // The speaker object outlives shutdown and may still be called, but without the timer's tick
    // nothing it queues reaches the audio.
    program.context().speaker->error_beep();
    m.timer.advance_to_tick(m.timer.ticks() + 30);
    EXPECT_EQ(audio.sounding(), 0);
}

TEST(Startup, TheToolkitsRefusalAndNoteTrialsAreTheSpeakers) {
    Machine m;
    HeadlessAudio audio{m.timer};
    m.platform.audio = &audio;
    Toolkit toolkit(m.screen, m.input, m.keyboard, m.mouse);
    StartupServices services = m.all();
    services.sound_effects = nullptr;
    services.toolkit = &toolkit;
    {
        // The inner scope destroys the Program before the toolkit, so that the hooks can be
        // checked after it has gone.
        Program program(services, m.out.file, m.err.file);
        m.title.during = [&] {
            toolkit.error_beep();
            m.timer.advance_to_tick(m.timer.ticks() + 30);
            // The tone spans one tick more than BEEP_TICKS, and the 30 ticks above let it finish.
            EXPECT_EQ(
                audio.tones(),
                (std::vector<SpeakerSpan>{{Speaker::BEEP_FREQUENCY, Speaker::BEEP_TICKS + 1}}));
            // The sound-effect editor's Alt+T: a note string on the speaker,
            // and stopping it.
            toolkit.play_notes("cde");
            // One entry for each of the three notes. The timer has not moved since, so none of
            // them has been played yet.
            EXPECT_EQ(program.context().speaker->queued(), 3u);
            toolkit.stop_sfx();
            EXPECT_FALSE(program.context().speaker->sfx_busy());
        };
        EXPECT_EQ(program.run({}, ProgramLocation{}), EXIT_NORMAL);
        program.shut_down(EXIT_NORMAL);
    }
    // A program that has gone leaves nothing of its speaker in the toolkit.
    EXPECT_FALSE(static_cast<bool>(toolkit.beep));
    EXPECT_FALSE(static_cast<bool>(toolkit.play_notes));
    EXPECT_FALSE(static_cast<bool>(toolkit.stop_sfx));
}

TEST(Startup, RobotsOpenTheirPopUpsOnTheProgramsToolkit) {
    Machine m;
    Toolkit toolkit(m.screen, m.input, m.keyboard, m.mouse);
    StartupServices services = m.all();
    services.toolkit = &toolkit;
    Program program(services, m.out.file, m.err.file);
    // The toolkit and the robot box are set by the constructor, so no run is needed to check them.
    EXPECT_EQ(program.context().toolkit, &toolkit);
    EXPECT_NE(program.context().robot_box, nullptr);
    // Without a toolkit there is neither: INPUT answers empty, the box
    // closes at once.
    StartupServices bare = m.all();
    bare.toolkit = nullptr;
    Program headless(bare, m.out.file, m.err.file);
    EXPECT_EQ(headless.context().toolkit, nullptr);
    EXPECT_EQ(headless.context().robot_box, nullptr);
}

TEST(ProgramPaths, FindsTheInstalledDataBesideTheProgram) {
    namespace fs = std::filesystem;
    // The process number keeps test runs at the same time apart, and the removal below clears what
    // an earlier run with the same number may have left.
    const fs::path root = fs::temp_directory_path() / ("kw_paths_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "src" / "data");
    // A data folder counts when it holds the default world (in any case).
    auto put_world = [](const fs::path& dir, const char* name) {
        // An empty file is enough, because the search asks whether the world is there and does not
        // read it. A failed assertion leaves just this lambda, not the test.
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    };
    put_world(root / "src" / "data", "QUELLAR.KWT");
    // A build folder's own data/ without the data files is passed over.
    fs::create_directories(root / "bin" / "data");
    // The program itself is never created: only its path matters to the search.
    const fs::path exe = root / "bin" / "kwarthel";

    ProgramPaths from_source = find_program_paths(exe, "/start", root / "src" / "data");
    // Paths are compared by their elements, without resolving dots, so the expected path is put in
    // normal form first.
    EXPECT_EQ(from_source.program_dir, (root / "src" / "data").lexically_normal());
    EXPECT_EQ(from_source.config_file.filename(), "kwarthel.cfg");
    EXPECT_EQ(from_source.help_file.filename(), "kwt_help.fil");
    EXPECT_EQ(from_source.start_dir, "/start");

    fs::create_directories(root / "share" / "kwarthel");
    put_world(root / "share" / "kwarthel", "quellar.kwt");
    // The source folder still holds its world, so this shows that the installed folder beside the
    // program takes precedence over it.
    ProgramPaths installed = find_program_paths(exe, "/start", root / "src" / "data");
    EXPECT_EQ(installed.program_dir, (root / "share" / "kwarthel").lexically_normal());
    EXPECT_EQ(installed.config_file, installed.program_dir / "kwarthel.cfg");

    fs::remove_all(root / "share");
    // With the installed folder gone and no source folder given, the search falls back to the
    // program's own folder, even though the empty data folder is still there.
    ProgramPaths bare = find_program_paths(exe, "/start", {});
    EXPECT_EQ(bare.program_dir, root / "bin");
    fs::remove_all(root);
}

}  // namespace
}  // namespace kw
