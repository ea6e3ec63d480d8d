#include "tools/kwtool/headless_world.h"

#include <cstdio>

#include "game/board_entry.h"
#include "game/game_start.h"

namespace kw::tool {

namespace {

OwnerServices tool_services(HeadlessPlatform& platform, Reporter& reporter, Charset& charset,
                            Palette& palette) {
    OwnerServices s;
    s.platform = &platform.services;
    s.reporter = &reporter;
    s.charset = &charset;
    s.palette = &palette;
    return s;
}

}  // namespace

HeadlessWorld::HeadlessWorld()
    : charset_(platform_.display),
      palette_(platform_.display),
      owners_(tool_services(platform_, reporter_, charset_, palette_)) {
    file_hooks_.prompt = &prompt;
    palette_.classify_display();
    palette_.init_palette();
    // The built-in set cannot fail to load; the world is made only when it did.
    started_ = charset_.init_charset() == 0 ? start_empty_world(owners_) : StorageResult::NO_MEMORY;
}

const char* HeadlessWorld::failure() const {
    switch (started_) {
        case StorageResult::OK: return "";
        case StorageResult::NO_MEMORY: return "no memory for the world or its robot programs";
        case StorageResult::NO_MEMORY_BUDGET:
        case StorageResult::NO_FILES: break;
    }
    return "the headless platform lacks a service";
}

template <typename Fn>
bool HeadlessWorld::quietly(Fn&& step) {
    size_t before = reporter_.reports().size();
    try {
        step();
    } catch (const FatalExit&) {
        return false;
    }
    return reporter_.reports().size() == before;
}

bool HeadlessWorld::make_current(int board) {
    return quietly([&] { switch_to_board(ctx(), board); });
}

bool HeadlessWorld::start_game_on_board(int board) {
    return quietly([&] { kw::start_game_on_board(ctx(), board); });
}

bool HeadlessWorld::store_current() {
    return quietly([&] { store().store_current(); });
}

bool HeadlessWorld::save(std::string_view path, bool saved_game) {
    int result = 1;
    return quietly([&] { result = save_world(ctx(), file_hooks_, path, saved_game); }) &&
           result == 0;
}

bool HeadlessWorld::load_unlocked(const char* command, const std::string& path, bool password_given,
                                  const std::string& password) {
    if (!load(path, PASSWORD_NONE, false)) {
        std::fprintf(stderr, "kwtool %s: %s: %s\n", command, path.c_str(), last_report().c_str());
        return false;
    }
    const World& w = world();
    if (w.protection_mode == NO_PROTECTION || password_text(w.password).empty()) return true;
    if (!password_given) {
        std::fprintf(stderr, "kwtool %s: %s is protected; give --password\n", command,
                     path.c_str());
        return false;
    }
    if (!same_password(password, password_text(w.password))) {
        std::fprintf(stderr, "kwtool %s: %s: Invalid password\n", command, path.c_str());
        return false;
    }
    return true;
}

bool HeadlessWorld::load(std::string_view path, uint8_t password_mode, bool saved_game) {
    int result = 1;
    const bool loaded =
        quietly([&] {
            result = load_world(ctx(), file_hooks_, path, password_mode, saved_game, &details_);
        }) &&
        result == 0;
    // The program's own message says only that the load failed; a person at
    // the command line also wants to know when the name is simply wrong.
    missing_file_ = !loaded && !platform_.files.exists(path);
    // The world keeps its name with its directory, as the program keeps it,
    // so that its modules, samples and character sets are found beside it
    // wherever kwtool is run from.
    if (loaded && !saved_game)
        ctx().world->file_name = platform_.files.find(path).value_or(std::string(path));
    return loaded;
}

std::string HeadlessWorld::last_report() const {
    if (reporter_.reports().empty()) return std::string();
    std::string message = reporter_.reports().back().message;
    if (missing_file_) message += " (no such file)";
    return message;
}

}  // namespace kw::tool
