/*
 * Pins the byte layout of the robot, scroll, sensor, counter and board header records. Each test
 * fills a record with telling values, writes it, and looks at fixed offsets in the buffer, so a
 * field that is moved or resized shows up at once. Most records are then read back: robots and
 * board headers are written a second time and compared as whole buffers, while scrolls and sensors
 * are compared by field.
 */
#include "world/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace kw {
namespace {

// Builds the value without the reader under test, low byte first: 0x34 followed by 0x12 gives
// 0x1234.
uint16_t at16(const std::vector<uint8_t>& b, size_t off) {
    return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}

TEST(Records, RobotFieldsLandAtTheirOffsets) {
    RobotRecord r;
    r.program_length = 0x1234;
    r.program_offset = 0x5678;
    std::strcpy(r.name, "Bob");
    r.robot_char = 0x99;
    r.program_position = 0xABCD;
    // From here to last_shot_dir the values run from 3 to 11 in file order, so one loop can check
    // offsets 22 to 30.
    r.command_progress = 3;
    r.cycle = 4;
    r.cycle_count = 5;
    r.bullet_type = 6;
    r.locked = 7;
    r.lavawalker = 8;
    r.walk_dir = 9;
    r.last_touch_dir = 10;
    r.last_shot_dir = 11;
    // A negative position is stored in two's complement, so -2 is found as 0xFFFE.
    r.xpos = -2;
    r.ypos = 300;
    r.status = 2;
    r.local_counter = -30000;
    r.used = 1;
    r.loop_count = 0x7EEF;
    std::vector<uint8_t> b(ROBOT_RECORD_SIZE);
    ByteWriter w(b);
    write_robot(w, r);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.position(), 41u);
    EXPECT_EQ(at16(b, 0), 0x1234);
    EXPECT_EQ(at16(b, 2), 0x5678);
    EXPECT_EQ(b[4], 'B');
    EXPECT_EQ(b[7], 0);
    EXPECT_EQ(b[19], 0x99);
    EXPECT_EQ(at16(b, 20), 0xABCD);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b[22 + i], 3 + i) << "offset " << 22 + i;
    EXPECT_EQ(at16(b, 31), 0xFFFE);
    EXPECT_EQ(at16(b, 33), 300);
    EXPECT_EQ(b[35], 2);
    EXPECT_EQ(static_cast<int16_t>(at16(b, 36)), -30000);
    EXPECT_EQ(b[38], 1);
    EXPECT_EQ(at16(b, 39), 0x7EEF);

    // Reading and writing again must give the same bytes. This also catches a field that the
    // reader skips or puts in the wrong place.
    RobotRecord back;
    ByteReader rd(b);
    read_robot(rd, back);
    ASSERT_TRUE(rd.ok());
    std::vector<uint8_t> again(ROBOT_RECORD_SIZE);
    ByteWriter w2(again);
    write_robot(w2, back);
    EXPECT_EQ(again, b);
}

TEST(Records, ScrollSensorAndCounterLayouts) {
    ScrollRecord s;
    s.line_count = 0x0102;
    s.text_offset = 0x0304;
    s.text_length = 0x0506;
    s.used = 1;
    std::vector<uint8_t> b(SCROLL_RECORD_SIZE);
    ByteWriter w(b);
    write_scroll(w, s);
    // Each 16-bit field has two different bytes, so both the byte order and the order of the
    // fields are visible.
    EXPECT_EQ(b, (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 1}));
    ScrollRecord sb;
    ByteReader r(b);
    read_scroll(r, sb);
    EXPECT_EQ(sb.line_count, 0x0102);
    EXPECT_EQ(sb.text_offset, 0x0304);
    EXPECT_EQ(sb.text_length, 0x0506);
    EXPECT_EQ(sb.used, 1);

    SensorRecord n;
    std::strcpy(n.name, "door");
    n.sensor_char = 0xB0;
    std::strcpy(n.robot_to_mail, "keeper");
    n.used = 1;
    std::vector<uint8_t> nb(SENSOR_RECORD_SIZE);
    ByteWriter nw(nb);
    write_sensor(nw, n);
    ASSERT_TRUE(nw.ok());
    // Two names of 15 bytes with the character between them and the used flag at the end: 15 + 1 +
    // 15 + 1 = 32.
    EXPECT_EQ(nw.position(), 32u);
    EXPECT_EQ(nb[0], 'd');
    EXPECT_EQ(nb[15], 0xB0);
    EXPECT_EQ(nb[16], 'k');
    EXPECT_EQ(nb[31], 1);
    SensorRecord nback;
    ByteReader nr(nb);
    read_sensor(nr, nback);
    EXPECT_STREQ(nback.name, "door");
    EXPECT_STREQ(nback.robot_to_mail, "keeper");
    EXPECT_EQ(nback.sensor_char, 0xB0);

    CounterEntry c;
    std::strcpy(c.name, "GEMS");
    c.value = -5;
    std::vector<uint8_t> cb(COUNTER_ENTRY_SIZE);
    ByteWriter cw(cb);
    write_counter(cw, c);
    ASSERT_TRUE(cw.ok());
    EXPECT_EQ(cw.position(), 17u);
    EXPECT_EQ(cb[0], 'G');
    // The value follows the 15-byte name, and -5 is stored as 0xFFFB.
    EXPECT_EQ(at16(cb, 15), 0xFFFB);
}

// With every byte set to x, neither name has an ending of its own. The reader must cut each at 14
// characters to leave room for the terminator in its 15 bytes.
TEST(Records, NamesWithoutTerminatorEndInsideTheirField) {
    std::vector<uint8_t> b(SENSOR_RECORD_SIZE, 'x');
    ByteReader r(b);
    SensorRecord s;
    read_sensor(r, s);
    EXPECT_EQ(std::strlen(s.name), 14u);
    EXPECT_EQ(std::strlen(s.robot_to_mail), 14u);
}

TEST(Records, BoardHeaderFieldsLandAtTheirOffsets) {
    BoardHeader h;
    std::strcpy(h.mod_name, "TUNE.MOD");
    // Most single-byte fields are given their own offset as value, so a field in the wrong place
    // names where it came from.
    h.viewport_x = 13;
    h.viewport_y = 14;
    h.viewport_width = 15;
    h.viewport_height = 16;
    // Listed in file order, because the loop gives them 17 to 27, the offsets where they must
    // land.
    uint8_t* flags[] = {&h.can_shoot,        &h.can_bomb,          &h.fire_burns_brown,
                        &h.fire_burns_space, &h.fire_burns_fakes,  &h.fire_burns_trees,
                        &h.explosions_leave, &h.save_mode,         &h.forest_to_floor,
                        &h.collect_bombs,    &h.fire_burns_forever};
    for (int i = 0; i < 11; ++i) *flags[i] = static_cast<uint8_t>(17 + i);
    for (int i = 0; i < 4; ++i) h.board_exits[i] = static_cast<uint8_t>(28 + i);
    h.restart_if_hurt = 32;
    h.time_limit = 0x2133;
    h.last_key = 35;
    h.input_number = 0x2436;
    h.input_length = 38;
    std::strcpy(h.input_text, "typed");
    h.player_dirs = 120;
    std::strcpy(h.bottom_message, "~fHello");
    h.message_timer = 202;
    // A signed byte: -3 must appear as 0xFD at offset 203, and likewise volume_step's -8 as 0xF8
    // at 218.
    h.lazer_phase = -3;
    h.message_row = 204;
    h.message_column = 205;
    h.scroll_offset_x = 0x0206;
    h.scroll_offset_y = 0x0208;
    h.locked_view_x = 0x0210;
    h.locked_view_y = -1;
    h.player_lock_ns = 214;
    h.player_lock_ew = 215;
    h.player_lock_attack = 216;
    h.music_volume = 217;
    h.volume_step = -8;
    h.volume_target = 219;

    std::vector<uint8_t> b(BOARD_HEADER_SIZE);
    ByteWriter w(b);
    write_board_header(w, h);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.position(), 220u);
    EXPECT_EQ(b[0], 'T');
    EXPECT_EQ(b[8], 0);
    // Covers the viewport, the flags, the four exits and restart_if_hurt in one run. The 16-bit
    // time limit that follows ends the pattern.
    for (int off = 13; off <= 32; ++off) EXPECT_EQ(b[off], off) << "offset " << off;
    EXPECT_EQ(at16(b, 33), 0x2133);
    EXPECT_EQ(b[35], 35);
    EXPECT_EQ(at16(b, 36), 0x2436);
    EXPECT_EQ(b[38], 38);
    EXPECT_EQ(b[39], 't');
    EXPECT_EQ(b[120], 120);
    EXPECT_EQ(b[121], '~');
    EXPECT_EQ(b[202], 202);
    EXPECT_EQ(b[203], 0xFD);
    EXPECT_EQ(b[204], 204);
    EXPECT_EQ(b[205], 205);
    EXPECT_EQ(at16(b, 206), 0x0206);
    EXPECT_EQ(at16(b, 208), 0x0208);
    EXPECT_EQ(at16(b, 210), 0x0210);
    EXPECT_EQ(at16(b, 212), 0xFFFF);
    EXPECT_EQ(b[214], 214);
    EXPECT_EQ(b[215], 215);
    EXPECT_EQ(b[216], 216);
    EXPECT_EQ(b[217], 217);
    EXPECT_EQ(b[218], 0xF8);
    EXPECT_EQ(b[219], 219);

    // The second pass compares whole buffers, so it also covers the text bytes that are not
    // checked one by one above.
    BoardHeader back;
    ByteReader r(b);
    read_board_header(r, back);
    ASSERT_TRUE(r.ok());
    std::vector<uint8_t> again(BOARD_HEADER_SIZE);
    ByteWriter w2(again);
    write_board_header(w2, back);
    EXPECT_EQ(again, b);
}

}  // namespace
}  // namespace kw
