// The game settings (F2 during play, and the title screen's settings): the
// speed, digitized music on or off, the PC speaker's effects on or off and
// the two sound card volumes. The dialog edits copies; only OK takes them
// over.
#include <array>
#include <cstring>
#include <string>

#include "game/engine.h"
#include "game/play_loop.h"
#include "game/play_support.h"
#include "services/music.h"
#include "sound/speaker.h"
#include "ui/dialog.h"
#include "ui/key_input.h"
#include "ui/toolkit.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {

namespace {

constexpr uint16_t HELP_SETTINGS = 92;

// Stopping or starting the music changes neither the board's module name nor
// the module the game remembers as playing.
class KeepModuleNames {
public:
    explicit KeepModuleNames(World& world) : world_(world) {
        std::memcpy(mod_name_, world.board.header.mod_name, sizeof mod_name_);
        std::memcpy(real_mod_, world.game.real_mod_playing, sizeof real_mod_);
    }
    ~KeepModuleNames() {
        std::memcpy(world_.board.header.mod_name, mod_name_, sizeof mod_name_);
        std::memcpy(world_.game.real_mod_playing, real_mod_, sizeof real_mod_);
    }
    KeepModuleNames(const KeepModuleNames&) = delete;
    KeepModuleNames& operator=(const KeepModuleNames&) = delete;

    std::string real_mod() const {
        return std::string(real_mod_, strnlen(real_mod_, sizeof real_mod_));
    }

private:
    World& world_;
    char mod_name_[sizeof BoardHeader::mod_name];
    char real_mod_[sizeof GameState::real_mod_playing];
};

void switch_music(Context& ctx, bool on) {
    SoundSettings& sound = ctx.engine->session.sound;
    if (!on) {
        sound.music_on = false;
        KeepModuleNames keep(*ctx.world);
        if (ctx.music) ctx.music->stop_music();
        return;
    }
    // Music needs a sound device.
    if (sound.sound_device == 0) return;
    sound.music_on = true;
    KeepModuleNames keep(*ctx.world);
    if (ctx.music) ctx.music->load_mod(keep.real_mod());
}

}  // namespace

bool game_settings(Context& ctx) {
    Toolkit& tk = *ctx.toolkit;
    Engine& engine = *ctx.engine;
    SoundSettings& sound = engine.session.sound;

    int16_t speed = engine.cycle.game_speed;
    uint8_t music = sound.music_on ? 0 : 1;
    uint8_t speaker = ctx.speaker && ctx.speaker->sound_on() ? 0 : 1;
    int16_t overall = sound.music_volume;
    int16_t effects = sound.sample_volume;
    std::array<DialogElement, 8> elements{{
        {DE_NUMBER, 3, 2, "Speed- ", 1, 9, &speed},
        {DE_RADIO, 4, 4, "Digitized music on\nDigitized music off", 2, 19, &music},
        {DE_RADIO, 4, 7, "PC speaker SFX on\nPC speaker SFX off", 2, 18, &speaker},
        {DE_TEXT, 3, 10, "Sound card volumes-", 0, 0, {}},
        {DE_NUMBER, 3, 11, "Overall volume- ", 1, 8, &overall},
        {DE_NUMBER, 3, 12, "SoundFX volume- ", 1, 8, &effects},
        {DE_BUTTON, 4, 14, "OK", 0, 0, {}},
        {DE_BUTTON, 14, 14, "Cancel", 1, 0, {}},
    }};
    DialogRecord dialog{25, 4, 54, 20, "Game settings", elements};
    int result = 0;
    {
        HelpContextPushed help(tk, HELP_SETTINGS);
        result = run_dialog(tk, dialog, true, 0, &ctx);
    }
    if (result != 0) return false;

    if (overall != sound.music_volume || effects != sound.sample_volume) {
        sound.music_volume = static_cast<uint8_t>(overall);
        sound.sample_volume = static_cast<uint8_t>(effects);
        if (ctx.music) ctx.music->set_music_volume(ctx.world->board.header.music_volume);
    }
    if (ctx.speaker) ctx.speaker->set_sound_on(speaker == 0);
    const bool music_wanted = music == 0;
    if (music_wanted != sound.music_on) switch_music(ctx, music_wanted);
    engine.cycle.game_speed = static_cast<uint8_t>(speed);
    return true;
}

}  // namespace kw
