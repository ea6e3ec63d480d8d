// The sensors' command language and their events.
#include "robot/sensors.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/cell_ops.h"
#include "game/find_player.h"
#include "robot/events.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {
namespace {

// Carries out labels sent to sensors and passes sensor events on to robots. sensor_command parses
// the label once, then goes through the slots and applies it to each used sensor whose name
// matches. A sensor may lie in a level cell or under the player, so find_sensor reports which, and
// colouring, deleting and moving each treat the two cases apart. What the player's under layer
// held before a sensor slid in is kept in the game's under_player, from where DIE puts it back.
enum class Kind { NONE, MOVE, DIE, CHAR, COLOR };

// dir has a meaning only for MOVE, and value only for CHAR and COLOR.
struct SensorCommand {
    Kind kind = Kind::NONE;
    int dir = 0;        // engine direction of a move
    uint8_t value = 0;  // the character or colour
};

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && counter_name_equal(s.substr(0, prefix.size()), prefix);
}

SensorCommand parse(std::string_view label) {
    SensorCommand c;
    // A single character can only be a direction; any other one leaves the kind at NONE, and the
    // command is ignored.
    if (label.size() == 1) {
        const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        const char* dirs = "NSEW";
        // strchr also finds the string's closing zero, hence the extra test for a NUL label. The
        // place in "NSEW" is the direction, so "e" gives 2.
        if (const char* p = std::strchr(dirs, l); p && l != '\0') {
            c.kind = Kind::MOVE;
            c.dir = static_cast<int>(p - dirs);
        }
        return c;
    }
    if (counter_name_equal(label, "DIE")) {
        c.kind = Kind::DIE;
        return c;
    }
    // The number after the word, read as the standard conversions read it.
    const std::string rest = label.size() > 5 ? std::string(label.substr(5)) : std::string();
    if (starts_with(label, "COLOR")) {
        c.kind = Kind::COLOR;
        // The digits are hexadecimal and only the low byte is kept: "COLOR1f" gives 31, and
        // "COLOR" alone gives 0.
        c.value = static_cast<uint8_t>(std::strtol(rest.c_str(), nullptr, 16));
        return c;
    }
    if (starts_with(label, "CHAR")) {
        c.kind = Kind::CHAR;
        // "CHAR'A" takes the character itself, 65. Otherwise the number is decimal and cut to a
        // byte, so "CHAR300" gives 44.
        if (label.size() > 5 && label[4] == '\'') {
            c.value = static_cast<uint8_t>(label[5]);
        } else {
            const std::string after(label.substr(4));
            c.value = static_cast<uint8_t>(std::atoi(after.c_str()));
        }
    }
    return c;
}

// At most NAME_FIELD - 1 characters are read, so a field without a terminator is not overrun. The
// view points into the record itself.
std::string_view field(const char* s) {
    return {s, strnlen(s, NAME_FIELD - 1)};
}

// Where the sensor in slot is: under the player, or a level cell (column by
// column); -1 when it is not on the board.
int find_sensor(const World& w, int slot, bool& under_player) {
    const Board& b = w.board;
    // The player's cell is tried first, because the search below looks only at the level layer and
    // would miss a sensor lying under him.
    const int pi = cell_index(b, w.game.player_x, w.game.player_y);
    under_player = false;
    if (pi >= 0 && pi < LAYER_SIZE && b.under_id[static_cast<size_t>(pi)] == SENSOR &&
        b.under_param[static_cast<size_t>(pi)] == slot) {
        under_player = true;
        return pi;
    }
    for (int x = 0; x < b.header.board_width; ++x) {
        for (int y = 0; y < b.header.board_height; ++y) {
            const int i = cell_index(b, x, y);
            if (i < 0 || i >= LAYER_SIZE) continue;
            if (b.level_id[static_cast<size_t>(i)] == SENSOR &&
                b.level_param[static_cast<size_t>(i)] == slot)
                return i;
        }
    }
    return -1;
}

// The sensor of slot, of colour `color`, goes under the player; its old
// level cell (when it had one) is emptied.
void slide_under_player(World& w, int slot, uint8_t color, int old_cell) {
    Board& b = w.board;
    const int pi = cell_index(b, w.game.player_x, w.game.player_y);
    if (pi < 0 || pi >= LAYER_SIZE) return;
    const size_t p = static_cast<size_t>(pi);
    // The under layer must be saved before the sensor overwrites it.
    w.game.under_player = UnderPlayer{b.under_id[p], b.under_color[p], b.under_param[p]};
    b.under_id[p] = SENSOR;
    b.under_color[p] = color;
    b.under_param[p] = static_cast<uint8_t>(slot);
    if (old_cell >= 0) remove_thing_at(w, old_cell);
}

void move_sensor(Context& ctx, int slot, int i, bool under_player, int dir) {
    World& w = *ctx.world;
    Board& b = w.board;
    constexpr uint16_t FLAGS = MF_PUSH | MF_TRANSPORT | MF_LAVA | MF_FIRE | MF_WATER;
    const int width = b.header.array_width;
    // Takes the cell index apart again by the row stride array_width: with a stride of 100, cell
    // 205 is x 5, y 2.
    const int x = i % width;
    const int y = i / width;
    if (under_player) {
        // The colour is read before the move, since afterwards this cell's under layer no longer
        // has to hold the sensor.
        const uint8_t color = b.under_color[static_cast<size_t>(i)];
        // Here it is the player who is moved, with the sensor following. If he cannot move, the
        // sensor stays under him and only the event is sent.
        if (move_thing(ctx, x, y, dir, FLAGS) != MOVE_DONE) {
            sensor_event(ctx, slot, "SENSORTHUD");
            return;
        }
        // The player has left the sensor's cell, which now shows the sensor:
        // it goes along under him.
        if (ctx.memory) find_player(w, *ctx.memory);
        const bool left_behind = b.level_id[static_cast<size_t>(i)] == SENSOR &&
                                 b.level_param[static_cast<size_t>(i)] == slot;
        slide_under_player(w, slot, color, left_behind ? i : -1);
        return;
    }
    const uint8_t color = b.level_color[static_cast<size_t>(i)];
    // Only a sensor in a level cell moves with MF_PLAYER and treats running into the player as an
    // event of its own.
    const int r = move_thing(ctx, x, y, dir, FLAGS | MF_PLAYER);
    if (r == MOVE_DONE) return;
    if (r == MOVE_HIT_PLAYER) {
        sensor_event(ctx, slot, "SENSORON");
        // The sensor's cell may have changed in the event; take it only when
        // it still holds the sensor.
        if (b.level_id[static_cast<size_t>(i)] == SENSOR &&
            b.level_param[static_cast<size_t>(i)] == slot) {
            slide_under_player(w, slot, color, i);
        }
        return;
    }
    sensor_event(ctx, slot, "SENSORTHUD");
}

}  // namespace

void sensor_event(Context& ctx, int slot, std::string_view label) {
    // Slot 0 is never a sensor here; slots outside the range and unused records send nothing.
    if (slot < 1 || slot >= SENSOR_SLOTS) return;
    const SensorRecord& s = ctx.world->board.sensors[static_cast<size_t>(slot)];
    if (!s.used) return;
    const std::string robot(field(s.robot_to_mail));
    send_to_robots(ctx, robot, label, false);
}

void sensor_command(Context& ctx, std::string_view name, std::string_view label) {
    const SensorCommand c = parse(label);
    if (c.kind == Kind::NONE) return;
    World& w = *ctx.world;
    const bool all = counter_name_equal(name, "ALL");
    for (int slot = 1; slot < SENSOR_SLOTS; ++slot) {
        SensorRecord& s = w.board.sensors[static_cast<size_t>(slot)];
        if (!s.used || (!all && !counter_name_equal(field(s.name), name))) continue;
        // The character lives in the record alone, so this works without finding the sensor's
        // cell.
        if (c.kind == Kind::CHAR) {
            s.sensor_char = c.value;
            continue;
        }
        bool under = false;
        // The cell is looked up afresh for each slot, because moving an earlier sensor may have
        // pushed this one elsewhere.
        const int i = find_sensor(w, slot, under);
        if (i < 0) continue;
        Board& b = w.board;
        const size_t k = static_cast<size_t>(i);
        if (c.kind == Kind::COLOR) {
            (under ? b.under_color[k] : b.level_color[k]) = c.value;
            b.update_marks[k] |= MARK_CHANGED;
        } else if (c.kind == Kind::DIE) {
            if (under) {
                // What lay below the player's under layer takes its place.
                UnderPlayer& u = w.game.under_player;
                b.under_id[k] = u.id;
                b.under_color[k] = u.color;
                b.under_param[k] = u.param;
                // The saved layer has moved up into the cell, so the copy is reset and cannot be
                // put back twice.
                u = UnderPlayer{};
            } else {
                remove_thing_at(w, i);
            }
            clear_sensor(w, slot);
        } else {
            move_sensor(ctx, slot, i, under, c.dir);
        }
    }
}

}  // namespace kw
