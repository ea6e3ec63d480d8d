// The program's world-side owners without a window, for kwtool's commands:
// the headless platform services, a World, robot memory, the board store, the
// character set and palette on a headless display, and a recording reporter
// whose last report the commands print. It starts as the program does after
// start-up: an empty world with board 0 current.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "ui/error_box.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/protection.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_file.h"
#include "world/world_ops.h"

namespace kw::tool {

class HeadlessWorld {
public:
    HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    World& world() { return *world_; }
    BoardStore& store() { return store_; }
    RobotMemory& memory() { return memory_; }
    // The owners, for commands that add their own (the game's screen, keys,
    // engine) to the context.
    Context& ctx() { return ctx_; }
    HeadlessDisplay& display() { return platform_.display; }
    Charset& charset() { return charset_; }
    Palette& palette() { return palette_; }
    const RecordingReporter& reporter() const { return reporter_; }

    // Each false when the step reported a failure (last_report says which).
    [[nodiscard]] bool make_current(int board);
    [[nodiscard]] bool store_current();
    [[nodiscard]] bool save(std::string_view path, bool saved_game = false);
    [[nodiscard]] bool load(std::string_view path, uint8_t password_mode, bool saved_game);

    // The version of the file last loaded.
    uint16_t loaded_version() const { return details_.version; }

    // The message of the last report, or an empty text; after a load of a
    // file that is not there, it says so.
    std::string last_report() const;
    // Whether the last load failed because the file is not there.
    bool missing_file() const { return missing_file_; }

    ScriptedPasswordPrompt prompt;

private:
    // Runs a step; false when it raised a report or ended in a fatal one.
    template <typename Fn>
    bool quietly(Fn&& step);

    HeadlessPlatform platform_;
    std::unique_ptr<World> world_;
    RecordingReporter reporter_;
    Charset charset_;
    Palette palette_;
    RobotMemory memory_;
    Context ctx_;
    BoardStore store_;
    WorldFileHooks file_hooks_;
    LoadDetails details_;
    bool missing_file_ = false;
};

}  // namespace kw::tool
