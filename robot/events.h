// Labels delivered to robots: by the robot itself (jumps), by one robot to
// others by name or to ALL (SEND), and by the engine when something happens
// to a robot or to the player (the built-in labels TOUCH, BOMBED, SHOT, ...).
// Delivering moves the receiver's program position to its first label line
// of that name (case-insensitive, in full) and, when it was idle, wakes it for
// the second pass of the cycle; it never runs the receiver.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/engine.h"

namespace kw {

struct Context;
struct RobotRecord;

enum LabelResult : uint8_t {
    LABEL_DELIVERED = 0,
    LABEL_LOCKED = 1,   // refused by the receiver's lock
    LABEL_MISSING = 2,  // no such label, or no program
};

// The position of the first line ":" with that name in the robot's program,
// or 0. The robot memory half selected before is selected again.
size_t find_label(Context& ctx, int slot, std::string_view name);

int send_label(Context& ctx, int slot, std::string_view label, bool ignore_lock);
// The delivery itself, to the label line at pos (found before).
void deliver_label(RobotRecord& r, size_t pos);

// To every used robot 1..200 ("ALL", in any case) or to those whose name
// matches, in slot order.
void send_to_robots(Context& ctx, std::string_view name, std::string_view label, bool ignore_lock);

// The label of a built-in event, and whether it goes to all robots.
std::string_view builtin_label(BuiltinEvent event);
bool builtin_to_all(BuiltinEvent event);

// Tells the robot in slot (or, for the events sent to all, every robot) of an
// event, with the receivers' locks. The shots fall back to "SHOT" when their
// own label is not delivered. The result is send_label's for single-robot
// events, LABEL_DELIVERED for the others.
int send_builtin_label(Context& ctx, int slot, BuiltinEvent event);

}  // namespace kw
