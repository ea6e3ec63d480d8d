// Random boards for property tests of anything that stores boards: a random
// shape, size, overlay mode, settings block and layers made of runs, robots
// with random programs, scrolls with random texts and sensors, in random
// slots. A snapshot holds everything a stored board keeps, for comparing a
// board before storing with the board read back.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace kw {

class RobotMemory;
struct World;

struct RandomBoardLimits {
    int max_robots = 12;
    int max_program = 1500;
    int max_scrolls = 6;
    int max_text = 400;
    int max_sensors = 6;
};

// Fills the current board (cleared first) with random contents.
void make_random_board(World& world, RobotMemory& memory, std::mt19937& rng,
                       const RandomBoardLimits& limits = {});

// The bytes of everything a stored board keeps (record offsets left out).
std::vector<uint8_t> board_snapshot(World& world, RobotMemory& memory);

}  // namespace kw
