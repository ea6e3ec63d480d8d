// What a command handler outside the interpreter's own unit sees of the turn
// it runs in: the robot, its turn position, the turn's flags and `blocked`,
// the REL frame and the line's parameters. The interpreter builds one for
// each such command from its turn state; the references write straight back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "robot/counters.h"
#include "robot/interpreter.h"
#include "robot/program_format.h"

namespace kw {

struct Context;
struct RobotRecord;
struct World;

struct CommandTurn {
    Context& ctx;
    World& world;
    int slot;
    RobotRecord& robot;
    bool board_robot;
    int& x;
    int& y;
    bool& end_turn_after;
    bool& board_changed;
    bool& jumped;
    std::array<uint8_t, 4>& blocked;
    uint8_t rel_first;
    uint8_t rel_middle;
    uint8_t rel_last;
    size_t start;
    uint8_t command;
    std::span<const RawParam> params;
    // The label loop guard: the position of the last label passed (-1 none).
    int& last_label;

    std::optional<RawParam> param(int k) const;
    std::string_view string_param(int k) const;
    // The value of parameter k by its kind in the command's template: a
    // counter where one may stand, the immediate otherwise (0 when missing).
    int16_t value(int k) const;
    // The 16-bit immediate of parameter k (0 for a string or a missing one):
    // directions, things and params, which never name counters.
    uint16_t raw(int k) const;
    ExpandedText expanded(int k) const;
    // A jump: the label delivered to the robot itself, its lock ignored.
    void jump(std::string_view label);
    // Commands that change counters or items let the same label be passed
    // again without ending the turn.
    void reset_loop_guard() { last_label = -1; }
};

using FamilyHandler = Outcome (*)(CommandTurn&);

}  // namespace kw
