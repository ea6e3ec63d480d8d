// The world in memory: world-wide settings, the board table's names, the
// current board with its layers and object tables, the game in progress and
// the counter table. Exactly one board is current; every other board exists
// only as stored bytes in the BoardStore (world/board_store.h).
//
// Records that are copied byte for byte into stored boards and world files
// (RobotRecord, ScrollRecord, SensorRecord, CounterEntry) have fixed sizes and
// are written field by field by world/records.h; the structs here are plain
// data and their in-memory layout is never written out.
//
// The world's character set, palette and intensities belong to the display
// side (screen/), which loads them into the screen; see docs/architecture.md.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/counter_table.h"

namespace kw {

constexpr int LAYER_SIZE = 10000;
constexpr int BOARD_COUNT = 150;
constexpr uint8_t NO_BOARD = 255;
constexpr int ROBOT_SLOTS = 201;  // 0 the editor's buffer, 1..199 board, 200 global
constexpr int GLOBAL_ROBOT = 200;
constexpr int SCROLL_SLOTS = 50;  // 0 the editor's buffer, 1..49 board
constexpr int SENSOR_SLOTS = 20;  // 0 the editor's buffer, 1..19 board
constexpr int COUNTER_COUNT = 1020;
constexpr int NAME_FIELD = 15;  // names of at most 14 characters and their 0
constexpr int BOARD_NAME_FIELD = 25;

constexpr int ROBOT_RECORD_SIZE = 41;
constexpr int SCROLL_RECORD_SIZE = 7;
constexpr int SENSOR_RECORD_SIZE = 32;
constexpr int COUNTER_ENTRY_SIZE = 17;

struct RobotRecord {
    uint16_t program_length = 2;
    uint16_t program_offset = 0;
    char name[NAME_FIELD] = {};
    uint8_t robot_char = 2;
    uint16_t program_position = 1;
    uint8_t command_progress = 0;
    uint8_t cycle = 1;
    uint8_t cycle_count = 0;
    uint8_t bullet_type = 1;
    uint8_t locked = 0;
    uint8_t lavawalker = 0;
    uint8_t walk_dir = 0;
    uint8_t last_touch_dir = 0;
    uint8_t last_shot_dir = 0;
    int16_t xpos = 0;
    int16_t ypos = 0;
    uint8_t status = 0;
    int16_t local_counter = 0;
    uint8_t used = 0;
    int16_t loop_count = 0;
};

struct ScrollRecord {
    uint16_t line_count = 1;
    uint16_t text_offset = 0;
    uint16_t text_length = 3;
    uint8_t used = 0;
};

struct SensorRecord {
    char name[NAME_FIELD] = {};
    uint8_t sensor_char = 0;
    char robot_to_mail[NAME_FIELD] = {};
    uint8_t used = 0;
};

struct CounterEntry {
    char name[NAME_FIELD] = {};
    int16_t value = 0;
};

struct BoardHeader {
    uint8_t board_shape = 2;
    uint16_t array_width = 100;   // derived from board_shape, never stored
    uint16_t array_height = 100;  // derived from board_shape, never stored
    uint16_t board_width = 100;
    uint16_t board_height = 50;
    uint8_t overlay_mode = 0;
    char mod_name[13] = {};
    uint8_t viewport_x = 3;
    uint8_t viewport_y = 2;
    uint8_t viewport_width = 74;
    uint8_t viewport_height = 21;
    uint8_t can_shoot = 1;
    uint8_t can_bomb = 1;
    uint8_t fire_burns_brown = 0;
    uint8_t fire_burns_space = 1;
    uint8_t fire_burns_fakes = 1;
    uint8_t fire_burns_trees = 1;
    uint8_t explosions_leave = 1;
    uint8_t save_mode = 0;
    uint8_t forest_to_floor = 1;
    uint8_t collect_bombs = 1;
    uint8_t fire_burns_forever = 0;
    uint8_t board_exits[4] = {NO_BOARD, NO_BOARD, NO_BOARD, NO_BOARD};
    uint8_t restart_if_hurt = 0;
    uint16_t time_limit = 0;
    uint8_t last_key = 0;
    uint16_t input_number = 0;
    uint8_t input_length = 0;
    char input_text[81] = {};
    uint8_t player_dirs = 16;
    char bottom_message[81] = {};
    uint8_t message_timer = 0;
    int8_t lazer_phase = -7;
    uint8_t message_row = 24;
    uint8_t message_column = 255;
    int16_t scroll_offset_x = 0;
    int16_t scroll_offset_y = 0;
    int16_t locked_view_x = -1;
    int16_t locked_view_y = -1;
    uint8_t player_lock_ns = 0;
    uint8_t player_lock_ew = 0;
    uint8_t player_lock_attack = 0;
    uint8_t music_volume = 255;
    int8_t volume_step = 0;
    uint8_t volume_target = 0;
};

// The current board: header, the eight layers, the cycle marks and the
// object tables (slot 200 of the robots is the world's global robot).
struct Board {
    BoardHeader header;
    std::array<uint8_t, LAYER_SIZE> level_id;
    std::array<uint8_t, LAYER_SIZE> level_color;
    std::array<uint8_t, LAYER_SIZE> level_param;
    std::array<uint8_t, LAYER_SIZE> under_id;
    std::array<uint8_t, LAYER_SIZE> under_color;
    std::array<uint8_t, LAYER_SIZE> under_param;
    std::array<uint8_t, LAYER_SIZE> overlay_char;
    std::array<uint8_t, LAYER_SIZE> overlay_color;
    std::array<uint8_t, LAYER_SIZE> update_marks;  // never stored
    std::array<RobotRecord, ROBOT_SLOTS> robots;
    std::array<ScrollRecord, SCROLL_SLOTS> scrolls;
    std::array<SensorRecord, SENSOR_SLOTS> sensors;
};

struct WorldHeader {
    uint8_t edging_color = 8;
    uint8_t first_board = 0;
    uint8_t endgame_board = NO_BOARD;
    uint8_t death_board = NO_BOARD;
    uint16_t endgame_x = 0;
    uint16_t endgame_y = 0;
    uint8_t game_over_sfx = 1;
    uint16_t death_x = 0;
    uint16_t death_y = 0;
    uint16_t starting_lives = 7;
    uint16_t maximum_lives = 99;
    uint16_t starting_health = 100;
    uint16_t maximum_health = 200;
    uint8_t enemy_hurt_enemy = 0;
    uint8_t clear_on_exit = 0;
    uint8_t only_from_swap = 0;
};

// The world's per-thing tables (defaults and meaning: world/things.h).
constexpr int ID_CHARS_SIZE = 323;
struct ThingTables {
    std::array<uint8_t, ID_CHARS_SIZE> id_chars{};
    uint8_t missile_color = 8;
    std::array<uint8_t, 3> bullet_colors{15, 15, 15};  // player, neutral, enemy
    std::array<uint8_t, 128> id_damage{};
};

struct SavedPosition {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t board = 0;
};

struct UnderPlayer {
    uint8_t id = 0;
    uint8_t color = 7;
    uint8_t param = 0;
};

// What a game in progress adds to the world; stored only in saved games.
struct GameState {
    std::array<uint8_t, 16> keys{};  // key colour 0..15, 127 = empty
    uint32_t score = 0;
    uint8_t blind_timer = 0;
    uint8_t firewalker_timer = 0;
    uint8_t freeze_timer = 0;
    uint8_t slow_timer = 0;
    uint8_t wind_timer = 0;
    std::array<SavedPosition, 8> saved_positions{};
    uint8_t saved_player_color = 29;
    UnderPlayer under_player;
    uint8_t message_edges = 1;
    std::array<uint16_t, 5> scroll_colors{143, 135, 128, 143, 142};
    char real_mod_playing[13] = {};
    uint16_t player_x = 0;
    uint16_t player_y = 0;
    uint16_t restart_x = 0;
    uint16_t restart_y = 0;
    // Of the game cycle: the colour scrolls flash in, and the slow-time toggle.
    uint8_t scroll_flash_color = 15;
    uint8_t half_cycle_toggle = 0;
};

struct World {
    WorldHeader header;
    char board_names[BOARD_COUNT][BOARD_NAME_FIELD] = {};
    uint8_t current_board = 0;
    std::string file_name;  // kept with its directory; shown by its file name
    ThingTables things;
    char status_counters[6][NAME_FIELD] = {};
    uint8_t custom_sfx_on = 0;
    char custom_sfx[50][69] = {};
    uint8_t protection_mode = 0;
    char password[16] = {};
    GameState game;
    std::array<CounterEntry, COUNTER_COUNT> counters{};
    // The name index of the counter table (world/counter_table.h); never stored.
    CounterIndex counter_index;
    Board board;
};

}  // namespace kw
