// A whole set of the program's world-side owners for tests: the headless
// platform services (expanded memory, conventional-memory budget, files in a
// fresh directory of the test's own), a RecordingReporter, a RecordingMusic
// and the character set and palette owners, bound by the program's own
// assembly (shell/owners.h: the World, RobotMemory, the BoardStore, the
// Engine with the program's hooks, Random, and a Context pointing at them
// all). It starts as the program does after start-up: robot memory laid out
// and an empty world with board 0 current.
//
// Use WorldFixture for a fresh set per test, or make a TestContext with
// options (no expanded memory, a small budget) inside a test. A test that
// needs a screen or keys points ctx at owners of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "services/music.h"
#include "shell/owners.h"
#include "sound/sample_player.h"
#include "sound/speaker.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

// Records what the world side asked of the music, and keeps the module names
// as the music code does.
class RecordingMusic : public Music {
public:
    explicit RecordingMusic(World* world = nullptr) : world_(world) {}
    // The world whose names it keeps, once the world is there.
    void attach(World* world) { world_ = world; }
    void stop_music() override;
    void load_mod(std::string_view name) override;
    void set_music_volume(uint8_t volume) override;
    int free_sample_cache(bool all) override;
    void jump_mod(int order) override;
    void play_sample(uint16_t period, std::string_view name) override;
    void spot_sample(uint16_t period, int instrument) override;
    void end_sample() override;
    bool music_on() const override { return on; }

    // "stop", "load NAME", "volume N", "free all", "free one", "jump N",
    // "sam PERIOD NAME", "spot PERIOD N", "end sam"
    std::vector<std::string> calls;
    bool on = true;  // music_on

private:
    World* world_;
};

// Records the sample notes of note strings; digital sound effects are off
// unless a test turns them on.
class RecordingSamples : public SamplePlayer {
public:
    void play_sample(uint16_t period, std::string_view name) override {
        played.emplace_back(period, std::string(name));
    }
    bool plays_sample_effects() const override { return effects; }

    std::vector<std::pair<uint16_t, std::string>> played;
    bool effects = false;
};

// A directory made for one test and removed with everything in it.
struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    std::string path;
};

// The owners are bound by the program's own assembly (shell/owners.h); the
// members below name what tests reach most.
struct TestContext {
    explicit TestContext(const HeadlessOptions& options = {});

    ScratchDirectory dir;
    HeadlessPlatform platform;
    RecordingReporter reporter;
    RecordingMusic music;
    RecordingSamples samples;
    Charset charset;
    Palette palette;
    Owners owners;
    Speaker& speaker;
    World* world;
    RobotMemory& memory;
    Context& ctx;
    BoardStore& store;
};

class WorldFixture : public ::testing::Test {
protected:
    TestContext t;
    World& world() { return *t.world; }
    Board& board() { return t.world->board; }
    Context& ctx() { return t.ctx; }
};

}  // namespace kw
