// The player's moves, touches and the effects of the cell under him.
#include "game/player.h"

#include <cstdio>

#include "game/cell_ops.h"
#include "game/engine.h"
#include "game/find_player.h"
#include "game/game_cycle.h"
#include "game/inventory.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/random.h"
#include "screen/text_screen.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Carries out the player's steps: what stops him, what he picks up, what hurts him and what the
// ground under him does. player_move looks at the flags of the target cell and either steps,
// pushes, asks for a board change or calls touch_thing, whose result says whether he may enter.
// under_player_effects feeds water and ice back into player_move. Hurts and robot labels can move
// the player or change cells in the middle of a step, so the code reads the cell and his position
// again after them. Counters change through the engine counter functions, and robots, sounds and
// pushes are reached through hooks that may be absent.
constexpr uint8_t NO_KEY = 127;
constexpr uint8_t EXPLOSION_COLOR = 0xEF;
constexpr int16_t INVINCO_CYCLES = 113;
constexpr uint8_t POTION_CYCLES = 200;

EngineHooks* hooks_of(Context& ctx) {
    return ctx.engine ? &ctx.engine->hooks : nullptr;
}

void sfx(Context& ctx, int effect) {
    EngineHooks* h = hooks_of(ctx);
    if (h && h->play_sfx) h->play_sfx(ctx, effect);
}

// Slot 0 addresses all robots; touch_robot passes a single slot instead.
void tell_all(Context& ctx, BuiltinEvent event) {
    EngineHooks* h = hooks_of(ctx);
    if (h && h->send_builtin_label) h->send_builtin_label(ctx, 0, event);
}

bool valid_index(int i) {
    return i >= 0 && i < LAYER_SIZE;
}

// The number is checked first, then the current board is accepted without asking the store.
// Without a store no other board exists.
bool board_exists(Context& ctx, int board) {
    if (board < 0 || board >= BOARD_COUNT) return false;
    return board == ctx.world->current_board || (ctx.store && ctx.store->exists(board));
}

// The low four bits hold the direction plus 1, so that 0 can mean none: direction 2 is stored as
// 3. The high four bits are kept. The ice in under_player_effects reads this back.
void record_direction(World& world, int dir) {
    uint8_t& dirs = world.board.header.player_dirs;
    dirs = static_cast<uint8_t>((dirs & 0xF0) | (dir + 1));
}

// A thing that turns into another in its own cell keeps what lies under it
// and counts as changed for this cycle's update.
void become(Board& b, int i, uint8_t id, uint8_t color, uint8_t param) {
    b.level_id[i] = id;
    b.level_color[i] = color;
    b.level_param[i] = param;
    b.update_marks[i] |= MARK_CHANGED;
}

// Takes the thing's own damage from HEALTH. The sound and the message come even when invincibility
// has kept the health unchanged. On a board that restarts, the player may stand elsewhere
// afterwards, so callers must look at his position and the cell again.
void hurt(Context& ctx, uint8_t id, int effect, std::string_view message) {
    World& w = *ctx.world;
    dec_engine_counter(ctx, "HEALTH", w.things.id_damage[thing_index(id)]);
    sfx(ctx, effect);
    show_message(w, message);
}

void ouch(Context& ctx, uint8_t id) {
    hurt(ctx, id, 21, "Ouch!");
}

// A removed Scroll's text goes with it, so that its record is free again.
void remove_at(Context& ctx, int i) {
    World& w = *ctx.world;
    const Board& b = w.board;
    if (b.level_id[i] == SCROLL && ctx.memory) {
        // The slot is read and its text freed before the removal, as the cell's parameter is the
        // only link to it here. Slot 0 and unused slots are left alone.
        const uint8_t slot = b.level_param[i];
        if (slot >= 1 && slot < SCROLL_SLOTS && b.scrolls[slot].used) {
            clear_scroll(w, *ctx.memory, slot);
        }
    }
    remove_thing_at(w, i);
}

// Things 80..95 are the creatures, of which the two guns are not hit by the
// potions that act on every enemy.
bool is_enemy(uint8_t id) {
    return id >= SNAKE && id <= BEAR_CUB && id != BULLET_GUN && id != SPINNING_GUN;
}

// Every cell of the board's used area, in layer order.
template <typename F>
void each_board_cell(Board& b, F f) {
    // Goes by the board's own width and height, so what the callers place lands inside the board
    // and not in the unused rest of the layer.
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            const int i = cell_index(b, x, y);
            if (valid_index(i)) f(i);
        }
    }
}

bool open_ground(uint8_t id) {
    // Entrances are walkable but left out, so that a blast or an avalanche does not cover them.
    return is_walkable(id) && !is_entrance(id);
}

// The way an opening door swings, by its orientation and opening bits.
constexpr uint8_t DOOR_SWING[8] = {DIR_NORTH, DIR_WEST, DIR_NORTH, DIR_EAST,
                                   DIR_SOUTH, DIR_WEST, DIR_SOUTH, DIR_EAST};

// Bit 3 of p is the lock, and the low three bits choose the swing. With p = 10 the door is locked,
// bits is 2 and DOOR_SWING[2] is north. Every path returns false: the player does not enter on
// this touch.
bool touch_door(Context& ctx, int x, int y, uint8_t c, uint8_t p) {
    World& w = *ctx.world;
    Board& b = w.board;
    const int i = cell_index(b, x, y);
    if (p & 8) {
        if (!use_key(ctx, c)) {
            sfx(ctx, 19);
            show_message(w, "The door is locked!");
            return false;
        }
        show_message(w, "You unlock and open the door.");
    } else {
        show_message(w, "You open the door.");
    }
    const uint8_t bits = p & 7;
    // The cell is turned into the open door before the move, so that it is the open door that
    // swings away. If the move fails, it becomes a door again with the low bits only: it is then
    // unlocked, and the key stays spent.
    become(b, i, OPEN_DOOR, c, bits);
    if (move_thing(ctx, x, y, DOOR_SWING[bits], MF_PUSH | MF_LAVA | MF_FIRE | MF_WATER) !=
        MOVE_DONE) {
        show_message(w, "The door is blocked from opening!");
        sfx(ctx, 19);
        // The move may have changed the cell (a push that failed part-way
        // never does); a door is put back only where the open one still is.
        if (b.level_id[i] == OPEN_DOOR) become(b, i, DOOR, c, bits);
    } else {
        sfx(ctx, 20);
    }
    return false;
}

// Any parameter but 0 means locked. The key is used up before the gate changes, and a missing key
// leaves the cell as it was.
bool touch_gate(Context& ctx, int i, uint8_t c, uint8_t p) {
    World& w = *ctx.world;
    if (p != 0) {
        if (!use_key(ctx, c)) {
            sfx(ctx, 14);
            show_message(w, "The gate is locked!");
            return false;
        }
        show_message(w, "You unlock and open the gate.");
    } else {
        show_message(w, "You open the gate.");
    }
    become(w.board, i, OPEN_GATE, c, 22);
    sfx(ctx, 15);
    return false;
}

// A pop-up of a touch: the keyboard types, the pointer shows and a faded
// screen is lit for it; afterwards the keyboard is the game's again and the
// pointer as CURSORSTATE asks.
class TouchPopup {
public:
    // The pointer is shown only if it is hidden, which keeps the hide count balanced. The page is
    // cleared before the fade-in, so the old picture does not light up, and faded_ notes that the
    // destructor has to darken the screen again.
    TouchPopup(Context& ctx, bool light_faded_screen) : ctx_(ctx) {
        if (ctx.keyboard) ctx.keyboard->set_key_mode(KEY_MODE_NORMAL);
        if (ctx.mouse && ctx.mouse->hide_count() > 0) ctx.mouse->show_pointer();
        if (light_faded_screen && ctx.palette && ctx.palette->palette_faded()) {
            if (ctx.screen) ctx.screen->clear_page(32, 7, ctx.screen->visible_page());
            ctx.palette->fade_in_now();
            faded_ = true;
        }
    }
    ~TouchPopup() {
        if (faded_) ctx_.palette->fade_out_now();
        // Hidden only when it is now showing, so that the count does not go up twice.
        if (ctx_.mouse && engine_counter(ctx_, "CURSORSTATE") == 0 &&
            ctx_.mouse->hide_count() == 0) {
            ctx_.mouse->hide_pointer();
        }
        if (ctx_.keyboard) ctx_.keyboard->set_key_mode(KEY_MODE_GAME);
    }
    TouchPopup(const TouchPopup&) = delete;
    TouchPopup& operator=(const TouchPopup&) = delete;

private:
    Context& ctx_;
    bool faded_ = false;
};

// Without prompts the answer is no. The popup lives until the answer is in, and its destructor
// then restores the screen and keyboard.
bool ask(Context& ctx, std::string_view question) {
    PlayerPrompts* prompts = ctx.engine ? ctx.engine->prompts : nullptr;
    if (!prompts) return false;
    TouchPopup popup(ctx, true);
    return prompts->ask_yes_no(ctx, question);
}

// The chest gives what it holds; it stays whatever it held.
void touch_chest(Context& ctx, int x, int y) {
    World& w = *ctx.world;
    Board& b = w.board;
    const int i = cell_index(b, x, y);
    // The low four bits are the kind of contents, the high four the amount. 0x32 is kind 2 with n
    // = 3, so a = 15: 15 coins and 15 points. Lives, keys and potions use n itself, as a count, a
    // colour and an effect number.
    const uint8_t p = b.level_param[i];
    const int kind = p & 15;
    if (kind == 0) {
        sfx(ctx, 40);
        return;
    }
    sfx(ctx, 41);
    const int n = p >> 4;
    const int16_t a = static_cast<int16_t>(n * 5);
    bool taken = true;
    switch (kind) {
        case 1:
            // With no free key slot the chest keeps its key, and the player can come back for it.
            if (!take_key(ctx, static_cast<uint8_t>(n))) {
                show_message(w, "Inside the chest is a key, but you can't carry any more keys!");
                taken = false;
            } else {
                show_message(w, "Inside the chest you find a key.");
            }
            break;
        case 2:
            show_message_number(w, "Inside the chest you find ", a, " coins.");
            inc_engine_counter(ctx, "COINS", a);
            inc_engine_counter(ctx, "SCORE", a);
            break;
        case 3:
            show_message_number(w, "Inside the chest you find ", n,
                                n < 2 ? " free life." : " free lives.");
            inc_engine_counter(ctx, "LIVES", static_cast<int16_t>(n));
            break;
        case 4:
            show_message_number(w, "Inside the chest you find ", a, " rounds of ammo.");
            inc_engine_counter(ctx, "AMMO", a);
            break;
        case 5:
            show_message_number(w, "Inside the chest you find ", a, " gems.");
            inc_engine_counter(ctx, "GEMS", a);
            inc_engine_counter(ctx, "SCORE", a);
            break;
        case 6:
            show_message_number(w, "Inside the chest you find ", a, " health.");
            inc_engine_counter(ctx, "HEALTH", a);
            break;
        case 7:
        case 8: {
            const bool yes = ask(ctx, kind == 7 ? "Inside the chest you find a potion. Drink it?"
                                                : "Inside the chest you find a ring. Wear it?");
            // A refusal leaves the chest full, so the question comes again at the next touch.
            if (!yes) return;
            // Emptied first: the effect may remove the chest itself.
            b.level_param[i] = 0;
            sfx(ctx, 39);
            inc_engine_counter(ctx, "SCORE", 5);
            // The result is not needed, because the player does not step into a chest.
            potion_effect(ctx, x, y, n);
            return;
        }
        case 9:
            show_message_number(w, "Inside the chest you find ", a, " low strength bombs.");
            inc_engine_counter(ctx, "LOBOMBS", a);
            break;
        case 10:
            show_message_number(w, "Inside the chest you find ", a, " high strength bombs.");
            inc_engine_counter(ctx, "HIBOMBS", a);
            break;
        default:
            // Contents the editor cannot make: the chest gives nothing.
            taken = false;
            break;
    }
    // Parameter 0 is the empty chest, which only plays sound 40 when it is touched.
    if (taken) b.level_param[i] = 0;
}

// Ignores a cell whose slot is out of range or not in use. The direction is turned round by
// flipping its lowest bit and then counted from 1: a step in direction 0 is stored as (0 ^ 1) + 1
// = 2, one in direction 3 as (3 ^ 1) + 1 = 3.
void touch_robot(Context& ctx, int i, int dir) {
    World& w = *ctx.world;
    Board& b = w.board;
    const uint8_t slot = b.level_param[i];
    if (slot < 1 || slot >= GLOBAL_ROBOT || b.robots[slot].used != 1) return;
    // The robot hears which way the touch came from.
    b.robots[slot].last_touch_dir = static_cast<uint8_t>(((dir & 3) ^ 1) + 1);
    EngineHooks* h = hooks_of(ctx);
    if (h && h->send_builtin_label) h->send_builtin_label(ctx, slot, EVENT_TOUCH);
}

void read_scroll(Context& ctx, int i, bool sign) {
    World& w = *ctx.world;
    const uint8_t slot = w.board.level_param[i];
    TouchPopup popup(ctx, false);
    sfx(ctx, 47);
    PlayerPrompts* prompts = ctx.engine ? ctx.engine->prompts : nullptr;
    // The slot comes from the cell's parameter and is checked before it indexes the scrolls. With
    // no valid text only the sound is played.
    if (prompts && slot >= 1 && slot < SCROLL_SLOTS && w.board.scrolls[slot].used) {
        prompts->read_scroll(ctx, slot, sign);
    }
}

// A thing that hurts and dies: it is removed and the player may step into its
// cell unless Goop shows there now or the board restarts him after a hurt.
bool hurt_and_die(Context& ctx, int i, uint8_t id) {
    World& w = *ctx.world;
    ouch(ctx, id);
    // What lay under the thing shows once it is removed, so the Goop test below has to come after
    // this.
    remove_at(ctx, i);
    return w.board.level_id[i] != GOOP && !w.board.header.restart_if_hurt;
}

// An entrance the player comes onto: its sound, and a change to the board it
// names when that is another board that exists.
void reach_entrance(Context& ctx, uint8_t id, uint8_t color, uint8_t board) {
    sfx(ctx, 37);
    // The change is only asked for here, so the caller still finishes the step on this board. An
    // entrance that names the current board or a missing one just makes its sound.
    if (board != ctx.world->current_board && board_exists(ctx, board)) {
        set_pending_change(ctx, board, PENDING_ENTRANCE, color, id);
    }
}

// The player stands at (px, py) and steps into (x, y).
void step_in(Context& ctx, int px, int py, int x, int y, int dir) {
    World& w = *ctx.world;
    // The old cell is emptied first: what the player covers is kept in one record, under_player,
    // and placing him first would replace it before the old cell had got its contents back.
    remove_thing(w, px, py);
    place_thing(w, x, y, PLAYER, 0, 0);
    w.game.player_x = static_cast<uint16_t>(x);
    w.game.player_y = static_cast<uint16_t>(y);
    record_direction(w, dir);
}

}  // namespace

// Puts the key into the first free slot; false means that all are taken and nothing changed. Only
// the low four bits of the colour count, so 0x2C is kept as 12. The free mark 127 lies outside
// 0..15 and cannot be mistaken for a colour.
bool take_key(Context& ctx, uint8_t color) {
    for (uint8_t& k : ctx.world->game.keys) {
        if (k == NO_KEY) {
            k = static_cast<uint8_t>(color & 15);
            return true;
        }
    }
    return false;
}

// Uses up one key, the first that matches, even if there are more of that colour. False leaves the
// keys unchanged.
bool use_key(Context& ctx, uint8_t color) {
    for (uint8_t& k : ctx.world->game.keys) {
        if (k == (color & 15)) {
            k = NO_KEY;
            return true;
        }
    }
    return false;
}

// Returns whether the player may still step into (x, y). Only effect 5 on a board that restarts
// after a hurt says no. A number outside 0..15 does nothing, shows no message and returns true.
bool potion_effect(Context& ctx, int x, int y, int effect) {
    World& w = *ctx.world;
    Board& b = w.board;
    GameState& g = w.game;
    Random* random = ctx.random;
    // Without a random source every roll is 1 and never 0, so the blast and the avalanche place
    // nothing.
    auto roll = [random](int n) { return random ? random->random() % n : 1; };
    static constexpr const char* MESSAGES[16] = {
        "* No effect *",   "* Invinco *",     "* Blast *",          "* Healing *",
        "* Healing *",     "* Poison *",      "* Blind *",          "* Kill enemies *",
        "* Firewalking *", "* Detonate *",    "* Banish dragons *", "* Summon dragons *",
        "* Avalanche *",   "* Freeze time *", "* Wind *",           "* Slow time *",
    };
    if (effect < 0 || effect > 15) return true;
    bool may_step = true;
    switch (effect) {
        case 0: break;
        case 1:
            tell_all(ctx, EVENT_INVINCO);
            set_engine_counter(ctx, "INVINCO", INVINCO_CYCLES);
            show_message(w, MESSAGES[1]);
            // Returns early because the message has already been shown.
            return true;
        case 2:
            each_board_cell(b, [&](int i) {
                if (!open_ground(b.level_id[i]) || roll(50) != 0) return;
                // One open cell in 50 on average explodes, with a size of 2 to 6 in the high four
                // bits: size 3 gives the parameter 0x30.
                const int size = roll(5) + 2;
                place_thing_at(w, i, EXPLOSION, EXPLOSION_COLOR, static_cast<uint8_t>(size << 4));
            });
            break;
        case 3: inc_engine_counter(ctx, "HEALTH", 10); break;
        case 4: inc_engine_counter(ctx, "HEALTH", 50); break;
        case 5:
            dec_engine_counter(ctx, "HEALTH", 10);
            // The hurt may have put the player into this very cell, so it is cleared only if he is
            // not there. The cell is dealt with here, and the result keeps callers from removing
            // or entering it again.
            if (b.header.restart_if_hurt) {
                const int i = cell_index(b, x, y);
                if (valid_index(i) && b.level_id[i] != PLAYER) remove_at(ctx, i);
                may_step = false;
            }
            break;
        case 6: g.blind_timer = POTION_CYCLES; break;
        case 7:
            for (int i = 0; i < LAYER_SIZE; ++i) {
                if (is_enemy(b.level_id[i])) remove_thing_at(w, i);
            }
            break;
        case 8: g.firewalker_timer = POTION_CYCLES; break;
        case 9:
            for (int i = 0; i < LAYER_SIZE; ++i) {
                if (b.level_id[i] != BOMB) continue;
                // A high strength bomb (parameter not 0) blows up with size 4, a low one with size
                // 2. What lies under the bomb is kept.
                become(b, i, EXPLOSION, EXPLOSION_COLOR, b.level_param[i] ? 0x40 : 0x20);
            }
            break;
        case 10:
            for (int i = 0; i < LAYER_SIZE; ++i) {
                // The dragon's colour stays. Bit 3 of 0x33 is clear, so such a ghost goes away
                // when the player touches it.
                if (b.level_id[i] == DRAGON) become(b, i, GHOST, b.level_color[i], 0x33);
            }
            break;
        case 11:
            for (int i = 0; i < LAYER_SIZE; ++i) {
                if (is_enemy(b.level_id[i])) become(b, i, DRAGON, 4, 0x66);
            }
            break;
        case 12:
            each_board_cell(b, [&](int i) {
                if (open_ground(b.level_id[i]) && roll(18) == 0)
                    place_thing_at(w, i, BOULDER, 7, 0);
            });
            break;
        case 13: g.freeze_timer = POTION_CYCLES; break;
        case 14: g.wind_timer = POTION_CYCLES; break;
        // Only 15 gets here, as the range was checked above. The timers are set to 200 and not
        // added to, so a second potion starts the time afresh.
        default: g.slow_timer = POTION_CYCLES; break;
    }
    show_message(w, MESSAGES[effect]);
    return may_step;
}

// Applies what touching the thing at (x, y) does and tells player_move how to go on: TOUCH_STEP_IN
// lets him enter, TOUCH_STAYS keeps him out, and TOUCH_CARRIED means a transport has already moved
// him.
TouchResult touch_thing(Context& ctx, int x, int y, int dir) {
    World& w = *ctx.world;
    Board& b = w.board;
    const int i = cell_index(b, x, y);
    if (!valid_index(i)) return TOUCH_STAYS;
    // Copied before anything happens, since the effects below may rewrite the cell while the later
    // steps still need the touched thing's values.
    const uint8_t t = b.level_id[i];
    const uint8_t c = b.level_color[i];
    const uint8_t p = b.level_param[i];
    // A hurt on a board that restarts may have put the player into the cell:
    // only the thing that was touched is taken away.
    auto removed = [&] {
        if (b.level_id[i] != t) return TOUCH_STAYS;
        remove_at(ctx, i);
        return TOUCH_STEP_IN;
    };
    switch (t) {
        case CHEST: touch_chest(ctx, x, y); return TOUCH_STAYS;
        case GEM:
            sfx(ctx, 0);
            inc_engine_counter(ctx, "GEMS", 1);
            inc_engine_counter(ctx, "SCORE", 1);
            return removed();
        case MAGIC_GEM:
            sfx(ctx, 1);
            inc_engine_counter(ctx, "GEMS", 1);
            inc_engine_counter(ctx, "HEALTH", 1);
            inc_engine_counter(ctx, "SCORE", 1);
            return removed();
        case HEALTH:
            sfx(ctx, 2);
            inc_engine_counter(ctx, "HEALTH", p);
            return removed();
        case RING:
        case POTION: {
            sfx(ctx, 39);
            inc_engine_counter(ctx, "SCORE", 5);
            // On false the effect has already dealt with the cell, so it must not be removed here
            // as well.
            if (!potion_effect(ctx, x, y, p)) return TOUCH_STAYS;
            // The effect may have put something else into the cell (a blast
            // never reaches it: a potion is not open ground).
            if (b.level_id[i] != t) return TOUCH_STAYS;
            return removed();
        }
        case ENERGIZER:
            sfx(ctx, 16);
            show_message(w, "Energize!");
            tell_all(ctx, EVENT_INVINCO);
            set_engine_counter(ctx, "INVINCO", INVINCO_CYCLES);
            return removed();
        case GOOP:
            sfx(ctx, 48);
            show_message(w, "There is goop in your way!");
            tell_all(ctx, EVENT_GOOPTOUCHED);
            return TOUCH_STAYS;
        case AMMO:
            sfx(ctx, 3);
            inc_engine_counter(ctx, "AMMO", p);
            return removed();
        case BOMB:
            // On a collecting board the bomb goes into the inventory; otherwise the touch lights
            // it and it stays in the way.
            if (b.header.collect_bombs) {
                const bool high = p != 0;
                sfx(ctx, high ? 7 : 6);
                inc_engine_counter(ctx, high ? "HIBOMBS" : "LOBOMBS", 1);
                return removed();
            }
            sfx(ctx, 33);
            // Any strength counts as high when lit.
            become(b, i, LIT_BOMB, c, p ? 128 : 0);
            return TOUCH_STAYS;
        case KEY:
            // The key is taken before the cell is cleared, so a key that does not fit stays on the
            // board.
            if (!take_key(ctx, c)) {
                sfx(ctx, 9);
                show_message(w, "You can't carry any more keys!");
                return TOUCH_STAYS;
            }
            sfx(ctx, 8);
            show_message(w, "You grab the key.");
            return removed();
        case LOCK:
            // The lock's colour picks the key by its low four bits, and the key is used up.
            if (!use_key(ctx, c)) {
                sfx(ctx, 11);
                show_message(w, "You need an appropriate key!");
                return TOUCH_STAYS;
            }
            sfx(ctx, 10);
            show_message(w, "You open the lock.");
            return removed();
        case DOOR: touch_door(ctx, x, y, c, p); return TOUCH_STAYS;
        case GATE: touch_gate(ctx, i, c, p); return TOUCH_STAYS;
        case TRANSPORT: {
            EngineHooks* h = hooks_of(ctx);
            if (!h || !h->transport) return TOUCH_STAYS;
            // The hook's 0 means he was moved. player_move then tidies the cell he left.
            return h->transport(ctx, x, y, dir, PLAYER, 0, 0, true) == 0 ? TOUCH_CARRIED
                                                                         : TOUCH_STAYS;
        }
        case COIN:
            sfx(ctx, 4);
            inc_engine_counter(ctx, "COINS", 1);
            inc_engine_counter(ctx, "SCORE", 1);
            return removed();
        case POUCH: {
            sfx(ctx, 38);
            // The low four bits count gems and the high four coins, in fives: 0x23 gives 15 gems,
            // 10 coins and 25 points. Each is at most 75, so the message fits the 64 characters.
            const int16_t gems = static_cast<int16_t>((p & 15) * 5);
            const int16_t coins = static_cast<int16_t>((p >> 4) * 5);
            inc_engine_counter(ctx, "GEMS", gems);
            inc_engine_counter(ctx, "COINS", coins);
            inc_engine_counter(ctx, "SCORE", static_cast<int16_t>(gems + coins));
            char text[64];
            std::snprintf(text, sizeof text, "The pouch contains %d gems and %d coins.", gems,
                          coins);
            show_message(w, text);
            return removed();
        }
        case FOREST:
            sfx(ctx, 13);
            // The step is allowed directly here: removed() would refuse, because the cell no
            // longer holds the forest.
            if (b.header.forest_to_floor) {
                become(b, i, FLOOR, c, p);
                return TOUCH_STEP_IN;
            }
            return removed();
        case LIFE:
            sfx(ctx, 5);
            inc_engine_counter(ctx, "LIVES", 1);
            show_message(w, "You find a free life!");
            return removed();
        case INVIS_WALL:
            // The wall becomes visible where it stands and goes on blocking him.
            become(b, i, NORMAL, c, p);
            show_message(w, "Oof! You ran into an invisible wall.");
            sfx(ctx, 12);
            return TOUCH_STAYS;
        case MINE:
            // The mine's high four bits become the size of the explosion: 0x35 gives 0x30.
            become(b, i, EXPLOSION, c, p & 240);
            sfx(ctx, 36);
            return TOUCH_STAYS;
        case EYE:
            // Bits 3 to 5 hold the size; doubling moves them to bits 4 to 6, where an explosion
            // keeps it. 0x18 gives 0x30, size 3.
            become(b, i, EXPLOSION, c, static_cast<uint8_t>((p * 2) & 112));
            return TOUCH_STAYS;
        case THIEF:
            // The top bit of the parameter decides between one gem (clear) and two (set).
            dec_engine_counter(ctx, "GEMS", static_cast<int16_t>((p >> 7) + 1));
            sfx(ctx, 44);
            return TOUCH_STAYS;
        case SLIMEBLOB:
            // Bit 6 makes the blob hurt, and bit 7 keeps it from turning into a breakaway. The
            // cell is read again because the hurt may have put the player there.
            if (p & 0x40) ouch(ctx, SLIMEBLOB);
            if (!(p & 0x80) && b.level_id[i] == SLIMEBLOB) become(b, i, BREAKAWAY, c, p);
            return TOUCH_STAYS;
        case GHOST:
            ouch(ctx, GHOST);
            // With bit 3 set the ghost survives the touch and keeps blocking the way.
            if (p & 8) return TOUCH_STAYS;
            return removed();
        case DRAGON: ouch(ctx, DRAGON); return TOUCH_STAYS;
        case FISH:
            // Only a fish with bit 6 set hurts, and it is gone afterwards; the others merely
            // block.
            if (!(p & 0x40)) return TOUCH_STAYS;
            ouch(ctx, FISH);
            return removed();
        case BULLET: return hurt_and_die(ctx, i, BULLET) ? TOUCH_STEP_IN : TOUCH_STAYS;
        case ROBOT:
        case PUSHABLE_ROBOT: touch_robot(ctx, i, dir); return TOUCH_STAYS;
        case SIGN: read_scroll(ctx, i, true); return TOUCH_STAYS;
        case SCROLL:
            read_scroll(ctx, i, false);
            // Reading may have changed the board (the reader is the user's).
            if (b.level_id[i] != SCROLL) return TOUCH_STAYS;
            return removed();
        default: return TOUCH_STAYS;
    }
}

// Returns 0 when he stepped or a board change was asked for, else 1. The tests run in a fixed
// order: board edge, sensor, entrance, touch, walkable, hurting, pushable. A thing with several
// flags is handled by the first that fits, so moving a test changes the game.
int player_move(Context& ctx, int dir) {
    // Any other value goes west, as a step does.
    if (dir < DIR_NORTH || dir > DIR_WEST) dir = DIR_WEST;
    World& w = *ctx.world;
    Board& b = w.board;
    const int px = w.game.player_x;
    const int py = w.game.player_y;
    const CellPos to = step(b, px, py, dir);

    if (!to.on_board()) {
        const int edge = dir;
        const uint8_t target = b.header.board_exits[edge];
        // A side without a board, or one naming a board that does not exist, acts like a wall.
        if (target == NO_BOARD || !board_exists(ctx, target)) return 1;
        int x = px;
        int y = py;
        // He arrives at the opposite side, keeping his place along the edge: north from (10, 0)
        // asks for (10, 199), west from (0, 7) for (399, 7). The target board's size is not looked
        // at here.
        if (edge == DIR_NORTH) y = 199;
        if (edge == DIR_SOUTH) y = 0;
        if (edge == DIR_EAST) x = 0;
        if (edge == DIR_WEST) x = 399;
        set_pending_change(ctx, target, PENDING_AT, x, y);
        record_direction(w, dir);
        return 0;
    }
    const int x = to.x;
    const int y = to.y;
    const int i = cell_index(b, x, y);
    if (!valid_index(i) || !valid_index(cell_index(b, px, py))) return 1;
    const uint8_t t = b.level_id[i];
    const uint16_t flags = thing_flags(t);
    EngineHooks* hooks = hooks_of(ctx);

    auto push_then_step = [&] {
        // The line in front of him has to move first, as only then is the cell free for him.
        // Without the hook, or with any result but 0, he stays.
        if (!hooks || !hooks->push_line || hooks->push_line(ctx, px, py, dir, false) != 0) return 1;
        step_in(ctx, px, py, x, y, dir);
        return 0;
    };

    if (flags & PLAYER_ONLY_COVER) {
        const uint8_t slot = b.level_param[i];
        if (hooks && hooks->sensor_event && slot >= 1 && slot < SENSOR_SLOTS &&
            b.sensors[slot].used) {
            // The robot is told before he steps on, while the sensor is still uncovered in its
            // cell.
            hooks->sensor_event(ctx, slot, "SENSORON");
        }
        // The sensor's robot may have changed the cell or moved the player.
        if (b.level_id[i] != t || w.game.player_x != px || w.game.player_y != py) return 1;
        step_in(ctx, px, py, x, y, dir);
        return 0;
    }
    if (flags & ENTRANCE) {
        // Done before the step, because step_in puts the player into the cell whose colour and
        // parameter are read here.
        reach_entrance(ctx, t, b.level_color[i], b.level_param[i]);
        step_in(ctx, px, py, x, y, dir);
        return 0;
    }
    if (flags & TOUCHABLE) {
        // Kept because a transport replaces the record of what he covers, and the old record is
        // needed to repair the cell he leaves.
        const UnderPlayer before = w.game.under_player;
        const TouchResult touch = touch_thing(ctx, x, y, dir);
        if (touch == TOUCH_CARRIED) {
            // He stands beyond the transport now: his old cell gets back what
            // he covered there, and he keeps what he covers at the new one.
            const UnderPlayer after = w.game.under_player;
            w.game.under_player = before;
            const int from = cell_index(b, px, py);
            // Runs while under_player holds the old record, so that the right contents come back.
            // A cell that no longer shows the player is left alone.
            if (b.level_id[from] == PLAYER) remove_thing_at(w, from);
            w.game.under_player = after;
            record_direction(w, dir);
            // Carried onto an entrance, he goes through it as if he had
            // walked onto it.
            const int at = cell_index(b, w.game.player_x, w.game.player_y);
            if (valid_index(at) && is_entrance(b.under_id[at])) {
                reach_entrance(ctx, b.under_id[at], b.under_color[at], b.under_param[at]);
            }
            // Reported as 1 although he moved, so a slide over ice ends when a transport carries
            // him.
            return 1;
        }
        // A hurt on a board that restarts, or a robot told of the touch,
        // may have taken him away from where he stood.
        const bool still_there = w.game.player_x == px && w.game.player_y == py &&
                                 b.level_id[cell_index(b, px, py)] == PLAYER;
        // Stepping in from a place he has left would clear the wrong cell, so the move ends here.
        if (!still_there) return 1;
        if (t == PUSHABLE_ROBOT) {
            // Pushed whichever way he walks, whatever the touch said.
            if (b.level_id[i] != PUSHABLE_ROBOT) return 1;
            return push_then_step();
        }
        if (touch != TOUCH_STEP_IN) return 1;
        // The touch may have left a thing he cannot walk onto.
        const uint8_t now = b.level_id[i];
        // Taking the thing away uncovers what lay beneath, which may block him even though the
        // touch allowed the step. Id 0 passes without the walkable test.
        if (now != 0 && !is_walkable(now)) return 1;
        step_in(ctx, px, py, x, y, dir);
        return 0;
    }
    if (flags & WALKABLE) {
        step_in(ctx, px, py, x, y, dir);
        return 0;
    }
    if (flags & (HURTS | HURTS_AND_DIES)) {
        ouch(ctx, t);
        // A thing that only hurts stays and blocks. One that also dies is removed, and he enters
        // unless Goop lies there, the board restarts or he has been moved.
        if (!(flags & HURTS_AND_DIES)) return 1;
        remove_at(ctx, i);
        if (b.level_id[i] == GOOP || b.header.restart_if_hurt) return 1;
        if (w.game.player_x != px || w.game.player_y != py) return 1;
        step_in(ctx, px, py, x, y, dir);
        return 0;
    }
    if (is_pushable(t, dir)) return push_then_step();
    return 1;
}

// Applies the ground the player stands on, held in the under layer because he covers it himself.
// Water and ice move him one step through player_move; lava and fire hurt him.
void under_player_effects(Context& ctx) {
    World& w = *ctx.world;
    Board& b = w.board;
    const int i = cell_index(b, w.game.player_x, w.game.player_y);
    if (!valid_index(i)) return;
    const uint8_t u = b.under_id[i];
    if (!acts_on_stander(u)) return;
    switch (u) {
        case N_WATER:
        case S_WATER:
        case E_WATER:
        // Turns the water's id into a direction by its distance from N_WATER, so the four ids must
        // follow one another in the order of the directions.
        case W_WATER: player_move(ctx, u - N_WATER); break;
        case ICE: {
            uint8_t& dirs = b.header.player_dirs;
            const int last = dirs & 0x0F;
            // Takes off the 1 that record_direction added and slides him one step further the same
            // way. If that fails, the low four bits are cleared, so he rests on the ice until he
            // moves again.
            if (last != 0 && player_move(ctx, last - 1) != 0) {
                dirs = static_cast<uint8_t>(dirs & 0xF0);
            }
            break;
        }
        case LAVA:
            // While the firewalker timer runs, lava and fire do nothing to him.
            if (w.game.firewalker_timer) break;
            hurt(ctx, LAVA, 22, "Augh!");
            return;
        case FIRE:
            if (w.game.firewalker_timer) break;
            hurt(ctx, FIRE, 43, "Ouch!");
            return;
        default: return;
    }
    // Reached after water, ice and ground he firewalks over; a hurt by lava or fire returns before
    // it.
    if (ctx.memory) find_player(w, *ctx.memory);
}

}  // namespace kw
