// The title screen: board 0 of the loaded world running live behind the
// bottom message "- Press F1 for help, Enter for menu -", and the keys and
// main menu that play the world, restore a saved game, quickload, load
// another world, open the editor, change the settings, take a screenshot or
// quit. After every game and every visit to the editor the world is loaded
// again from its file, so that the title always shows the world as stored.
//
// The game is the play loop's (game/play_loop.h); what lasts from game to
// game (the quicksave name, the debug window, the program mode) is the
// Engine's PlaySession. The editor is reached through EditorEntry; without
// one its key is refused with the error beep.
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
class TitleMenu : public TitleScreen {
public:
    TitleMenu(Toolkit& tk, ProgressMeter* progress) : tk_(tk), progress_(progress), prompt_(tk) {}

    void run(const TitleSetup& setup) override;

private:
    void enter();
    // Acts on a key of the title screen (or one the main menu handed on).
    void act(int key);
    void set_mode();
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
    EditorEntry* editor_ = nullptr;
    Context* ctx_ = nullptr;
    const ProgramPaths* paths_ = nullptr;
    // The title loop ends: Esc was confirmed, or a restore emptied the world.
    bool leave_ = false;
    bool first_frame_ = false;
};

}  // namespace kw
