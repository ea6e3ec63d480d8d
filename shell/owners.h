// The one assembly of the program's owners. The program (shell/startup.h),
// kwtool (tools/kwtool/headless_world.h) and the tests
// (tests/support/test_context.h) all bind their owners here, so that each
// runs with the same wiring: a Context pointing at the services handed in
// (the platform, the reporter, the music, the display side), the Engine with
// its hooks installed (robot/engine_hooks.h), the Random generator, the
// Speaker over the platform's audio, the
// world's look over the display side's character set and palette, and, once
// allocated, the World, RobotMemory and BoardStore.
#pragma once

#include <memory>

#include "game/engine.h"
#include "platform/platform.h"
#include "screen/charset_palette.h"
#include "screen/random.h"
#include "sound/speaker.h"
#include "world/context.h"

namespace kw {

struct World;
class RobotMemory;
class BoardStore;

// What the owners are bound to; any may be missing. The platform is copied,
// so that "-noems" can take expanded memory away from the rest of the
// program (platform().ems = nullptr) without touching the backend.
struct OwnerServices {
    Platform* platform = nullptr;
    Reporter* reporter = nullptr;
    Music* music = nullptr;
    TextScreen* screen = nullptr;
    Charset* charset = nullptr;
    Palette* palette = nullptr;
    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    // What plays the sample notes of sound effects; none: they are not heard.
    SamplePlayer* samples = nullptr;
};

enum class StorageResult {
    OK,
    NO_MEMORY,         // no room for the world or for robot memory
    NO_MEMORY_BUDGET,  // the platform has no conventional-memory service
    NO_FILES,          // the platform has no files service
};

class Owners {
public:
    explicit Owners(const OwnerServices& services);
    ~Owners();
    Owners(const Owners&) = delete;
    Owners& operator=(const Owners&) = delete;

    // The world's storage: the World (every fixed table in one block), robot
    // memory laid out and the board table emptied with board 0 current. A
    // failure stops at once and keeps only the World, so nothing runs with
    // part of its storage.
    StorageResult allocate_storage();
    // Lets go of robot memory, the store and the World, in that order.
    void release_storage();
    bool has_storage() const { return store_ != nullptr; }

    Context& ctx() { return ctx_; }
    Platform& platform() { return platform_; }
    Engine& engine() { return engine_; }
    Random& random() { return random_; }
    Speaker& speaker() { return speaker_; }
    // Only after allocate_storage.
    World& world() { return *world_; }
    RobotMemory& memory() { return *memory_; }
    BoardStore& store() { return *store_; }

private:
    Platform platform_;
    Engine engine_;
    Random random_;
    // The speaker's effects on the platform's audio.
    Speaker speaker_;
    std::unique_ptr<ScreenLook> look_;
    Context ctx_;
    std::unique_ptr<World> world_;
    std::unique_ptr<RobotMemory> memory_;
    std::unique_ptr<BoardStore> store_;
};

// The owners as the program is after start-up, for kwtool and the tests:
// storage allocated and an empty world with board 0 current. The result of
// the allocation; the world is made only when it is OK.
StorageResult start_empty_world(Owners& owners);

}  // namespace kw
