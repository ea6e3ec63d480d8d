// Sensors steered by robots: a label sent by name (or to ALL) is also a
// command to the sensors of that name, in a small language of its own: a
// one-letter direction moves the sensor, DIE deletes it, CHAR and COLOR
// change its look. The events a sensor reports to its robot (the player
// stepping on it, a push) come through the engine's sensor_event hook.
#pragma once

#include <string_view>

namespace kw {

struct Context;

// Applies the label to every used sensor of the name ("ALL": every one);
// a label that is no sensor command does nothing.
void sensor_command(Context& ctx, std::string_view name, std::string_view label);

// Tells the robot the sensor in slot reports to of an event.
void sensor_event(Context& ctx, int slot, std::string_view label);

}  // namespace kw
