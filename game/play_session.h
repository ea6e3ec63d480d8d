// What playing keeps from one game to the next for as long as the program
// runs: the saved game of quick save and quick load, the debug window, the
// program mode, the debugging level and the sound settings the game settings
// change. None of it is stored in worlds or saved games; the configuration
// file keeps the speed and the volumes (shell/). It lives in the Engine
// (game/engine.h), so the play loop, the title screen and the editor's test
// play all read and change the same state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kw {

class InfoBoxPainter;
class ProgressMeter;

// The program mode the music and the frame read: the editor, play with the
// debug window on, or play without it.
enum ProgramMode : uint8_t {
    MODE_EDITOR = 0,
    MODE_DEBUG_WINDOW = 1,
    MODE_PLAY = 2,
};

// The sound settings of the game settings dialog. The PC speaker's switch is
// the Speaker's own (sound/speaker.h).
struct SoundSettings {
    bool music_on = false;      // digitized music plays
    uint8_t music_volume = 8;   // the overall volume, 1..8
    uint8_t sample_volume = 8;  // the digitized sound effects' volume, 1..8
    uint8_t sound_device = 0;   // the configured sound device; 0 none
};

struct PlaySession {
    // The saved game of F9 and F10, kept with its directory.
    std::string quicksave_name = "SAVED.SAV";
    bool debug_window_on = false;
    uint8_t program_mode = MODE_PLAY;
    // Above 0 the debugging keys work; above 1 games cannot be saved or
    // loaded (the editor's test play raises it).
    uint8_t debug_level = 0;
    SoundSettings sound;
    // What draws the information box of the debug window; none: it is not
    // drawn.
    InfoBoxPainter* info_box = nullptr;
    // What saving and loading games show their progress on; may be absent.
    ProgressMeter* progress = nullptr;
    // Told before every cycle of the play loop; a headless run ends itself
    // from here once its input is used up. The program leaves it empty.
    std::function<void()> before_cycle;
};

}  // namespace kw
