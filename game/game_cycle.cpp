// The game cycle, written as its fourteen steps.
#include "game/game_cycle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/board_entry.h"
#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/inventory.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "screen/board_view.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/random.h"
#include "screen/text_screen.h"
#include "services/music.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// Longest message in characters; show_message puts the terminator at index 80 at the latest, so
// the field needs 81 bytes.
constexpr int MESSAGE_LENGTH = 80;

// References gathered once so that the steps can share them. It owns nothing and lives only as
// long as the call of run_cycle or update_timers that builds it.
struct Cycle {
    Context& ctx;
    World& world;
    Engine& engine;
    CycleState& state;
    EngineHooks& hooks;
};

void sfx(Cycle& c, int effect) {
    if (c.hooks.play_sfx) c.hooks.play_sfx(c.ctx, effect);
}

void stop_sfx(Cycle& c) {
    if (c.hooks.stop_sfx) c.hooks.stop_sfx(c.ctx);
}

int16_t counter(Cycle& c, std::string_view name) {
    return engine_counter(c.ctx, name);
}

// Not range checked; the callers test the index against LAYER_SIZE before they use it.
int player_index(const World& world) {
    return cell_index(world.board, world.game.player_x, world.game.player_y);
}

uint8_t under_player_id(const World& world) {
    const int i = player_index(world);
    return (i >= 0 && i < LAYER_SIZE) ? world.board.under_id[i] : 0;
}

// The current board counts without asking the store; with no store it is the only one that exists.
bool board_exists(Context& ctx, int board) {
    if (board < 0 || board >= BOARD_COUNT) return false;
    return board == ctx.world->current_board || (ctx.store && ctx.store->exists(board));
}

// The high four bits hold the facing and the low four the last direction plus one, as wind writes
// it. Facing east (2) turns 0x13 into 0x23.
void set_facing(World& world, int dir) {
    uint8_t& dirs = world.board.header.player_dirs;
    dirs = static_cast<uint8_t>((dirs & 0x0F) | (dir << 4));
}

// Negative states count as held too; walk sets them while a key rests.
bool held(Keyboard& k, HeldKey key) {
    return k.held_key(key) != 0;
}

// The arrows in the order the cycle asks them, with their directions.
struct Arrow {
    HeldKey key;
    uint8_t dir;
    // Chooses between player_lock_ns and player_lock_ew in walk; shoot does not read it.
    bool north_south;
};
// The order settles which arrow wins when several are held: Up before Right, and Left before
// Right.
constexpr Arrow WALK_ORDER[] = {
    {HELD_UP, DIR_NORTH, true},
    {HELD_DOWN, DIR_SOUTH, true},
    {HELD_LEFT, DIR_WEST, false},
    {HELD_RIGHT, DIR_EAST, false},
};
// Right comes before Left here, unlike in WALK_ORDER: with both held the player shoots east but
// walks west.
constexpr Arrow SHOOT_ORDER[] = {
    {HELD_UP, DIR_NORTH, true},
    {HELD_DOWN, DIR_SOUTH, true},
    {HELD_RIGHT, DIR_EAST, false},
    {HELD_LEFT, DIR_WEST, false},
};

// Step 2: a running fade moves the music volume toward its target.
void music_fade(Cycle& c) {
    BoardHeader& h = c.world.board.header;
    if (h.volume_step == 0) return;
    // Computed in int so that the sum cannot wrap before it is clamped: 250 with a step of 10
    // becomes 255, not 4.
    int volume = std::clamp(int{h.music_volume} + h.volume_step, 0, 255);
    // A step that reaches or passes the target lands on it and ends the fade: 95 with a step of 10
    // and a target of 100 gives 105, which becomes 100, and the step is set to 0.
    if ((h.volume_step > 0 && volume >= h.volume_target) ||
        (h.volume_step < 0 && volume <= h.volume_target)) {
        volume = h.volume_target;
        h.volume_step = 0;
    }
    h.music_volume = static_cast<uint8_t>(volume);
    if (c.ctx.music) c.ctx.music->set_music_volume(h.music_volume);
}

// Step 5: the wind blows the player one step in four of nine cycles.
void wind(Cycle& c) {
    if (c.world.game.wind_timer == 0 || !c.ctx.random) return;
    const int r = c.ctx.random->random() % 9;
    if (r >= 4) return;
    uint8_t& dirs = c.world.board.header.player_dirs;
    // The facing in the high bits stays as it is. For r = 2 (east) the low bits become 3.
    dirs = static_cast<uint8_t>((dirs & 0xF0) | (r + 1));
    if (c.hooks.player_move) c.hooks.player_move(c.ctx, r);
}

// Walking: the first held arrow moves the player on the cycle it went down,
// rests two cycles and then moves every cycle.
void walk(Cycle& c, Keyboard& keys) {
    const BoardHeader& h = c.world.board.header;
    for (const Arrow& a : WALK_ORDER) {
        // A locked axis passes the turn to the next arrow: with north and south locked, Up and
        // Right held together walk east.
        if (a.north_south ? h.player_lock_ns : h.player_lock_ew) continue;
        const int8_t k = keys.held_key(a.key);
        if (k == 0) continue;
        if (k > 0 && c.hooks.player_move) c.hooks.player_move(c.ctx, a.dir);
        // The key's state keeps the rhythm. From 1 the cycles see 1, -1, -2, 2, 2: a step, two
        // rests, then a step every cycle, as only positive states move.
        keys.set_held_key(a.key, k == 1 ? int8_t{-1} : k == -1 ? int8_t{-2} : int8_t{2});
        // Facing turns during the rests too, and also when the move was refused.
        set_facing(c.world, a.dir);
        return;
    }
}

void shoot(Cycle& c, Keyboard& keys) {
    const Arrow* arrow = nullptr;
    for (const Arrow& a : SHOOT_ORDER) {
        if (held(keys, a.key)) {
            arrow = &a;
            break;
        }
    }
    if (!arrow) return;
    // The board's ban is tested before the ammunition, so a board without shooting gives its own
    // message even to a player with none left.
    if (!c.world.board.header.can_shoot) {
        show_message(c.world, "Can't shoot here!");
        return;
    }
    if (counter(c, "AMMO") <= 0) {
        show_message(c.world, "You are out of ammo!");
        sfx(c, 30);
        return;
    }
    dec_engine_counter(c.ctx, "AMMO", 1);
    sfx(c, 28);
    if (c.hooks.shoot_bullet) {
        c.hooks.shoot_bullet(c.ctx, c.world.game.player_x, c.world.game.player_y, arrow->dir,
                             OWNER_PLAYER);
    }
    // player_keys lowers this at the end of the same call, so the next cycle sees 1 and does not
    // shoot, and the one after sees 0. Holding the keys thus fires every second cycle.
    c.state.shot_cooldown = 2;
    set_facing(c.world, arrow->dir);
}

void lay_bomb(Cycle& c) {
    World& w = c.world;
    const int i = player_index(w);
    // A lit bomb already under the player refuses a second one without a message, so holding the
    // key does not spend the whole stock.
    if (i < 0 || i >= LAYER_SIZE || w.board.under_id[i] == LIT_BOMB) return;
    if (!w.board.header.can_bomb) {
        show_message(w, "Can't bomb here!");
        return;
    }
    const bool high = c.state.bomb_type != 0;
    if (counter(c, high ? "HIBOMBS" : "LOBOMBS") == 0) {
        show_message(
            w, high ? "You are out of high strength bombs!" : "You are out of low strength bombs!");
        sfx(c, 32);
        return;
    }
    // The under layer is where entrance_reached looks for an entrance, so a bomb must not replace
    // one. Nothing has been spent yet at this point.
    if (is_entrance(w.board.under_id[i])) return;
    // The bomb goes under the player; what lay there becomes his second level.
    Board& b = w.board;
    w.game.under_player = {b.under_id[i], b.under_color[i], b.under_param[i]};
    b.under_id[i] = LIT_BOMB;
    b.under_color[i] = 8;
    // The parameter carries the strength, 128 for high and 0 for low. When the player steps off,
    // remove_thing_at brings the bomb up into the level layer and puts the floor back under it.
    b.under_param[i] = high ? 128 : 0;
    sfx(c, high ? 34 : 33);
    dec_engine_counter(c.ctx, high ? "HIBOMBS" : "LOBOMBS", 1);
}

// Step 7.
void player_keys(Cycle& c) {
    Keyboard* keys = c.ctx.keyboard;
    if (!keys) return;
    if (c.ctx.platform && c.ctx.platform->input) c.ctx.platform->input->poll();
    const BoardHeader& h = c.world.board.header;
    // Space turns the arrows from walking to shooting: while it is held the player does not walk,
    // even if the cooldown or the attack lock also keeps him from shooting.
    if (!held(*keys, HELD_SPACE)) {
        walk(c, *keys);
    } else if (c.state.shot_cooldown == 0 && !h.player_lock_attack) {
        shoot(c, *keys);
    }
    if (held(*keys, HELD_DELETE) && !h.player_lock_attack) lay_bomb(c);
    if (c.state.shot_cooldown > 0) --c.state.shot_cooldown;
}

// Step 9: an entrance that came under the player during the update (not by
// the restart after a hurt) takes him to its board.
void entrance_reached(Cycle& c, bool was_on_entrance) {
    World& w = c.world;
    const int i = player_index(w);
    // A player who already stood on an entrance before the robots acted is not taken again, so
    // arriving on one does not send him straight back.
    if (was_on_entrance || c.state.player_was_moved || i < 0 || i >= LAYER_SIZE) return;
    if (!is_entrance(w.board.under_id[i])) return;
    // The queue is emptied before the new sound is asked for, or the sound would be dropped with
    // it. It plays even when the entrance then leads nowhere.
    stop_sfx(c);
    sfx(c, 37);
    // An entrance's parameter is the number of the board it leads to; its colour and id go along
    // so that find_arrival_entrance can look for its partner.
    const uint8_t target = w.board.under_param[i];
    if (target != w.current_board && board_exists(c.ctx, target)) {
        set_pending_change(c.ctx, target, PENDING_ENTRANCE, w.board.under_color[i],
                           w.board.under_id[i]);
    }
}

// Where a death or the endgame sends the player: another board by a pending
// change, this one by moving him.
void teleport(Cycle& c, uint8_t board, int x, int y) {
    // On the current board the move happens at once; for another it waits for step 14, which also
    // drops boards that do not exist.
    if (board != c.world.current_board) {
        set_pending_change(c.ctx, board, PENDING_AT, x, y);
    } else {
        put_player(c.ctx, x, y);
    }
}

// Step 10.
void death_and_game_over(Cycle& c) {
    World& w = c.world;
    WorldHeader& wh = w.header;
    if (counter(c, "LIVES") > 0 && counter(c, "HEALTH") == 0) {
        set_engine_counter(c.ctx, "HEALTH", static_cast<int16_t>(wh.starting_health));
        dec_engine_counter(c.ctx, "LIVES", 1);
        show_message(w, "You have died...");
        stop_sfx(c);
        sfx(c, 23);
        // 255 sends the player back to where he entered the board, 254 leaves him where he died,
        // and other values name the board to go to.
        if (wh.death_board == 255) {
            put_player(c.ctx, w.game.restart_x, w.game.restart_y);
        } else if (wh.death_board != 254) {
            teleport(c, wh.death_board, wh.death_x, wh.death_y);
        }
    }
    // Asked after the death above, so losing the last life is dealt with in the same cycle. An
    // endgame on another board then replaces the pending change that the death may have set.
    if (counter(c, "LIVES") == 0) {
        if (wh.endgame_board != NO_BOARD) {
            const uint8_t board = wh.endgame_board;
            wh.endgame_board = NO_BOARD;  // it happens only once
            teleport(c, board, wh.endgame_x, wh.endgame_y);
            // One life and one point of health keep the next cycle from taking this branch again
            // at once.
            set_engine_counter(c.ctx, "LIVES", 1);
            set_engine_counter(c.ctx, "HEALTH", 1);
        } else {
            // show_message leaves row and column alone, so they are set here beforehand.
            w.board.header.message_row = 24;
            w.board.header.message_column = 255;
            show_message(w, "Game over");
            if (wh.game_over_sfx) sfx(c, 24);
            // From now on run_cycle skips player_keys. While LIVES stays 0 this branch runs again
            // every cycle and renews the message, so its timer does not run out.
            c.state.game_over = true;
        }
    }
}

// Step 11: the frame is drawn on the hidden page, which is then shown.
void draw_frame(Cycle& c, bool playing, bool first_frame) {
    TextScreen* screen = c.ctx.screen;
    if (!screen) return;
    // The pages are 0 and 1, so this is the one not on show: with page 1 visible the frame goes to
    // page 0.
    const int page = 1 - screen->visible_page();
    screen->set_draw_page(page);
    // The colours go dark before the new page is shown; run_cycle fades them in at step 13, after
    // the drawing.
    if (first_frame && c.ctx.palette) c.ctx.palette->fade_out_now();
    FrameOptions frame;
    frame.playing = playing;
    frame.page = page;
    frame.game_speed = c.state.game_speed;
    frame.debug_window_on = c.engine.session.debug_window_on;
    frame.info_box = c.engine.session.info_box;
    draw_game_frame(c.world, *screen, frame);
    screen->show_page(page);
    if (c.ctx.charset) c.ctx.charset->upload_charset_if_dirty();
    if (c.ctx.mouse) c.ctx.mouse->set_pointer_page(page);
}

// Step 12: at speed 1 a cycle takes as long as its work; at the others at
// least (speed - 1) x 8 ticks.
void pace(Cycle& c) {
    if (c.state.game_speed <= 1) {
        if (c.state.palette_dirty && c.ctx.palette) c.ctx.palette->send_palette(false);
        return;
    }
    if (c.ctx.screen) c.ctx.screen->wait_retrace();
    if (c.state.palette_dirty && c.ctx.palette) c.ctx.palette->send_palette(false);
    if (c.ctx.platform && c.ctx.platform->timer) {
        // Ticks count from the reset in step 1, so the work already done is part of the wait:
        // speed 4 waits until tick 24, speed 9 until tick 64.
        c.ctx.platform->timer->wait_until(static_cast<uint16_t>((c.state.game_speed - 1) * 8));
    }
}

// Whirlpools of every stage count as one kind at a board change.
uint8_t entrance_kind(uint8_t id) {
    return (id >= WHIRLPOOL2 && id <= WHIRLPOOL4) ? uint8_t{WHIRLPOOL} : id;
}

// Mode 1 of a board change: the entrance that matches the one the player
// came by best. The last cell of each class counts; the lowest class wins.
}  // namespace

// Searches the level layer only, so an entrance covered by the player is not seen; place_arrival
// takes him off first. Gives (-1, -1) when nothing matches.
CellPos find_arrival_entrance(const Board& b, uint8_t wanted_color, uint8_t wanted_id) {
    wanted_id = entrance_kind(wanted_id);
    // From best to worst: same kind and colour, other entrance of that colour, same kind with the
    // same foreground, other entrance with that foreground on another background, same kind with
    // another foreground. Coming by 0x1F, an entrance of the same kind in 0x2F is class 2 and one
    // in 0x1E is class 4.
    CellPos found[5];
    const int fg = wanted_color & 0x0F;
    const int bg = wanted_color & 0xF0;
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            const int i = cell_index(b, x, y);
            if (i >= LAYER_SIZE) continue;
            const uint8_t id = entrance_kind(b.level_id[i]);
            const uint8_t color = b.level_color[i];
            const bool same_id = id == wanted_id;
            const bool other_entrance = !same_id && is_entrance(id);
            const bool same_fg = (color & 0x0F) == fg;
            // A match replaces the one before it. A perfect match fills class 2 as well, which
            // does not matter because class 0 is asked first.
            if (same_id && color == wanted_color) found[0] = {x, y};
            if (other_entrance && color == wanted_color) found[1] = {x, y};
            if (same_id && same_fg) found[2] = {x, y};
            if (other_entrance && same_fg && (color & 0xF0) != bg) found[3] = {x, y};
            if (same_id && !same_fg) found[4] = {x, y};
        }
    }
    for (const CellPos& p : found) {
        if (p.on_board()) return p;
    }
    return {};
}

namespace {

void place_arrival(Cycle& c, const PendingChange& change) {
    World& w = c.world;
    Board& b = w.board;
    GameState& g = w.game;
    if (change.mode == PENDING_ENTRANCE) {
        const int here = player_index(w);
        // switch_to_board has already found or placed the player, and he may be standing on the
        // very entrance that is wanted. Taking him off brings it back into the level layer.
        if (here >= 0 && here < LAYER_SIZE && b.level_id[here] == PLAYER) remove_thing_at(w, here);
        const CellPos p = find_arrival_entrance(b, static_cast<uint8_t>(change.a),
                                                static_cast<uint8_t>(change.b));
        if (p.on_board()) {
            g.player_x = static_cast<uint16_t>(p.x);
            g.player_y = static_cast<uint16_t>(p.y);
        }
        // If no entrance matched, player_x and player_y still hold the place find_player gave him,
        // and he is put back there.
        place_thing(w, g.player_x, g.player_y, PLAYER, 0, 0);
    } else {
        // An explicit position may lie outside the new board or on a robot; put_player clamps it
        // and frees the record.
        put_player(c.ctx, change.a, change.b);
    }
}

// Step 14: the board change. A change to a board that does not exist (a
// death or endgame board the world no longer has) is dropped.
bool change_board(Cycle& c, bool& first_frame) {
    World& w = c.world;
    Board& b = w.board;
    const PendingChange change = c.state.pending;
    if (!board_exists(c.ctx, change.board) || !c.ctx.store) {
        // Cleared here as well, or run_cycle would try the same impossible change again in every
        // cycle.
        c.state.pending = PendingChange{-1, PENDING_DONE, -1, -1};
        return false;
    }
    Palette* palette = c.ctx.palette;
    // Noted before the fades below change it. A screen that was dark from the start is not faded
    // out, and first_frame is not set for it.
    const bool was_faded = palette && palette->palette_faded();

    // Done before switch_to_board stores the old board, so that its shots and message are gone
    // when the player comes back.
    if (w.header.clear_on_exit) {
        b.header.message_timer = 0;
        for (int y = 0; y < b.header.board_height; ++y) {
            for (int x = 0; x < b.header.board_width; ++x) {
                const int i = cell_index(b, x, y);
                if (i < LAYER_SIZE && (b.level_id[i] == SHOOTING_FIRE || b.level_id[i] == BULLET)) {
                    remove_thing_at(w, i);
                }
            }
        }
    }

    // Copied now, because b refers to the new board once the switch is done.
    const uint8_t dirs = b.header.player_dirs;
    Rgb6 color0{};
    // Leaves out PENDING_AT_QUIET, which is -1 and changes boards without fades.
    if (change.mode >= 0 && palette) {
        if (!was_faded) palette->fade_out();
        if (c.ctx.screen) c.ctx.screen->clear_page(32, 7, c.ctx.screen->draw_page());
        // Colour 0 is the background of the cleared page. It is made black so that the page stays
        // black with the palette lit during the change, and is put back further down.
        color0 = palette->get_rgb(0);
        palette->set_rgb(0, 0, 0, 0);
        palette->fade_in_now();
    }

    // This floor belongs to the old board. It must be emptied before the switch, which may place
    // the player on the new board and fill it again.
    w.game.under_player = {0, 7, 0};
    switch_to_board(c.ctx, change.board);
    // b already holds the new board, so this is the new board's limit.
    set_engine_counter(c.ctx, "TIME", static_cast<int16_t>(b.header.time_limit));

    place_arrival(c, change);

    // Sent once the player stands in his final place, so that robots which react to it find him
    // there.
    if (c.hooks.send_builtin_label) c.hooks.send_builtin_label(c.ctx, 0, EVENT_JUSTENTERED);
    w.game.restart_x = w.game.player_x;
    w.game.restart_y = w.game.player_y;
    // A player who arrives on ice keeps sliding the way he went.
    if (under_player_id(w) == ICE) {
        b.header.player_dirs = dirs;
    } else {
        // Only the facing comes along; the low four bits stay the new board's. Arriving with 0x23
        // on a board that holds 0x10 gives 0x20.
        b.header.player_dirs = static_cast<uint8_t>((b.header.player_dirs & 0x0F) | (dirs & 0xF0));
    }

    if (change.mode >= 0 && palette) {
        // Dark before colour 0 returns, so the change of background is not seen.
        palette->fade_out_now();
        palette->set_rgb(0, color0.r, color0.g, color0.b);
        // Makes the next run_cycle draw its frame in the dark and fade it in.
        if (!was_faded) first_frame = true;
    }
    c.state.pending = PendingChange{-1, PENDING_DONE, -1, -1};
    return true;
}

}  // namespace

// Writes into the current board's header, replacing the message shown there and restarting its
// timer. Text beyond 80 characters is cut off.
void show_message(World& world, std::string_view text) {
    char* out = world.board.header.bottom_message;
    const size_t n = std::min<size_t>(text.size(), MESSAGE_LENGTH);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    world.board.header.message_timer = MESSAGE_CYCLES;
}

void show_message_number(World& world, std::string_view before, int number,
                         std::string_view after) {
    char digits[16];
    const int len = std::snprintf(digits, sizeof digits, "%d", number);
    char text[3 * MESSAGE_LENGTH];
    size_t n = 0;
    auto add = [&](std::string_view part) {
        // Copies no more than the room left in the buffer, so long parts are cut short instead of
        // running past its end; show_message then cuts to its own length.
        const size_t k = std::min(part.size(), sizeof text - n);
        std::memcpy(text + n, part.data(), k);
        n += k;
    };
    add(before);
    // snprintf gives a negative value on failure, which as a size_t would be enormous; it counts
    // as no digits instead.
    add(std::string_view(digits, static_cast<size_t>(std::max(len, 0))));
    add(after);
    show_message(world, std::string_view(text, n));
}

// Only notes the change; run_cycle carries it out at step 14. A later call in the same cycle
// replaces an earlier one.
void set_pending_change(Context& ctx, int board, int mode, int a, int b) {
    if (!ctx.engine) return;
    PendingChange& p = ctx.engine->cycle.pending;
    p.board = static_cast<int16_t>(board);
    p.mode = static_cast<int8_t>(mode);
    p.a = static_cast<int16_t>(a);
    p.b = static_cast<int16_t>(b);
}

void update_timers(Context& ctx, bool time_stopped) {
    World& w = *ctx.world;
    GameState& g = w.game;
    Cycle c{ctx, w, *ctx.engine, ctx.engine->cycle, ctx.engine->hooks};

    g.half_cycle_toggle ^= 1;
    // What follows runs on every second call, so TIME falls by one per two cycles.
    if (g.half_cycle_toggle == 0) {
        // The colour climbs from 7 to 15 and starts again at 7.
        g.scroll_flash_color = g.scroll_flash_color >= 15
                                   ? uint8_t{7}
                                   : static_cast<uint8_t>(g.scroll_flash_color + 1);
        if (!time_stopped && counter(c, "TIME") > 0) {
            dec_engine_counter(ctx, "TIME", 1);
            // Asked only right after a decrement, so a board whose TIME is already 0 has no limit
            // and does not hurt the player. From 1 the counter reaches 0, costs 10 health and is
            // filled up again.
            if (counter(c, "TIME") == 0) {
                dec_engine_counter(ctx, "HEALTH", 10);
                show_message(w, "Out of time!");
                sfx(c, 42);
                set_engine_counter(ctx, "TIME", static_cast<int16_t>(w.board.header.time_limit));
            }
        }
    }

    // These run down even while time is stopped; freeze_timer has to, or frozen time would not end
    // by itself.
    for (uint8_t* t : {&g.blind_timer, &g.firewalker_timer, &g.freeze_timer, &g.slow_timer,
                       &g.wind_timer, &w.board.header.message_timer}) {
        // The test keeps an idle timer at 0, where a decrement would wrap round.
        if (*t) --*t;
    }

    const int16_t invinco = counter(c, "INVINCO");
    if (invinco == 1) {
        // Writing 0 ends invincibility: the queue stops, sound 18 plays and
        // the player's colour comes back (the counter rules do all three).
        set_engine_counter(ctx, "INVINCO", 0);
    } else if (invinco > 1) {
        dec_engine_counter(ctx, "INVINCO", 1);
        sfx(c, 17);
        if (ctx.random) {
            w.things.id_chars[PLAYER_COLOR_ENTRY] = static_cast<uint8_t>(ctx.random->random());
        }
    }

    // The phase runs from -7 to 7 and round again, 15 steps in all, and stands still while time
    // does.
    if (!time_stopped) {
        int8_t& phase = w.board.header.lazer_phase;
        phase = phase >= 7 ? int8_t{-7} : static_cast<int8_t>(phase + 1);
    }
}

// Gives true only when step 14 has changed the board. World and engine must be set, while the
// other services may be missing and their work is then skipped. Steps hand their results on
// through the cycle state: a pending change set by an earlier step is carried out last, after the
// frame is drawn.
bool run_cycle(Context& ctx, bool playing, bool& first_frame) {
    World& w = *ctx.world;
    Cycle c{ctx, w, *ctx.engine, ctx.engine->cycle, ctx.engine->hooks};
    CycleState& s = c.state;
    GameState& g = w.game;

    // 1.
    s.palette_dirty = false;
    if (ctx.platform && ctx.platform->timer) ctx.platform->timer->reset_ticks();
    if (first_frame) {
        if (ctx.screen) ctx.screen->clear_page(32, 7, ctx.screen->draw_page());
        if (ctx.palette && ctx.palette->palette_faded()) ctx.palette->fade_in_now();
    }
    // 2.
    music_fade(c);
    // 3. Frozen time stands still; slowed time stands still every other cycle.
    s.time_stopped = g.freeze_timer ? true : g.slow_timer ? g.half_cycle_toggle != 0 : false;
    update_timers(ctx, s.time_stopped);
    // 4.
    if (c.hooks.under_player_effects) c.hooks.under_player_effects(ctx);
    // 5.
    wind(c);
    // 6.
    if (playing && ctx.mouse) ctx.mouse->publish_mouse();
    // 7.
    if (playing && !s.game_over) player_keys(c);
    // Noted before any robot acts, so that a robot of either kind that moves
    // the player onto an entrance takes him through it.
    const bool was_on_entrance = is_entrance(under_player_id(w));
    // Forgets moves made by earlier steps, so that entrance_reached asks only about those made
    // while robots and things act.
    s.player_was_moved = false;
    // 8.
    if (c.hooks.run_robot) c.hooks.run_robot(ctx, GLOBAL_ROBOT, -1, -1);
    // 9.
    if (!s.time_stopped) {
        // Skipped while time stands still, unlike the global robot's turn just above.
        if (c.hooks.update_board) c.hooks.update_board(ctx);
        entrance_reached(c, was_on_entrance);
    }
    s.player_was_moved = false;
    // 10.
    death_and_game_over(c);
    // 11.
    if (s.pending.mode != PENDING_AT_QUIET) draw_frame(c, playing, first_frame);
    // 12.
    pace(c);
    // 13.
    if (first_frame) {
        if (ctx.palette) ctx.palette->fade_in();
        first_frame = false;
    }
    // 14.
    if (s.pending.board == -1) return false;
    // Comes after step 13 has cleared first_frame, because change_board may set it again for the
    // next cycle.
    return change_board(c, first_frame);
}

}  // namespace kw
