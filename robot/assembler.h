// Turning one line of robot program text into one program line. The text may
// be loose: words separated by blanks, commas or semicolons, any letter case,
// filler words (TO, AT, THE, ...) added or left out, direction synonyms, and
// parameters recognised by their own form (c1f a colour, p05 a param, $ff and
// -3 numbers, 'x' a char, "..." a string) rather than by their place. The
// tokens are matched against the command templates in command-number order and
// the first that fits gives the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "robot/program_format.h"

namespace kw {

class Reporter;

struct AssembledLine {
    std::array<uint8_t, MAX_LINE_SIZE> bytes{};
    size_t size = 0;  // L + 2
    std::span<const uint8_t> span() const { return {bytes.data(), size}; }
};

// The longest L the assembler makes: 254, so that no new line has the length
// byte 255.
constexpr size_t MAX_ASSEMBLED_LENGTH = 254;

// Assembles without reporting: true and the line, or false when the text
// matches no command (or would make too long a line).
bool try_assemble_line(std::string_view text, AssembledLine& out);

// As the robot editor calls it: 0 and the line, or 1 after showing "Bad robot
// command".
int assemble_line(Reporter& reporter, std::string_view text, AssembledLine& out);

}  // namespace kw
