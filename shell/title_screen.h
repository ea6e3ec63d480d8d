// The title screen: board 0 of the loaded world running live behind the
// bottom message "- Press F1 for help, Enter for menu -", and the keys and
// main menu that play the world, restore a saved game, quickload, load
// another world, open the editor, change the settings, take a screenshot or
// quit. After every game and every visit to the editor the world is loaded
// again from its file, so that the title always shows the world as stored.
//
// The game itself (the play loop and its settings dialog) and the editor are
// reached through GameScreens and EditorEntry; without an editor its key is
// refused with the error beep.
#pragma once

#include <cstdint>
#include <string>

#include "shell/startup_services.h"
#include "ui/meter_window.h"
#include "ui/password_prompt.h"
#include "world/world_file.h"

namespace kw {

class Toolkit;
struct Context;

inline constexpr std::string_view TITLE_MESSAGE = "- Press F1 for help, Enter for menu -";
inline constexpr std::string_view DEFAULT_QUICKSAVE = "SAVED.SAV";

// Read by the play loop, the editor and the music: 1 while the debug window
// is on, 2 otherwise.
enum ProgramMode : uint8_t {
    MODE_DEBUG = 1,
    MODE_NORMAL = 2,
};

// The game as the title screen starts it.
class GameScreens {
public:
    virtual ~GameScreens() = default;
    // Runs the game on the current board until the player leaves it;
    // first_frame asks the first cycle to fade the board in.
    virtual void play(Context& ctx, bool first_frame, ProgramMode mode) = 0;
    // The game settings (speed and volumes).
    virtual void settings(Context& ctx) = 0;
};

// The world editor; the title screen reloads the world after it.
class EditorEntry {
public:
    virtual ~EditorEntry() = default;
    virtual void run_editor(Context& ctx) = 0;
};

class TitleMenu : public TitleScreen {
public:
    TitleMenu(Toolkit& tk, ProgressMeter* progress) : tk_(tk), progress_(progress), prompt_(tk) {}

    void set_game(GameScreens* game) { game_ = game; }
    void set_editor(EditorEntry* editor) { editor_ = editor; }

    void run() override;
    void run(const TitleSetup& setup) override;

    bool debug_window_on() const { return debug_window_on_; }
    ProgramMode mode() const { return debug_window_on_ ? MODE_DEBUG : MODE_NORMAL; }
    const std::string& quicksave_name() const { return quicksave_name_; }

private:
    void enter();
    // Acts on a key of the title screen (or one the main menu handed on);
    // false when it was a confirmed Esc.
    bool act(int key);
    int main_menu();
    void load_world_command();
    void play_command();
    void restore_command(bool quick);
    void editor_command();
    void settings_command();
    void reset_display();
    void run_game(bool first_frame);
    // The world loaded again from its file, board 0 on show.
    void reload_after_game();

    // Loads the world file; false when it failed (the world is then empty).
    bool load_world_file(uint8_t password_mode);
    void show_title_board();
    // While a robot has faded the screen out, a pop-up is shown on a blank
    // screen with the normal palette; the fade comes back afterwards.
    bool unfade_for_popup();
    void refade_after_popup(bool was_faded);
    void show_pointer();
    void hide_pointer(bool whatever_the_counter);
    void silence();
    void blank_with_default_palette();

    Toolkit& tk_;
    ProgressMeter* progress_;
    PasswordWindow prompt_;
    GameScreens* game_ = nullptr;
    EditorEntry* editor_ = nullptr;
    Context* ctx_ = nullptr;
    const ProgramPaths* paths_ = nullptr;
    std::string quicksave_name_{DEFAULT_QUICKSAVE};
    bool debug_window_on_ = false;
    bool first_frame_ = false;
};

}  // namespace kw
