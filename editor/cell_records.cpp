/*
 * Finds, frees and duplicates the records behind object cells. A cell is tied to its record by its
 * id and parameter: table_of turns the id into a table, and board_slot says whether the parameter
 * is a slot that a cell may own. Both clear_cell_records and copy_object free slots through
 * clear_record, which checks the range again. A caller that overwrites a cell has to clear its
 * records while the old id and parameter are still in place.
 */
#include "editor/cell_records.h"

#include "services/error_box.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/things.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

RecordTable table_of(int id) {
    switch (id) {
        case ROBOT:
        case PUSHABLE_ROBOT: return RecordTable::ROBOT;
        case SIGN:
        case SCROLL: return RecordTable::SCROLL;
        case SENSOR: return RecordTable::SENSOR;
        default: return RecordTable::NONE;
    }
}

bool board_slot(RecordTable table, int slot) {
    switch (table) {
        case RecordTable::ROBOT: return slot >= 1 && slot < GLOBAL_ROBOT;
        case RecordTable::SCROLL: return slot >= 1 && slot < SCROLL_SLOTS;
        case RecordTable::SENSOR: return slot >= 1 && slot < SENSOR_SLOTS;
        case RecordTable::NONE: return false;
    }
    return false;
}

void clear_record(Context& ctx, int id, int slot) {
    // Slot 0 needs its own test because board_slot rejects it for every table. With an id that has
    // no table it reaches the NONE case and does nothing.
    if (slot != 0 && !board_slot(table_of(id), slot)) return;
    switch (table_of(id)) {
        case RecordTable::ROBOT: clear_robot(*ctx.world, *ctx.memory, slot); break;
        case RecordTable::SCROLL: clear_scroll(*ctx.world, *ctx.memory, slot); break;
        case RecordTable::SENSOR: clear_sensor(*ctx.world, slot); break;
        case RecordTable::NONE: break;
    }
}

void clear_cell_records(Context& ctx, int index, const ParkHook& park) {
    Board& b = ctx.world->board;
    if (index < 0 || index >= LAYER_SIZE) return;
    // A robot may stand on a sensor: the under layer owns a record too.
    for (int layer = 0; layer < 2; ++layer) {
        uint8_t id = layer == 0 ? b.level_id[index] : b.under_id[index];
        uint8_t slot = layer == 0 ? b.level_param[index] : b.under_param[index];
        // Without this test a cell with parameter 0 would make clear_record wipe the editor's own
        // slot.
        if (!board_slot(table_of(id), slot)) continue;
        if (park) park(id, slot);
        clear_record(ctx, id, slot);
    }
}

int copy_object(Context& ctx, Reporter& reporter, int id, int source) {
    Board& b = ctx.world->board;
    RecordTable table = table_of(id);
    int slot = 0;
    int failed = 0;
    switch (table) {
        case RecordTable::SENSOR:
            slot = find_free_sensor(b, true);
            if (slot == 0) {
                error_box(reporter, "No available sensors", BOX_ERROR, OPT_OK | OPT_HELP, 0x0801);
                return 0;
            }
            ctx.memory->copy_sensor(slot, source);
            break;
        case RecordTable::ROBOT:
            slot = find_free_robot(b, true);
            if (slot == 0) {
                error_box(reporter, "No available robots", BOX_ERROR, OPT_OK | OPT_HELP, 0x0901);
                return 0;
            }
            failed = ctx.memory->copy_robot(slot, source);
            break;
        case RecordTable::SCROLL:
            slot = find_free_scroll(b, true);
            if (slot == 0) {
                error_box(reporter, "No available scrolls", BOX_ERROR, OPT_OK | OPT_HELP, 0x0A01);
                return 0;
            }
            failed = ctx.memory->copy_scroll(slot, source);
            break;
        // This 0 comes without a report, unlike the failures; copy_block avoids it by testing
        // board_slot first.
        case RecordTable::NONE: return 0;
    }
    if (failed != 0) {
        // Frees the slot taken above, which no cell names yet. Sensors never get here, since their
        // case leaves failed at 0.
        clear_record(ctx, id, slot);
        error_box(reporter, "Out of robot memory", BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_HELP,
                  table == RecordTable::ROBOT ? 0x0502 : 0x0503);
        return 0;
    }
    return slot;
}

}  // namespace kw
