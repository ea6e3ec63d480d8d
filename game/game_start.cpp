/*
 * Brings a board into play for a new or a restored game, then tells the robots through the
 * engine's label hook. A new game resets the state before entering the board, while a restored one
 * keeps its state and gets no JUSTENTERED.
 */
#include "game/game_start.h"

#include <cstring>
#include <string_view>

#include "game/board_entry.h"
#include "game/engine.h"
#include "game/inventory.h"
#include "services/music.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

void send_to_all(Context& ctx, BuiltinEvent event) {
    if (ctx.engine && ctx.engine->hooks.send_builtin_label) {
        ctx.engine->hooks.send_builtin_label(ctx, 0, event);
    }
}

}  // namespace

void start_game_on_board(Context& ctx, int board) {
    World& world = *ctx.world;
    start_game(ctx);
    switch_to_board(ctx, board);
    send_to_all(ctx, EVENT_JUSTENTERED);
    send_to_all(ctx, EVENT_JUSTLOADED);
    // Read after switch_to_board, so the limit is that of the board just entered.
    set_engine_counter(ctx, "TIME", static_cast<int16_t>(world.board.header.time_limit));
    world.game.restart_x = world.game.player_x;
    world.game.restart_y = world.game.player_y;
}

void resume_saved_game(Context& ctx, uint8_t saved_current_board) {
    World& world = *ctx.world;
    // The range test comes first, so exists() is never asked about a number of BOARD_COUNT or
    // more.
    const int board = saved_current_board < BOARD_COUNT && ctx.store->exists(saved_current_board)
                          ? saved_current_board
                          : 0;
    make_board_current(ctx, board);
    if (ctx.music) {
        const BoardHeader& h = world.board.header;
        ctx.music->load_mod(std::string_view(h.mod_name, strnlen(h.mod_name, sizeof h.mod_name)));
    }
    send_to_all(ctx, EVENT_JUSTLOADED);
}

}  // namespace kw
