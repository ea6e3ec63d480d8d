// Delivering labels.
#include "robot/events.h"

#include <cstring>

#include "robot/program_format.h"
#include "robot/sensors.h"
#include "world/context.h"
#include "world/counter_table.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw {
namespace {

// Delivers a label by searching the receiver's program for a label line of that name and moving
// its program position there. send_label checks slot, lock and program before it calls find_label
// and deliver_label; send_to_robots repeats this for each matching robot. send_builtin_label turns
// an event number into a table row and takes the route for one robot or for all. A position of 0
// means that no label was found.
constexpr uint8_t LABEL_LINE = 106;

struct BuiltinRow {
    std::string_view label;
    bool to_all;
};
// The event's value is the index here, so the rows must keep the order of BuiltinEvent: event 2
// gives INVINCO, which goes to all.
constexpr BuiltinRow BUILTINS[] = {
    {"TOUCH", false},      {"BOMBED", false},      {"INVINCO", true},    {"PUSHED", false},
    {"PLAYERSHOT", false}, {"NEUTRALSHOT", false}, {"ENEMYSHOT", false}, {"PLAYERHIT", true},
    {"LAZER", false},      {"SPITFIRE", false},    {"JUSTLOADED", true}, {"JUSTENTERED", true},
    {"GOOPTOUCHED", true}, {"PLAYERHURT", true},
};

std::string_view robot_name(const RobotRecord& r) {
    return std::string_view(r.name, strnlen(r.name, NAME_FIELD - 1));
}

}  // namespace

size_t find_label(Context& ctx, int slot, std::string_view name) {
    if (!ctx.memory || slot < 0 || slot >= ROBOT_SLOTS) return 0;
    const RobotRecord& r = ctx.world->board.robots[static_cast<size_t>(slot)];
    if (r.program_length <= EMPTY_PROGRAM_SIZE) return 0;
    const MemoryHalf before = ctx.memory->selected_half();
    const RobotProgram program(ctx.memory->program_view(slot));
    const std::span<const uint8_t> bytes = program.bytes();
    size_t found = 0;
    // The first match in program order wins. A zapped label has another command byte and is passed
    // over, so the next one of the same name takes its place.
    for (size_t pos = FIRST_LINE; !program.is_end(pos); pos = program.next_line(pos)) {
        // Only label lines count; their first parameter is read in place.
        if (pos + 2 >= bytes.size() || bytes[pos + 1] != LABEL_LINE) continue;
        const LineView line = program.line(pos);
        const std::optional<RawParam> p = line.param(1);
        if (p && p->is_string && counter_name_equal(p->text, name)) {
            found = pos;
            break;
        }
    }
    if (ctx.memory->selected_half() != before) ctx.memory->select_half(before);
    return found;
}

int send_label(Context& ctx, int slot, std::string_view label, bool ignore_lock) {
    if (slot < 0 || slot >= ROBOT_SLOTS) return LABEL_MISSING;
    RobotRecord& r = ctx.world->board.robots[static_cast<size_t>(slot)];
    // The lock is tested before the search, so a locked robot answers LABEL_LOCKED even when it
    // has no such label.
    if (r.locked && !ignore_lock) return LABEL_LOCKED;
    if (r.program_length <= EMPTY_PROGRAM_SIZE) return LABEL_MISSING;
    const size_t pos = find_label(ctx, slot, label);
    if (pos == 0) return LABEL_MISSING;
    deliver_label(r, pos);
    return LABEL_DELIVERED;
}

void deliver_label(RobotRecord& r, size_t pos) {
    r.program_position = static_cast<uint16_t>(pos);
    r.command_progress = 0;
    // One short of the cycle, so the robot's next first pass runs it without more waiting: with
    // cycle 4 the count becomes 3, and run_robot raises it to 4.
    r.cycle_count = static_cast<uint8_t>(r.cycle - 1);
    if (r.status == 1) r.status = 2;
}

void send_to_robots(Context& ctx, std::string_view name, std::string_view label, bool ignore_lock) {
    World& w = *ctx.world;
    const bool all = counter_name_equal(name, "ALL");
    for (int slot = 1; slot < ROBOT_SLOTS; ++slot) {
        const RobotRecord& r = w.board.robots[static_cast<size_t>(slot)];
        if (!r.used) continue;
        if (all || counter_name_equal(robot_name(r), name)) {
            // A robot that sends to its own name or to ALL is not left out; command_loop then sees
            // its moved position as a jump.
            send_label(ctx, slot, label, ignore_lock);
        }
    }
    // The label is a command to the sensors of that name too.
    sensor_command(ctx, name, label);
}

std::string_view builtin_label(BuiltinEvent event) {
    return event < std::size(BUILTINS) ? BUILTINS[event].label : std::string_view();
}

bool builtin_to_all(BuiltinEvent event) {
    return event < std::size(BUILTINS) && BUILTINS[event].to_all;
}

int send_builtin_label(Context& ctx, int slot, BuiltinEvent event) {
    if (event >= std::size(BUILTINS)) return LABEL_MISSING;
    if (builtin_to_all(event)) {
        send_to_robots(ctx, "ALL", builtin_label(event), false);
        return LABEL_DELIVERED;
    }
    // A cell whose parameter names no used board robot tells nobody.
    if (slot < 1 || slot >= GLOBAL_ROBOT ||
        !ctx.world->board.robots[static_cast<size_t>(slot)].used) {
        return LABEL_MISSING;
    }
    int result = send_label(ctx, slot, builtin_label(event), false);
    const bool shot =
        event == EVENT_PLAYERSHOT || event == EVENT_NEUTRALSHOT || event == EVENT_ENEMYSHOT;
    // The second try also follows LABEL_LOCKED, where the same lock refuses it again.
    if (shot && result != LABEL_DELIVERED) result = send_label(ctx, slot, "SHOT", false);
    return result;
}

}  // namespace kw
