// The start-up configuration step: reads "kwarthel.cfg", shows the current
// configuration in the start-up screen's middle box and offers to change it
// through four one-key menus (device, quality, channel pairs, speaker); on a
// first run the menus come up at once. Esc in the panel or any menu ends the
// program. At the end of the run the speed and volume go back into the file.
//
// It draws on the start-up screen and reads its keys through the toolkit.
#pragma once

#include <string>

#include "shell/config.h"
#include "shell/startup_services.h"

namespace kw {

class Files;
class Toolkit;

class ConfigFileStep : public ConfigurationStep {
public:
    // The file lives at config_path; an empty path is a run without one
    // (every run is then a first run, and nothing is written).
    ConfigFileStep(Toolkit& tk, Files& files, std::string config_path)
        : tk_(tk), files_(files), path_(std::move(config_path)) {}

    ConfigurationResult configure_sound(const StartOptions& options) override;
    void update_config() override;
    SoundConfig* settings() override { return &config_; }
    void set_config_path(const std::string& path) override { path_ = path; }

private:
    void show_panel();
    void show_sound_card();
    // Each false on Esc.
    bool run_menus(const StartOptions& options);
    bool device_menu();
    bool quality_menu();
    bool channel_menu();
    bool speaker_menu();
    // The key of a menu: one of the choices (as typed, letters in upper
    // case), or 27 for Esc; anything else is refused.
    int menu_key(std::string_view choices);
    void open_menu_window();
    void text(int column, int row, std::string_view s, uint8_t color);

    Toolkit& tk_;
    Files& files_;
    std::string path_;
    SoundConfig config_;
};

}  // namespace kw
