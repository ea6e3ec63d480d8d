#include "tools/kwtool/headless_world.h"

#include <cstdio>
#include <cstdlib>

namespace kw::tool {

HeadlessWorld::HeadlessWorld()
    : world_(std::make_unique<World>()),
      charset_(platform_.display),
      palette_(platform_.display),
      memory_(*world_, &platform_.ems, platform_.memory),
      ctx_{},
      store_(ctx_) {
    ctx_.world = world_.get();
    ctx_.memory = &memory_;
    ctx_.store = &store_;
    ctx_.reporter = &reporter_;
    ctx_.platform = &platform_.services;
    ctx_.charset = &charset_;
    ctx_.palette = &palette_;
    file_hooks_.prompt = &prompt;
    palette_.classify_display();
    palette_.init_palette();
    if (charset_.init_charset() != 0 || memory_.init_robot_memory() != 0) {
        std::fprintf(stderr, "kwtool: no memory for robot programs\n");
        std::exit(1);
    }
    new_world(ctx_, true);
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
    return quietly([&] { store_.switch_board(board); });
}

bool HeadlessWorld::store_current() {
    return quietly([&] { store_.store_current(); });
}

bool HeadlessWorld::save(std::string_view path, bool saved_game) {
    int result = 1;
    return quietly([&] { result = save_world(ctx_, file_hooks_, path, saved_game); }) &&
           result == 0;
}

bool HeadlessWorld::load(std::string_view path, uint8_t password_mode, bool saved_game) {
    int result = 1;
    const bool loaded =
        quietly([&] {
            result = load_world(ctx_, file_hooks_, path, password_mode, saved_game, &details_);
        }) &&
        result == 0;
    // The program's own message says only that the load failed; a person at
    // the command line also wants to know when the name is simply wrong.
    missing_file_ = !loaded && !platform_.files.exists(path);
    return loaded;
}

std::string HeadlessWorld::last_report() const {
    if (reporter_.reports().empty()) return std::string();
    std::string message = reporter_.reports().back().message;
    if (missing_file_) message += " (no such file)";
    return message;
}

}  // namespace kw::tool
