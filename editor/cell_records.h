// The records that Robot, PushableRobot, Sign, Scroll and Sensor cells own,
// as the editor's cell commands see them: which table a thing's record lives
// in, whether a parameter names one of the board's own slots, clearing the
// record of a cell, and giving a copy of an object a slot of its own. The
// single placement, the fill and the block commands share these, so every
// way of putting an object down keeps one cell per record.
#pragma once

#include <cstdint>
#include <functional>

namespace kw {

struct Context;
class Reporter;

enum class RecordTable { NONE, ROBOT, SCROLL, SENSOR };

RecordTable table_of(int id);
inline bool is_object(int id) {
    return table_of(id) != RecordTable::NONE;
}

// Whether a cell's parameter names a record of the board's own slots (the
// editor's slot 0 and the global robot are never a cell's): robots 1..199,
// scrolls 1..49, sensors 1..19.
bool board_slot(RecordTable table, int slot);

// Clears the record of slot in the table of thing id; slot 0 (the editor's
// own) is cleared too, slots outside the tables are left alone.
void clear_record(Context& ctx, int id, int slot);

// Called before the record of an object on the board is cleared, with the
// object's id and slot, so that the editor can park its buffer when the
// buffer names that record.
using ParkHook = std::function<void(uint8_t id, uint8_t param)>;

// Clears the records of the objects in the level and under layers of a
// cell (board slots only), telling park first.
void clear_cell_records(Context& ctx, int index, const ParkHook& park);

// Takes a free slot of the table of thing id and copies the record of
// source into it. Returns the new slot, or 0 after the report ("No available
// robots" and the like, or "Out of robot memory" when the program or text
// does not fit; the slot taken is then released again).
int copy_object(Context& ctx, Reporter& reporter, int id, int source);

}  // namespace kw
