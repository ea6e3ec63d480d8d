// Music and samples over the sound kit; see music_player.h.
#include "sound/music_player.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "services/error_box.h"
#include "sound/module_file.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr size_t NAME_LIMIT = 12;
constexpr int16_t USE_LIMIT = 32700;
constexpr uint32_t PERIOD_CLOCK = 3588780;

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Clears the whole field first and copies at most size - 1 bytes, so the text is always terminated
// and no old letters remain behind it.
void copy_field(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    if (!text.empty()) std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The period must not be 0; callers check. Period 428 gives 3588780 / 428 = 8385, and periods
// below 55 are held at 65535.
uint32_t period_frequency(uint16_t period) {
    return std::min<uint32_t>(PERIOD_CLOCK / period, 65535);
}

// Cached samples take the kit's numbers from the top down, slot 0 the last one, apart from the
// module's instruments, which count up from 1.
int sample_number(int slot) {
    return KIT_LAST_SAMPLE - slot;
}

}  // namespace

MusicPlayer::MusicPlayer(Context& ctx, SoundKit& kit, std::string program_dir)
    : ctx_(ctx), kit_(kit), program_dir_(std::move(program_dir)) {}

MusicPlayer::~MusicPlayer() {
    if (kit_started_) stop_sound();
}

void MusicPlayer::report(std::string_view message, uint8_t kind, uint8_t options, uint16_t code) {
    if (!warnings_shown() || !ctx_.reporter) return;
    error_box(*ctx_.reporter, message, kind, options, code);
}

// With nobody to ask the answer is OK, never retry; otherwise the callers' retry loops would not
// end.
uint8_t MusicPlayer::ask(std::string_view message, uint16_t code) {
    if (!warnings_shown() || !ctx_.reporter) return OPT_OK;
    return error_box(*ctx_.reporter, message, BOX_ERROR, OPT_RETRY | OPT_OK | OPT_HELP, code);
}

void MusicPlayer::start_sound() {
    if (setup_.device == DEVICE_NONE) return;
    if (kit_.start(setup_.rate_code()) != KIT_READY) {
        // No audio output: the program carries on without digital sound.
        setup_.device = DEVICE_NONE;
        setup_.music_on = false;
        return;
    }
    kit_started_ = true;
    // With music on, this loads the silent module, which gives sample effects a running player and
    // channel pairs even while no music is set.
    load_mod({});
    for (int j = 0; j < SAMPLE_CACHE_SLOTS; ++j) free_sam(j);
}

// The samples and the module go before the kit shuts down, since freeing them calls the kit. The
// device stays at none, so start_sound does nothing until one is set again.
void MusicPlayer::stop_sound() {
    free_sample_cache(true);
    release_loaded();
    if (kit_started_) kit_.shut_down();
    kit_started_ = false;
    setup_.device = DEVICE_NONE;
}

void MusicPlayer::set_names(std::string_view name) {
    if (!ctx_.world) return;
    copy_field(ctx_.world->board.header.mod_name, sizeof ctx_.world->board.header.mod_name, name);
    copy_field(ctx_.world->game.real_mod_playing, sizeof ctx_.world->game.real_mod_playing, name);
}

// Dropping the pairs makes free_sam unable to silence a channel, so callers empty the sample cache
// first. A second call does nothing.
void MusicPlayer::release_loaded() {
    if (state_ == MUSIC_NONE) return;
    kit_.stop_music();
    kit_.end_output();
    kit_.free_module();
    state_ = MUSIC_NONE;
    pair_count_ = 0;
    next_pair_ = 0;
}

// Empties the cache and the player, then loads the named module or, failing that, the silent one.
// The name "*" instead keeps what is playing; only when resume_mark_ is set does it load
// real_mod_playing again. The name must not point into the world's two name fields, which are
// cleared on the way.
void MusicPlayer::load_mod(std::string_view name) {
    if (setup_.device == DEVICE_NONE) setup_.music_on = false;
    if (same_name(name, "*")) {
        if (resume_mark_ && ctx_.world) {
            const char* playing = ctx_.world->game.real_mod_playing;
            // Copied out, because the nested call clears the field. It goes one level deep, as a
            // real name of "*" is refused first.
            const std::string real(playing,
                                   strnlen(playing, sizeof ctx_.world->game.real_mod_playing));
            if (real == "*") {
                report("load_mod(): real_mod_playing is ``*'' -- this is a bug\n", BOX_WARNING,
                       OPT_OK, 0x0F00);
            } else {
                load_mod(real);
            }
        }
        if (ctx_.world) {
            copy_field(ctx_.world->board.header.mod_name, sizeof ctx_.world->board.header.mod_name,
                       "*");
        }
        resume_mark_ = false;
        return;
    }
    // 2.
    resume_mark_ = false;
    free_sample_cache(true);
    release_loaded();
    set_names({});
    // 3.
    if (!setup_.music_on) {
        if (!name.empty()) {
            // The name is kept with nothing loaded, so that set_music_on can find it in
            // real_mod_playing and load it later.
            set_names(name);
            if (program_mode() == 0) {
                report("Music is off- Module is set for board but not loaded", BOX_WARNING,
                       OPT_OK | OPT_HELP, 0x3201);
            }
        }
        return;
    }
    // 4.
    if (!name.empty()) {
        std::vector<uint8_t> bytes;
        if (!module_bytes(name, bytes)) {
            report("Error opening module file", BOX_ERROR, OPT_OK | OPT_HELP, 0x3701);
        } else {
            for (;;) {
                std::array<int, KIT_CHANNELS> channels{};
                const int status = kit_load(bytes, channels);
                if (status == 0) {
                    // 5.
                    set_pairs_around(channels);
                    state_ = MUSIC_MODULE;
                    set_names(name);
                    return;
                }
                // A status of -3 is reported as code 0x3303. Any answer but retry falls through to
                // the silent module.
                const uint8_t code = static_cast<uint8_t>(-status);
                if (ask("Error loading module", static_cast<uint16_t>(0x3300 + code)) != OPT_RETRY)
                    break;
            }
        }
    }
    // 6.
    load_silent_module(name);
}

bool MusicPlayer::read_file(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    if (!files) return false;
    File f = files->open(path, OpenMode::READ);
    if (!f.is_open()) return false;
    const uint64_t size = f.size();
    if (size > limit) return false;
    bytes.resize(static_cast<size_t>(size));
    return f.read(bytes) == bytes.size();
}

// Finds the file beside the world's own and leaves kit-format bytes, converting a tracker file. A
// false answer may leave other bytes behind, so they must not be used.
bool MusicPlayer::module_bytes(std::string_view name, std::vector<uint8_t>& bytes) {
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    if (!files || !ctx_.world || name.size() > NAME_LIMIT) return false;
    const std::optional<std::string> path = files->find_beside(ctx_.world->file_name, name);
    if (!path || !read_file(*path, bytes, MAX_MODULE_FILE)) return false;
    const ModuleClass kind = classify_module(bytes, name);
    if (kind.kind == ModuleKind::KIT_FORMAT) return true;
    if (kind.kind != ModuleKind::TRACKER) return false;
    std::optional<std::vector<uint8_t>> converted = convert_module(bytes, kind.channels);
    if (!converted) return false;
    bytes = std::move(*converted);
    return true;
}

// Any failed load is tried once more after the boards are swapped out to free memory; free_module
// first drops what the failed try may have left.
int MusicPlayer::kit_load(const std::vector<uint8_t>& bytes, std::array<int, 32>& channels) {
    int status = kit_.load_module(bytes, channels);
    if (status != 0 && ctx_.store) {
        kit_.free_module();
        ctx_.store->swap_out_boards();
        status = kit_.load_module(bytes, channels);
    }
    return status;
}

bool MusicPlayer::load_silent_module(std::string_view name) {
    std::vector<uint8_t> bytes;
    const std::string path = (std::filesystem::path(program_dir_) / SILENT_MODULE_FILE).string();
    // Set before the file is read, so the names stay even when the silent module fails; state_ is
    // then MUSIC_NONE and sample effects stay quiet.
    if (!name.empty()) set_names(name);
    if (!read_file(path, bytes, MAX_MODULE_FILE)) {
        report("File \"KWTBLANK.FIL\" not found; Music code compromised", BOX_ERROR,
               OPT_OK | OPT_HELP, 0x3601);
        return false;
    }
    for (;;) {
        std::array<int, KIT_CHANNELS> channels{};
        const int status = kit_load(bytes, channels);
        if (status == 0) break;
        const uint16_t code = static_cast<uint16_t>(0x0600 + static_cast<uint8_t>(-status));
        if (ask("Low on memory; Music code compromised", code) != OPT_RETRY) return false;
    }
    pair_count_ = std::min<int>(setup_.pairs, MAX_PAIRS);
    // The silent module's own channels are not spared: two pairs take channels 0 to 3 and the
    // player gets four.
    for (int n = 0; n < pair_count_; ++n) pairs_[n] = {2 * n, 2 * n + 1};
    start_player(2 * pair_count_);
    state_ = MUSIC_SILENT;
    return true;
}

// Gives sample effects the channels the module leaves free, an entry below zero meaning free. A
// module on channels 0 to 3 with two pairs wanted gives 4/5 and 6/7, and a player of 8 channels.
void MusicPlayer::set_pairs_around(const std::array<int, 32>& channels) {
    int highest = -1;
    std::vector<int> free;
    for (int c = 0; c < KIT_CHANNELS; ++c) {
        if (channels[c] >= 0) {
            highest = c;
        } else {
            free.push_back(c);
        }
    }
    const int wanted = std::min<int>(setup_.pairs, MAX_PAIRS);
    pair_count_ = 0;
    for (size_t i = 0; pair_count_ < wanted && i + 1 < free.size(); i += 2)
        pairs_[pair_count_++] = {free[i], free[i + 1]};
    // With fewer than two free channels, the last two serve as a pair even where the module uses
    // them, so that sample effects can still sound.
    if (pair_count_ == 0 && wanted > 0) pairs_[pair_count_++] = {30, 31};
    for (int n = 0; n < pair_count_; ++n) highest = std::max(highest, pairs_[n].right);
    start_player(highest + 1);
}

// The pairs must be filled in already, since they are panned hard left and right here; the volume
// follows the start and comes from the board.
void MusicPlayer::start_player(int channels) {
    next_pair_ = 0;
    for (int n = 0; n < pair_count_; ++n) {
        kit_.set_panning(pairs_[n].left, 0);
        kit_.set_panning(pairs_[n].right, 15);
    }
    kit_.set_channels(std::min(channels, KIT_CHANNELS));
    kit_.start_music();
    if (ctx_.world) volume_mod(ctx_.world->board.header.music_volume);
}

void MusicPlayer::set_music_on(bool on) {
    if (setup_.device == DEVICE_NONE) on = false;
    if (on == setup_.music_on) return;
    // Copies, because load_mod clears both fields. Switching off leaves them alone, which is how a
    // later switching on finds the module.
    std::string board;
    std::string real;
    if (ctx_.world) {
        const BoardHeader& h = ctx_.world->board.header;
        board.assign(h.mod_name, strnlen(h.mod_name, sizeof h.mod_name));
        const char* r = ctx_.world->game.real_mod_playing;
        real.assign(r, strnlen(r, sizeof ctx_.world->game.real_mod_playing));
    }
    setup_.music_on = on;
    if (!on) {
        free_sample_cache(true);
        release_loaded();
        return;
    }
    load_mod(real);
    // The board keeps the name it had ("*" included).
    if (ctx_.world) {
        copy_field(ctx_.world->board.header.mod_name, sizeof ctx_.world->board.header.mod_name,
                   board);
    }
    apply_music_volume();
}

void MusicPlayer::volume_mod(uint8_t volume) {
    // Board volume 255 with setting 8 gives 255 * 8 / 32 = 63, with setting 4 gives 31; the result
    // stays in 0..63.
    const int v = std::min(63, volume * std::min<int>(setup_.music_volume, 8) / 32);
    kit_.music_volume(v, v);
}

void MusicPlayer::apply_music_volume() {
    if (ctx_.world) volume_mod(ctx_.world->board.header.music_volume);
}

void MusicPlayer::jump_mod(int order) {
    if (state_ == MUSIC_MODULE) kit_.jump(order);
}

bool MusicPlayer::plays_sample_effects() const {
    return state_ != MUSIC_NONE && setup_.device != DEVICE_NONE && setup_.device != DEVICE_GUS;
}

// Pairs are handed out in turn, 0, 1, 2, 0 with three. The slot that last sounded on this pair is
// marked idle, since the new sample replaces it; playing holds the pair plus one, 0 meaning idle.
int MusicPlayer::take_pair() {
    const int pair = next_pair_;
    next_pair_ = (next_pair_ + 1) % std::max(pair_count_, 1);
    for (CacheSlot& s : cache_)
        if (s.playing == pair + 1) s.playing = 0;
    return pair;
}

void MusicPlayer::play_sample(uint16_t period, std::string_view name) {
    if (state_ == MUSIC_NONE || !plays_sample_effects() || pair_count_ == 0 || period == 0) return;
    // Loaded before a pair is taken, so a failed load does not use up a turn.
    const int slot = load_sam(name);
    if (slot < 0) {
        if (slot == -2) {
            report("Error loading SAM", BOX_ERROR, OPT_OK | OPT_HELP, 0x3501);
        } else {
            report("Out of memory for SAM", BOX_ERROR, OPT_OK | OPT_HELP, 0x2A01);
        }
        return;
    }
    const int pair = take_pair();
    cache_[slot].playing = static_cast<uint8_t>(pair + 1);
    const uint32_t frequency = period_frequency(period);
    const int volume = std::min<int>(setup_.sample_volume, 8) * 8;
    kit_.play_sample(pairs_[pair].left, sample_number(slot), frequency, volume);
    kit_.play_sample(pairs_[pair].right, sample_number(slot), frequency, volume);
}

// Plays one of the module's own instruments, so the silent module will not do; numbers from
// KIT_FIRST_SAMPLE up belong to the cached samples.
void MusicPlayer::spot_sample(uint16_t period, int instrument) {
    if (state_ != MUSIC_MODULE || !plays_sample_effects() || pair_count_ == 0 || period == 0 ||
        instrument < 1 || instrument >= KIT_FIRST_SAMPLE || instrument > kit_.instrument_count())
        return;
    const int pair = take_pair();
    const uint32_t frequency = period_frequency(period);
    const int volume = std::min<int>(setup_.sample_volume, 8) * 8;
    kit_.play_sample(pairs_[pair].left, instrument, frequency, volume);
    kit_.play_sample(pairs_[pair].right, instrument, frequency, volume);
}

void MusicPlayer::end_sample() {
    for (int n = 0; n < pair_count_; ++n) {
        kit_.silence(pairs_[n].left);
        kit_.silence(pairs_[n].right);
    }
    for (CacheSlot& s : cache_) s.playing = 0;
}

// Answers the slot, -2 when the file cannot be used, or -1 when memory runs out. A cached name
// only has its use count raised, which helps protect it from eviction.
int MusicPlayer::load_sam(std::string_view name) {
    for (int j = 0; j < SAMPLE_CACHE_SLOTS; ++j) {
        CacheSlot& s = cache_[j];
        if (s.uses > 0 && same_name(s.name, name)) {
            if (s.uses < USE_LIMIT) ++s.uses;
            return j;
        }
    }
    Files* files = ctx_.platform ? ctx_.platform->files : nullptr;
    if (!files || !ctx_.world || name.size() > NAME_LIMIT) return -2;
    // The file must be there before anything is evicted for it.
    const std::optional<std::string> path = files->find_beside(ctx_.world->file_name, name);
    if (!path) return -2;
    auto free_slot = [&] {
        for (int j = 0; j < SAMPLE_CACHE_SLOTS; ++j)
            if (cache_[j].uses == 0) return j;
        return -1;
    };
    int slot = free_slot();
    while (slot < 0) {
        free_sample_cache(false);
        slot = free_slot();
    }
    File f = files->open(*path, OpenMode::READ);
    if (!f.is_open()) return -2;
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(f.size() & ~uint64_t{1}, KIT_MAX_SAMPLE));
    if (length < 4) return -2;
    MemoryBudget* budget = ctx_.platform->memory;
    MemoryBlock block;
    if (budget) {
        // Memory is sought in three steps: as things stand, after swapping out the boards, then
        // after each sample evicted until none is left. The slot chosen above has no uses, so
        // eviction passes it by.
        block = budget->allocate(length);
        if (!block && ctx_.store) {
            ctx_.store->swap_out_boards();
            block = budget->allocate(length);
        }
        while (!block && free_sample_cache(false) == 0) block = budget->allocate(length);
        if (!block) return -1;
    }
    std::vector<uint8_t> own;
    std::span<uint8_t> data;
    if (block) {
        data = block.bytes().first(length);
    } else {
        own.resize(length);
        data = own;
    }
    // The slot is filled in only after a full read, so a failure up to here leaves it free.
    if (f.read(data) != length) return -2;
    // Signed sample data becomes the kit's unsigned form.
    for (uint8_t& b : data) b ^= 0x80;
    CacheSlot& s = cache_[slot];
    s.name = std::string(name.substr(0, NAME_LIMIT));
    s.uses = 1;
    s.playing = 0;
    const int status = kit_.register_sample(sample_number(slot), data);
    // The kit keeps its own copy (status 1): the program's goes at once.
    block.free();
    if (status > KIT_SAMPLE_COPIED) {
        s = CacheSlot{};
        return -2;
    }
    return slot;
}

void MusicPlayer::free_sam(int slot) {
    if (slot < 0 || slot >= SAMPLE_CACHE_SLOTS) return;
    CacheSlot& s = cache_[slot];
    if (s.uses == 0) return;
    // Silenced before the kit frees the sample, so that the pair is not left playing it; the range
    // test keeps the index inside the pairs.
    if (s.playing > 0 && s.playing <= pair_count_) {
        kit_.silence(pairs_[s.playing - 1].left);
        kit_.silence(pairs_[s.playing - 1].right);
    }
    kit_.free_sample(sample_number(slot));
    s = CacheSlot{};
}

// Answers 0 when something was freed and 1 when the cache was empty, so load_sam's loop stops at
// 1.
int MusicPlayer::free_sample_cache(bool all) {
    bool any = false;
    for (;;) {
        int best = -1;
        bool best_idle = false;
        for (int j = 0; j < SAMPLE_CACHE_SLOTS; ++j) {
            const CacheSlot& s = cache_[j];
            if (s.uses == 0) continue;
            const bool idle = s.playing == 0;
            // An idle slot goes before a sounding one, and among equals the fewest uses go first:
            // idle with 5 uses is freed before sounding with 1. On a tie the lowest slot goes.
            if (best < 0 || (idle && !best_idle) ||
                (idle == best_idle && s.uses < cache_[best].uses)) {
                best = j;
                best_idle = idle;
            }
        }
        if (best < 0) break;
        any = true;
        free_sam(best);
        if (!all) break;
    }
    return any ? 0 : 1;
}

}  // namespace kw
