// Cell operations of the current board.
#include "game/cell_ops.h"

#include <algorithm>

#include "game/engine.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr UnderPlayer EMPTY_UNDER{0, 7, 0};

bool valid_index(int index) {
    return index >= 0 && index < LAYER_SIZE;
}

void empty_under(Board& b, int i) {
    b.under_id[i] = 0;
    b.under_color[i] = 7;
    b.under_param[i] = 0;
}

bool is_water(uint8_t id) {
    return id >= STILL_WATER && id <= W_WATER;
}

// Whether a mover with these flags may enter the walkable thing t.
bool may_enter(uint8_t t, uint16_t flags) {
    // The web flags come first and shut out the rest: with one of them set, a mover enters no
    // floor but its web, even if MF_WATER or MF_LAVA is set too.
    if (flags & (MF_THIN_WEB | MF_THICK_WEB)) {
        return ((flags & MF_THIN_WEB) && t == WEB) || ((flags & MF_THICK_WEB) && t == THICK_WEB);
    }
    if (flags & MF_WATER_ONLY) return is_water(t);
    if (flags & MF_LAVA_GOOP_ONLY) return t == LAVA || t == GOOP;
    if (t == LAVA) return (flags & MF_LAVA) != 0;
    if (t == FIRE) return (flags & MF_FIRE) != 0;
    if (t == GOOP) return (flags & MF_GOOP) != 0;
    if (is_water(t)) return (flags & MF_WATER) != 0;
    return true;
}

EngineHooks* hooks_of(Context& ctx) {
    return ctx.engine ? &ctx.engine->hooks : nullptr;
}

// The robot a cell names, when it names a used board robot.
bool names_board_robot(const World& world, uint8_t param) {
    // The range test must stay ahead of the lookup, since param comes straight from a cell and is
    // used as an array index.
    return param >= 1 && param < GLOBAL_ROBOT && world.board.robots[param].used == 1;
}

// The player is about to take this cell: the object standing there loses its
// record. A sensor goes under him and keeps its own.
void free_record_at(Context& ctx, int i) {
    World& world = *ctx.world;
    const uint8_t id = world.board.level_id[i];
    const uint8_t slot = world.board.level_param[i];
    if (!ctx.memory) return;
    // Parameters outside the board's own slots free nothing, so a stray 0 or the global robot's
    // number does no harm to other records.
    if ((id == ROBOT || id == PUSHABLE_ROBOT) && slot >= 1 && slot < GLOBAL_ROBOT) {
        clear_robot(world, *ctx.memory, slot);
    } else if ((id == SIGN || id == SCROLL) && slot >= 1 && slot < SCROLL_SLOTS) {
        clear_scroll(world, *ctx.memory, slot);
    }
}

}  // namespace

// Rows lie array_width apart, which may differ from board_width: with an array width of 100, (5,
// 2) gives 205. The result is not range checked, so callers test it before they index a layer.
int cell_index(const Board& board, int x, int y) {
    return x + y * board.header.array_width;
}

// Only the coordinate that left the board turns into -1: north from (4, 0) gives (4, -1), which
// on_board refuses.
CellPos step(const Board& board, int x, int y, int dir) {
    switch (dir) {
        case DIR_NORTH: y -= 1; break;
        case DIR_SOUTH: y += 1; break;
        case DIR_EAST: x += 1; break;
        default: x -= 1; break;
    }
    CellPos p{x, y};
    if (x < 0 || x >= board.header.board_width) p.x = -1;
    if (y < 0 || y >= board.header.board_height) p.y = -1;
    return p;
}

void place_thing_at(World& world, int i, uint8_t id, uint8_t color, uint8_t param) {
    if (!valid_index(i)) return;
    Board& b = world.board;
    const uint8_t old = b.level_id[i];
    bool goes_under;
    if (is_player_only_cover(old)) {
        goes_under = id == PLAYER;
    } else {
        // A floor is kept only below something that is not walkable itself. A floor on a floor, or
        // a thing put over a solid one, overwrites the cell and empties the under layer.
        goes_under = is_walkable(old) && !is_walkable(id);
    }
    if (goes_under) {
        if (id == PLAYER) {
            // The player's cell has a second level: what the floor he stands
            // on covered is kept aside until he leaves.
            world.game.under_player = {b.under_id[i], b.under_color[i], b.under_param[i]};
        }
        // For the player the old under layer is already saved in under_player; for other things it
        // is lost here.
        b.under_id[i] = old;
        b.under_color[i] = b.level_color[i];
        b.under_param[i] = b.level_param[i];
    } else {
        empty_under(b, i);
    }
    b.level_id[i] = id;
    b.level_color[i] = color;
    b.level_param[i] = param;
    // A bullet moved east from column 3 is met again at column 4 in the same pass of update_board,
    // and this mark makes the pass skip it.
    b.update_marks[i] |= MARK_CHANGED;
}

void place_thing(World& world, int x, int y, uint8_t id, uint8_t color, uint8_t param) {
    place_thing_at(world, cell_index(world.board, x, y), id, color, param);
}

void remove_thing_at(World& world, int i) {
    if (!valid_index(i)) return;
    Board& b = world.board;
    // Asked before the level layer is overwritten, since afterwards the cell no longer shows the
    // player.
    const bool player = b.level_id[i] == PLAYER;
    b.level_id[i] = b.under_id[i];
    b.level_color[i] = b.under_color[i];
    b.level_param[i] = b.under_param[i];
    // The player's cell is three deep: the floor has moved up to the level layer, what
    // under_player kept now moves to the under layer, and under_player is emptied so that it is
    // not put back a second time.
    if (player) {
        UnderPlayer& u = world.game.under_player;
        b.under_id[i] = u.id;
        b.under_color[i] = u.color;
        b.under_param[i] = u.param;
        u = EMPTY_UNDER;
    } else {
        empty_under(b, i);
    }
    b.update_marks[i] |= MARK_CHANGED;
}

void remove_thing(World& world, int x, int y) {
    remove_thing_at(world, cell_index(world.board, x, y));
}

// Frees no robot, sign or scroll record and leaves under_player as it is, so a caller that clears
// such a cell must see to those itself.
void clear_cell(Board& board, int x, int y) {
    const int i = cell_index(board, x, y);
    if (!valid_index(i)) return;
    board.level_id[i] = 0;
    board.level_color[i] = 7;
    board.level_param[i] = 0;
    empty_under(board, i);
    board.update_marks[i] |= MARK_CHANGED;
}

void clear_under(Board& board, int x, int y) {
    const int i = cell_index(board, x, y);
    if (!valid_index(i)) return;
    empty_under(board, i);
    // The thing on top stays, but its cell is marked too, so a board update that has not yet
    // reached it passes it by.
    board.update_marks[i] |= MARK_CHANGED;
}

void put_player(Context& ctx, int x, int y) {
    World& world = *ctx.world;
    Board& b = world.board;
    GameState& g = world.game;
    // std::clamp needs a lower bound no greater than the upper one, hence the max: a width of 0
    // gives x = 0, a width of 80 at most 79.
    x = std::clamp(x, 0, std::max(1, int{b.header.board_width}) - 1);
    y = std::clamp(y, 0, std::max(1, int{b.header.board_height}) - 1);
    if (g.player_x == x && g.player_y == y && b.level_id[cell_index(b, x, y)] == PLAYER) return;
    const int from = cell_index(b, g.player_x, g.player_y);
    // The stored position may not hold the player; without the test another thing would be taken
    // off the board.
    if (valid_index(from) && b.level_id[from] == PLAYER) remove_thing_at(world, from);
    g.player_x = static_cast<uint16_t>(x);
    g.player_y = static_cast<uint16_t>(y);
    const int to = cell_index(b, x, y);
    // Must come before the placing, while the cell still shows the old thing's id and slot.
    free_record_at(ctx, to);
    place_thing_at(world, to, PLAYER, 0, 0);
}

// The thing on the target cell picks the branch. Walkable and pushed targets go on to the common
// move at the end, while a transport places the traveller itself and returns early.
int move_thing(Context& ctx, int x, int y, int dir, uint16_t flags) {
    World& world = *ctx.world;
    Board& b = world.board;
    const CellPos to = step(b, x, y, dir);
    if (!to.on_board()) return MOVE_OFF_BOARD;
    const int from = cell_index(b, x, y);
    const int ti = cell_index(b, to.x, to.y);
    if (!valid_index(from) || !valid_index(ti)) return MOVE_BLOCKED;
    const uint8_t t = b.level_id[ti];

    if ((flags & MF_PLAYER) && t == PLAYER) return MOVE_HIT_PLAYER;

    EngineHooks* hooks = hooks_of(ctx);
    if (is_walkable(t)) {
        if (!may_enter(t, flags)) return MOVE_BLOCKED;
    } else if ((flags & MF_TOUCH_ROBOTS) && (t == ROBOT || t == PUSHABLE_ROBOT)) {
        // Spat fire is the one thing that touches robots as it moves; a robot
        // hears of it as spat fire, anything else that may is a touch.
        if (names_board_robot(world, b.level_param[ti]) && hooks && hooks->send_builtin_label) {
            const BuiltinEvent event =
                b.level_id[from] == SHOOTING_FIRE ? EVENT_SPITFIRE : EVENT_TOUCH;
            hooks->send_builtin_label(ctx, b.level_param[ti], event);
        }
        return MOVE_BLOCKED;
    } else if (t == TRANSPORT) {
        if (!(flags & MF_TRANSPORT) || !hooks || !hooks->transport) return MOVE_BLOCKED;
        // Saved before the hook, which may place the player beyond the transport and so fill
        // under_player anew.
        const UnderPlayer before = world.game.under_player;
        if (hooks->transport(ctx, to.x, to.y, dir, b.level_id[from], b.level_param[from],
                             b.level_color[from], (flags & MF_PUSH) != 0) != 0) {
            return MOVE_BLOCKED;
        }
        // The traveller now stands beyond the transport. A player leaves his
        // old cell with the second level he had there and keeps the new one.
        if (b.level_id[from] == PLAYER) {
            const UnderPlayer after = world.game.under_player;
            world.game.under_player = before;
            remove_thing_at(world, from);
            world.game.under_player = after;
        } else {
            remove_thing_at(world, from);
        }
        return MOVE_DONE;
    } else if (thing_flags(t) & (PUSHABLE_NS | PUSHABLE_EW | PUSH_SPECIAL)) {
        if (!(flags & MF_PUSH) || !hooks || !hooks->push_line) return MOVE_BLOCKED;
        // With check_only false the call does the push itself, and the mover then follows into the
        // cell in the common move below.
        if (hooks->push_line(ctx, x, y, dir, false) != 0) return MOVE_BLOCKED;
    } else {
        return MOVE_BLOCKED;
    }

    // Copied first, because the removal writes the floor over all three.
    const uint8_t id = b.level_id[from];
    const uint8_t color = b.level_color[from];
    const uint8_t param = b.level_param[from];
    // For the player the order matters: removing him gives the old cell its second level from
    // under_player, and placing him fills under_player from the new cell. The other way round, the
    // old cell would get the new cell's floor.
    remove_thing_at(world, from);
    place_thing_at(world, ti, id, color, param);
    if (id == PLAYER) {
        world.game.player_x = static_cast<uint16_t>(to.x);
        world.game.player_y = static_cast<uint16_t>(to.y);
    }
    return MOVE_DONE;
}

}  // namespace kw
