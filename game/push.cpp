// Pushing lines and carrying things through transports.
#include "game/push.h"

#include "game/cell_ops.h"
#include "game/engine.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {
namespace {

// How deep pushes and transports may nest inside one another, and how many
// cells one push or transport started from outside may look at in all. A
// line of transports with pushable things between them makes the number of
// tests grow with every transport; the budget keeps that bounded. Neither is
// reached by any board drawn to be played.
constexpr int MAX_NESTING = 64;
constexpr int WORK_BUDGET = 200000;

constexpr UnderPlayer EMPTY_UNDER{0, 7, 0};

// Within one push or transport every nested call goes the same way, and
// while nothing has moved yet a test from a cell always gives the same
// answer: the answers are kept, so that no line is tested twice.
constexpr int MEMO_SIZE = 256;
// An answer is kept by its cell and its kind: a push test from the cell, or
// a transport test there for a player or another traveller, with or
// without pushing.
constexpr int KEY_KINDS = 5;

struct Work {
    struct Answer {
        int cell;
        bool can;
    };
    int depth = 0;
    int budget = WORK_BUDGET;
    int answers = 0;
    Answer answer[MEMO_SIZE];

    const Answer* find(int cell) const {
        for (int n = 0; n < answers; ++n) {
            if (answer[n].cell == cell) return &answer[n];
        }
        return nullptr;
    }
    void keep(int cell, bool can) {
        if (answers < MEMO_SIZE) answer[answers++] = {cell, can};
    }
    // Something moved: the kept answers may no longer hold.
    void forget() { answers = 0; }
};

// One level of nesting, given back when the call returns.
class Nest {
public:
    explicit Nest(Work& work) : work_(work) { ++work_.depth; }
    ~Nest() { --work_.depth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    bool allowed() const { return work_.depth <= MAX_NESTING && work_.budget > 0; }

private:
    Work& work_;
};

bool spend(Work& work) {
    return --work.budget >= 0;
}

struct Thing {
    uint8_t id = 0;
    uint8_t color = 7;
    uint8_t param = 0;
};

int normal_dir(int dir) {
    return (dir >= DIR_NORTH && dir <= DIR_WEST) ? dir : int{DIR_WEST};
}

bool valid_index(int i) {
    return i >= 0 && i < LAYER_SIZE;
}

Thing level_at(const Board& b, int i) {
    return {b.level_id[i], b.level_color[i], b.level_param[i]};
}

Thing under_at(const Board& b, int i) {
    return {b.under_id[i], b.under_color[i], b.under_param[i]};
}

void set_level(Board& b, int i, const Thing& t) {
    b.level_id[i] = t.id;
    b.level_color[i] = t.color;
    b.level_param[i] = t.param;
    b.update_marks[i] |= MARK_CHANGED;
}

void set_under(Board& b, int i, const Thing& t) {
    b.under_id[i] = t.id;
    b.under_color[i] = t.color;
    b.under_param[i] = t.param;
    b.update_marks[i] |= MARK_CHANGED;
}

Thing from_under_player(const UnderPlayer& u) {
    return {u.id, u.color, u.param};
}

UnderPlayer to_under_player(const Thing& t) {
    return {t.id, t.color, t.param};
}

// Floors a pushed thing does not go into: it would sink or stick.
bool refuses_pushed(uint8_t id) {
    return id == LAVA || id == GOOP || (id >= STILL_WATER && id <= W_WATER);
}

// Things that go along in a pushed line in any direction, each with handling
// of its own.
bool pushed_specially(uint8_t id) {
    return id == SENSOR || id == PUSHABLE_ROBOT || id == PLAYER;
}

void play(Context& ctx, int effect) {
    if (ctx.engine && ctx.engine->hooks.play_sfx) ctx.engine->hooks.play_sfx(ctx, effect);
}

// A sensor's robot hears of it; a cell naming no used sensor tells nobody.
void tell_sensor(Context& ctx, uint8_t slot, std::string_view label) {
    if (slot < 1 || slot >= SENSOR_SLOTS || ctx.world->board.sensors[slot].used != 1) return;
    if (ctx.engine && ctx.engine->hooks.sensor_event)
        ctx.engine->hooks.sensor_event(ctx, slot, label);
}

void tell_pushed_robot(Context& ctx, uint8_t slot) {
    if (slot < 1 || slot >= GLOBAL_ROBOT || ctx.world->board.robots[slot].used != 1) return;
    if (ctx.engine && ctx.engine->hooks.send_builtin_label) {
        ctx.engine->hooks.send_builtin_label(ctx, slot, EVENT_PUSHED);
    }
}

void set_player_at(World& world, CellPos p) {
    world.game.player_x = static_cast<uint16_t>(p.x);
    world.game.player_y = static_cast<uint16_t>(p.y);
}

enum class LineEnd : uint8_t { FLOOR, TRANSPORT, SENSOR_ENTERED };

// A tested line: the number of things in it, from the cell in front of the
// pusher, and the cell where it ends.
struct Line {
    int length = 0;
    LineEnd end = LineEnd::FLOOR;
    CellPos end_pos;
};

int push_at(Context& ctx, Work& work, int x, int y, int dir, bool check_only);

int transport_at(Context& ctx, Work& work, int x, int y, int dir, const Thing& traveller, bool test,
                 bool may_push) {
    Nest nest(work);
    if (!nest.allowed()) return 1;
    World& world = *ctx.world;
    Board& b = world.board;
    if (x < 0 || y < 0 || x >= b.header.board_width || y >= b.header.board_height) return 1;
    const int ti = cell_index(b, x, y);
    if (!valid_index(ti) || b.level_id[ti] != TRANSPORT) return 1;
    const int accepts = b.level_param[ti] & 7;
    if (accepts != dir && accepts != 4) return 1;

    // The first cell beyond that can take the traveller; cells that cannot
    // are jumped over.
    const int key = ti * KEY_KINDS + 1 + (traveller.id == PLAYER ? 1 : 0) + (may_push ? 0 : 2);
    if (test) {
        if (const Work::Answer* known = work.find(key)) return known->can ? 0 : 1;
    }
    CellPos before{x, y};
    CellPos c = step(b, x, y, dir);
    bool push_first = false;
    const bool found = [&] {
        for (;;) {
            if (!spend(work) || !c.on_board()) return false;
            const int i = cell_index(b, c.x, c.y);
            if (!valid_index(i)) return false;
            const uint8_t t = b.level_id[i];
            if (t == GOOP) {
                // jumped over
            } else if (is_walkable(t)) {
                return true;
            } else if (is_pushable(t, dir) || pushed_specially(t)) {
                if (t == SENSOR && traveller.id == PLAYER) return true;
                if (may_push && push_at(ctx, work, before.x, before.y, dir, true) == 0) {
                    push_first = true;
                    return true;
                }
            }
            before = c;
            c = step(b, c.x, c.y, dir);
        }
    }();
    if (test) {
        work.keep(key, found);
        return found ? 0 : 1;
    }
    if (!found) return 1;
    if (push_first && push_at(ctx, work, before.x, before.y, dir, false) != 0) return 1;
    work.forget();

    play(ctx, 27);
    const int di = cell_index(b, c.x, c.y);
    if (traveller.id == PLAYER) {
        if (b.level_id[di] == SENSOR) tell_sensor(ctx, b.level_param[di], "SENSORON");
        place_thing_at(world, di, PLAYER, traveller.color, traveller.param);
        set_player_at(world, c);
    } else {
        place_thing_at(world, di, traveller.id, traveller.color, traveller.param);
    }
    return 0;
}

// Walks the line in front of (x, y) and says whether it can move.
bool test_line(Context& ctx, Work& work, int x, int y, int dir, Line& line) {
    Board& b = ctx.world->board;
    int prev = -1;  // the line's last thing so far
    CellPos c = step(b, x, y, dir);
    line.length = 0;
    for (;;) {
        if (!spend(work) || !c.on_board()) return false;
        const int i = cell_index(b, c.x, c.y);
        if (!valid_index(i)) return false;
        const uint8_t t = b.level_id[i];
        if (is_walkable(t)) {
            if (refuses_pushed(t)) return false;
            line.end = LineEnd::FLOOR;
            line.end_pos = c;
            return true;
        }
        if (t == TRANSPORT) {
            // An empty line has nothing to carry through.
            if (prev < 0) return false;
            if (transport_at(ctx, work, c.x, c.y, dir, level_at(b, prev), true, true) != 0) {
                return false;
            }
            line.end = LineEnd::TRANSPORT;
            line.end_pos = c;
            return true;
        }
        if (t == SENSOR && prev >= 0 && b.level_id[prev] == PLAYER) {
            line.end = LineEnd::SENSOR_ENTERED;
            line.end_pos = c;
            return true;
        }
        if (!is_pushable(t, dir) && !pushed_specially(t)) return false;
        prev = i;
        ++line.length;
        c = step(b, c.x, c.y, dir);
    }
}

// The player of a pushed line has come into cell i. A sensor he stood on
// comes with him and lies under him there; what his new cell had under its
// level is kept below the sensor.
void player_arrives(World& world, int i, CellPos p, const Thing* sensor) {
    set_player_at(world, p);
    if (!sensor) return;
    Board& b = world.board;
    world.game.under_player = to_under_player(under_at(b, i));
    set_under(b, i, *sensor);
}

// Moves a tested line one cell.
int move_line(Context& ctx, Work& work, int x, int y, int dir, const Line& line) {
    World& world = *ctx.world;
    Board& b = world.board;
    GameState& g = world.game;

    const CellPos first = step(b, x, y, dir);
    CellPos last = first;
    for (int n = 1; n < line.length; ++n) last = step(b, last.x, last.y, dir);

    // A line that ends in a transport sends its last thing through first: if
    // the transport refuses after all, nothing has moved yet. A player who
    // goes through leaves his old cell with the second level he had there.
    bool player_through = false;
    UnderPlayer under_after = g.under_player;
    if (line.end == LineEnd::TRANSPORT) {
        const Thing traveller = level_at(b, cell_index(b, last.x, last.y));
        const UnderPlayer under_before = g.under_player;
        if (transport_at(ctx, work, line.end_pos.x, line.end_pos.y, dir, traveller, false, true) !=
            0) {
            return 1;
        }
        if (traveller.id == PLAYER) {
            player_through = true;
            under_after = g.under_player;
            g.under_player = under_before;
        }
    }

    // The first thing is picked up: what lay under it shows again.
    Thing sensor_with_player;
    bool player_has_sensor = false;
    const int i0 = cell_index(b, first.x, first.y);
    Thing carried = level_at(b, i0);
    if (carried.id == PLAYER && b.under_id[i0] == SENSOR) {
        sensor_with_player = under_at(b, i0);
        player_has_sensor = true;
        set_level(b, i0, from_under_player(g.under_player));
        set_under(b, i0, from_under_player(EMPTY_UNDER));
        g.under_player = EMPTY_UNDER;
    } else {
        remove_thing_at(world, i0);
        if (carried.id == SENSOR) tell_sensor(ctx, carried.param, "SENSORPUSHED");
    }

    // Each further thing of the line takes the place of the one after it;
    // the under layers stay where they are.
    CellPos c = first;
    for (int n = 1; n < line.length; ++n) {
        c = step(b, c.x, c.y, dir);
        const int i = cell_index(b, c.x, c.y);
        const Thing displaced = level_at(b, i);
        set_level(b, i, carried);
        if (carried.id == PLAYER) {
            player_arrives(world, i, c, player_has_sensor ? &sensor_with_player : nullptr);
        }
        if (displaced.id == SENSOR) {
            tell_sensor(ctx, displaced.param, "SENSORPUSHED");
        } else if (displaced.id == PUSHABLE_ROBOT) {
            tell_pushed_robot(ctx, displaced.param);
        } else if (displaced.id == PLAYER) {
            // He leaves a sensor's cell: the sensor goes with him and what
            // lay under it shows under the thing that took his place.
            player_has_sensor = b.under_id[i] == SENSOR;
            if (player_has_sensor) {
                sensor_with_player = under_at(b, i);
                set_under(b, i, from_under_player(g.under_player));
            }
            g.under_player = EMPTY_UNDER;
        }
        carried = displaced;
    }

    const int ie = cell_index(b, line.end_pos.x, line.end_pos.y);
    const Thing* sensor = player_has_sensor ? &sensor_with_player : nullptr;
    switch (line.end) {
        case LineEnd::FLOOR:
            place_thing_at(world, ie, carried.id, carried.color, carried.param);
            if (carried.id == PLAYER) player_arrives(world, ie, line.end_pos, sensor);
            break;
        case LineEnd::SENSOR_ENTERED:
            tell_sensor(ctx, b.level_param[ie], "SENSORON");
            place_thing_at(world, ie, carried.id, carried.color, carried.param);
            player_arrives(world, ie, line.end_pos, sensor);
            break;
        case LineEnd::TRANSPORT:
            if (player_through) {
                g.under_player = under_after;
                const int ip = cell_index(b, g.player_x, g.player_y);
                if (sensor && valid_index(ip)) {
                    player_arrives(world, ip, {g.player_x, g.player_y}, sensor);
                }
            }
            break;
    }
    if (sensor) tell_sensor(ctx, sensor->param, "SENSORPUSHED");
    play(ctx, 26);
    work.forget();
    return 0;
}

int push_at(Context& ctx, Work& work, int x, int y, int dir, bool check_only) {
    Nest nest(work);
    if (!nest.allowed()) return 1;
    const BoardHeader& h = ctx.world->board.header;
    const bool on_board = x >= 0 && y >= 0 && x < h.board_width && y < h.board_height;
    const int from = on_board ? (x + y * h.array_width) * KEY_KINDS : -1;
    if (check_only && on_board) {
        if (const Work::Answer* known = work.find(from)) return known->can ? 0 : 1;
    }
    Line line;
    const bool can = test_line(ctx, work, x, y, dir, line);
    if (check_only) {
        if (on_board) work.keep(from, can);
        return can ? 0 : 1;
    }
    if (!can) return 1;
    if (line.length == 0) return 0;
    return move_line(ctx, work, x, y, dir, line);
}

}  // namespace

int push_line(Context& ctx, int x, int y, int dir, bool check_only) {
    Work work;
    return push_at(ctx, work, x, y, normal_dir(dir), check_only);
}

int transport(Context& ctx, int x, int y, int dir, uint8_t id, uint8_t param, uint8_t color,
              bool may_push) {
    Work work;
    return transport_at(ctx, work, x, y, normal_dir(dir), Thing{id, color, param}, id == 0,
                        may_push);
}

}  // namespace kw
