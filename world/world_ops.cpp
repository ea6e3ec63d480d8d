/*
 * Brings a world to known starting states and hands out robot, scroll and sensor slots. A new
 * world empties the board store, clears the current board through the same routine that can clear
 * a board on its own, then resets the global robot, the thing tables and the header. Starting a
 * game is a separate later step: it reads the header's starting values, the board's time limit and
 * the player's position, so those must be in place first. Robots and scrolls also own bytes in the
 * shared RobotMemory, so clearing one resets both its record and its bytes.
 */
#include "world/world_ops.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "services/music.h"
#include "world/board_store.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_look.h"

namespace kw {

namespace {

// Indexed by the board_shape byte. No shape exceeds 10000 cells: 60 x 166 is 9960, the other four
// are exactly 10000.
constexpr std::array<ShapeSize, 5> SHAPES = {
    ShapeSize{60, 166}, {80, 125}, {100, 100}, {200, 50}, {400, 25}};
// Must stay in the order of SHAPES, since the same shape byte indexes both.
constexpr std::array<std::string_view, 5> SHAPE_LABELS = {
    "Max size 60x166", "Max size 80x125", "Max size 100x100", "Max size 200x50", "Max size 400x25"};

// The size of this array is also the length clear_robot shrinks a program to, so the bytes and the
// length change together.
constexpr uint8_t EMPTY_PROGRAM[] = {255, 0};
constexpr uint8_t EMPTY_TEXT[] = {1, 10, 0};

template <size_t N>
void set_name(char (&field)[N], const char* name) {
    std::memset(field, 0, N);
    std::strncpy(field, name, N - 1);
}

}  // namespace

void clear_layers(Board& b) {
    b.level_id.fill(0);
    b.level_color.fill(7);
    b.level_param.fill(0);
    b.under_id.fill(0);
    b.under_color.fill(7);
    b.under_param.fill(0);
    b.overlay_char.fill(32);
    b.overlay_color.fill(7);
}

// An unknown shape counts as shape 2: a byte of 9 gives 100 x 100.
ShapeSize shape_size(uint8_t shape) {
    return shape < SHAPES.size() ? SHAPES[shape] : SHAPES[2];
}

std::string_view shape_label(uint8_t shape) {
    return shape < SHAPE_LABELS.size() ? SHAPE_LABELS[shape] : SHAPE_LABELS[2];
}

// Stores the corrected shape, so the header's shape and array size agree even for a bad byte. The
// board_width and board_height fields are left to the caller.
void set_board_shape(BoardHeader& header, uint8_t shape) {
    header.board_shape = shape < SHAPES.size() ? shape : 2;
    ShapeSize size = SHAPES[header.board_shape];
    header.array_width = size.width;
    header.array_height = size.height;
}

// With keep_settings the music, viewport, board size, shape and rule flags survive. The contents
// go either way, and so do the time limit, exits, overlay mode and message state.
void clear_board(Context& ctx, bool keep_settings) {
    World& w = *ctx.world;
    Board& b = w.board;
    BoardHeader& h = b.header;
    if (!keep_settings) {
        if (ctx.music) ctx.music->stop_music();
        std::memset(h.mod_name, 0, sizeof h.mod_name);
        std::memset(w.game.real_mod_playing, 0, sizeof w.game.real_mod_playing);
    }
    clear_layers(b);
    // The player stands in cell 0, so player_x and player_y below must be 0 too.
    b.level_id[0] = PLAYER;
    b.level_color[0] = 27;
    w.game.player_x = 0;
    w.game.player_y = 0;
    // Slot 0 is skipped, and the loop stops short of the global robot, which belongs to the world
    // and outlives a cleared board.
    for (int i = 1; i < GLOBAL_ROBOT; ++i) clear_robot(w, *ctx.memory, i);
    for (int i = 1; i < SCROLL_SLOTS; ++i) clear_scroll(w, *ctx.memory, i);
    for (int i = 1; i < SENSOR_SLOTS; ++i) clear_sensor(w, i);
    if (!keep_settings) {
        // Copied field by field because a whole-header assignment would also overwrite fields this
        // function leaves alone.
        const BoardHeader fresh;
        h.viewport_x = fresh.viewport_x;
        h.viewport_y = fresh.viewport_y;
        h.viewport_width = fresh.viewport_width;
        h.viewport_height = fresh.viewport_height;
        h.board_width = fresh.board_width;
        h.board_height = fresh.board_height;
        set_board_shape(h, 2);
        h.can_shoot = fresh.can_shoot;
        h.can_bomb = fresh.can_bomb;
        h.fire_burns_brown = fresh.fire_burns_brown;
        h.fire_burns_space = fresh.fire_burns_space;
        h.fire_burns_fakes = fresh.fire_burns_fakes;
        h.fire_burns_trees = fresh.fire_burns_trees;
        h.explosions_leave = fresh.explosions_leave;
        h.save_mode = fresh.save_mode;
        h.forest_to_floor = fresh.forest_to_floor;
        h.collect_bombs = fresh.collect_bombs;
        h.fire_burns_forever = fresh.fire_burns_forever;
    }
    h.scroll_offset_x = 0;
    h.scroll_offset_y = 0;
    h.message_timer = 0;
    std::memset(h.bottom_message, 0, sizeof h.bottom_message);
    h.restart_if_hurt = 0;
    h.time_limit = 0;
    h.last_key = 0;
    h.input_number = 0;
    h.input_length = 0;
    std::memset(h.input_text, 0, sizeof h.input_text);
    h.player_dirs = 16;
    h.message_row = 24;
    h.message_column = 255;
    h.locked_view_x = -1;
    h.locked_view_y = -1;
    h.overlay_mode = 0;
    std::fill(std::begin(h.board_exits), std::end(h.board_exits), NO_BOARD);
}

void new_world(Context& ctx, bool forget_file_name) {
    World& w = *ctx.world;
    // Every board is dropped from the store (temporary files deleted) and
    // board 0 becomes the current one, nameless and of no stored size.
    ctx.store->reset_store();
    w.current_board = 0;
    std::memset(w.board_names, 0, sizeof w.board_names);
    clear_board(ctx, false);

    // clear_board leaves the global robot alone, so it is reset here. The used mark comes second
    // because clear_robot replaces the whole record.
    clear_robot(w, *ctx.memory, GLOBAL_ROBOT);
    w.board.robots[GLOBAL_ROBOT].used = 1;

    reset_thing_tables(w.things);
    w.things.missile_color = 8;

    // Carried across the header reset, which would otherwise put the default back.
    uint8_t game_over_sfx = w.header.game_over_sfx;
    w.header = WorldHeader{};
    w.header.game_over_sfx = game_over_sfx;
    w.protection_mode = 0;
    std::memset(w.password, 0, sizeof w.password);
    if (forget_file_name) w.file_name.clear();
    std::memset(w.status_counters, 0, sizeof w.status_counters);

    if (ctx.look) ctx.look->load_defaults();
}

void start_game(Context& ctx) {
    World& w = *ctx.world;
    GameState& g = w.game;
    BoardHeader& h = w.board.header;
    g.keys.fill(127);
    // The same empty cell that clear_layers writes: id 0, colour 7, param 0.
    g.under_player = UnderPlayer{0, 7, 0};
    g.blind_timer = 0;
    g.firewalker_timer = 0;
    g.freeze_timer = 0;
    g.slow_timer = 0;
    g.wind_timer = 0;
    h.player_lock_ns = 0;
    h.player_lock_ew = 0;
    h.player_lock_attack = 0;
    h.volume_step = 0;
    h.volume_target = 0;
    h.music_volume = 255;
    g.score = 0;
    g.scroll_flash_color = 15;
    g.half_cycle_toggle = 0;
    g.saved_player_color = 29;
    g.message_edges = 1;
    g.saved_positions.fill(SavedPosition{0, 0, 0});

    // Must come before the three assignments below, or the reset would undo them.
    reset_counter_table(w);
    w.counters[COUNTER_LIVES].value = static_cast<int16_t>(w.header.starting_lives);
    w.counters[COUNTER_HEALTH].value = static_cast<int16_t>(w.header.starting_health);
    w.counters[COUNTER_TIME].value = static_cast<int16_t>(h.time_limit);

    g.scroll_colors = {143, 135, 128, 143, 142};
    // The restart point is wherever the player stands now, so the player must be placed before
    // this call.
    g.restart_x = g.player_x;
    g.restart_y = g.player_y;

    if (ctx.look) ctx.look->set_all_intensity(100);
}

namespace {

// Returns the lowest free slot from 1 to last, or 0 when all are taken. With slots 1 and 2 used
// and 3 free it returns 3. Without mark nothing is claimed, so a second call gives the same slot.
template <typename Table>
int find_free(Table& table, int last, bool mark) {
    for (int i = 1; i <= last; ++i) {
        if (table[i].used == 0) {
            if (mark) table[i].used = 1;
            return i;
        }
    }
    return 0;
}

// Searches downwards, so the result is an upper bound for loops and not a count: with only slots 2
// and 5 used it returns 5. An empty table gives 0.
template <typename Table>
int highest_used(const Table& table, int last) {
    for (int i = last; i >= 1; --i)
        if (table[i].used == 1) return i;
    return 0;
}

}  // namespace

// The bound keeps the global robot from ever being handed out as a board's robot.
int find_free_robot(Board& board, bool mark) {
    return find_free(board.robots, GLOBAL_ROBOT - 1, mark);
}
int find_free_scroll(Board& board, bool mark) {
    return find_free(board.scrolls, SCROLL_SLOTS - 1, mark);
}
int find_free_sensor(Board& board, bool mark) {
    return find_free(board.sensors, SENSOR_SLOTS - 1, mark);
}
int highest_used_robot(const Board& board) {
    return highest_used(board.robots, GLOBAL_ROBOT - 1);
}
int highest_used_scroll(const Board& board) {
    return highest_used(board.scrolls, SCROLL_SLOTS - 1);
}
int highest_used_sensor(const Board& board) {
    return highest_used(board.sensors, SENSOR_SLOTS - 1);
}

// Accepts the global robot's slot as well; a slot out of range is ignored.
void clear_robot(World& world, RobotMemory& memory, int slot) {
    if (slot < 0 || slot >= ROBOT_SLOTS) return;
    RobotRecord& r = world.board.robots[slot];
    // Shrinking never fails; the slot keeps its place in the pool.
    (void)memory.resize_item(ItemKind::ROBOT, slot, sizeof EMPTY_PROGRAM);
    // Read after the resize and put back after the record is reset, since the offset is the
    // record's link to its bytes in the pool.
    uint16_t offset = r.program_offset;
    r = RobotRecord{};
    r.program_offset = offset;
    std::span<uint8_t> program = memory.program(slot);
    // The copy runs only when the program has exactly the expected length, so it cannot write past
    // the slot's bytes.
    if (program.size() == sizeof EMPTY_PROGRAM)
        std::memcpy(program.data(), EMPTY_PROGRAM, sizeof EMPTY_PROGRAM);
}

// Works as clear_robot does, with the three-byte empty text in place of the program.
void clear_scroll(World& world, RobotMemory& memory, int slot) {
    if (slot < 0 || slot >= SCROLL_SLOTS) return;
    ScrollRecord& s = world.board.scrolls[slot];
    (void)memory.resize_item(ItemKind::SCROLL, slot, sizeof EMPTY_TEXT);  // shrinking never fails
    uint16_t offset = s.text_offset;
    s = ScrollRecord{};
    s.text_offset = offset;
    std::span<uint8_t> text = memory.text(slot);
    if (text.size() == sizeof EMPTY_TEXT) std::memcpy(text.data(), EMPTY_TEXT, sizeof EMPTY_TEXT);
}

// A sensor is cleared through its record alone, so no RobotMemory is needed.
void clear_sensor(World& world, int slot) {
    if (slot < 0 || slot >= SENSOR_SLOTS) return;
    world.board.sensors[slot] = SensorRecord{};
}

}  // namespace kw
