// What start-up brings into service and takes down again. The owners that
// exist are handed over as they are (the platform services, the text screen,
// the character set and palette, the keyboard and the mouse); the parts of the
// program still to come are reached through the small interfaces below. A null
// pointer is something this build does not have: start-up leaves its steps
// out, reports nothing about it on the start-up screen and names it once on
// the error output.
//
//   WindowServices     the window stack's buffers and the window routine
//   HelpServices       the key reader's help topic and the help viewer
//   SoundEffects       the speaker's sound effects, driven by the tick
//   ConfigurationStep  the configuration file and the sound setup menus
//   SoundSystem        music and samples through the sound kit
//   TitleScreen        the title screen and its menu
//   EditorEntry        the world editor
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "shell/command_line.h"
#include "shell/config.h"
#include "shell/program_paths.h"
#include "sound/sound_setup.h"

namespace kw {

struct World;

class PlayerPrompts;

struct Platform;
struct Context;
class TextScreen;
class Charset;
class Palette;
class Keyboard;
class Mouse;
class Reporter;
class ProgressMeter;
class Music;
class Toolkit;

struct WindowColors {
    uint8_t light;
    uint8_t dark;
    uint8_t corner;
};

class WindowServices {
public:
    virtual ~WindowServices() = default;
    // The save buffers and the click map; false when they could not be had.
    virtual bool init_window_buffers() = 0;
    virtual void free_window_buffers() = 0;
    // A framed window on the visible page; false (nothing drawn) when a corner
    // is off the screen.
    virtual bool draw_window(int x1, int y1, int x2, int y2, WindowColors colors, bool shadow,
                             bool fill) = 0;
};

class HelpServices {
public:
    virtual ~HelpServices() = default;
    // The topic F1 opens.
    virtual void set_help_context(uint8_t topic) = 0;
    // Shows help on a topic until the user leaves it.
    virtual void context_help(uint8_t topic) = 0;
    // Where the help file is, once start-up has found the program directory,
    // and the world whose scroll colours the help window takes.
    virtual void set_help_file(const std::string& path, World* world) {
        (void)path;
        (void)world;
    }
};

// The tick calls the player (TickListener::tick) from the timer's start on.
class SoundEffects : public TickListener {
public:
    // Silences the speaker and empties the queue of notes.
    virtual void stop_sfx() = 0;
};

struct ConfigurationResult {
    bool escaped = false;    // Esc in the panel or a menu: the program ends
    bool first_run = false;  // the file was missing or of the oldest form
    // The device, quality, pairs, volumes and music_on the step settled on;
    // none: the sound system keeps its own defaults.
    std::optional<SoundSetup> sound;
};

class ConfigurationStep {
public:
    virtual ~ConfigurationStep() = default;
    // Reads the file, shows the panel and runs the menus; keeps the sound
    // card settings of the command line when sound_settings_given.
    virtual ConfigurationResult configure_sound(const StartOptions& options) = 0;
    // Stores the speed and volume settings back into the file.
    virtual void update_config() = 0;
    // Where the file is; start-up gives it before the step runs.
    virtual void set_config_path(const std::string& path) { (void)path; }
    // The settings as the step left them, which the rest of the run reads
    // and the game settings change; none when the step keeps none.
    virtual SoundConfig* settings() { return nullptr; }
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual void start() = 0;
    virtual void shut_down() = 0;
    // The digital sound device becomes none.
    virtual void forget_device() = 0;
};

// The world editor, which the title screen opens and reloads the world after.
class EditorEntry {
public:
    virtual ~EditorEntry() = default;
    virtual void run_editor(Context& ctx) = 0;
};

// What the title screen works on: the program's owners, its start-up
// options and paths, and the settings of the configuration step (none when
// there is no such step).
struct TitleSetup {
    Context* ctx = nullptr;
    const StartOptions* options = nullptr;
    const ProgramPaths* paths = nullptr;
    SoundConfig* settings = nullptr;
    EditorEntry* editor = nullptr;  // none: its key is refused
};

class TitleScreen {
public:
    virtual ~TitleScreen() = default;
    // Runs on the program's owners until the user quits.
    virtual void run(const TitleSetup& setup) = 0;
};

struct StartupServices {
    // The platform's services; any of them may be missing. Start-up turns
    // expanded memory off for the rest of the program when "-noems" is given.
    Platform* platform = nullptr;
    // The display side: start-up draws only when all three are there.
    TextScreen* screen = nullptr;
    Charset* charset = nullptr;
    Palette* palette = nullptr;
    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    // Handed on to the world's storage through the context.
    Reporter* reporter = nullptr;
    // What the board store shows its swapping on; none: nothing is shown.
    ProgressMeter* progress = nullptr;
    Music* music = nullptr;

    // The toolkit; its refusal beep becomes the speaker's.
    Toolkit* toolkit = nullptr;
    WindowServices* windows = nullptr;
    HelpServices* help = nullptr;
    // The player's questions and the scroll reader in play; none: the play
    // loop asks through the toolkit and scrolls are not shown.
    PlayerPrompts* prompts = nullptr;
    SoundEffects* sound_effects = nullptr;
    ConfigurationStep* configuration = nullptr;
    SoundSystem* sound = nullptr;
    TitleScreen* title = nullptr;
    EditorEntry* editor = nullptr;

    // Called at the start of every game cycle the program runs (title board
    // and play alike), before the board is updated; for tools that watch a
    // run.
    std::function<void()> cycle_watch;
};

}  // namespace kw
