/*
 * Enters a board in a fixed order: the name of the module now playing is copied, the store makes
 * the board current, the music is matched against that name, and the player is looked up on the
 * new cells. When the store step gives false, music and player are left alone.
 */
#include "game/board_entry.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "game/find_player.h"
#include "services/music.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"

namespace kw {
namespace {

// A name that fills its array may have no terminator, so the length is bounded by the field's
// size.
std::string field_text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

template <typename Step>
bool enter(Context& ctx, Step&& make_current) {
    World& world = *ctx.world;
    const std::string playing =
        field_text(world.game.real_mod_playing, sizeof world.game.real_mod_playing);
    if (!make_current()) return false;
    start_board_music(ctx, playing);
    find_player(world, *ctx.memory);
    return true;
}

}  // namespace

void start_board_music(Context& ctx, std::string_view playing) {
    if (!ctx.music) return;
    const BoardHeader& h = ctx.world->board.header;
    const std::string mod_name = field_text(h.mod_name, sizeof h.mod_name);
    // Sizes are compared first because strncasecmp stops after mod_name's length and would take
    // "abc" for "abcdef".
    const bool same =
        mod_name.size() == playing.size() &&
        strncasecmp(mod_name.c_str(), std::string(playing).c_str(), mod_name.size()) == 0;
    if (mod_name == "*" || same) return;
    if (mod_name.empty()) {
        ctx.music->stop_music();
        return;
    }
    const uint8_t volume = h.music_volume;
    ctx.music->load_mod(mod_name);
    ctx.music->set_music_volume(volume);
}

bool make_board_current(Context& ctx, int board) {
    return enter(ctx, [&] { return ctx.store->make_current(board); });
}

bool switch_to_board(Context& ctx, int board) {
    return enter(ctx, [&] { return ctx.store->switch_board(board); });
}

}  // namespace kw
