#include "shell/startup.h"

#include <exception>
#include <new>

#include "ui/error_box.h"
#include "world/world.h"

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
constexpr uint16_t EMS_PAGES_ENOUGH = 64;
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

std::string_view display_name(uint8_t display_class) {
    switch (display_class) {
        case DISPLAY_EGA_MONO:
            return "EGA mono";
        case DISPLAY_EGA:
            return "EGA";
        case DISPLAY_VGA_MONO:
            return "VGA mono";
        case DISPLAY_VGA:
            return "VGA+";
        case DISPLAY_MCGA_MONO:
            return "MCGA mono";
        case DISPLAY_MCGA:
            return "MCGA";
        default:
            return "";
    }
}

constexpr std::string_view OUT_OF_MEMORY_TEXT =
    "Out of memory error- Please increase available core/EMS memory";

}  // namespace

Program::Program(const StartupServices& services, std::FILE* out, std::FILE* err)
    : services_(services), out_(out), err_(err) {
    context_.random = &random_;
}

Program::~Program() = default;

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
    if (!configure()) return EXIT_NORMAL;
    start_sound();
    first_run_help();
    run_title_screen();
    store_settings_and_stop_sound();
    return EXIT_NORMAL;
}

// Step 2. Below EGA the program ends before anything is installed.
bool Program::check_display() {
    if (!services_.display) {
        missing("display");
        return true;
    }
    display_class_ = services_.display->classify_display();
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

// Step 4.
void Program::apply_force_ega() {
    if (options_.force_ega && services_.display) services_.display->drop_vga_colors();
}

// Step 5: page 0, the standard palette, faded to black.
void Program::prepare_display() {
    StartupDisplay* d = services_.display;
    if (!d) return;
    d->show_page(0);
    d->init_palette();
    d->fade_out();
    display_prepared_ = true;
}

// Step 6.
void Program::build_paths(const ProgramLocation& where) {
    paths_ = find_program_paths(where.executable, where.current_dir, where.source_data_dir);
}

// Step 7: 350 scan lines give the 8 x 14 cells.
void Program::enter_text_mode() {
    StartupDisplay* d = services_.display;
    if (!d) return;
    d->set_text_mode(350);
    d->hide_cursor();
}

// Step 8.
void Program::load_charset() {
    if (!services_.display) return;
    charset_loaded_ = services_.display->init_charset();
    if (!charset_loaded_) allocation_failed_ = true;
}

// Step 9.
void Program::draw_startup_screen() {
    StartupDisplay* d = services_.display;
    if (!d) return;
    d->draw_window(0, 0, 79, 24, FRAME_COLORS, false, true);
    d->draw_window(2, 1, 77, 3, PANEL_COLORS, false, false);
    d->draw_window(2, 4, 77, 16, PANEL_COLORS, false, false);
    d->draw_window(2, 17, 77, 23, PANEL_COLORS, false, false);
    d->draw_text("Kwarthel version 2.51S3.1", 27, 2, STARTUP_TITLE_COLOR);
    d->draw_text("BETA- PLEASE DISTRIBUTE", 27, 17, STARTUP_TITLE_COLOR);
    for (const Label& label : LABELS)
        d->draw_text(label.text, label.column, label.row, STARTUP_LABEL_COLOR);
    for (const PaletteEntry& p : STARTUP_PALETTE) d->set_rgb(p.color, p.red, p.green, p.blue);
    d->fade_in();
}

// Step 10.
void Program::report_hardware() {
    if (options_.force_ega) {
        report(LEFT_VALUE_COLUMN, GRAPHICS_ROW, "EGA (command line)", REPORT_FORCED);
    } else if (services_.display) {
        report(LEFT_VALUE_COLUMN, GRAPHICS_ROW, display_name(display_class_), REPORT_NORMAL);
    }

    if (options_.no_ems) {
        report(LEFT_VALUE_COLUMN, EMS_ROW, "Forced off", REPORT_FORCED);
    } else if (!services_.memory) {
        missing("expanded memory");
    } else if (!services_.memory->ems_present()) {
        report(LEFT_VALUE_COLUMN, EMS_ROW, "None", REPORT_PROBLEM);
    } else {
        uint16_t pages = services_.memory->ems_free_pages();
        report(LEFT_VALUE_COLUMN, EMS_ROW, std::to_string(uint32_t{pages} * 16) + "k",
               pages >= EMS_PAGES_ENOUGH ? REPORT_NORMAL : REPORT_PROBLEM);
    }

    if (options_.alternate_keyboard) {
        report(RIGHT_VALUE_COLUMN, KEYBOARD_ROW, "Alternate mode", REPORT_FORCED);
    } else if (services_.input) {
        report(RIGHT_VALUE_COLUMN, KEYBOARD_ROW, "Default mode", REPORT_NORMAL);
    }

    if (services_.display) {
        window_buffers_ = services_.display->init_window_buffers();
        if (!window_buffers_) report_out_of_memory();
    }

    if (options_.no_mouse) {
        report(RIGHT_VALUE_COLUMN, MOUSE_ROW, "Forced off", REPORT_FORCED);
    } else if (!services_.input) {
        missing("mouse");
    } else {
        mouse_installed_ = services_.input->install_mouse();
        report(RIGHT_VALUE_COLUMN, MOUSE_ROW, mouse_installed_ ? "Ok" : "No mouse found",
               mouse_installed_ ? REPORT_NORMAL : REPORT_PROBLEM);
    }

    if (services_.display && !charset_loaded_)
        report(LEFT_VALUE_COLUMN, ALLOCS_ROW, "OUT OF MEMORY", REPORT_PROBLEM);
}

// Step 11: from here on the tick runs, and with it the speaker's sound effects.
void Program::start_timer() {
    if (!services_.timer) {
        missing("timer");
        return;
    }
    services_.timer->start_timer();
    timer_started_ = true;
}

// Step 12. The world holds every fixed table of the current board and the
// world (board names, the nine cell layers, robots, scrolls, counters,
// sensors, the custom sound effects) in one block; a failure stops the step at
// once, so the program never runs with part of its storage.
void Program::allocate_storage() {
    try {
        world_ = std::make_unique<World>();
    } catch (const std::bad_alloc&) {
        report_out_of_memory();
        return;
    }
    context_.world = world_.get();
    // The world the title screen loads: "QUELLAR.KWT" or the "-l" name.
    world_->file_name = options_.world_file;
    // Robot memory and the board table come with their owners
    // (world/robot_memory.h, world/board_store.h), which this build lacks.
    missing("robot memory");
    missing("board store");
}

// Step 13. The file layer reports device errors through the context's
// reporter itself, so no critical-error handler needs installing.
void Program::install_services() {
    if (services_.display) services_.display->set_blink(false);
    if (services_.timer) random_.seed_from_clock(services_.timer->time_of_day_ticks());
    if (!services_.input) {
        missing("keyboard");
        return;
    }
    services_.input->install_keyboard(options_.alternate_keyboard);
    keyboard_installed_ = true;
}

// Step 14.
void Program::report_free_memory() {
    if (!services_.memory) {
        missing("memory budget");
        return;
    }
    uint32_t kb = services_.memory->free_core_kilobytes();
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
    StartupDisplay* d = services_.display;
    if (!d) {
        std::fprintf(err_, "%.*s\n", static_cast<int>(OUT_OF_MEMORY_TEXT.size()),
                     OUT_OF_MEMORY_TEXT.data());
        return false;
    }
    d->draw_window(3, 9, 76, 11, FRAME_COLORS, false, true);
    d->draw_text(OUT_OF_MEMORY_TEXT, 9, 10, REPORT_PROBLEM);
    d->wait_key();
    return false;
}

// Step 16.
bool Program::configure() {
    if (!services_.configuration) {
        missing("configuration step");
        return true;
    }
    configuration_ = services_.configuration->configure_sound(options_);
    return !configuration_.escaped;
}

// Step 17.
void Program::start_sound() {
    if (services_.display) {
        services_.display->fade_out();
        services_.display->clear_screen();
    }
    if (!services_.sound) {
        missing("sound system");
        return;
    }
    services_.sound->start();
    sound_started_ = true;
}

// Step 18: the first run opens the help on getting started.
void Program::first_run_help() {
    StartupDisplay* d = services_.display;
    if (!configuration_.first_run || !d) return;
    d->load_default_palette();
    d->fade_in();
    d->context_help(71);
    d->fade_out();
}

// Step 19.
void Program::run_title_screen() {
    if (services_.display) services_.display->set_help_context(72);
    if (services_.title) {
        services_.title->run();
        return;
    }
    missing("title screen");
    say_what_is_missing();
    // Without the title screen the start-up screen stays up until a key.
    if (services_.display && services_.input) services_.display->wait_key();
}

// Step 20.
void Program::store_settings_and_stop_sound() {
    if (services_.configuration) services_.configuration->update_config();
    stop_sound();
}

void Program::stop_sound() {
    if (!sound_started_) return;
    services_.sound->shut_down();
    sound_started_ = false;
}

int Program::shut_down(int code) {
    if (started_) say_what_is_missing();
    StartupDisplay* d = display_prepared_ ? services_.display : nullptr;

    // 1.
    if (services_.sound && started_) services_.sound->forget_device();
    if (d) d->fade_out();
    // 2-4: the custom sound effects, the board table, the cell layers and the
    // object tables all go with the world.
    context_.world = nullptr;
    world_.reset();
    // 5: the keyboard goes before the timer.
    if (keyboard_installed_) services_.input->remove_keyboard();
    keyboard_installed_ = false;
    if (d) d->set_blink(true);
    if (timer_started_) {
        services_.timer->stop_sfx();
        services_.timer->stop_timer();
    }
    timer_started_ = false;
    if (mouse_installed_) services_.input->remove_mouse();
    mouse_installed_ = false;
    if (window_buffers_) services_.display->free_window_buffers();
    window_buffers_ = false;
    if (charset_loaded_) services_.display->free_charset();
    charset_loaded_ = false;
    // 6, 7.
    if (d) {
        d->clear_screen();
        d->show_page(0);
        d->init_palette();
        if (display_class_ >= DISPLAY_VGA_MONO) d->set_text_mode(400);
        d->normal_cursor();
    }
    display_prepared_ = false;
    started_ = false;
    // 8.
    return code;
}

void Program::report(int column, int row, std::string_view text, uint8_t color) {
    if (services_.display) services_.display->draw_text(text, column, row, color);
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

void Program::say_what_is_missing() {
    if (missing_said_ || missing_.empty()) return;
    missing_said_ = true;
    std::string line = "kwarthel: not present in this build:";
    for (size_t i = 0; i < missing_.size(); ++i) line += (i ? ", " : " ") + missing_[i];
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
