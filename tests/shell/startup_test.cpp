#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/error_box.h"
#include "world/world.h"

namespace kw {
namespace {

// Every fake writes what it was asked into one log, so that a test sees the
// order of the calls across services.
using Log = std::vector<std::string>;

struct FakeDisplay : StartupDisplay {
    Log& log;
    uint8_t display_class = DISPLAY_VGA;
    bool charset_ok = true;
    bool buffers_ok = true;
    explicit FakeDisplay(Log& l) : log(l) {}

    uint8_t classify_display() override {
        log.push_back("classify");
        return display_class;
    }
    void drop_vga_colors() override { log.push_back("drop_vga"); }
    void show_page(int page) override { log.push_back("show_page " + std::to_string(page)); }
    void set_text_mode(int lines) override { log.push_back("text_mode " + std::to_string(lines)); }
    void hide_cursor() override { log.push_back("hide_cursor"); }
    void normal_cursor() override { log.push_back("normal_cursor"); }
    void set_blink(bool on) override { log.push_back(on ? "blink on" : "blink off"); }
    void clear_screen() override { log.push_back("clear"); }
    void draw_text(std::string_view text, int column, int row, uint8_t color) override {
        log.push_back("text " + std::to_string(column) + "," + std::to_string(row) + " " +
                      std::string(text) + " " + std::to_string(color));
    }
    bool draw_window(int x1, int y1, int x2, int y2, WindowColors c, bool, bool) override {
        log.push_back("window " + std::to_string(x1) + "," + std::to_string(y1) + "-" +
                      std::to_string(x2) + "," + std::to_string(y2) + " " +
                      std::to_string(c.light));
        return true;
    }
    void init_palette() override { log.push_back("init_palette"); }
    void set_rgb(int color, int r, int g, int b) override {
        log.push_back("rgb " + std::to_string(color) + " " + std::to_string(r) + "," +
                      std::to_string(g) + "," + std::to_string(b));
    }
    void load_default_palette() override { log.push_back("default_palette"); }
    void fade_out() override { log.push_back("fade_out"); }
    void fade_in() override { log.push_back("fade_in"); }
    bool init_charset() override {
        log.push_back("init_charset");
        return charset_ok;
    }
    void free_charset() override { log.push_back("free_charset"); }
    bool init_window_buffers() override {
        log.push_back("init_window_buffers");
        return buffers_ok;
    }
    void free_window_buffers() override { log.push_back("free_window_buffers"); }
    void wait_key() override { log.push_back("wait_key"); }
    void set_help_context(uint8_t t) override {
        log.push_back("help_context " + std::to_string(t));
    }
    void context_help(uint8_t t) override { log.push_back("context_help " + std::to_string(t)); }
};

struct FakeInput : InputServices {
    Log& log;
    bool mouse = true;
    explicit FakeInput(Log& l) : log(l) {}
    void install_keyboard(bool alt) override { log.push_back(alt ? "keyboard alt" : "keyboard"); }
    void remove_keyboard() override { log.push_back("remove_keyboard"); }
    bool install_mouse() override {
        log.push_back("install_mouse");
        return mouse;
    }
    void remove_mouse() override { log.push_back("remove_mouse"); }
};

struct FakeTimer : TimerServices {
    Log& log;
    explicit FakeTimer(Log& l) : log(l) {}
    void start_timer() override { log.push_back("start_timer"); }
    void stop_timer() override { log.push_back("stop_timer"); }
    void stop_sfx() override { log.push_back("stop_sfx"); }
    uint32_t time_of_day_ticks() override { return 0x0001FFFE; }
};

struct FakeMemory : MemoryServices {
    bool ems = true;
    uint16_t pages = 2048;
    uint32_t core_kb = 400;
    bool ems_present() override { return ems; }
    uint16_t ems_free_pages() override { return pages; }
    uint32_t free_core_kilobytes() override { return core_kb; }
};

struct FakeConfiguration : ConfigurationStep {
    Log& log;
    ConfigurationResult result;
    explicit FakeConfiguration(Log& l) : log(l) {}
    ConfigurationResult configure_sound(const StartOptions&) override {
        log.push_back("configure");
        return result;
    }
    void update_config() override { log.push_back("update_config"); }
};

struct FakeSound : SoundSystem {
    Log& log;
    explicit FakeSound(Log& l) : log(l) {}
    void start() override { log.push_back("sound start"); }
    void shut_down() override { log.push_back("sound shut_down"); }
    void forget_device() override { log.push_back("sound none"); }
};

struct FakeTitle : TitleScreen {
    Log& log;
    Reporter* fatal = nullptr;  // when set, the title raises a fatal report answered with E
    explicit FakeTitle(Log& l) : log(l) {}
    void run() override {
        log.push_back("title");
        if (fatal)
            error_box(*fatal, "Error accessing boards", BOX_FATAL, OPT_EXIT | OPT_HELP, 0x0701);
    }
};

// Captures what the program writes to its standard and error output.
struct Captured {
    FILE* file = std::tmpfile();
    ~Captured() { std::fclose(file); }
    std::string text() {
        std::fflush(file);
        std::rewind(file);
        std::string s;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) s.append(buf, n);
        return s;
    }
};

struct Machine {
    Log log;
    FakeDisplay display{log};
    FakeInput input{log};
    FakeTimer timer{log};
    FakeMemory memory;
    FakeConfiguration configuration{log};
    FakeSound sound{log};
    FakeTitle title{log};
    Captured out, err;

    StartupServices all() {
        return {&display, &input, &timer, &memory, &configuration, &sound, &title};
    }
    int run(std::vector<std::string_view> args, StartupServices services) {
        return run_program(services, args, ProgramLocation{}, out.file, err.file);
    }
    int run(std::vector<std::string_view> args = {}) { return run(std::move(args), all()); }

    bool has(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // True when the entries appear in the log in this order.
    bool in_order(const std::vector<std::string>& entries) const {
        auto at = log.begin();
        for (const std::string& e : entries) {
            at = std::find(at, log.end(), e);
            if (at == log.end()) return false;
            ++at;
        }
        return true;
    }
};

TEST(Startup, BringsUpAndTakesDownInOrder) {
    Machine m;
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    EXPECT_TRUE(m.in_order(
        {"classify", "show_page 0", "init_palette", "fade_out", "text_mode 350", "hide_cursor",
         "init_charset", "window 0,0-79,24 127", "text 27,2 Kwarthel version 2.51S3.1 127",
         "text 27,17 BETA- PLEASE DISTRIBUTE 127", "text 4,18 Graphics card: 122",
         "text 43,22 Sound card DMA: 122", "rgb 1 31,31,31", "rgb 13 63,42,63", "fade_in",
         "text 19,18 VGA+ 121", "text 19,20 32768k 121", "text 59,18 Default mode 121",
         "init_window_buffers", "install_mouse", "text 59,19 Ok 121", "start_timer", "blink off",
         "keyboard", "text 19,21 400k 121", "text 19,22 Ok 121", "configure", "fade_out", "clear",
         "sound start", "help_context 72", "title", "update_config", "sound shut_down",
         // shutdown
         "sound none", "fade_out", "remove_keyboard", "blink on", "stop_sfx", "stop_timer",
         "remove_mouse", "free_window_buffers", "free_charset", "clear", "show_page 0",
         "init_palette", "text_mode 400", "normal_cursor"}))
        << ::testing::PrintToString(m.log);
    EXPECT_FALSE(m.has("context_help 71"));
    EXPECT_EQ(m.out.text(), "");
}

TEST(Startup, ReportsTheHardwareItFoundAndWhatTheCommandLineForced) {
    struct Case {
        std::vector<std::string_view> args;
        uint8_t display_class;
        bool ems;
        uint16_t pages;
        bool mouse;
        uint32_t core_kb;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"-ega", "-noems", "-nomouse", "-keyb2"},
         DISPLAY_VGA,
         true,
         2048,
         true,
         400,
         {"text 19,18 EGA (command line) 125", "text 19,20 Forced off 125",
          "text 59,18 Alternate mode 125", "text 59,19 Forced off 125"}},
        {{},
         DISPLAY_EGA_MONO,
         false,
         0,
         false,
         99,
         {"text 19,18 EGA mono 121", "text 19,20 None 124", "text 59,19 No mouse found 124",
          "text 19,21 99k 124", "text 19,22 Ok 121"}},
        {{},
         DISPLAY_MCGA,
         true,
         63,
         true,
         100,
         {"text 19,18 MCGA 121", "text 19,20 1008k 124", "text 19,21 100k 121"}},
        {{},
         DISPLAY_VGA_MONO,
         true,
         64,
         true,
         20,
         {"text 19,18 VGA mono 121", "text 19,20 1024k 121", "text 19,21 20k 124",
          "text 19,22 Ok 121"}},
    };
    for (const Case& c : cases) {
        Machine m;
        m.display.display_class = c.display_class;
        m.memory.ems = c.ems;
        m.memory.pages = c.pages;
        m.input.mouse = c.mouse;
        m.memory.core_kb = c.core_kb;
        EXPECT_EQ(m.run(c.args), EXIT_NORMAL);
        EXPECT_TRUE(m.in_order(c.expected)) << ::testing::PrintToString(m.log);
    }
    Machine forced;
    forced.run({"-nomouse", "-ega"});
    EXPECT_TRUE(forced.in_order({"classify", "drop_vga", "show_page 0"}));
    EXPECT_FALSE(forced.has("install_mouse"));
    EXPECT_FALSE(forced.has("remove_mouse"));
    EXPECT_TRUE(forced.has("keyboard"));
}

TEST(Startup, DisplayBelowEgaEndsBeforeTheCommandLine) {
    for (uint8_t cls : {DISPLAY_NONE, DISPLAY_MONOCHROME, DISPLAY_CGA}) {
        Machine m;
        m.display.display_class = cls;
        EXPECT_EQ(m.run({"-?"}), EXIT_NO_EGA);
        EXPECT_EQ(m.out.text(), "\n\nSorry, Kwarthel requires an EGA graphics card or better.\n");
        EXPECT_EQ(m.log, Log{"classify"});
        EXPECT_EQ(m.err.text(), "");
    }
}

TEST(Startup, HelpEndsBeforeAnythingIsInstalled) {
    Machine m;
    EXPECT_EQ(m.run({"-x"}), EXIT_HELP);
    EXPECT_EQ(m.out.text(), help_output(CommandLineOutcome::HELP_AFTER_ERROR));
    EXPECT_EQ(m.log, Log{"classify"});
}

TEST(Startup, OutOfMemoryShowsTheNoticeAndEndsNormally) {
    struct Case {
        bool charset_ok;
        bool buffers_ok;
        uint32_t core_kb;
    };
    for (Case c : {Case{false, true, 400}, Case{true, false, 400}, Case{true, true, 19}}) {
        Machine m;
        m.display.charset_ok = c.charset_ok;
        m.display.buffers_ok = c.buffers_ok;
        m.memory.core_kb = c.core_kb;
        EXPECT_EQ(m.run(), EXIT_NORMAL);
        if (c.core_kb >= MINIMUM_FREE_CORE_KB) {
            EXPECT_TRUE(m.has("text 19,22 OUT OF MEMORY 124"));
        }
        EXPECT_TRUE(m.in_order(
            {"window 3,9-76,11 127",
             "text 9,10 Out of memory error- Please increase available core/EMS memory 124",
             "wait_key", "remove_keyboard", "stop_timer"}))
            << ::testing::PrintToString(m.log);
        EXPECT_FALSE(m.has("text 19,22 Ok 121"));
        EXPECT_FALSE(m.has("configure"));
        EXPECT_FALSE(m.has("sound start"));
        // What was never had is never given back.
        EXPECT_EQ(m.has("free_charset"), c.charset_ok);
        EXPECT_EQ(m.has("free_window_buffers"), c.buffers_ok);
    }
}

TEST(Startup, EscInTheConfigurationEndsWithoutSound) {
    Machine m;
    m.configuration.result.escaped = true;
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    EXPECT_TRUE(m.in_order({"configure", "sound none", "remove_keyboard", "normal_cursor"}));
    EXPECT_FALSE(m.has("sound start"));
    EXPECT_FALSE(m.has("title"));
    EXPECT_FALSE(m.has("update_config"));
}

TEST(Startup, FirstRunShowsTheGettingStartedHelp) {
    Machine m;
    m.configuration.result.first_run = true;
    EXPECT_EQ(m.run(), EXIT_NORMAL);
    EXPECT_TRUE(m.in_order({"sound start", "default_palette", "fade_in", "context_help 71",
                            "fade_out", "help_context 72", "title"}));
}

TEST(Startup, FatalExitStopsTheSoundAndShutsDownWithCode3) {
    Machine m;
    RecordingReporter reporter;
    m.title.fatal = &reporter;
    EXPECT_EQ(m.run(), EXIT_FATAL);
    ASSERT_EQ(reporter.reports().size(), 1u);
    EXPECT_TRUE(m.in_order({"title", "sound shut_down", "sound none", "remove_keyboard",
                            "stop_timer", "free_charset", "text_mode 400", "normal_cursor"}))
        << ::testing::PrintToString(m.log);
    // The settings are stored only by a normal end.
    EXPECT_FALSE(m.has("update_config"));
}

TEST(Startup, EgaCardsKeepTheir350LinesAtExit) {
    Machine m;
    m.display.display_class = DISPLAY_EGA;
    m.run();
    EXPECT_FALSE(m.has("text_mode 400"));
    EXPECT_TRUE(m.has("normal_cursor"));
}

TEST(Startup, WithoutServicesItSaysWhatIsMissingAndEnds) {
    Machine m;
    EXPECT_EQ(m.run({"-lgame"}, StartupServices{}), EXIT_NORMAL);
    EXPECT_EQ(m.out.text(), "");
    const std::string err = m.err.text();
    EXPECT_EQ(err.rfind("kwarthel: not present in this build:", 0), 0u) << err;
    for (const char* service : {"display", "mouse", "timer", "keyboard", "expanded memory",
                                "configuration step", "sound system", "title screen"})
        EXPECT_NE(err.find(service), std::string::npos) << service;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once";

    // With only the display, nothing is reported about services that are not there.
    Machine d;
    EXPECT_EQ(d.run({}, StartupServices{.display = &d.display}), EXIT_NORMAL);
    for (const std::string& e : d.log) {
        EXPECT_EQ(e.find("text 59,"), std::string::npos) << e;
        EXPECT_EQ(e.find("text 19,20"), std::string::npos) << e;
        EXPECT_EQ(e.find("text 19,21"), std::string::npos) << e;
    }
    EXPECT_TRUE(d.has("text 19,18 VGA+ 121"));
}

TEST(Startup, SeedsTheRandomGeneratorAndNamesTheWorld) {
    Machine m;
    Program program(m.all(), m.out.file, m.err.file);
    std::vector<std::string_view> args = {"-lgame"};
    program.run(args, ProgramLocation{});
    ASSERT_NE(program.context().world, nullptr);
    EXPECT_EQ(program.context().world->file_name, "game.KWT");
    EXPECT_EQ(program.random().state(), 0x0001 ^ 0xFFFE);
    EXPECT_NE(program.context().world, nullptr);
    EXPECT_EQ(program.context().random, &program.random());
    program.shut_down(EXIT_NORMAL);
    EXPECT_EQ(program.context().world, nullptr);
}

TEST(ProgramPaths, FindsTheInstalledDataBesideTheProgram) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kw_paths_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "src" / "data");
    const fs::path exe = root / "bin" / "kwarthel";

    ProgramPaths from_source = find_program_paths(exe, "/start", root / "src" / "data");
    EXPECT_EQ(from_source.program_dir, (root / "src" / "data").lexically_normal());
    EXPECT_EQ(from_source.config_file.filename(), "kwarthel.cfg");
    EXPECT_EQ(from_source.help_file.filename(), "kwt_help.fil");
    EXPECT_EQ(from_source.start_dir, "/start");

    fs::create_directories(root / "share" / "kwarthel");
    ProgramPaths installed = find_program_paths(exe, "/start", root / "src" / "data");
    EXPECT_EQ(installed.program_dir, (root / "share" / "kwarthel").lexically_normal());
    EXPECT_EQ(installed.config_file, installed.program_dir / "kwarthel.cfg");

    fs::remove_all(root / "share");
    ProgramPaths bare = find_program_paths(exe, "/start", {});
    EXPECT_EQ(bare.program_dir, root / "bin");
    fs::remove_all(root);
}

}  // namespace
}  // namespace kw
