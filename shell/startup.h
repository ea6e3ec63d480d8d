// Start-up and shutdown: the program's entry sequence, step by step.
//
// Start-up checks the display, reads the command line, brings up the screen,
// the mouse, the timer, the world's storage and the keyboard while the
// start-up screen reports what it found, runs the configuration step, starts
// the sound system and hands over to the title screen. Shutdown takes down what
// start-up brought up, in the reverse order, and gives the exit code.
//
// The services of other parts of the program are reached through
// shell/startup_services.h; those this build does not have are left out and
// named on the error output, so the start-up screen never reports what nobody
// checked.
//
// "E to Exit to Dos" in any message box throws FatalExit (services/error_box.h);
// run_program catches it at the entry, shuts the sound system down, runs the
// shutdown and ends with exit code 3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/engine.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "robot/toolkit_box_view.h"
#include "screen/charset_palette.h"
#include "screen/random.h"
#include "shell/command_line.h"
#include "shell/owners.h"
#include "shell/program_paths.h"
#include "shell/startup_services.h"
#include "sound/music_player.h"
#include "sound/speaker.h"
#include "world/context.h"

namespace kw {

struct World;
class RobotMemory;
class BoardStore;

enum ExitCode : int {
    EXIT_NORMAL = 0,  // also after Esc in the configuration step and after the out-of-memory notice
    EXIT_NO_EGA = 1,
    EXIT_HELP = 2,
    EXIT_FATAL = 3,
};

// Colours of the start-up screen's reports.
constexpr uint8_t REPORT_NORMAL = 121;
constexpr uint8_t REPORT_PROBLEM = 124;
constexpr uint8_t REPORT_FORCED = 125;
constexpr uint8_t STARTUP_TITLE_COLOR = 127;
constexpr uint8_t STARTUP_LABEL_COLOR = 122;

// Less conventional memory than this left after start-up is out of memory.
constexpr uint32_t MINIMUM_FREE_CORE_KB = 20;

inline constexpr std::string_view NO_EGA_MESSAGE =
    "\n\nSorry, Kwarthel requires an EGA graphics card or better.\n";

// Where the program was started from.
struct ProgramLocation {
    std::filesystem::path executable;
    std::filesystem::path current_dir;
    std::filesystem::path source_data_dir;
    // The configuration file to use instead of the one start-up would find
    // (a tool's scratch copy); empty: the usual place.
    std::filesystem::path config_file;
    // The user's configuration directory, where the file goes when the
    // program directory cannot be written; empty for none.
    std::filesystem::path user_config_dir;
};

// The speaker's effects as start-up drives them: the tick from the timer's
// start, stop_sfx at shutdown.
class SpeakerEffects : public SoundEffects {
public:
    explicit SpeakerEffects(Speaker& speaker) : speaker_(speaker) {}
    void tick() override { speaker_.speaker_tick(); }
    void stop_sfx() override { speaker_.stop_sfx(); }

private:
    Speaker& speaker_;
};

// The music player as start-up drives it: started at step 17, stopped at
// shutdown.
class KitSoundSystem : public SoundSystem {
public:
    explicit KitSoundSystem(MusicPlayer& music) : music_(music) {}
    void start() override { music_.start_sound(); }
    void shut_down() override { music_.stop_sound(); }
    void forget_device() override { music_.setup().device = DEVICE_NONE; }

private:
    MusicPlayer& music_;
};

// The sound setup of a program that has no configuration step: the one audio
// output, at high quality, with two pairs for sound effects.
SoundSetup default_sound_setup();

class Program {
public:
    // out and err stand for the standard output and the error output.
    Program(const StartupServices& services, std::FILE* out, std::FILE* err);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up, the title screen and start-up's last step; returns the exit
    // code. FatalExit passes through to the caller.
    int run(std::span<const std::string_view> args, const ProgramLocation& where);
    // After the fatal exit, before shut_down.
    void stop_sound();
    // Takes down whatever start-up brought up; returns code.
    int shut_down(int code);

    const StartOptions& options() const { return options_; }
    const ProgramPaths& paths() const { return paths_; }
    uint8_t display_class() const { return display_class_; }
    Context& context() { return owners_.ctx(); }
    Random& random() { return owners_.random(); }
    // The services start-up had to leave out, in the order it met them.
    const std::vector<std::string>& missing_services() const { return missing_; }

private:
    // Start-up steps; those that can end the program return false.
    bool check_display();                                            // 2
    bool read_command_line(std::span<const std::string_view> args);  // 3
    void apply_force_ega();                                          // 4
    void prepare_display();                                          // 5
    void build_paths(const ProgramLocation& where);                  // 6
    void enter_text_mode();                                          // 7
    void load_charset();                                             // 8
    void draw_startup_screen();                                      // 9
    void report_hardware();                                          // 10
    void start_timer();                                              // 11
    void allocate_storage();                                         // 12
    void install_services();                                         // 13
    void report_free_memory();                                       // 14
    bool check_memory();                                             // 15
    void name_missing_parts();
    bool configure();                      // 16
    void hold_startup_screen();            // while there is no title screen
    void start_sound();                    // 17
    void first_run_help();                 // 18
    void run_title_screen();               // 19
    void store_settings_and_stop_sound();  // 20

    void report(int column, int row, std::string_view text, uint8_t color);
    void wait_for_key();
    void report_out_of_memory();
    void missing(std::string_view service);
    void say_what_is_missing();

    StartupServices services_;
    std::FILE* out_;
    std::FILE* err_;

    StartOptions options_;
    ProgramPaths paths_;
    uint8_t display_class_ = DISPLAY_VGA;
    // Every owner of the running program, bound to the services ("-noems"
    // takes the expanded memory away from its copy of the platform).
    Owners owners_;
    // Start-up's sound effects unless it was handed others: the owners' speaker.
    SpeakerEffects speaker_effects_{owners_.speaker()};
    // Start-up's sound system unless it was handed one: the sound kit on the
    // platform's audio and the music player over it, which is also the
    // context's music and the speaker's sample player.
    std::unique_ptr<SoundKit> kit_;
    std::unique_ptr<MusicPlayer> music_;
    std::unique_ptr<KitSoundSystem> sound_system_;
    // The robots' message box, where the program has its toolkit.
    std::unique_ptr<ToolkitBoxView> robot_box_;
    ConfigurationResult configuration_;
    std::vector<std::string> missing_;

    bool has_display() const;
    Timer* timer() const;

    // What start-up has brought up, so that shutdown takes down just that.
    bool started_ = false;  // past the command line
    bool display_prepared_ = false;
    bool window_buffers_ = false;
    bool mouse_installed_ = false;
    bool timer_started_ = false;
    bool keyboard_installed_ = false;
    bool charset_failed_ = false;
    bool allocation_failed_ = false;
    bool sound_started_ = false;
    size_t missing_said_ = 0;  // how many of missing_ are named on the error output
};

// The display state the program plays and edits in, as start-up sets it.
// Step 7: 350 scan lines give the 8 x 14 cells, and the cursor is hidden.
void enter_text_mode(Display& display, TextScreen& screen);
// Step 13: colour bytes with bit 7 set show bright backgrounds, not blinking.
void set_play_display(TextScreen& screen);
// Both, for whatever draws a frame as the program would (kwtool's pictures).
void set_program_display(Display& display, TextScreen& screen);

// The whole program from its entry: start-up, the title screen, shutdown, and
// the fatal exit. Returns the exit code.
int run_program(const StartupServices& services, std::span<const std::string_view> args,
                const ProgramLocation& where, std::FILE* out, std::FILE* err);

}  // namespace kw
