// The player's items as robots hand them over: GIVE, TAKE and TRADE through
// the item counters, the keys, the end of a life or of the game, health and
// its maximum; and the looks the world gives the player and the projectiles
// (chars and colours of the thing tables), the potion timers and the names of
// the status screen's counters.
#include <cstring>

#include "game/inventory.h"
#include "robot/board_rules.h"
#include "robot/command_cells.h"
#include "robot/commands.h"
#include "robot/counters.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

constexpr uint8_t CMD_TAKE_ELSE = 35;
constexpr uint8_t CMD_GIVEKEY_ELSE = 92;
constexpr uint8_t CMD_TAKEKEY = 93;
constexpr uint8_t CMD_TAKEKEY_ELSE = 94;
constexpr uint8_t CMD_ENDGAME = 36;
constexpr uint8_t CMD_BULLET_FIRST = 87;
constexpr uint8_t CMD_KIND_BULLET_FIRST = 173;
constexpr uint8_t CMD_KIND_BULLETCOLOR_FIRST = 185;
constexpr uint8_t CMD_THIN_ARROW = 148;
constexpr uint8_t CMD_BLIND = 126;
constexpr uint8_t CMD_BULLETCOLOR = 137;
constexpr uint8_t CMD_PLAYER_CHAR_DIR = 220;

constexpr uint8_t NO_KEY = 127;
constexpr int ITEM_SCORE = 3;

// The counters the items stand for, by item number.
constexpr std::string_view ITEM_COUNTERS[] = {"GEMS",  "AMMO",    "TIME",    "SCORE", "HEALTH",
                                              "LIVES", "LOBOMBS", "HIBOMBS", "COINS"};

// The engine's own counter operations: items are handled on behalf of no
// robot, so LOCAL and the robot's built-ins never answer for them.
constexpr int ENGINE_SLOT = 0;

std::string_view item_counter(uint16_t item) {
    return item < std::size(ITEM_COUNTERS) ? ITEM_COUNTERS[item] : std::string_view();
}

// Takes n of the item; false (and nothing changed) when the player has less.
bool take_item(CommandTurn& t, uint16_t item, int16_t n) {
    if (item == ITEM_SCORE) {
        uint32_t& score = t.world.game.score;
        const uint32_t amount = static_cast<uint32_t>(int32_t{n});
        if (amount > score) return false;
        score -= amount;
        return true;
    }
    const std::string_view name = item_counter(item);
    if (name.empty()) return false;
    if (get_counter(t.ctx, name, ENGINE_SLOT) < n) return false;
    dec_counter(t.ctx, name, n, ENGINE_SLOT);
    return true;
}

int key_slot(const GameState& g, uint8_t color) {
    for (size_t i = 0; i < g.keys.size(); ++i) {
        if (g.keys[i] == color) return static_cast<int>(i);
    }
    return -1;
}

void set_entry(CommandTurn& t, int entry, int16_t value) {
    set_thing_table_entry(t.world.things, entry, static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

// 33 GIVE n item.
Outcome cmd_give(CommandTurn& t) {
    const int16_t n = t.value(1);
    const std::string_view name = item_counter(t.raw(2));
    if (!name.empty()) inc_counter(t.ctx, name, n, ENGINE_SLOT);
    t.reset_loop_guard();
    return Outcome::FINISH;
}

// 34 TAKE n item, 35 TAKE n item ELSE label.
Outcome cmd_take(CommandTurn& t) {
    const bool paid = take_item(t, t.raw(2), t.value(1));
    t.reset_loop_guard();
    if (!paid && t.command == CMD_TAKE_ELSE) t.jump(t.expanded(3).view());
    return Outcome::FINISH;
}

// 98 TRADE m item1 FOR k item2 ELSE label: paid first, given only when paid.
Outcome cmd_trade(CommandTurn& t) {
    const int16_t m = t.value(1);
    const uint16_t give = t.raw(2);
    const int16_t k = t.value(3);
    const uint16_t take = t.raw(4);
    t.reset_loop_guard();
    GameState& g = t.world.game;
    bool paid = false;
    if (take == ITEM_SCORE) {
        if (int64_t{g.score} >= k) {
            g.score = static_cast<uint32_t>(g.score - static_cast<uint32_t>(int32_t{k}));
            paid = true;
        }
    } else if (const std::string_view name = item_counter(take); !name.empty()) {
        const int16_t v = get_counter(t.ctx, name, ENGINE_SLOT);
        if (v >= k) {
            set_counter(t.ctx, name, static_cast<int16_t>(static_cast<uint16_t>(v - k)),
                        ENGINE_SLOT);
            paid = true;
        }
    }
    if (!paid) {
        t.jump(t.expanded(5).view());
        return Outcome::FINISH;
    }
    if (give == ITEM_SCORE) {
        g.score = static_cast<uint32_t>(g.score + static_cast<uint32_t>(int32_t{m}));
    } else if (const std::string_view name = item_counter(give); !name.empty()) {
        inc_counter(t.ctx, name, m, ENGINE_SLOT);
    }
    return Outcome::FINISH;
}

// 91..94 GIVEKEY and TAKEKEY, with and without ELSE; keys are their colour's
// low four bits.
Outcome cmd_key(CommandTurn& t) {
    GameState& g = t.world.game;
    const uint8_t color = static_cast<uint8_t>(t.value(1) & 15);
    const bool taking = t.command == CMD_TAKEKEY || t.command == CMD_TAKEKEY_ELSE;
    const int slot = key_slot(g, taking ? color : NO_KEY);
    if (slot >= 0) {
        g.keys[static_cast<size_t>(slot)] = taking ? NO_KEY : color;
    } else if (t.command == CMD_GIVEKEY_ELSE || t.command == CMD_TAKEKEY_ELSE) {
        t.jump(t.expanded(2).view());
    }
    return Outcome::FINISH;
}

// 36 ENDGAME, 37 ENDLIFE: the cycle handles the death that follows.
Outcome cmd_end_life(CommandTurn& t) {
    if (t.command == CMD_ENDGAME) set_counter(t.ctx, "LIVES", 0, ENGINE_SLOT);
    set_counter(t.ctx, "HEALTH", 0, ENGINE_SLOT);
    return Outcome::FINISH;
}

// 146 FILLHEALTH.
Outcome cmd_fill_health(CommandTurn& t) {
    set_counter(t.ctx, "HEALTH", static_cast<int16_t>(t.world.header.maximum_health), ENGINE_SLOT);
    return Outcome::FINISH;
}

// 149 SET MAXHEALTH TO n: writing HEALTH again clamps it to the new maximum.
Outcome cmd_max_health(CommandTurn& t) {
    t.world.header.maximum_health = static_cast<uint16_t>(t.value(1));
    const int16_t health = get_counter(t.ctx, "HEALTH", ENGINE_SLOT);
    set_counter(t.ctx, "HEALTH", health, ENGINE_SLOT);
    return Outcome::FINISH;
}

// 115 PLAYER CHAR IS c, 220 PLAYER CHAR FOR dir IS c.
Outcome cmd_player_char(CommandTurn& t) {
    constexpr int PLAYER_CHARS = 318;
    if (t.command == CMD_PLAYER_CHAR_DIR) {
        const int d = turn_dir(t, 1);
        if (is_real_dir(d)) set_entry(t, PLAYER_CHARS - 1 + d, t.value(2));
        return Outcome::FINISH;
    }
    for (int k = 0; k < 4; ++k) set_entry(t, PLAYER_CHARS + k, t.value(1));
    return Outcome::FINISH;
}

// 136 PLAYERCOLOR: while invincible the player flashes, so the colour he
// gets back afterwards is the one that changes.
Outcome cmd_player_color(CommandTurn& t) {
    const uint16_t color = static_cast<uint16_t>(t.value(1));
    if (get_counter(t.ctx, "INVINCO", ENGINE_SLOT) > 0) {
        uint8_t& saved = t.world.game.saved_player_color;
        saved = merge_color(color, saved);
    } else {
        uint8_t& own = t.world.things.id_chars[PLAYER_COLOR_ENTRY];
        own = merge_color(color, own);
    }
    return Outcome::FINISH;
}

// 137 BULLETCOLOR, 138 MISSILECOLOR: merged over each colour;
// 185..187 one kind's bullet colour, as it is.
Outcome cmd_projectile_color(CommandTurn& t) {
    ThingTables& th = t.world.things;
    const int16_t value = t.value(1);
    if (t.command >= CMD_KIND_BULLETCOLOR_FIRST) {
        th.bullet_colors[static_cast<size_t>(t.command - CMD_KIND_BULLETCOLOR_FIRST) % 3] =
            static_cast<uint8_t>(value & 0xFF);
    } else if (t.command == CMD_BULLETCOLOR) {
        for (uint8_t& c : th.bullet_colors) c = merge_color(static_cast<uint16_t>(value), c);
    } else {
        th.missile_color = merge_color(static_cast<uint16_t>(value), th.missile_color);
    }
    return Outcome::FINISH;
}

// 87..90 BULLETN/S/E/W for all three kinds; 173..184 one kind's.
Outcome cmd_bullet_char(CommandTurn& t) {
    constexpr int BULLET_CHARS = 306;
    const int16_t c = t.value(1);
    if (t.command >= CMD_KIND_BULLET_FIRST) {
        set_entry(t, BULLET_CHARS + (t.command - CMD_KIND_BULLET_FIRST), c);
        return Outcome::FINISH;
    }
    const int k = t.command - CMD_BULLET_FIRST;
    for (int kind = 0; kind < 3; ++kind) set_entry(t, BULLET_CHARS + 4 * kind + k, c);
    return Outcome::FINISH;
}

// 147 thick and 148 thin arrows, by direction.
Outcome cmd_arrow_char(CommandTurn& t) {
    const int d = turn_dir(t, 1);
    if (!is_real_dir(d)) return Outcome::FINISH;
    const int base = t.command == CMD_THIN_ARROW ? 253 : 249;
    set_entry(t, base + d, t.value(2));
    return Outcome::FINISH;
}

// 143 CHANGE CHAR OF ID n TO c: any entry of the numbered sequence.
Outcome cmd_change_char_of_id(CommandTurn& t) {
    const int16_t n = t.value(1);
    if (n >= 0 && n < THING_TABLE_ENTRIES) set_entry(t, n, t.value(2));
    return Outcome::FINISH;
}

// 126..130 BLIND, FIREWALKER, FREEZETIME, SLOWTIME, WIND FOR n.
Outcome cmd_potion(CommandTurn& t) {
    GameState& g = t.world.game;
    uint8_t* timers[] = {&g.blind_timer, &g.firewalker_timer, &g.freeze_timer, &g.slow_timer,
                         &g.wind_timer};
    const size_t k = static_cast<size_t>(t.command - CMD_BLIND);
    if (k < std::size(timers)) *timers[k] = static_cast<uint8_t>(t.value(1) & 0xFF);
    return Outcome::FINISH;
}

// 238 STATUS COUNTER n IS name: the status screen's six named counters.
Outcome cmd_status_counter(CommandTurn& t) {
    const int16_t n = t.value(1);
    if (n < 1 || n > 6) return Outcome::FINISH;
    const ExpandedText name = t.expanded(2);
    char* field = t.world.status_counters[n - 1];
    std::memset(field, 0, NAME_FIELD);
    std::memcpy(field, name.chars.data(), std::min(name.size, COUNTER_NAME_CHARS));
    return Outcome::FINISH;
}

}  // namespace kw
