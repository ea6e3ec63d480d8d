// Animations, gates, fire and its spreading.
#include "game/behaviour_support.h"
#include "game/behaviours.h"
#include "game/cell_ops.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

using namespace behaviour;

namespace {

// Writes a new parameter into the thing's own cell (an animation step).
void set_param(Context& ctx, int x, int y, uint8_t param) {
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i >= 0) b.level_param[i] = param;
}

// The range runs on to LAVA, so lava answers true as well as water and ice.
bool is_water_or_ice(uint8_t id) {
    return id >= STILL_WATER && id <= LAVA;
}

// What fire can take hold of, by the board's settings.
bool fire_takes(const BoardHeader& h, uint8_t id, uint8_t color) {
    // Space is settled by its own setting alone and never reaches the colour rule at the end.
    if (id == SPACE) return h.fire_burns_space;
    if ((id >= FAKE && id <= CUSTOM_FLOOR) || id == WEB || id == THICK_WEB) {
        // With this setting off the test falls through, so a fake or web of colour 6 can still
        // burn as brown.
        if (h.fire_burns_fakes) return true;
    }
    if (id == TREE && h.fire_burns_trees) return true;
    return color == 6 && id <= 120 && h.fire_burns_brown;
}

}  // namespace

void update_ice(Context& ctx, int x, int y, uint8_t param) {
    // Now and then a sparkle runs through three frames.
    if (param == 0) {
        // One value in 256 starts the sparkle, which then steps 1, 2, 3 and back to 0 without
        // drawing random numbers.
        if (random_byte(ctx) == 0) set_param(ctx, x, y, 1);
    } else {
        set_param(ctx, x, y, param < 3 ? static_cast<uint8_t>(param + 1) : 0);
    }
}

void update_lava(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    // About one value in thirteen holds the frame, so the lava's cycle of 0, 1, 2 runs unevenly.
    if (random_byte(ctx) >= 20)
        set_param(ctx, x, y, param < 2 ? static_cast<uint8_t>(param + 1) : 0);
}

void update_energizer(Context& ctx, int x, int y, uint8_t param) {
    set_param(ctx, x, y, static_cast<uint8_t>((param + 1) & 7));
}

void update_life(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    set_param(ctx, x, y, param < 3 ? static_cast<uint8_t>(param + 1) : 0);
}

void update_whirlpool(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    const uint8_t id = b.level_id[i];
    // The animation is in the id, not the parameter: the four whirlpool things follow one another
    // and the last returns to the first, keeping colour and parameter.
    const uint8_t next = id >= WHIRLPOOL4 ? uint8_t{WHIRLPOOL} : static_cast<uint8_t>(id + 1);
    become(b, i, next, b.level_color[i], param);
}

void update_transport(Context& ctx, int x, int y, uint8_t param) {
    if (!slow_update(ctx)) return;
    // The frame is in bits 3-4 and wraps after 3, leaving the other bits alone: 0x1A becomes 0x02.
    const int frame = ((param >> 3) + 1) & 3;
    set_param(ctx, x, y, static_cast<uint8_t>((param & ~0x18) | (frame << 3)));
}

void update_mine(Context& ctx, int x, int y, uint8_t param) {
    // Bits 1-3 count, and every eighth update flips the frame in bit 0: 0x3E becomes 0x31. The
    // high four bits must stay as they are, since a blast reads them as the mine's explosion size.
    const int count = (param >> 1) & 7;
    if (count == 7) {
        set_param(ctx, x, y, static_cast<uint8_t>((param & ~0x0E) ^ 1));
    } else {
        set_param(ctx, x, y, static_cast<uint8_t>((param & ~0x0E) | ((count + 1) << 1)));
    }
}

void update_open_gate(Context& ctx, int x, int y, uint8_t param) {
    Board& b = ctx.world->board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    // Both 0 and 1 close the gate now; without the test for 0 the subtraction would wrap to 255
    // and hold it open. A parameter of 3 closes on the third update.
    const uint8_t left = param == 0 ? 0 : static_cast<uint8_t>(param - 1);
    if (left > 0) {
        b.level_param[i] = left;
        return;
    }
    become(b, i, GATE, b.level_color[i], 0);
    play(ctx, 25);
}

void update_fire(Context& ctx, int x, int y, uint8_t param) {
    World& world = *ctx.world;
    Board& b = world.board;
    const int i = index_on_board(b, x, y);
    if (i < 0) return;
    if (random_byte(ctx) >= 20) b.level_param[i] = param < 5 ? static_cast<uint8_t>(param + 1) : 0;

    // Fire on water, ice or lava goes out; the ice melts.
    if (is_water_or_ice(b.under_id[i])) {
        // The ice is turned to water beneath the fire before the fire is removed, so that water is
        // what shows again.
        if (b.under_id[i] == ICE) {
            b.under_id[i] = STILL_WATER;
            b.under_color[i] = 0x19;
            b.under_param[i] = 0;
        }
        remove_thing_at(world, i);
        return;
    }

    // One number decides both outcomes: 0 to 8 lets the fire spread, and 0 or 1 also burns it out
    // unless the board's fires burn forever. A fire that has just become floor still spreads one
    // last time below.
    const int r = random_byte(ctx);
    if (r > 8) return;
    if (r <= 1 && !b.header.fire_burns_forever) become(b, i, FLOOR, 8, 0);

    for (const int dir : {DIR_WEST, DIR_EAST, DIR_SOUTH, DIR_NORTH}) {
        const CellPos n = step(b, x, y, dir);
        if (!n.on_board()) continue;
        const int j = index_on_board(b, n.x, n.y);
        if (j < 0) continue;
        const uint8_t id = b.level_id[j];
        if (id == PLAYER) {
            // While the firewalker timer runs, fire beside the player does not hurt him.
            if (world.game.firewalker_timer == 0) hurt_by(ctx, FIRE);
        } else if (fire_takes(b.header, id, b.level_color[j])) {
            place_thing_at(world, j, FIRE, 0, 0);
        }
    }
}

}  // namespace kw
