// What a command handler kept in a unit of its own sees of the turn that runs
// it: the line's parameters, the robot and its position, and the jump. The
// interpreter's table reaches such handlers through one adapter, so that a
// family of commands lives in its own file without knowing the turn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "robot/counters.h"
#include "robot/interpreter.h"

namespace kw {

struct Context;
struct RobotRecord;

class CommandCall {
public:
    virtual ~CommandCall() = default;
    virtual Context& ctx() = 0;
    virtual uint8_t command() const = 0;
    virtual int slot() const = 0;
    virtual RobotRecord& robot() = 0;
    // The robot's cell in this turn (-1, -1 for the global robot).
    virtual int x() const = 0;
    virtual int y() const = 0;
    // The REL frame's mode for a command's single position.
    virtual uint8_t rel_middle() const = 0;
    // Per real direction (north, south, east, west): 1 when blocked.
    virtual std::array<uint8_t, 4> blocked() const = 0;
    // Parameter k (from 1): its value, and a string parameter expanded.
    virtual int16_t value(int k) = 0;
    virtual ExpandedText text(int k) = 0;
    // Jumps to the label in the robot itself.
    virtual void jump(std::string_view label) = 0;
};

}  // namespace kw
