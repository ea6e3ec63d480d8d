// The speaker's note strings and effects, the music modules, their volume
// and fades, and the samples.
#include "robot/commands_sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "services/music.h"
#include "sound/speaker.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

enum SoundCommand : uint8_t {
    CMD_MOD = 38,
    CMD_SAM = 39,
    CMD_VOLUME = 40,
    CMD_END_MOD = 41,
    CMD_END_SAM = 42,
    CMD_PLAY = 43,
    CMD_END_PLAY = 44,
    CMD_WAIT_PLAY_NOTES = 45,
    CMD_WAIT_PLAY = 46,
    CMD_SFX = 48,
    CMD_PLAY_SFX = 49,
    CMD_JUMP_MOD_ORDER = 144,
    CMD_MOD_SAM = 157,
    CMD_MOD_FADE_OUT = 199,
    CMD_MOD_FADE_IN = 200,
    CMD_CHANGE_SFX = 210,
    CMD_MOD_FADE_TO = 224,
    CMD_WAIT_MOD_FADE = 233,
};

// WAIT PLAY lets a robot go on once the queue is down to this many notes.
constexpr size_t WAIT_PLAY_QUEUED = 10;
constexpr int8_t FADE_STEP = 8;
constexpr uint8_t FULL_VOLUME = 255;
// A world's own effect strings keep this many characters and their end.
constexpr size_t SFX_TEXT = sizeof(World::custom_sfx[0]) - 1;
constexpr int SFX_NUMBERS = sizeof(World::custom_sfx) / sizeof(World::custom_sfx[0]);

// Loads the module a program names. A name ending in "*" loads the module
// and then keeps it playing as the board's music ("*"), so that the next
// board that keeps its music goes on with it.
void load_module(CommandTurn& t, Music& music) {
    const ExpandedText name = t.expanded(1);
    const std::string_view n = name.view();
    if (n.size() >= 2 && n.back() == '*') {
        music.load_mod(n.substr(0, n.size() - 1));
        music.load_mod("*");
        return;
    }
    music.load_mod(n);
}

// MOD FADE TO: a fade toward the target by the step's size; none when the
// volume is there already (a WAIT FOR MOD FADE then waits for a change made
// by other means).
void fade_to(BoardHeader& h, uint8_t target, int8_t step) {
    if (target == h.music_volume) {
        h.volume_target = 0;
        h.volume_step = 0;
        return;
    }
    int size = std::abs(int{step});
    if (size == 0) size = 1;
    if (target > h.music_volume) {
        // -128 has no positive twin in a byte.
        h.volume_step = static_cast<int8_t>(size > 127 ? 127 : size);
    } else {
        h.volume_step = static_cast<int8_t>(-size);
    }
    h.volume_target = target;
}

void change_sfx(CommandTurn& t) {
    const int n = t.value(1);
    if (n < 0 || n >= SFX_NUMBERS) return;
    const std::string_view notes = t.string_param(2);
    char* text = t.world.custom_sfx[n];
    const size_t size = std::min(notes.size(), SFX_TEXT);
    std::memset(text, 0, sizeof t.world.custom_sfx[n]);
    std::memcpy(text, notes.data(), size);
}

Outcome speaker_command(CommandTurn& t, Speaker* speaker) {
    const auto queue_long = [&] { return speaker && speaker->queued() > WAIT_PLAY_QUEUED; };
    switch (t.command) {
        // Note strings are played as the program holds them, unexpanded.
        case CMD_PLAY:
            if (speaker) speaker->play_notes(t.string_param(1), false);
            break;
        case CMD_END_PLAY:
            if (speaker) speaker->stop_sfx();
            break;
        case CMD_WAIT_PLAY_NOTES:
            if (queue_long()) return Outcome::STAY;
            if (speaker) speaker->play_notes(t.string_param(1), false);
            break;
        case CMD_WAIT_PLAY:
            if (queue_long()) return Outcome::STAY;
            break;
        case CMD_SFX:
            if (speaker) speaker->play_sfx(t.value(1), &t.world);
            break;
        case CMD_PLAY_SFX:
            if (speaker && !speaker->sfx_busy()) speaker->play_notes(t.string_param(1), false);
            break;
        case CMD_CHANGE_SFX: change_sfx(t); break;
        default: break;
    }
    return Outcome::FINISH;
}

}  // namespace

Outcome sound_command(CommandTurn& t) {
    BoardHeader& h = t.world.board.header;
    Music* music = t.ctx.music;
    switch (t.command) {
        case CMD_MOD:
            if (!music) break;
            load_module(t, *music);
            music->set_music_volume(h.music_volume);
            break;
        case CMD_MOD_FADE_IN:
            h.volume_step = FADE_STEP;
            h.volume_target = FULL_VOLUME;
            if (music) load_module(t, *music);
            h.music_volume = 0;
            if (music) music->set_music_volume(0);
            break;
        case CMD_MOD_FADE_OUT:
            h.volume_step = -FADE_STEP;
            h.volume_target = 0;
            break;
        case CMD_MOD_FADE_TO:
            fade_to(h, static_cast<uint8_t>(t.value(1)), static_cast<int8_t>(t.value(2)));
            break;
        case CMD_WAIT_MOD_FADE:
            if (h.music_volume != h.volume_target) return Outcome::STAY;
            break;
        case CMD_VOLUME: {
            const uint8_t v = static_cast<uint8_t>(t.value(1));
            h.music_volume = v;
            h.volume_target = v;
            if (music) music->set_music_volume(v);
            break;
        }
        case CMD_END_MOD:
            if (music) music->stop_music();
            break;
        case CMD_SAM:
            // Periods are unsigned: 40000 is a low note, not a negative one.
            if (music) music->play_sample(static_cast<uint16_t>(t.value(1)), t.expanded(2).view());
            break;
        case CMD_END_SAM:
            if (music) music->end_sample();
            break;
        case CMD_MOD_SAM:
            if (music && music->music_on()) {
                music->spot_sample(static_cast<uint16_t>(t.value(1)), t.value(2));
            }
            break;
        case CMD_JUMP_MOD_ORDER:
            if (music) music->jump_mod(t.value(1));
            break;
        default: return speaker_command(t, t.ctx.speaker);
    }
    return Outcome::FINISH;
}

}  // namespace kw
