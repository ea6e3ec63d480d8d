/*
 * Checks the functions that size a board, clear it, empty a world, start a game and find slots for
 * robots, scrolls and sensors. The tests for clearing first overwrite the state with values unlike
 * the defaults, so a field that was skipped shows up. They then run clear_board or new_world and
 * share one check of the layers, slot tables and header fields, to which each adds what its own
 * call resets or must leave alone. The fixture supplies the world together with the robot memory,
 * palette, charset, board store and music recorder that these functions work on.
 */
#include "world/world_ops.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screen/charset_palette.h"
#include "tests/support/test_context.h"
#include "world/things.h"

namespace kw {
namespace {

using WorldOps = WorldFixture;

TEST(BoardShape, ShapeCodesSetTheArraySize) {
    struct Case {
        uint8_t code, shape;
        uint16_t width, height;
    };
    // Codes 0 to 4 are kept. Any other code tried here, 5 and 255, falls back to shape 2, and the
    // header stores the 2 and not the code passed in.
    for (Case c : {Case{0, 0, 60, 166},
                   {1, 1, 80, 125},
                   {2, 2, 100, 100},
                   {3, 3, 200, 50},
                   {4, 4, 400, 25},
                   {5, 2, 100, 100},
                   {255, 2, 100, 100}}) {
        BoardHeader h;
        set_board_shape(h, c.code);
        EXPECT_EQ(h.board_shape, c.shape) << int(c.code);
        EXPECT_EQ(h.array_width, c.width) << int(c.code);
        EXPECT_EQ(h.array_height, c.height) << int(c.code);
        // The layers have a fixed size, so every shape has to fit: 60 * 166 is 9960 cells, the
        // other shapes take 10000.
        EXPECT_LE(h.array_width * h.array_height, LAYER_SIZE);
    }
    EXPECT_EQ(shape_label(4), "Max size 400x25");
    EXPECT_EQ(shape_label(9), "Max size 100x100");
}

// Everything clear_board resets, set to something else first.
void scribble(World& w) {
    BoardHeader& h = w.board.header;
    // Shape 4 gives a 400x25 array, so the board size of 300x20 set below fits inside it.
    set_board_shape(h, 4);
    h.board_width = 300;
    h.board_height = 20;
    h.viewport_x = 0;
    h.viewport_y = 0;
    h.viewport_width = 80;
    h.viewport_height = 25;
    h.can_shoot = h.can_bomb = h.fire_burns_space = h.fire_burns_fakes = 0;
    h.fire_burns_trees = h.forest_to_floor = h.collect_bombs = 0;
    h.fire_burns_brown = h.fire_burns_forever = 1;
    h.explosions_leave = 2;
    h.save_mode = 1;
    std::strcpy(h.mod_name, "SONG.MOD");
    std::strcpy(w.game.real_mod_playing, "SONG.MOD");
    std::fill(std::begin(h.board_exits), std::end(h.board_exits), 3);
    h.restart_if_hurt = 1;
    h.time_limit = 500;
    h.last_key = 9;
    h.input_number = 4;
    h.input_length = 1;
    std::strcpy(h.input_text, "4");
    h.player_dirs = 0x21;
    std::strcpy(h.bottom_message, "hi");
    h.message_timer = 80;
    h.message_row = 3;
    h.message_column = 7;
    h.scroll_offset_x = 5;
    h.scroll_offset_y = 6;
    h.locked_view_x = 10;
    h.locked_view_y = 11;
    h.overlay_mode = 2;
    // The five fields from here to volume_target are ones a clear must not touch. They get unusual
    // values so that the shared check can tell "left alone" from "reset to a default".
    h.lazer_phase = 4;
    h.player_lock_ns = 1;
    h.music_volume = 100;
    h.volume_step = -8;
    h.volume_target = 20;
    w.board.level_id.fill(BOULDER);
    w.board.level_color.fill(0x1F);
    w.board.under_id.fill(FLOOR);
    w.board.overlay_char.fill('x');
    // Slots above 0 are used because highest_used_robot and its two siblings give 0 when nothing
    // counts as used, which is what the check after the clear expects.
    w.board.robots[3].used = 1;
    w.board.scrolls[2].used = 1;
    w.board.sensors[19].used = 1;
    w.game.player_x = 50;
    w.game.player_y = 5;
}

// Shared by both kinds of clear and by new_world, so it holds only what they have in common. It
// expects scribble to have run first, since the values at its end come from there.
void expect_cleared_layers_and_tables(const World& w) {
    const Board& b = w.board;
    // The player stands on cell 0 of the cleared board, matching player_x and player_y of 0. That
    // is why the loop over level_id and level_color starts at 1.
    EXPECT_EQ(b.level_id[0], PLAYER);
    EXPECT_EQ(b.level_color[0], 27);
    for (int i = 1; i < LAYER_SIZE; ++i) {
        // ASSERT stops at the first wrong cell instead of reporting thousands. It returns from
        // this helper only, so the calling test still runs its remaining checks.
        ASSERT_EQ(b.level_id[i], 0) << i;
        ASSERT_EQ(b.level_color[i], 7) << i;
    }
    for (int i = 0; i < LAYER_SIZE; ++i) {
        ASSERT_EQ(b.level_param[i], 0);
        ASSERT_EQ(b.under_id[i], 0);
        ASSERT_EQ(b.under_color[i], 7);
        ASSERT_EQ(b.under_param[i], 0);
        ASSERT_EQ(b.overlay_char[i], 32);
        ASSERT_EQ(b.overlay_color[i], 7);
    }
    EXPECT_EQ(w.game.player_x, 0);
    EXPECT_EQ(w.game.player_y, 0);
    EXPECT_EQ(highest_used_robot(b), 0);
    EXPECT_EQ(highest_used_scroll(b), 0);
    EXPECT_EQ(highest_used_sensor(b), 0);
    const BoardHeader& h = b.header;
    EXPECT_EQ(h.scroll_offset_x, 0);
    EXPECT_EQ(h.scroll_offset_y, 0);
    EXPECT_EQ(h.message_timer, 0);
    EXPECT_STREQ(h.bottom_message, "");
    EXPECT_EQ(h.restart_if_hurt, 0);
    EXPECT_EQ(h.time_limit, 0);
    EXPECT_EQ(h.last_key, 0);
    EXPECT_EQ(h.input_number, 0);
    EXPECT_EQ(h.input_length, 0);
    EXPECT_STREQ(h.input_text, "");
    EXPECT_EQ(h.player_dirs, 16);
    EXPECT_EQ(h.message_row, 24);
    EXPECT_EQ(h.message_column, 255);
    EXPECT_EQ(h.locked_view_x, -1);
    EXPECT_EQ(h.locked_view_y, -1);
    EXPECT_EQ(h.overlay_mode, 0);
    // An exit that leads nowhere holds NO_BOARD. Zero would not do, as 0 is the number of a real
    // board.
    for (uint8_t e : h.board_exits) EXPECT_EQ(e, NO_BOARD);
    // Never reset by a clear.
    EXPECT_EQ(h.lazer_phase, 4);
    EXPECT_EQ(h.player_lock_ns, 1);
    EXPECT_EQ(h.music_volume, 100);
    EXPECT_EQ(h.volume_step, -8);
    EXPECT_EQ(h.volume_target, 20);
}

// With false as the second argument the settings go back to their defaults too, on top of the
// layers and tables.
TEST_F(WorldOps, AFullClearPutsEveryBoardSettingBack) {
    scribble(world());
    clear_board(ctx(), false);
    expect_cleared_layers_and_tables(world());
    const BoardHeader& h = board().header;
    // Comparing the whole call list shows that the music is stopped exactly once and that nothing
    // else is asked of the player.
    EXPECT_EQ(t.music.calls, (std::vector<std::string>{"stop"}));
    EXPECT_STREQ(h.mod_name, "");
    EXPECT_STREQ(world().game.real_mod_playing, "");
    EXPECT_EQ(h.board_shape, 2);
    EXPECT_EQ(h.array_width, 100);
    // The array has 100 rows while the board uses only 50 of them, so the two heights must not be
    // mixed up.
    EXPECT_EQ(h.array_height, 100);
    EXPECT_EQ(h.board_width, 100);
    EXPECT_EQ(h.board_height, 50);
    // The default view is centred on an 80x25 screen: 3 + 74 + 3 columns and 2 + 21 + 2 rows.
    EXPECT_EQ(h.viewport_x, 3);
    EXPECT_EQ(h.viewport_y, 2);
    EXPECT_EQ(h.viewport_width, 74);
    EXPECT_EQ(h.viewport_height, 21);
    EXPECT_EQ(h.can_shoot, 1);
    EXPECT_EQ(h.can_bomb, 1);
    EXPECT_EQ(h.fire_burns_brown, 0);
    EXPECT_EQ(h.fire_burns_space, 1);
    EXPECT_EQ(h.fire_burns_fakes, 1);
    EXPECT_EQ(h.fire_burns_trees, 1);
    EXPECT_EQ(h.explosions_leave, 1);
    EXPECT_EQ(h.save_mode, 0);
    EXPECT_EQ(h.forest_to_floor, 1);
    EXPECT_EQ(h.collect_bombs, 1);
    EXPECT_EQ(h.fire_burns_forever, 0);
}

// With true the layers, tables and message state are still cleared, but the values scribble gave
// to the settings must survive.
TEST_F(WorldOps, KeepingSettingsKeepsShapeSizeViewportFlagsAndMusic) {
    scribble(world());
    clear_board(ctx(), true);
    expect_cleared_layers_and_tables(world());
    const BoardHeader& h = board().header;
    // The song goes on playing, so the music gets no call and both copies of its name stay.
    EXPECT_TRUE(t.music.calls.empty());
    EXPECT_STREQ(h.mod_name, "SONG.MOD");
    EXPECT_STREQ(world().game.real_mod_playing, "SONG.MOD");
    EXPECT_EQ(h.board_shape, 4);
    EXPECT_EQ(h.array_width, 400);
    EXPECT_EQ(h.board_width, 300);
    EXPECT_EQ(h.board_height, 20);
    EXPECT_EQ(h.viewport_x, 0);
    EXPECT_EQ(h.viewport_y, 0);
    EXPECT_EQ(h.viewport_width, 80);
    EXPECT_EQ(h.viewport_height, 25);
    EXPECT_EQ(h.can_shoot, 0);
    EXPECT_EQ(h.collect_bombs, 0);
    EXPECT_EQ(h.fire_burns_brown, 1);
    EXPECT_EQ(h.fire_burns_forever, 1);
    EXPECT_EQ(h.explosions_leave, 2);
    EXPECT_EQ(h.save_mode, 1);
}

TEST_F(WorldOps, ClearingARobotOrScrollShrinksItInRobotMemory) {
    // Both items are grown first, so that clearing them has memory to give back.
    ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, 3, 1000), 0);
    ASSERT_EQ(t.memory.resize_item(ItemKind::SCROLL, 2, 500), 0);
    board().robots[3].used = 1;
    board().robots[3].cycle = 9;
    uint16_t offset = board().robots[3].program_offset;
    clear_robot(world(), t.memory, 3);
    // The robot's program shrinks in place. This is compared before clear_scroll runs, so the
    // result concerns the robot's own clear alone.
    EXPECT_EQ(board().robots[3].program_offset, offset);
    clear_scroll(world(), t.memory, 2);
    // The free count is back at its starting value, so the bytes added by both resizes were
    // returned in full.
    EXPECT_EQ(t.memory.free_count(), INITIAL_FREE);
    EXPECT_EQ(board().robots[3].used, 0);
    EXPECT_EQ(board().robots[3].cycle, 1);
    std::span<uint8_t> p = t.memory.program(3);
    // An empty program still takes two bytes and an empty scroll three, with a line count of 1.
    // Neither item shrinks to nothing.
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), (std::vector<uint8_t>{255, 0}));
    std::span<uint8_t> s = t.memory.text(2);
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.end()), (std::vector<uint8_t>{1, 10, 0}));
    EXPECT_EQ(board().scrolls[2].line_count, 1);
}

TEST_F(WorldOps, NewWorldEmptiesTheWorld) {
    World& w = world();
    scribble(w);
    std::strcpy(w.board_names[0], "Title");
    std::strcpy(w.board_names[7], "Cave");
    // The first call below keeps this name because it passes false; the second passes true and
    // empties it.
    w.file_name = "/games/CAVES.KWT";
    w.header.edging_color = 1;
    w.header.first_board = 7;
    w.header.endgame_board = 3;
    w.header.death_board = 254;
    w.header.starting_lives = 3;
    w.header.maximum_health = 50;
    w.header.game_over_sfx = 0;
    w.header.only_from_swap = 1;
    w.protection_mode = 2;
    std::strcpy(w.password, "secret");
    std::strcpy(w.status_counters[2], "KEYS");
    w.things.id_chars.fill(1);
    w.things.missile_color = 3;
    w.custom_sfx_on = 1;
    std::strcpy(w.custom_sfx[4], "c-d-e");
    // The global robot's program is made long, so that its length of 2 after new_world proves a
    // reset.
    ASSERT_EQ(t.memory.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, 400), 0);
    t.palette.set_rgb(3, 1, 2, 3);
    t.charset.set_char_row('A', 0, 0x81);

    new_world(ctx(), false);
    expect_cleared_layers_and_tables(w);
    EXPECT_EQ(w.current_board, 0);
    // Board 0 is the current one, and its store entry is marked so.
    EXPECT_EQ(t.store.entry(0).kind, STORE_CURRENT);
    EXPECT_STREQ(w.board_names[0], "");
    EXPECT_STREQ(w.board_names[7], "");
    // The global robot is in use in an empty world, yet the shared check still sees a highest
    // robot of 0, because that search leaves this slot out.
    EXPECT_EQ(w.board.robots[GLOBAL_ROBOT].used, 1);
    EXPECT_EQ(w.board.robots[GLOBAL_ROBOT].program_length, 2);
    EXPECT_EQ(w.things.id_chars[0], DEFAULT_ID_CHARS[0]);
    EXPECT_TRUE(
        std::equal(w.things.id_chars.begin(), w.things.id_chars.end(), DEFAULT_ID_CHARS.begin()));
    EXPECT_EQ(w.things.missile_color, 8);
    EXPECT_EQ(w.things.id_damage, DEFAULT_ID_DAMAGE);
    EXPECT_EQ(w.header.edging_color, 8);
    EXPECT_EQ(w.header.first_board, 0);
    EXPECT_EQ(w.header.endgame_board, NO_BOARD);
    EXPECT_EQ(w.header.death_board, NO_BOARD);
    EXPECT_EQ(w.header.starting_lives, 7);
    EXPECT_EQ(w.header.maximum_lives, 99);
    EXPECT_EQ(w.header.starting_health, 100);
    EXPECT_EQ(w.header.maximum_health, 200);
    EXPECT_EQ(w.header.only_from_swap, 0);
    EXPECT_EQ(w.header.game_over_sfx, 0);  // left as it was
    EXPECT_EQ(w.protection_mode, 0);
    EXPECT_STREQ(w.password, "");
    EXPECT_STREQ(w.status_counters[2], "");
    EXPECT_EQ(w.file_name, "/games/CAVES.KWT");
    EXPECT_EQ(w.custom_sfx_on, 1);  // custom effects stay until another world loads
    EXPECT_STREQ(w.custom_sfx[4], "c-d-e");
    EXPECT_EQ(t.palette.get_rgb(3), DEFAULT_PALETTE[3]);
    // A newly built Charset supplies the built-in glyph for comparison, so the test needs no
    // bitmap of its own.
    Charset fresh(t.platform.display);
    std::array<uint8_t, GLYPH_ROWS> now{}, built_in{};
    t.charset.get_glyph('A', now);
    fresh.get_glyph('A', built_in);
    EXPECT_EQ(now, built_in);

    new_world(ctx(), true);
    EXPECT_EQ(w.file_name, "");
}

// Every value set here differs from the one expected after start_game, or is a source that it
// copies: the starting lives and health, the time limit and the player's position.
TEST_F(WorldOps, StartGameResetsTheGameAndTheCounters) {
    World& w = world();
    w.game.keys.fill(3);
    w.game.score = 999;
    w.game.blind_timer = w.game.firewalker_timer = w.game.freeze_timer = w.game.slow_timer =
        w.game.wind_timer = 100;
    w.game.saved_positions[4] = {9, 9, 9};
    w.game.saved_player_color = 1;
    w.game.under_player = {FLOOR, 1, 2};
    w.game.message_edges = 0;
    w.game.scroll_colors.fill(0);
    w.game.scroll_flash_color = 3;
    w.game.half_cycle_toggle = 1;
    w.board.header.player_lock_ns = w.board.header.player_lock_ew = 1;
    w.board.header.player_lock_attack = 1;
    w.board.header.music_volume = 10;
    w.board.header.volume_step = 8;
    w.board.header.volume_target = 50;
    w.board.header.time_limit = 300;  // the current board's limit, not the first board's
    w.header.starting_lives = 4;
    w.header.starting_health = 60;
    std::strcpy(w.counters[500].name, "OLD");
    w.counters[500].value = 5;
    // The position at the start of the game becomes the restart position, checked below as 12 and
    // 34.
    w.game.player_x = 12;
    w.game.player_y = 34;
    t.palette.set_intensity(5, 40);

    start_game(ctx());
    for (uint8_t k : w.game.keys) EXPECT_EQ(k, 127);
    EXPECT_EQ(w.game.score, 0u);
    for (uint8_t timer : {w.game.blind_timer, w.game.firewalker_timer, w.game.freeze_timer,
                          w.game.slow_timer, w.game.wind_timer})
        EXPECT_EQ(timer, 0);
    EXPECT_EQ(w.game.saved_positions[4].board, 0);
    EXPECT_EQ(w.game.saved_positions[4].x, 0);
    EXPECT_EQ(w.game.saved_positions[4].y, 0);
    EXPECT_EQ(w.game.saved_player_color, 29);
    EXPECT_EQ(w.game.under_player.id, 0);
    EXPECT_EQ(w.game.under_player.color, 7);
    EXPECT_EQ(w.game.message_edges, 1);
    EXPECT_EQ(w.game.scroll_colors, (std::array<uint16_t, 5>{143, 135, 128, 143, 142}));
    EXPECT_EQ(w.game.scroll_flash_color, 15);
    EXPECT_EQ(w.game.half_cycle_toggle, 0);
    // The locks and volume fields are reset here, although clear_board leaves the ones that
    // scribble sets as they were.
    EXPECT_EQ(w.board.header.player_lock_ns, 0);
    EXPECT_EQ(w.board.header.player_lock_ew, 0);
    EXPECT_EQ(w.board.header.player_lock_attack, 0);
    EXPECT_EQ(w.board.header.music_volume, 255);
    EXPECT_EQ(w.board.header.volume_step, 0);
    EXPECT_EQ(w.board.header.volume_target, 0);
    EXPECT_EQ(w.game.restart_x, 12);
    EXPECT_EQ(w.game.restart_y, 34);
    // These counters have fixed places, so both name and index matter. LIVES is 4 and HEALTH 60
    // from the world header, TIME is 300 from the current board, and the others start at 0.
    const char* names[] = {"GEMS",  "AMMO",   "LOBOMBS", "HIBOMBS", "COINS",
                           "LIVES", "HEALTH", "TIME",    "INVINCO"};
    const int16_t values[] = {0, 0, 0, 0, 0, 4, 60, 300, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(w.counters[i].name, names[i]);
        EXPECT_EQ(w.counters[i].value, values[i]) << names[i];
    }
    // A counter beyond the fixed ones loses its name as well as its value, which frees the slot.
    EXPECT_STREQ(w.counters[500].name, "");
    EXPECT_EQ(w.counters[500].value, 0);
    EXPECT_EQ(t.palette.get_intensity(5), 100);
}

TEST_F(WorldOps, SlotSearchesKeepToTheBoardsRanges) {
    Board& b = board();
    // With false the search only reports a slot; with true it also marks it used. So slot 1 comes
    // back twice, and only then 2.
    EXPECT_EQ(find_free_robot(b, false), 1);
    EXPECT_EQ(find_free_robot(b, true), 1);
    EXPECT_EQ(find_free_robot(b, true), 2);
    EXPECT_EQ(highest_used_robot(b), 2);
    for (int i = 1; i < GLOBAL_ROBOT; ++i) b.robots[i].used = 1;
    b.robots[0].used = 0;
    b.robots[GLOBAL_ROBOT].used = 0;
    // A result of 0 means that no slot is free. Slots 0 and GLOBAL_ROBOT are unused at this point,
    // and the search must still not offer them.
    EXPECT_EQ(find_free_robot(b, true), 0);  // neither the buffer nor the global robot
    EXPECT_EQ(highest_used_robot(b), 199);
    for (int i = 1; i < GLOBAL_ROBOT; ++i) b.robots[i].used = 0;
    b.robots[GLOBAL_ROBOT].used = 1;
    b.robots[0].used = 1;
    // Now only the two special slots are in use, and neither counts as a board robot, so the
    // answer is 0.
    EXPECT_EQ(highest_used_robot(b), 0);

    b.scrolls[7].used = 1;
    b.scrolls[0].used = 1;
    EXPECT_EQ(highest_used_scroll(b), 7);
    // The search takes the lowest free slot, not the one after the highest used: slot 7 is taken,
    // but 1 is still free.
    EXPECT_EQ(find_free_scroll(b, false), 1);
    for (int i = 1; i < SCROLL_SLOTS; ++i) b.scrolls[i].used = 1;
    EXPECT_EQ(find_free_scroll(b, true), 0);
    // Scrolls have no reserved slot at the top, so the last one, 49, counts, unlike the last robot
    // slot.
    EXPECT_EQ(highest_used_scroll(b), 49);

    b.sensors[0].used = 1;
    // Slot 0 is left out for sensors too: marking it used neither raises the highest number nor
    // changes that the first free slot is 1.
    EXPECT_EQ(highest_used_sensor(b), 0);
    EXPECT_EQ(find_free_sensor(b, true), 1);
    for (int i = 1; i < SENSOR_SLOTS; ++i) b.sensors[i].used = 1;
    EXPECT_EQ(find_free_sensor(b, false), 0);
    EXPECT_EQ(highest_used_sensor(b), 19);
}

}  // namespace
}  // namespace kw
