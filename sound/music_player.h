// The program's side of digital sound: starting and ending the sound kit,
// loading and starting modules (converting the tracker files the kit does
// not take as they are), the channel pairs for sound effects beside the
// music's channels, a cache of 16 sample files, playing samples and the
// loaded module's instruments on those pairs, and the music volume.
//
// MusicPlayer is the Music of services/music.h (what boards, the game cycle
// and the robot commands reach) and the SamplePlayer of note strings. Module
// and sample names come from worlds: they name files beside the world, at
// most 12 characters, never a path; anything else is a missing file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/music.h"
#include "sound/sample_player.h"
#include "sound/sound_setup.h"

namespace kw {

struct Context;
class SoundKit;

// 0 nothing loaded; 1 the silent module (sound effects can play); 2 a
// board's module.
enum MusicState : uint8_t {
    MUSIC_NONE = 0,
    MUSIC_SILENT = 1,
    MUSIC_MODULE = 2,
};

constexpr int SAMPLE_CACHE_SLOTS = 16;
constexpr int MAX_PAIRS = 4;
constexpr std::string_view SILENT_MODULE_FILE = "KWTBLANK.FIL";
// Files larger than this are not read as modules.
constexpr size_t MAX_MODULE_FILE = 16u << 20;

class MusicPlayer : public Music, public SamplePlayer {
public:
    // The kit it plays through; the silent module is looked for in
    // program_dir.
    MusicPlayer(Context& ctx, SoundKit& kit, std::string program_dir);
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void set_program_dir(std::string dir) { program_dir_ = std::move(dir); }
    SoundSetup& setup() { return setup_; }
    const SoundSetup& setup() const { return setup_; }
    // Warnings and errors are shown only in program modes 0 and 1. The
    // program hands in where its mode lives (the play session's), so the
    // music follows the title screen, the play loop and the editor; without a
    // source the mode set here counts.
    void set_program_mode(uint8_t mode) { program_mode_ = mode; }
    void set_program_mode_source(std::function<uint8_t()> source) {
        mode_source_ = std::move(source);
    }
    // Set when a game was just restored: the next "*" starts its module.
    void set_resume_mark(bool on) { resume_mark_ = on; }

    // Starts the kit when a device is configured and loads the silent
    // module; a kit that cannot start leaves the device none (the program
    // goes on without digital sound).
    void start_sound();
    void stop_sound();

    // Music.
    void stop_music() override { load_mod({}); }
    // An empty name loads no module (the silent module keeps the player
    // running).
    void load_mod(std::string_view name) override;
    void set_music_volume(uint8_t volume) override { volume_mod(volume); }
    int free_sample_cache(bool all) override;

    // The game settings' switch: off stops the music and keeps the names;
    // on again reloads the module that was playing.
    void set_music_on(bool on);

    void volume_mod(uint8_t volume);
    // volume_mod with the current board's music volume.
    void apply_music_volume();
    void jump_mod(int order) override;
    // Plays a sample file on the next pair at a period's frequency.
    void play_sample(uint16_t period, std::string_view name) override;
    bool plays_sample_effects() const override;
    bool music_on() const override { return setup_.music_on; }
    // Plays an instrument of the loaded module on the next pair.
    void spot_sample(uint16_t period, int instrument) override;
    // Stops both channels of every pair; no cached sample plays any more.
    void end_sample() override;

    // The cache slot of a sample file, loading it first when needed; -2 for
    // a file that is missing, too short or refused, -1 for no memory.
    int load_sam(std::string_view name);
    void free_sam(int slot);

    MusicState music_state() const { return state_; }
    int pair_count() const { return pair_count_; }
    int left_channel(int pair) const { return pairs_[pair].left; }
    int right_channel(int pair) const { return pairs_[pair].right; }
    int next_pair() const { return next_pair_; }
    // A slot's file name (empty when free), use count and pair plus 1.
    struct CacheSlot {
        std::string name;
        int16_t uses = 0;
        uint8_t playing = 0;
    };
    const CacheSlot& cache_slot(int slot) const { return cache_[slot]; }

private:
    struct Pair {
        int left = 0;
        int right = 0;
    };
    enum class Load { OK, NOT_OPENED, KIT_FAILED };

    uint8_t program_mode() const { return mode_source_ ? mode_source_() : program_mode_; }
    bool warnings_shown() const { return program_mode() <= 1; }
    void report(std::string_view message, uint8_t kind, uint8_t options, uint16_t code);
    // An error box offering Retry; the answer (OK when nothing is shown).
    uint8_t ask(std::string_view message, uint16_t code);
    void set_names(std::string_view name);
    // Reads a file into bytes; false when it cannot be opened or read.
    bool read_file(const std::string& path, std::vector<uint8_t>& bytes, size_t limit);
    // The kit-format bytes of a module file; false when it is not a module.
    bool module_bytes(std::string_view name, std::vector<uint8_t>& bytes);
    // One load through the kit, with the second try after swapping boards out.
    int kit_load(const std::vector<uint8_t>& bytes, std::array<int, 32>& channels);
    bool load_silent_module(std::string_view name);
    void set_pairs_around(const std::array<int, 32>& channels);
    void start_player(int channels);
    void release_loaded();
    int take_pair();

    Context& ctx_;
    SoundKit& kit_;
    std::string program_dir_;
    SoundSetup setup_;
    uint8_t program_mode_ = 0;
    std::function<uint8_t()> mode_source_;
    bool resume_mark_ = false;
    bool kit_started_ = false;
    MusicState state_ = MUSIC_NONE;
    std::array<Pair, MAX_PAIRS> pairs_{};
    int pair_count_ = 0;
    int next_pair_ = 0;
    std::array<CacheSlot, SAMPLE_CACHE_SLOTS> cache_{};
};

}  // namespace kw
