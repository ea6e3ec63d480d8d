// The program's world-side owners without a window, for kwtool's commands:
// the headless platform services, a World, robot memory, the board store, the
// character set and palette on a headless display, and a recording reporter
// whose last report the commands print, bound by the program's own assembly
// (shell/owners.h). It starts as the program does after start-up: an empty
// world with board 0 current. A command checks ready() first.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "screen/charset_palette.h"
#include "services/error_box.h"
#include "shell/owners.h"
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

    // False when the owners could not be set up (then only failure() may be
    // used): the command reports it and ends.
    bool ready() const { return started_ == StorageResult::OK; }
    // What went wrong setting up, for the error output.
    const char* failure() const;

    World& world() { return owners_.world(); }
    BoardStore& store() { return owners_.store(); }
    RobotMemory& memory() { return owners_.memory(); }
    Engine& engine() { return owners_.engine(); }
    Random& random() { return owners_.random(); }
    // The owners, for commands that add their own (the game's screen, keys)
    // to the context.
    Context& ctx() { return owners_.ctx(); }
    // The headless services, the clock and input of a game run among them.
    HeadlessPlatform& platform() { return platform_; }
    HeadlessDisplay& display() { return platform_.display; }
    Charset& charset() { return charset_; }
    Palette& palette() { return palette_; }
    Speaker& speaker() { return owners_.speaker(); }
    const RecordingReporter& reporter() const { return reporter_; }

    // Each false when the step reported a failure (last_report says which).
    [[nodiscard]] bool make_current(int board);
    // Starts a game on the board as the title screen's Play does
    // (game/game_start.h).
    [[nodiscard]] bool start_game_on_board(int board);
    [[nodiscard]] bool store_current();
    // Loads a world a command works on, saying on the error output why it
    // could not: the load's report, or a protected world without its password
    // (given: whether --password was on the command line) or with a wrong one.
    [[nodiscard]] bool load_unlocked(const char* command, const std::string& path,
                                     bool password_given, const std::string& password);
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
    RecordingReporter reporter_;
    Charset charset_;
    Palette palette_;
    Owners owners_;
    StorageResult started_ = StorageResult::NO_MEMORY;
    WorldFileHooks file_hooks_;
    LoadDetails details_;
    bool missing_file_ = false;
};

}  // namespace kw::tool
