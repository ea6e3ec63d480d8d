// The fixed-size records of the world model in their stored byte form: robot,
// scroll and sensor records, counter entries and the 220-byte board settings
// block. Stored boards, world files and saved games all write these field by
// field, little-endian, without padding; the in-memory structs of
// world/world.h are never copied out as they lie.
#pragma once

#include "world/little_endian.h"
#include "world/world.h"

namespace kw {

constexpr int BOARD_HEADER_SIZE = 220;

void write_robot(ByteWriter& out, const RobotRecord& robot);
void read_robot(ByteReader& in, RobotRecord& robot);

void write_scroll(ByteWriter& out, const ScrollRecord& scroll);
void read_scroll(ByteReader& in, ScrollRecord& scroll);

void write_sensor(ByteWriter& out, const SensorRecord& sensor);
void read_sensor(ByteReader& in, SensorRecord& sensor);

void write_counter(ByteWriter& out, const CounterEntry& counter);
void read_counter(ByteReader& in, CounterEntry& counter);

// The board settings as a stored board keeps them: everything of the header
// except the shape (stored on its own, first), the two array sizes (derived
// from the shape), the used size (carried by each packed layer) and the
// overlay mode (carried by the overlay block).
void write_board_header(ByteWriter& out, const BoardHeader& header);
void read_board_header(ByteReader& in, BoardHeader& header);

}  // namespace kw
