// The world-side owners a fuzz target loads hostile bytes into, bound by the
// program's own assembly (shell/owners.h): the headless platform, a World,
// robot memory, the board store, a recording reporter that answers every box
// with its first choice, a music that does nothing, and the character set and
// palette, in a scratch directory of its own that goes away with it. It starts as the program does
// after start-up (an empty world with board 0 current). One is made for every input, so no state
// leaks from one input into the next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "services/music.h"
#include "shell/owners.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw::fuzz {

class SilentMusic : public Music {
public:
    void stop_music() override {}
    void load_mod(std::string_view) override {}
    void set_music_volume(uint8_t) override {}
    int free_sample_cache(bool) override { return 1; }
    void jump_mod(int) override {}
    void play_sample(uint16_t, std::string_view) override {}
    void spot_sample(uint16_t, int) override {}
    void end_sample() override {}
    bool music_on() const override { return true; }
};

// A directory of one input's files, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct FuzzOwners {
    FuzzOwners();

    // Writes `bytes` to `name` in the scratch directory.
    bool write_file(std::string_view name, std::span<const uint8_t> bytes);

    ScratchDirectory dir;
    HeadlessPlatform platform;
    RecordingReporter reporter;
    SilentMusic music;
    Charset charset;
    Palette palette;
    Owners owners;
    // The scratch directory is current and the empty world made; a harness
    // that cannot get there stops (the fuzzer reports it), since every input
    // would otherwise be tried on nothing.
    bool ready = false;
    // The owners' parts, by the names the targets use.
    World* world;
    Context& ctx;
    RobotMemory& memory;
    BoardStore& store;
};

}  // namespace kw::fuzz
