// Hostile programs for the robot commands' property tests: random lines of
// chosen commands whose parameters are random numbers (often far out of
// range) or texts from a given list wherever the command takes a text, run
// by a robot on the board and, now and then, by the global robot too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "tests/support/robot_world.h"

namespace kw {

struct HostileLines {
    std::span<const uint8_t> commands;
    std::vector<std::string> texts;
    // Numbers below this bound are the common case; the rest are any 16 bits.
    uint32_t small_bound = 300;
    // Colour parameters get texts too (a counter's name), not only numbers.
    bool colors_as_text = true;
};

// A program of 1..12 lines drawn from lines (a line the format refuses is
// left out), from the start byte to the end byte.
std::vector<uint8_t> hostile_program(std::mt19937& rng, const HostileLines& lines);

// Puts the program on a new robot named "bot" at a random cell and, when
// also_global, on the global robot as well; returns the robot's slot, 0 when
// the board took no robot for it.
inline int add_hostile_robot(test::RobotWorld& rw, std::mt19937& rng,
                             const std::vector<uint8_t>& program, bool also_global) {
    const Board& b = rw.world->board;
    const int s = rw.add_robot(static_cast<int>(rng() % b.header.board_width),
                               static_cast<int>(rng() % b.header.board_height), "end", "bot");
    if (s == 0) return 0;
    const auto size = static_cast<uint32_t>(program.size());
    if (rw.memory.resize_item(ItemKind::ROBOT, s, size) != 0) return 0;
    std::copy(program.begin(), program.end(), rw.memory.program(s).begin());
    // The global robot has no cell, which the commands that look at their
    // robot's position must bear.
    if (also_global && rw.memory.resize_item(ItemKind::ROBOT, GLOBAL_ROBOT, size) == 0) {
        std::copy(program.begin(), program.end(), rw.memory.program(GLOBAL_ROBOT).begin());
        rw.robot(GLOBAL_ROBOT).used = 1;
        rw.robot(GLOBAL_ROBOT).program_position = 1;
    }
    return s;
}

}  // namespace kw
