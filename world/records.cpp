/*
 * Turns robot, scroll, sensor and counter records and the board settings into bytes and back. Each
 * writer has a reader that takes the same fields in the same order and width; no tags or lengths
 * stand between them, so a change on one side alone shifts every field after it. None of the
 * functions reports an error: the caller learns of a short buffer from ok() on the ByteReader or
 * ByteWriter. Values pass through as they are, without range checks.
 */
#include "world/records.h"

namespace kw {

// Every name field is read so that it ends inside the field, whatever the
// file held; the bytes after the terminating 0 are kept as they were stored.

void write_robot(ByteWriter& out, const RobotRecord& r) {
    // A robot takes NAME_FIELD + 26 bytes. Length and offset only locate the program; its bytes
    // are not part of the record.
    out.u16(r.program_length);
    out.u16(r.program_offset);
    out.fixed_string(r.name, NAME_FIELD);
    out.u8(r.robot_char);
    out.u16(r.program_position);
    out.u8(r.command_progress);
    out.u8(r.cycle);
    out.u8(r.cycle_count);
    out.u8(r.bullet_type);
    out.u8(r.locked);
    out.u8(r.lavawalker);
    out.u8(r.walk_dir);
    out.u8(r.last_touch_dir);
    out.u8(r.last_shot_dir);
    // Signed values travel in their unsigned form: -2 is stored as FE FF and i16() makes it -2
    // again.
    out.i16(r.xpos);
    out.i16(r.ypos);
    out.u8(r.status);
    out.i16(r.local_counter);
    out.u8(r.used);
    out.i16(r.loop_count);
}

// When the bytes run out midway, the fields read so far keep their values and the rest become 0,
// so r can end up a mix of both. Check in.ok() before using it.
void read_robot(ByteReader& in, RobotRecord& r) {
    r.program_length = in.u16();
    r.program_offset = in.u16();
    in.fixed_string(r.name, NAME_FIELD);
    r.robot_char = in.u8();
    r.program_position = in.u16();
    r.command_progress = in.u8();
    r.cycle = in.u8();
    r.cycle_count = in.u8();
    r.bullet_type = in.u8();
    r.locked = in.u8();
    r.lavawalker = in.u8();
    r.walk_dir = in.u8();
    r.last_touch_dir = in.u8();
    r.last_shot_dir = in.u8();
    r.xpos = in.i16();
    r.ypos = in.i16();
    r.status = in.u8();
    r.local_counter = in.i16();
    r.used = in.u8();
    r.loop_count = in.i16();
}

// Seven bytes: three 16-bit values and one single byte. A text_length of 3 is stored as 03 00.
void write_scroll(ByteWriter& out, const ScrollRecord& s) {
    out.u16(s.line_count);
    out.u16(s.text_offset);
    out.u16(s.text_length);
    out.u8(s.used);
}

void read_scroll(ByteReader& in, ScrollRecord& s) {
    s.line_count = in.u16();
    s.text_offset = in.u16();
    s.text_length = in.u16();
    s.used = in.u8();
}

void write_sensor(ByteWriter& out, const SensorRecord& s) {
    out.fixed_string(s.name, NAME_FIELD);
    out.u8(s.sensor_char);
    // Both names are stored at full width, so this one starts at byte NAME_FIELD + 1 of the record
    // however short the first name is.
    out.fixed_string(s.robot_to_mail, NAME_FIELD);
    out.u8(s.used);
}

void read_sensor(ByteReader& in, SensorRecord& s) {
    in.fixed_string(s.name, NAME_FIELD);
    s.sensor_char = in.u8();
    in.fixed_string(s.robot_to_mail, NAME_FIELD);
    s.used = in.u8();
}

void write_counter(ByteWriter& out, const CounterEntry& c) {
    out.fixed_string(c.name, NAME_FIELD);
    out.i16(c.value);
}

void read_counter(ByteReader& in, CounterEntry& c) {
    in.fixed_string(c.name, NAME_FIELD);
    c.value = in.i16();
}

void write_board_header(ByteWriter& out, const BoardHeader& h) {
    // sizeof gives the stored width here because the member is an array. Resizing such an array
    // moves every later field and breaks the match with BOARD_HEADER_SIZE.
    out.fixed_string(h.mod_name, sizeof h.mod_name);
    out.u8(h.viewport_x);
    out.u8(h.viewport_y);
    out.u8(h.viewport_width);
    out.u8(h.viewport_height);
    out.u8(h.can_shoot);
    out.u8(h.can_bomb);
    out.u8(h.fire_burns_brown);
    out.u8(h.fire_burns_space);
    out.u8(h.fire_burns_fakes);
    out.u8(h.fire_burns_trees);
    out.u8(h.explosions_leave);
    out.u8(h.save_mode);
    out.u8(h.forest_to_floor);
    out.u8(h.collect_bombs);
    out.u8(h.fire_burns_forever);
    out.bytes(h.board_exits, sizeof h.board_exits);
    out.u8(h.restart_if_hurt);
    out.u16(h.time_limit);
    out.u8(h.last_key);
    out.u16(h.input_number);
    out.u8(h.input_length);
    out.fixed_string(h.input_text, sizeof h.input_text);
    out.u8(h.player_dirs);
    out.fixed_string(h.bottom_message, sizeof h.bottom_message);
    out.u8(h.message_timer);
    out.i8(h.lazer_phase);
    out.u8(h.message_row);
    out.u8(h.message_column);
    out.i16(h.scroll_offset_x);
    out.i16(h.scroll_offset_y);
    out.i16(h.locked_view_x);
    out.i16(h.locked_view_y);
    out.u8(h.player_lock_ns);
    out.u8(h.player_lock_ew);
    out.u8(h.player_lock_attack);
    out.u8(h.music_volume);
    out.i8(h.volume_step);
    out.u8(h.volume_target);
}

void read_board_header(ByteReader& in, BoardHeader& h) {
    in.fixed_string(h.mod_name, sizeof h.mod_name);
    h.viewport_x = in.u8();
    h.viewport_y = in.u8();
    h.viewport_width = in.u8();
    h.viewport_height = in.u8();
    h.can_shoot = in.u8();
    h.can_bomb = in.u8();
    h.fire_burns_brown = in.u8();
    h.fire_burns_space = in.u8();
    h.fire_burns_fakes = in.u8();
    h.fire_burns_trees = in.u8();
    h.explosions_leave = in.u8();
    h.save_mode = in.u8();
    h.forest_to_floor = in.u8();
    h.collect_bombs = in.u8();
    h.fire_burns_forever = in.u8();
    // The exits are plain values, not text, so they are read with bytes(); fixed_string would set
    // the last one to 0.
    in.bytes(h.board_exits, sizeof h.board_exits);
    h.restart_if_hurt = in.u8();
    h.time_limit = in.u16();
    h.last_key = in.u8();
    h.input_number = in.u16();
    h.input_length = in.u8();
    in.fixed_string(h.input_text, sizeof h.input_text);
    h.player_dirs = in.u8();
    in.fixed_string(h.bottom_message, sizeof h.bottom_message);
    h.message_timer = in.u8();
    // Read as signed to match the writer: a stored FF comes back as -1, where u8() would give 255.
    h.lazer_phase = in.i8();
    h.message_row = in.u8();
    h.message_column = in.u8();
    h.scroll_offset_x = in.i16();
    h.scroll_offset_y = in.i16();
    h.locked_view_x = in.i16();
    h.locked_view_y = in.i16();
    h.player_lock_ns = in.u8();
    h.player_lock_ew = in.u8();
    h.player_lock_attack = in.u8();
    h.music_volume = in.u8();
    h.volume_step = in.i8();
    h.volume_target = in.u8();
}

}  // namespace kw
