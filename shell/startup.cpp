#include "shell/startup.h"

#include <exception>
#include <new>

#include "platform/display.h"
#include "platform/expanded_memory.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "robot/engine_hooks.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "ui/device_errors.h"
#include "ui/toolkit.h"
#include "world/board_store.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr int LEFT_VALUE_COLUMN = 19;
constexpr int RIGHT_VALUE_COLUMN = 59;
constexpr int GRAPHICS_ROW = 18;
constexpr int KEYBOARD_ROW = 18;
constexpr int MOUSE_ROW = 19;
constexpr int EMS_ROW = 20;
constexpr int CORE_ROW = 21;
constexpr int ALLOCS_ROW = 22;

// Fewer free pages than this (a megabyte) is shown as a problem.
constexpr int EMS_PAGES_ENOUGH = 64;
constexpr uint32_t CORE_KB_ENOUGH = 100;

// The start-up screen's raised frame and its sunken panels.
constexpr WindowColors FRAME_COLORS{127, 120, 113};
constexpr WindowColors PANEL_COLORS{120, 127, 113};

struct Label {
    int column;
    int row;
    std::string_view text;
};

constexpr Label LABELS[] = {
    {4, 18, "Graphics card:"},    {4, 20, "EMS available:"},     {4, 21, "Core mem free:"},
    {4, 22, "Memory allocs:"},    {41, 18, "Keyboard handler:"}, {44, 19, "Mouse handler:"},
    {42, 20, "Sound card port:"}, {43, 21, "Sound card IRQ:"},   {43, 22, "Sound card DMA:"},
};

struct PaletteEntry {
    int color;
    int red;
    int green;
    int blue;
};

constexpr PaletteEntry STARTUP_PALETTE[] = {
    {1, 31, 31, 31},  {6, 63, 0, 0},    {7, 21, 21, 21},  {8, 8, 8, 8},     {9, 42, 42, 63},
    {10, 42, 63, 42}, {11, 42, 63, 63}, {12, 63, 42, 42}, {13, 63, 42, 63},
};

constexpr std::string_view OUT_OF_MEMORY_TEXT =
    "Out of memory error- Please increase available core/EMS memory";

}  // namespace

namespace {

// The display side goes to the owners only when all of it is there, as
// start-up draws only then.
OwnerServices owner_services(const StartupServices& s) {
    OwnerServices o;
    o.platform = s.platform;
    o.reporter = s.reporter;
    o.music = s.music;
    if (s.platform && s.platform->display && s.screen && s.charset && s.palette) {
        o.screen = s.screen;
        o.charset = s.charset;
        o.palette = s.palette;
    }
    o.keyboard = s.keyboard;
    o.mouse = s.mouse;
    return o;
}

}  // namespace

void enter_text_mode(Display& display, TextScreen& screen) {
    display.set_text_mode(350);
    screen.set_cursor_shape(CURSOR_HIDDEN);
}

void set_play_display(TextScreen& screen) {
    screen.set_blink(false);
}

void set_program_display(Display& display, TextScreen& screen) {
    enter_text_mode(display, screen);
    set_play_display(screen);
}

SoundSetup default_sound_setup() {
    SoundSetup s;
    s.device = DEVICE_SB16;
    s.quality = 2;
    s.pairs = 2;
    s.finish();
    return s;
}

Program::Program(const StartupServices& services, std::FILE* out, std::FILE* err)
    : services_(services), out_(out), err_(err), owners_(owner_services(services)) {
    if (!services_.sound && !services_.music) {
        Platform& p = owners_.platform();
        kit_ = std::make_unique<SoundKit>(p.audio);
        music_ = std::make_unique<MusicPlayer>(owners_.ctx(), *kit_, std::string());
        music_->setup() = default_sound_setup();
        // Music warnings show in the editor and with the debug window, not
        // in plain play: the music reads the session's program mode.
        music_->set_program_mode_source([this] { return owners_.engine().session.program_mode; });
        sound_system_ = std::make_unique<KitSoundSystem>(*music_);
        services_.sound = sound_system_.get();
        owners_.ctx().music = music_.get();
        owners_.speaker().set_sample_player(music_.get());
    }
    if (!services_.sound_effects) services_.sound_effects = &speaker_effects_;
    // Every refusal of the program sounds the speaker's beep: the toolkit's,
    // and a click that finds the mouse queue full.
    if (services_.toolkit) {
        Toolkit& tk = *services_.toolkit;
        tk.beep = [this] { owners_.speaker().error_beep(); };
        // The sound-effect editor tries its note strings on the speaker too.
        tk.play_notes = [this](std::string_view notes) {
            owners_.speaker().play_notes(notes, false);
        };
        tk.stop_sfx = [this] { owners_.speaker().stop_sfx(); };
    }
    // Robots open their pop-ups (INPUT STRING) on the program's toolkit.
    owners_.ctx().toolkit = services_.toolkit;
    if (services_.prompts) owners_.engine().prompts = services_.prompts;
    if (services_.toolkit) {
        robot_box_ = std::make_unique<ToolkitBoxView>(*services_.toolkit, owners_.ctx());
        owners_.ctx().robot_box = robot_box_.get();
    }
    if (services_.mouse) {
        services_.mouse->set_error_beep([this] { owners_.speaker().error_beep(); });
    }
    // A watcher sees every cycle start, whichever loop runs it.
    if (services_.cycle_watch) {
        EngineHooks& hooks = owners_.engine().hooks;
        hooks.update_board = [watch = services_.cycle_watch,
                              update = hooks.update_board](Context& ctx) {
            watch();
            if (update) update(ctx);
        };
    }
}

Program::~Program() {
    if (music_) {
        owners_.speaker().set_sample_player(nullptr);
        owners_.ctx().music = nullptr;
    }
    owners_.ctx().robot_box = nullptr;
    owners_.ctx().toolkit = nullptr;
    if (services_.toolkit) {
        services_.toolkit->beep = nullptr;
        services_.toolkit->play_notes = nullptr;
        services_.toolkit->stop_sfx = nullptr;
    }
    if (services_.mouse) services_.mouse->set_error_beep(nullptr);
}

bool Program::has_display() const {
    return services_.platform && services_.platform->display && services_.screen &&
           services_.charset && services_.palette;
}

Timer* Program::timer() const {
    return services_.platform ? services_.platform->timer : nullptr;
}

int Program::run(std::span<const std::string_view> args, const ProgramLocation& where) {
    // Step 1, the return point of the fatal exit, is run_program's catch.
    if (!check_display()) return EXIT_NO_EGA;
    if (!read_command_line(args)) return EXIT_HELP;
    started_ = true;
    apply_force_ega();
    prepare_display();
    build_paths(where);
    enter_text_mode();
    load_charset();
    draw_startup_screen();
    report_hardware();
    start_timer();
    allocate_storage();
    install_services();
    report_free_memory();
    if (!check_memory()) return EXIT_NORMAL;
    name_missing_parts();
    if (!configure()) return EXIT_NORMAL;
    if (!services_.title) hold_startup_screen();
    start_sound();
    first_run_help();
    run_title_screen();
    store_settings_and_stop_sound();
    return EXIT_NORMAL;
}

// Step 2. Below EGA the program ends before anything is installed.
bool Program::check_display() {
    if (!has_display()) {
        missing("display");
        return true;
    }
    services_.palette->classify_display();
    display_class_ = services_.palette->display_class();
    if (display_class_ < DISPLAY_EGA_MONO) {
        std::fwrite(NO_EGA_MESSAGE.data(), 1, NO_EGA_MESSAGE.size(), out_);
        std::fflush(out_);
        return false;
    }
    return true;
}

// Step 3.
bool Program::read_command_line(std::span<const std::string_view> args) {
    CommandLine line = parse_command_line(args);
    options_ = line.options;
    if (line.outcome == CommandLineOutcome::GO_ON) return true;
    std::string text = help_output(line.outcome);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
    return false;
}

// Step 4, and "-noems" for everything that would use expanded memory.
void Program::apply_force_ega() {
    if (options_.force_ega && has_display()) services_.palette->force_ega();
    if (options_.no_ems) owners_.platform().ems = nullptr;
}

// Step 5: page 0, the standard palette, faded to black.
void Program::prepare_display() {
    if (!has_display()) return;
    services_.screen->show_page(0);
    services_.palette->init_palette();
    services_.palette->fade_out();
    display_prepared_ = true;
}

// Step 6.
void Program::build_paths(const ProgramLocation& where) {
    paths_ = find_program_paths(where.executable, where.current_dir, where.source_data_dir);
    if (!where.config_file.empty()) {
        paths_.config_file = where.config_file;
    } else if (Files* files = owners_.platform().files) {
        paths_.config_file = config_location(*files, paths_.program_dir, where.user_config_dir);
    }
    if (services_.configuration) services_.configuration->set_config_path(paths_.config_file);
    if (services_.help)
        services_.help->set_help_file(paths_.help_file.string(), owners_.ctx().world);
}

// Step 7: 350 scan lines give the 8 x 14 cells.
void Program::enter_text_mode() {
    if (!has_display()) return;
    kw::enter_text_mode(*services_.platform->display, *services_.screen);
}

// Step 8. The character set's buffer is part of its owner, so it is always
// there to fill.
void Program::load_charset() {
    if (!has_display()) return;
    if (services_.charset->init_charset() != 0) charset_failed_ = allocation_failed_ = true;
}

// Step 9.
void Program::draw_startup_screen() {
    if (!has_display()) return;
    if (WindowServices* w = services_.windows) {
        w->draw_window(0, 0, 79, 24, FRAME_COLORS, false, true);
        w->draw_window(2, 1, 77, 3, PANEL_COLORS, false, false);
        w->draw_window(2, 4, 77, 16, PANEL_COLORS, false, false);
        w->draw_window(2, 17, 77, 23, PANEL_COLORS, false, false);
    } else {
        missing("windows");
    }
    report(27, 2, "Kwarthel version 2.51S3.1", STARTUP_TITLE_COLOR);
    report(27, 17, "BETA- PLEASE DISTRIBUTE", STARTUP_TITLE_COLOR);
    for (const Label& label : LABELS)
        report(label.column, label.row, label.text, STARTUP_LABEL_COLOR);
    for (const PaletteEntry& p : STARTUP_PALETTE)
        services_.palette->set_rgb(p.color, p.red, p.green, p.blue);
    services_.palette->fade_in();
}

// Step 10.
void Program::report_hardware() {
    if (options_.force_ega) {
        report(LEFT_VALUE_COLUMN, GRAPHICS_ROW, "EGA (command line)", REPORT_FORCED);
    } else {
        report(LEFT_VALUE_COLUMN, GRAPHICS_ROW, display_class_name(display_class_), REPORT_NORMAL);
    }

    ExpandedMemory* ems = services_.platform ? services_.platform->ems : nullptr;
    if (options_.no_ems) {
        report(LEFT_VALUE_COLUMN, EMS_ROW, "Forced off", REPORT_FORCED);
    } else if (!services_.platform) {
        missing("expanded memory");
    } else if (!ems || !ems->present()) {
        report(LEFT_VALUE_COLUMN, EMS_ROW, "None", REPORT_PROBLEM);
    } else {
        int pages = ems->free_pages();
        report(LEFT_VALUE_COLUMN, EMS_ROW, std::to_string(pages * 16) + "k",
               pages >= EMS_PAGES_ENOUGH ? REPORT_NORMAL : REPORT_PROBLEM);
    }

    if (options_.alternate_keyboard) {
        report(RIGHT_VALUE_COLUMN, KEYBOARD_ROW, "Alternate mode", REPORT_FORCED);
    } else if (services_.keyboard) {
        report(RIGHT_VALUE_COLUMN, KEYBOARD_ROW, "Default mode", REPORT_NORMAL);
    }

    if (services_.windows) {
        window_buffers_ = services_.windows->init_window_buffers();
        if (!window_buffers_) report_out_of_memory();
    }

    if (options_.no_mouse) {
        report(RIGHT_VALUE_COLUMN, MOUSE_ROW, "Forced off", REPORT_FORCED);
    } else if (!services_.mouse) {
        missing("mouse");
    } else {
        mouse_installed_ = services_.mouse->install_mouse();
        report(RIGHT_VALUE_COLUMN, MOUSE_ROW, mouse_installed_ ? "Ok" : "No mouse found",
               mouse_installed_ ? REPORT_NORMAL : REPORT_PROBLEM);
    }

    if (charset_failed_) report(LEFT_VALUE_COLUMN, ALLOCS_ROW, "OUT OF MEMORY", REPORT_PROBLEM);
}

// Step 11: from here on the tick drives the speaker's sound effects.
void Program::start_timer() {
    Timer* t = timer();
    if (!t) {
        missing("timer");
        return;
    }
    t->reset_ticks();
    if (services_.sound_effects) {
        t->set_tick_listener(services_.sound_effects);
    } else {
        missing("sound effects");
    }
    timer_started_ = true;
}

// Step 12. The world holds every fixed table of the current board and the
// world (board names, the nine cell layers, robots, scrolls, counters,
// sensors, the custom sound effects) in one block; then robot memory is laid
// out and the board table emptied. A failure stops the step at once, so the
// program never runs with part of its storage.
void Program::allocate_storage() {
    const StorageResult result = owners_.allocate_storage();
    // The world the title screen loads: "QUELLAR.KWT" or the "-l" name,
    // beside the user first, else where the program is installed.
    if (owners_.ctx().world) {
        Files* files = owners_.platform().files;
        owners_.world().file_name =
            files ? find_world_file(*files, options_.world_file, paths_.program_dir)
                  : options_.world_file;
    }
    switch (result) {
        case StorageResult::OK: break;
        case StorageResult::NO_MEMORY: report_out_of_memory(); break;
        case StorageResult::NO_MEMORY_BUDGET: missing("memory budget"); break;
        case StorageResult::NO_FILES: missing("files"); break;
    }
    if (owners_.has_storage()) owners_.store().set_progress_meter(services_.progress);
}

// Step 13. The critical-error handler is the file layer's handler of device
// errors, answered in the message box.
void Program::install_services() {
    Platform& platform = owners_.platform();
    if (platform.files && services_.reporter)
        platform.files->set_device_error_handler(device_error_handler(*services_.reporter));
    if (has_display()) set_play_display(*services_.screen);
    if (Timer* t = timer()) owners_.random().seed_from_clock(t->time_of_day_ticks());
    if (!services_.keyboard) {
        missing("keyboard");
        return;
    }
    services_.keyboard->install_keyboard(options_.alternate_keyboard);
    keyboard_installed_ = true;
}

// Step 14.
void Program::report_free_memory() {
    const Platform& platform = owners_.platform();
    if (!platform.memory) {
        missing("memory budget");
        return;
    }
    uint32_t kb = static_cast<uint32_t>(platform.memory->free_bytes() / 1024);
    report(LEFT_VALUE_COLUMN, CORE_ROW, std::to_string(kb) + "k",
           kb >= CORE_KB_ENOUGH ? REPORT_NORMAL : REPORT_PROBLEM);
    if (kb < MINIMUM_FREE_CORE_KB) allocation_failed_ = true;
}

// Step 15: the out-of-memory notice, or "Ok".
bool Program::check_memory() {
    if (!allocation_failed_) {
        report(LEFT_VALUE_COLUMN, ALLOCS_ROW, "Ok", REPORT_NORMAL);
        return true;
    }
    if (!has_display()) {
        std::fprintf(err_, "%.*s\n", static_cast<int>(OUT_OF_MEMORY_TEXT.size()),
                     OUT_OF_MEMORY_TEXT.data());
        return false;
    }
    if (services_.windows) services_.windows->draw_window(3, 9, 76, 11, FRAME_COLORS, false, true);
    report(9, 10, OUT_OF_MEMORY_TEXT, REPORT_PROBLEM);
    wait_for_key();
    return false;
}

// The parts of the program this build does not have, named once before
// the configuration step waits for the user.
void Program::name_missing_parts() {
    if (!services_.sound) missing("sound system");
    if (services_.title && !services_.editor) missing("editor");
    say_what_is_missing();
}

// Step 16.
bool Program::configure() {
    if (!services_.configuration) {
        missing("configuration step");
        return true;
    }
    configuration_ = services_.configuration->configure_sound(options_);
    // The recorded speed and speaker switch hold from here on.
    if (const SoundConfig* settings = services_.configuration->settings()) {
        owners_.engine().cycle.game_speed = settings->game_speed;
        owners_.speaker().set_sound_on(settings->speaker_sfx);
    }
    return !configuration_.escaped;
}

// Step 17.
void Program::start_sound() {
    if (has_display()) {
        services_.palette->fade_out();
        services_.screen->clear_page(32, 7, services_.screen->visible_page());
    }
    if (!services_.sound) {
        missing("sound system");
        return;
    }
    if (music_) {
        music_->set_program_dir(paths_.program_dir.string());
        if (configuration_.sound) music_->setup() = *configuration_.sound;
    }
    services_.sound->start();
    sound_started_ = true;
}

// Step 18: the first run opens the help on getting started.
void Program::first_run_help() {
    if (!configuration_.first_run || !has_display()) return;
    services_.palette->load_default_palette();
    services_.palette->fade_in();
    if (services_.help) {
        services_.help->context_help(71);
    } else {
        missing("help");
    }
    services_.palette->fade_out();
}

// Step 19.
void Program::run_title_screen() {
    if (services_.help) services_.help->set_help_context(72);
    if (services_.title) {
        TitleSetup setup;
        setup.ctx = &owners_.ctx();
        setup.options = &options_;
        setup.paths = &paths_;
        setup.settings = services_.configuration ? services_.configuration->settings() : nullptr;
        setup.editor = services_.editor;
        services_.title->run(setup);
        return;
    }
}

// Between steps 16 and 17, while there is no title screen to hand over to:
// the start-up screen stays up, with what it found, until a key.
void Program::hold_startup_screen() {
    missing("title screen");
    if (!has_display() || !services_.keyboard) return;
    say_what_is_missing();
    wait_for_key();
}

// Step 20.
void Program::store_settings_and_stop_sound() {
    if (services_.configuration) {
        // What the game settings changed goes back into the file.
        if (SoundConfig* settings = services_.configuration->settings())
            settings->game_speed = owners_.engine().cycle.game_speed;
        services_.configuration->update_config();
    }
    stop_sound();
}

void Program::stop_sound() {
    if (!sound_started_) return;
    services_.sound->shut_down();
    sound_started_ = false;
}

int Program::shut_down(int code) {
    if (started_) say_what_is_missing();
    const bool display = display_prepared_;

    // 1.
    if (services_.sound && started_) services_.sound->forget_device();
    if (display) services_.palette->fade_out();
    // 2-4: the world emptied (every stored board dropped, its temporary files
    // deleted, its expanded memory given back) only when its storage and
    // robot memory exist; then robot memory, the board table and the world's
    // tables (with the custom sound effects) go.
    if (owners_.has_storage()) new_world(owners_.ctx(), true);
    owners_.release_storage();
    // 5: the keyboard goes before the timer; no message box answers device
    // errors any more.
    if (Files* files = owners_.platform().files) files->set_device_error_handler(nullptr);
    if (keyboard_installed_) services_.keyboard->remove_keyboard();
    keyboard_installed_ = false;
    if (display) services_.screen->set_blink(true);
    if (timer_started_) {
        if (services_.sound_effects) services_.sound_effects->stop_sfx();
        timer()->set_tick_listener(nullptr);
    }
    timer_started_ = false;
    if (mouse_installed_) services_.mouse->remove_mouse();
    mouse_installed_ = false;
    if (window_buffers_) services_.windows->free_window_buffers();
    window_buffers_ = false;
    // 6, 7.
    if (display) {
        services_.screen->clear_page(32, 7, 0);
        services_.screen->show_page(0);
        services_.palette->init_palette();
        if (display_class_ >= DISPLAY_VGA_MONO) services_.platform->display->set_text_mode(400);
        services_.screen->set_cursor_shape(CURSOR_UNDERLINE);
    }
    display_prepared_ = false;
    started_ = false;
    // 8.
    return code;
}

void Program::wait_for_key() {
    if (services_.keyboard) services_.keyboard->read_key();
}

void Program::report(int column, int row, std::string_view text, uint8_t color) {
    if (has_display()) services_.screen->draw_text_line(text, column, row, color, 0, false);
}

void Program::report_out_of_memory() {
    report(LEFT_VALUE_COLUMN, ALLOCS_ROW, "OUT OF MEMORY", REPORT_PROBLEM);
    allocation_failed_ = true;
}

void Program::missing(std::string_view service) {
    for (const std::string& m : missing_)
        if (m == service) return;
    missing_.emplace_back(service);
}

// Names what was found missing since the last time.
void Program::say_what_is_missing() {
    if (missing_said_ >= missing_.size()) return;
    std::string line = "kwarthel: not present in this build:";
    for (size_t i = missing_said_; i < missing_.size(); ++i)
        line += (i > missing_said_ ? ", " : " ") + missing_[i];
    missing_said_ = missing_.size();
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), err_);
    std::fflush(err_);
}

int run_program(const StartupServices& services, std::span<const std::string_view> args,
                const ProgramLocation& where, std::FILE* out, std::FILE* err) {
    Program program(services, out, err);
    int code;
    try {
        code = program.run(args, where);
    } catch (const FatalExit&) {
        program.stop_sound();
        code = EXIT_FATAL;
    } catch (const std::exception& e) {
        // Nothing should get here; if something does, the machine is still
        // put back as after the fatal exit.
        std::fprintf(err, "kwarthel: %s\n", e.what());
        program.stop_sound();
        code = EXIT_FATAL;
    }
    return program.shut_down(code);
}

}  // namespace kw
