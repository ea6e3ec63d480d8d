// What start-up and shutdown ask of the rest of the program, one interface per
// service. Start-up (shell/startup.h) runs its steps in order and calls these;
// a service this build does not have is a null pointer in StartupServices, and
// start-up then leaves its steps out, says so on the error output and reports
// nothing about it on the start-up screen.
//
// Each interface names the owner that provides it:
//   StartupDisplay     the text screen (screen/text_screen.h), the character set
//                      and palette, the window routine and the key reader
//   InputServices      the keyboard and mouse services over platform/input.h
//   TimerServices      the 500-per-second tick (platform/timer.h) and the sound
//                      effects it drives
//   MemoryServices     the expanded-memory manager and the conventional-memory
//                      budget of the platform
//   ConfigurationStep  the configuration file and the sound setup menus
//   SoundSystem        music and samples through the sound kit
//   TitleScreen        the title screen and its menu
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/command_line.h"

namespace kw {

// The display classes; 0 to 2 are refused at start-up.
enum DisplayClass : uint8_t {
    DISPLAY_NONE = 0,
    DISPLAY_MONOCHROME = 1,
    DISPLAY_CGA = 2,
    DISPLAY_EGA_MONO = 3,
    DISPLAY_EGA = 4,
    DISPLAY_VGA_MONO = 5,
    DISPLAY_VGA = 6,
    DISPLAY_MCGA_MONO = 7,
    DISPLAY_MCGA = 8,
};

struct WindowColors {
    uint8_t light;
    uint8_t dark;
    uint8_t corner;
};

class StartupDisplay {
public:
    virtual ~StartupDisplay() = default;

    // Asks the card what it is; sets the VGA colour capability for classes 5-8.
    virtual uint8_t classify_display() = 0;
    // "-ega": drop the VGA colour capability found by classify_display.
    virtual void drop_vga_colors() = 0;

    virtual void show_page(int page) = 0;
    virtual void set_text_mode(int scan_lines) = 0;
    virtual void hide_cursor() = 0;
    virtual void normal_cursor() = 0;
    virtual void set_blink(bool on) = 0;
    // Every cell of the visible page a blank (char 32, colour 7).
    virtual void clear_screen() = 0;
    virtual void draw_text(std::string_view text, int column, int row, uint8_t color) = 0;
    // Refuses (false) a window with a corner off the screen.
    virtual bool draw_window(int x1, int y1, int x2, int y2, WindowColors colors, bool shadow,
                             bool fill) = 0;

    // The palette at its standard values, intensities 100, colour registers set.
    virtual void init_palette() = 0;
    virtual void set_rgb(int color, int red, int green, int blue) = 0;
    virtual void load_default_palette() = 0;
    virtual void fade_out() = 0;
    virtual void fade_in() = 0;

    // The 3584-byte character set buffer, filled with the built-in set and sent;
    // false when it could not be had.
    virtual bool init_charset() = 0;
    virtual void free_charset() = 0;

    // The window stack's save buffers and the click map; false when they could
    // not be had.
    virtual bool init_window_buffers() = 0;
    virtual void free_window_buffers() = 0;

    // The key reader: waits for one key (or click); sets the help topic F1 opens;
    // shows help on a topic.
    virtual void wait_key() = 0;
    virtual void set_help_context(uint8_t topic) = 0;
    virtual void context_help(uint8_t topic) = 0;
};

class InputServices {
public:
    virtual ~InputServices() = default;
    virtual void install_keyboard(bool alternate) = 0;
    virtual void remove_keyboard() = 0;
    // Detects the mouse and starts its service; false when there is none.
    virtual bool install_mouse() = 0;
    virtual void remove_mouse() = 0;
};

class TimerServices {
public:
    virtual ~TimerServices() = default;
    // Starts the 500-per-second tick and the sound effects it drives.
    virtual void start_timer() = 0;
    virtual void stop_timer() = 0;
    // Silences the speaker and empties the sound-effect queue.
    virtual void stop_sfx() = 0;
    // The system clock's 18.2-per-second ticks since midnight.
    virtual uint32_t time_of_day_ticks() = 0;
};

class MemoryServices {
public:
    virtual ~MemoryServices() = default;
    // False when no expanded-memory manager is there (or "-noems" turned it off).
    virtual bool ems_present() = 0;
    virtual uint16_t ems_free_pages() = 0;
    // The largest block of conventional memory that can be had, in kilobytes.
    virtual uint32_t free_core_kilobytes() = 0;
};

struct ConfigurationResult {
    bool escaped = false;    // Esc in the panel or a menu: the program ends
    bool first_run = false;  // the file was missing or of the oldest form
};

class ConfigurationStep {
public:
    virtual ~ConfigurationStep() = default;
    // Reads the file, shows the panel and runs the menus. Keeps the sound card
    // settings of the command line when sound_settings_given.
    virtual ConfigurationResult configure_sound(const StartOptions& options) = 0;
    // Stores the speed and volume settings back into the file.
    virtual void update_config() = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual void start() = 0;
    virtual void shut_down() = 0;
    // The digital sound device becomes none.
    virtual void forget_device() = 0;
};

class TitleScreen {
public:
    virtual ~TitleScreen() = default;
    // Runs until the user quits.
    virtual void run() = 0;
};

struct StartupServices {
    StartupDisplay* display = nullptr;
    InputServices* input = nullptr;
    TimerServices* timer = nullptr;
    MemoryServices* memory = nullptr;
    ConfigurationStep* configuration = nullptr;
    SoundSystem* sound = nullptr;
    TitleScreen* title = nullptr;
};

}  // namespace kw
