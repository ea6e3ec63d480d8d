#include "game/play_loop.h"

#include "world/context.h"

namespace kw {

PlayEnd play_loop(Context&, bool&) {
    return PlayEnd::QUIT;
}

void draw_status(Context&) {}

void draw_status_line(Context&, std::string_view, int, int, bool) {}

bool game_settings(Context&) {
    return false;
}

std::optional<std::string> choose_saved_game(Context&) {
    return std::nullopt;
}

RestoreResult restore_game(Context&, std::string_view, bool&) {
    return RestoreResult::KEPT;
}

}  // namespace kw
