// Editing the board wholesale: copying one cell or a block (of the level or
// of the overlay), changing every thing of a kind, moving every thing of a
// kind, the boulder drop, and drawing on the overlay. The board-wide scans
// visit all 10000 cells of a layer, the hidden ones beyond the board's used
// area included, so that a board's unused cells stay in step with the rest.
#include "robot/commands_board_edit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "robot/command_cells.h"
#include "screen/random.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world_ops.h"

namespace kw {
namespace {

constexpr uint8_t CMD_COPY_AT = 119;
constexpr uint8_t CMD_COPY_OVERLAY_BLOCK = 243;
constexpr uint8_t CMD_PUT_OVERLAY = 242;
constexpr uint8_t CMD_CHANGE_OVERLAY = 245;
constexpr uint8_t CMD_CHANGE_OVERLAY_COLOR = 246;
constexpr uint8_t CMD_WRITE_OVERLAY = 247;
constexpr uint8_t OVERLAY_TRANSPARENT = 3;
constexpr int FIRST_RECORD_THING = SENSOR;  // things from here on keep a slot in their param
constexpr uint16_t MOVE_ALL_FLAGS = MF_PUSH | MF_TRANSPORT | MF_LAVA | MF_FIRE | MF_WATER;

bool is_robot(int id) {
    return id == ROBOT || id == PUSHABLE_ROBOT;
}
bool is_scroll(int id) {
    return id == SIGN || id == SCROLL;
}

// The kind of record a thing's param names: Robot and PushableRobot share
// one, Sign and Scroll another.
enum class RecordKind : uint8_t { NONE, ROBOT, SCROLL, SENSOR };
RecordKind record_kind(int id) {
    if (is_robot(id)) return RecordKind::ROBOT;
    if (is_scroll(id)) return RecordKind::SCROLL;
    if (id == SENSOR) return RecordKind::SENSOR;
    return RecordKind::NONE;
}

// What a copied robot does when its program does not fit in robot memory:
// keep its record with the empty program, or give its slot back.
enum class WhenFull : uint8_t { EMPTY_PROGRAM, SKIP };

// Gives a copy of the thing at layer index si its own record: the param the
// copy is to have (the new slot, or the thing's own param when it has no
// record), or nothing when no slot (or no memory for the copy) can be had.
// (x, y) is where the copy will stand.
std::optional<uint8_t> copy_record(CommandTurn& t, size_t si, int x, int y, WhenFull full) {
    Board& b = t.world.board;
    RobotMemory& memory = *t.ctx.memory;
    const uint8_t id = b.level_id[si];
    const uint8_t p = b.level_param[si];
    if (id == SENSOR && p >= 1 && p < SENSOR_SLOTS) {
        const int n = find_free_sensor(b, true);
        if (n == 0) return std::nullopt;
        memory.copy_sensor(n, p);
        return static_cast<uint8_t>(n);
    }
    if (is_robot(id) && p >= 1 && p < GLOBAL_ROBOT) {
        const int n = find_free_robot(b, true);
        if (n == 0) return std::nullopt;
        RobotRecord& copy = b.robots[static_cast<size_t>(n)];
        if (memory.copy_robot(n, p) != 0) {
            clear_robot(t.world, memory, n);
            if (full == WhenFull::SKIP) {
                copy.used = 0;
                return std::nullopt;
            }
            // The record without its program: the empty one, at its end.
            const uint16_t offset = copy.program_offset;
            const uint16_t length = copy.program_length;
            copy = b.robots[p];
            copy.program_offset = offset;
            copy.program_length = length;
            copy.used = 1;
            copy.program_position = 1;
            copy.command_progress = 0;
        }
        copy.xpos = static_cast<int16_t>(x);
        copy.ypos = static_cast<int16_t>(y);
        return static_cast<uint8_t>(n);
    }
    if (is_scroll(id) && p >= 1 && p < SCROLL_SLOTS) {
        const int n = find_free_scroll(b, true);
        if (n == 0) return std::nullopt;
        if (memory.copy_scroll(n, p) != 0) {
            clear_scroll(t.world, memory, n);
            b.scrolls[static_cast<size_t>(n)].used = 0;
            return std::nullopt;
        }
        return static_cast<uint8_t>(n);
    }
    return p;
}

// Whether layer index i is the running robot's own cell.
bool is_own_cell(const CommandTurn& t, int i) {
    if (!t.board_robot) return false;
    const Board& b = t.world.board;
    const size_t c = static_cast<size_t>(i);
    return is_robot(b.level_id[c]) && b.level_param[c] == t.slot;
}

// The layer index of a position inside the board (rel_transform clamps).
size_t index_of(const Board& b, BoardPos p) {
    return static_cast<size_t>(p.x + p.y * b.header.array_width);
}

Outcome copy_one(CommandTurn& t, BoardPos s, BoardPos d) {
    Board& b = t.world.board;
    const int si = board_index(b, s.x, s.y);
    const int di = board_index(b, d.x, d.y);
    if (si < 0 || di < 0) return Outcome::FINISH;
    const size_t sc = static_cast<size_t>(si);
    const size_t dc = static_cast<size_t>(di);
    if (b.level_id[sc] == PLAYER || b.level_id[dc] == PLAYER) return Outcome::FINISH;
    const std::optional<uint8_t> param = copy_record(t, sc, d.x, d.y, WhenFull::EMPTY_PROGRAM);
    if (!param) return Outcome::FINISH;
    const bool own = is_own_cell(t, di);
    // Read before D's record goes: S may be D.
    const uint8_t id = b.level_id[sc];
    const uint8_t color = b.level_color[sc];
    free_record_at(t, di);
    b.level_id[dc] = id;
    b.level_param[dc] = *param;
    b.level_color[dc] = color;
    if (own) return Outcome::LEAVE;
    t.board_changed = true;
    return Outcome::FINISH;
}

// A block of w x h cells from (x1, y1) to (x2, y2), both corners already in
// the board; sizes are cut so that both blocks stay on it.
struct Block {
    BoardPos from;
    BoardPos to;
    int w = 1;
    int h = 1;
};

Block clamp_block(const Board& b, BoardPos from, BoardPos to, int w, int h) {
    const int bw = b.header.board_width;
    const int bh = b.header.board_height;
    auto clamp_to = [](int v, int size) { return std::clamp(v, 0, std::max(size - 1, 0)); };
    Block k{{clamp_to(from.x, bw), clamp_to(from.y, bh)},
            {clamp_to(to.x, bw), clamp_to(to.y, bh)},
            std::max(w, 1),
            std::max(h, 1)};
    k.w = std::min({k.w, bw - k.from.x, bw - k.to.x});
    k.h = std::min({k.h, bh - k.from.y, bh - k.to.y});
    return k;
}

// Goes through the block's cells in the order that lets a block copy onto
// itself shifted: when the destination lies before the source (to the left,
// or in the same columns higher up), columns left to right and rows top to
// bottom; otherwise the reverse, so that every source cell is read before
// anything is written over it.
template <typename F>
void each_block_cell(const Block& k, F&& f) {
    const bool forward = k.to.x < k.from.x || (k.to.x == k.from.x && k.to.y < k.from.y);
    for (int n = 0; n < k.w; ++n) {
        const int i = forward ? n : k.w - 1 - n;
        for (int m = 0; m < k.h; ++m) {
            const int j = forward ? m : k.h - 1 - m;
            f(i, j);
        }
    }
}

Outcome copy_level_block(CommandTurn& t, const Block& k) {
    Board& b = t.world.board;
    const int aw = b.header.array_width;
    bool own_freed = false;
    each_block_cell(k, [&](int i, int j) {
        const size_t sc = static_cast<size_t>(k.from.x + i + (k.from.y + j) * aw);
        const size_t dc = static_cast<size_t>(k.to.x + i + (k.to.y + j) * aw);
        if (b.level_id[dc] == PLAYER) return;
        if (record_kind(b.level_id[dc]) != RecordKind::NONE) {
            if (is_own_cell(t, static_cast<int>(dc))) own_freed = true;
            free_record_at(t, static_cast<int>(dc));
        }
        const std::optional<uint8_t> param =
            copy_record(t, sc, k.to.x + i, k.to.y + j, WhenFull::SKIP);
        if (!param) return;
        if (b.level_id[sc] == PLAYER) {
            // The player is never copied: his image leaves an empty cell.
            b.level_id[dc] = SPACE;
            b.level_color[dc] = 7;
            b.level_param[dc] = 0;
            b.under_id[dc] = SPACE;
            b.under_color[dc] = 7;
            b.under_param[dc] = 0;
            return;
        }
        b.level_id[dc] = b.level_id[sc];
        b.level_param[dc] = *param;
        b.level_color[dc] = b.level_color[sc];
        b.under_id[dc] = b.under_id[sc];
        b.under_color[dc] = b.under_color[sc];
        b.under_param[dc] = b.under_param[sc];
    });
    t.board_changed = true;
    // Its record is gone even when a copy has taken its slot number since.
    return own_freed ? Outcome::LEAVE : Outcome::FINISH;
}

void copy_overlay_block(Board& b, const Block& k) {
    const int aw = b.header.array_width;
    each_block_cell(k, [&](int i, int j) {
        const size_t sc = static_cast<size_t>(k.from.x + i + (k.from.y + j) * aw);
        const size_t dc = static_cast<size_t>(k.to.x + i + (k.to.y + j) * aw);
        b.overlay_char[dc] = b.overlay_char[sc];
        b.overlay_color[dc] = b.overlay_color[sc];
    });
}

// A colour value's answers for every colour byte, worked out once for a scan
// of the whole board: whether it matches, and what it makes of the byte.
struct ColorTable {
    std::array<bool, 256> matches{};
    std::array<uint8_t, 256> merged{};
};
ColorTable color_table(uint16_t match, uint16_t merge) {
    ColorTable t;
    for (int c = 0; c < 256; ++c) {
        t.matches[static_cast<size_t>(c)] = color_matches(match, static_cast<uint8_t>(c));
        t.merged[static_cast<size_t>(c)] = merge_color(merge, static_cast<uint8_t>(c));
    }
    return t;
}

bool thing_matches(uint16_t wanted, uint8_t id) {
    if (id == wanted) return true;
    if (wanted == DOOR) return id == OPEN_DOOR;
    if (wanted == WHIRLPOOL) return id >= WHIRLPOOL2 && id <= WHIRLPOOL4;
    return false;
}

// Things whose param means nothing to a CHANGE: it becomes 0.
bool param_cleared_by_change(uint16_t id) {
    return id == ICE || id == LAVA || id == ENERGIZER || id == CW_ROTATE || id == CCW_ROTATE ||
           id == FIRE || id == LIFE;
}

// Refusals of CHANGE: a thing with a record is made only from its own kind
// (there would be no record for it), and the player is never changed or made.
// Ids above the catalogue are refused as PUT refuses them.
bool change_refused(uint16_t from, uint16_t to) {
    if (to == SENSOR && from != SENSOR) return true;
    if (is_robot(to) && !is_robot(from)) return true;
    if (is_scroll(to) && !is_scroll(from)) return true;
    return from == PLAYER || to >= PLAYER;
}

void ensure_overlay(Board& b) {
    if (b.header.overlay_mode == 0) b.header.overlay_mode = OVERLAY_TRANSPARENT;
}

}  // namespace

Outcome cmd_copy_cell(CommandTurn& t) {
    if (t.command == CMD_COPY_AT) {
        const BoardPos s =
            rel_transform(t.ctx, PairKind::FIRST, t.rel_first, t.value(1), t.value(2), t.x, t.y);
        const BoardPos d =
            rel_transform(t.ctx, PairKind::LAST, t.rel_last, t.value(3), t.value(4), t.x, t.y);
        return copy_one(t, s, d);
    }
    if (!t.board_robot) return Outcome::FINISH;
    const Board& b = t.world.board;
    const CellPos s = neighbour(b, t.x, t.y, turn_dir(t, 1));
    const CellPos d = neighbour(b, t.x, t.y, turn_dir(t, 2));
    if (!s.on_board() || !d.on_board()) return Outcome::FINISH;
    return copy_one(t, BoardPos{s.x, s.y}, BoardPos{d.x, d.y});
}

Outcome cmd_copy_block(CommandTurn& t) {
    Board& b = t.world.board;
    const BoardPos from =
        rel_transform(t.ctx, PairKind::FIRST, t.rel_first, t.value(1), t.value(2), t.x, t.y);
    const BoardPos to =
        rel_transform(t.ctx, PairKind::LAST, t.rel_last, t.value(5), t.value(6), t.x, t.y);
    const Block k = clamp_block(b, from, to, t.value(3), t.value(4));
    if (k.w < 1 || k.h < 1) return Outcome::FINISH;
    if (k.from.x == k.to.x && k.from.y == k.to.y) return Outcome::FINISH;
    if (t.command == CMD_COPY_OVERLAY_BLOCK) {
        copy_overlay_block(b, k);
        return Outcome::FINISH;
    }
    return copy_level_block(t, k);
}

Outcome cmd_change(CommandTurn& t) {
    const uint16_t c1 = static_cast<uint16_t>(t.value(1));
    const uint16_t t1 = t.raw(2);
    const uint16_t p1 = t.raw(3);
    const uint16_t c2 = static_cast<uint16_t>(t.value(4));
    const uint16_t t2 = t.raw(5);
    uint16_t p2 = t.raw(6);
    if (change_refused(t1, t2)) return Outcome::FINISH;
    if (param_cleared_by_change(t2)) p2 = 0;
    if (t2 == EXPLOSION) p2 = static_cast<uint16_t>(p2 & ~0x0Cu);
    const uint8_t new_id = static_cast<uint8_t>(t2);
    const bool writes_param = p2 < 256 && t2 < FIRST_RECORD_THING;
    Board& b = t.world.board;
    std::array<bool, 256> ids{};
    for (int id = 0; id < 256; ++id)
        ids[static_cast<size_t>(id)] = thing_matches(t1, static_cast<uint8_t>(id));
    const ColorTable colors = color_table(c1, c2);
    const RecordKind new_kind = record_kind(new_id);
    for (size_t i = 0; i < LAYER_SIZE; ++i) {
        const uint8_t id = b.level_id[i];
        if (!ids[id] || !colors.matches[b.level_color[i]] || !param_matches(p1, b.level_param[i]))
            continue;
        const uint8_t color = colors.merged[b.level_color[i]];
        if (record_kind(id) != new_kind) free_record_at(t, static_cast<int>(i));
        b.level_id[i] = new_id;
        if (new_id != SPACE) {
            b.level_color[i] = color;
            if (writes_param) b.level_param[i] = static_cast<uint8_t>(p2);
            continue;
        }
        // What lay under it shows again; only a bare cell takes the colour.
        remove_thing_at(t.world, static_cast<int>(i));
        if (b.level_id[i] == SPACE) b.level_color[i] = color;
    }
    if (!own_cell_holds_robot(t)) return Outcome::LEAVE;
    t.board_changed = true;
    return Outcome::FINISH;
}

Outcome cmd_move_all(CommandTurn& t) {
    t.end_turn_after = true;
    const int d = turn_dir(t, 4);
    if (!is_real_dir(d)) return Outcome::FINISH;
    const uint16_t color = static_cast<uint16_t>(t.value(1));
    const uint16_t thing = t.raw(2);
    const uint16_t param = t.raw(3);
    Board& b = t.world.board;
    const int aw = b.header.array_width;
    const int bw = b.header.board_width;
    const int bh = b.header.board_height;
    // Against the direction of the move, so that a thing that has moved lies
    // among the cells already seen.
    const bool upward = d == 1 || d == 4;
    const ColorTable colors = color_table(color, color);
    for (int n = 0; n < LAYER_SIZE; ++n) {
        const int i = upward ? n : LAYER_SIZE - 1 - n;
        const size_t c = static_cast<size_t>(i);
        if (b.level_id[c] != thing || !colors.matches[b.level_color[c]] ||
            !param_matches(param, b.level_param[c])) {
            continue;
        }
        const int x = i % aw;
        const int y = i / aw;
        if (x >= bw || y >= bh) continue;  // nowhere to move to off the board
        move_thing(t.ctx, x, y, d - 1, MOVE_ALL_FLAGS);
    }
    t.board_changed = true;
    return Outcome::FINISH;
}

Outcome cmd_avalanche(CommandTurn& t) {
    if (!t.ctx.random) return Outcome::FINISH;
    Board& b = t.world.board;
    const int aw = b.header.array_width;
    for (int i = 0; i < LAYER_SIZE; ++i) {
        const uint16_t flags = thing_flags(b.level_id[static_cast<size_t>(i)]);
        if (!(flags & WALKABLE) || (flags & ENTRANCE)) continue;
        // Every such cell draws, hidden ones too, so the sequence does not
        // depend on the board's size.
        if (t.ctx.random->random() % 18 != 0) continue;
        if (i % aw >= b.header.board_width || i / aw >= b.header.board_height) continue;
        place_thing_at(t.world, i, BOULDER, 7, 0);
    }
    t.board_changed = true;
    return Outcome::FINISH;
}

Outcome cmd_overlay_draw(CommandTurn& t) {
    Board& b = t.world.board;
    ensure_overlay(b);
    switch (t.command) {
        case CMD_PUT_OVERLAY: {
            const BoardPos p = rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(3),
                                             t.value(4), t.x, t.y);
            const size_t i = index_of(b, p);
            b.overlay_color[i] = merge_color(static_cast<uint16_t>(t.value(1)), b.overlay_color[i]);
            b.overlay_char[i] = static_cast<uint8_t>(t.value(2));
            break;
        }
        case CMD_CHANGE_OVERLAY: {
            const uint16_t c1 = static_cast<uint16_t>(t.value(1));
            const uint8_t ch1 = static_cast<uint8_t>(t.value(2));
            const uint16_t c2 = static_cast<uint16_t>(t.value(3));
            const uint8_t ch2 = static_cast<uint8_t>(t.value(4));
            const ColorTable colors = color_table(c1, c2);
            for (size_t i = 0; i < LAYER_SIZE; ++i) {
                if (b.overlay_char[i] != ch1 || !colors.matches[b.overlay_color[i]]) continue;
                b.overlay_color[i] = colors.merged[b.overlay_color[i]];
                b.overlay_char[i] = ch2;
            }
            break;
        }
        case CMD_CHANGE_OVERLAY_COLOR: {
            const uint16_t c1 = static_cast<uint16_t>(t.value(1));
            const uint16_t c2 = static_cast<uint16_t>(t.value(2));
            const ColorTable colors = color_table(c1, c2);
            for (size_t i = 0; i < LAYER_SIZE; ++i) {
                if (colors.matches[b.overlay_color[i]])
                    b.overlay_color[i] = colors.merged[b.overlay_color[i]];
            }
            break;
        }
        case CMD_WRITE_OVERLAY: {
            const uint8_t color = static_cast<uint8_t>(t.value(1));
            const ExpandedText text = t.expanded(2);
            const BoardPos p = rel_transform(t.ctx, PairKind::MIDDLE, t.rel_middle, t.value(3),
                                             t.value(4), t.x, t.y);
            const std::string_view s = text.view();
            for (size_t k = 0; k < s.size(); ++k) {
                const int x = p.x + static_cast<int>(k);
                if (x >= b.header.board_width) break;
                const size_t i = index_of(b, BoardPos{x, p.y});
                b.overlay_char[i] = static_cast<uint8_t>(s[k]);
                b.overlay_color[i] = color;
            }
            break;
        }
        default: break;
    }
    return Outcome::FINISH;
}

}  // namespace kw
