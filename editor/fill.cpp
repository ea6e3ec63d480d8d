#include "editor/fill.h"

#include <array>
#include <bitset>

#include "game/cell_ops.h"
#include "world/context.h"
#include "world/things.h"
#include "world/world.h"

namespace kw {

namespace {

enum RunDirection : uint32_t { RUN_LEFT = 0, RUN_RIGHT = 1 };

// A pending run packed as the board's widest column (9 bits), its highest
// row (8 bits) and a direction (2 bits) need.
uint32_t pack_run(int x, int y, RunDirection dir) {
    return static_cast<uint32_t>(x & 0x1FF) | static_cast<uint32_t>(y & 0xFF) << 9 |
           static_cast<uint32_t>(dir) << 17;
}

class RunStack {
public:
    // A push past the limit is dropped.
    void push(int x, int y, RunDirection dir) {
        if (count_ < FILL_STACK_SIZE) runs_[static_cast<size_t>(count_++)] = pack_run(x, y, dir);
    }
    bool empty() const { return count_ == 0; }
    uint32_t pop() { return runs_[static_cast<size_t>(--count_)]; }

private:
    std::array<uint32_t, FILL_STACK_SIZE> runs_{};
    int count_ = 0;
};

// Whether (x, y) lies on the board and inside its layers.
bool on_board(const BoardHeader& h, int x, int y) {
    if (x < 0 || y < 0 || x >= h.board_width || y >= h.board_height || x >= h.array_width) {
        return false;
    }
    return x + y * h.array_width < LAYER_SIZE;
}

// The scanline walk shared by both fills. in_region(x, y) says whether a
// cell on the board still belongs to the region (a filled cell no longer
// does); fill(x, y) fills one and answers false to stop the whole fill.
template <typename InRegion, typename Fill>
bool scan_fill(const BoardHeader& h, int x, int y, InRegion in_region, Fill fill) {
    auto member = [&](int cx, int cy) { return on_board(h, cx, cy) && in_region(cx, cy); };
    RunStack stack;
    stack.push(x, y, RUN_LEFT);
    while (!stack.empty()) {
        uint32_t run = stack.pop();
        int cx = static_cast<int>(run & 0x1FF);
        int cy = static_cast<int>(run >> 9 & 0xFF);
        RunDirection dir = static_cast<RunDirection>(run >> 17 & 3);
        int dx = dir == RUN_LEFT ? -1 : 1;
        bool first = true;
        // Whether the cell above (below) the previous filled cell belonged
        // to the region: one run per stretch of the rows beside this one.
        bool above = false;
        bool below = false;
        while (member(cx, cy)) {
            if (!fill(cx, cy)) return false;
            if (first && dir == RUN_LEFT && member(cx + 1, cy)) stack.push(cx + 1, cy, RUN_RIGHT);
            first = false;
            bool up = member(cx, cy - 1);
            if (up && !above) stack.push(cx, cy - 1, RUN_LEFT);
            above = up;
            bool down = member(cx, cy + 1);
            if (down && !below) stack.push(cx, cy + 1, RUN_LEFT);
            below = down;
            cx += dx;
        }
    }
    return true;
}

// One pass of the level fill over the region of (x, y) with thing t.
bool fill_pass(Context& ctx, Reporter& reporter, int x, int y, uint8_t t, uint8_t c, uint8_t p,
               const ParkHook& park, std::bitset<LAYER_SIZE>* passed) {
    World& w = *ctx.world;
    Board& b = w.board;
    const BoardHeader& h = b.header;
    int start = cell_index(b, x, y);
    const uint8_t region_id = b.level_id[static_cast<size_t>(start)];
    const uint8_t region_color = b.level_color[static_cast<size_t>(start)];
    const bool object = is_object(t);
    auto in_region = [&](int cx, int cy) {
        size_t i = static_cast<size_t>(cell_index(b, cx, cy));
        return b.level_id[i] == region_id && b.level_color[i] == region_color;
    };
    auto fill = [&](int cx, int cy) {
        int i = cell_index(b, cx, cy);
        uint8_t id = b.level_id[static_cast<size_t>(i)];
        uint8_t slot = b.level_param[static_cast<size_t>(i)];
        if (board_slot(table_of(id), slot)) {
            if (park) park(id, slot);
            clear_record(ctx, id, slot);
        }
        remove_thing_at(w, i);
        uint8_t param = p;
        if (object) {
            int copy = copy_object(ctx, reporter, t, p);
            if (copy == 0) return false;
            param = static_cast<uint8_t>(copy);
        }
        place_thing_at(w, i, t, c, param);
        if (passed) passed->set(static_cast<size_t>(i));
        return true;
    };
    return scan_fill(h, x, y, in_region, fill);
}

}  // namespace

int fill_level(Context& ctx, Reporter& reporter, int x, int y, uint8_t t, uint8_t c, uint8_t p,
               const ParkHook& park) {
    Board& b = ctx.world->board;
    if (!on_board(b.header, x, y) || t == PLAYER) return 0;
    size_t start = static_cast<size_t>(cell_index(b, x, y));
    if (b.level_id[start] == PLAYER) return 0;
    if (b.level_id[start] != t || b.level_color[start] != c) {
        return fill_pass(ctx, reporter, x, y, t, c, p, park, nullptr) ? 0 : 1;
    }
    if (t == FILL_PASS_ID) return 0;
    // The region already looks like the fill: it passes through a thing of
    // its own first, so that the second pass sees it as one region again.
    std::bitset<LAYER_SIZE> passed;
    fill_pass(ctx, reporter, x, y, FILL_PASS_ID, c, 0, park, &passed);
    bool done = fill_pass(ctx, reporter, x, y, t, c, p, park, nullptr);
    // Cells the second pass did not reach (it stopped, or the run stack was
    // full) do not keep the passing thing: what lay under them shows again.
    for (size_t i = 0; i < passed.size(); ++i) {
        if (passed.test(i) && b.level_id[i] == FILL_PASS_ID) {
            remove_thing_at(*ctx.world, static_cast<int>(i));
        }
    }
    return done ? 0 : 1;
}

void fill_overlay(Board& board, int x, int y, uint8_t ch, uint8_t c) {
    const BoardHeader& h = board.header;
    if (!on_board(h, x, y)) return;
    size_t start = static_cast<size_t>(cell_index(board, x, y));
    const uint8_t region_char = board.overlay_char[start];
    const uint8_t region_color = board.overlay_color[start];
    if (region_char == ch && region_color == c) return;
    auto in_region = [&](int cx, int cy) {
        size_t i = static_cast<size_t>(cell_index(board, cx, cy));
        return board.overlay_char[i] == region_char && board.overlay_color[i] == region_color;
    };
    auto fill = [&](int cx, int cy) {
        size_t i = static_cast<size_t>(cell_index(board, cx, cy));
        board.overlay_char[i] = ch;
        board.overlay_color[i] = c;
        return true;
    };
    scan_fill(h, x, y, in_region, fill);
}

}  // namespace kw
