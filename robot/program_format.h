// The byte form of robot programs. A program is the start marker 0xFF, lines
// back to back, and the end marker 0x00. A line is L, the command number, the
// parameters and L again, so it can be walked in both directions; L counts the
// command byte and the parameters (1..255) and the line takes L + 2 bytes.
// A parameter is either an immediate (0x00, low byte, high byte) or a string
// (n, then n - 1 characters and a 0).
//
// Programs come from world files and the clipboard, so every accessor here
// reads only inside the bytes it was given: a line or parameter that runs past
// them reads as absent, never beyond.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kw {

constexpr uint8_t PROGRAM_START = 0xFF;
constexpr uint8_t PROGRAM_END = 0x00;
constexpr size_t EMPTY_PROGRAM_SIZE = 2;  // FF 00
constexpr size_t FIRST_LINE = 1;
constexpr size_t MAX_LINE_LENGTH = 255;                // the largest L
constexpr size_t MAX_LINE_SIZE = MAX_LINE_LENGTH + 2;  // with both length bytes
constexpr size_t MAX_STRING_CHARS = 254;
constexpr size_t IMMEDIATE_SIZE = 3;

struct RawParam {
    bool is_string = false;
    uint16_t value = 0;     // an immediate's value
    std::string_view text;  // a string's characters (up to its terminator)
    size_t size = 0;        // bytes the parameter takes in the line
};

// Reads the parameter at byte offset `at` of `area`; nothing when the byte at
// `at` is missing or the parameter does not fit.
std::optional<RawParam> read_param_at(std::span<const uint8_t> area, size_t at);

// One line: its bytes from the leading L, clipped to the line's L + 2 bytes.
class LineView {
public:
    explicit LineView(std::span<const uint8_t> bytes) {
        if (!bytes.empty()) bytes_ = bytes.first(std::min(bytes.size(), size_t{bytes[0]} + 2));
    }

    std::span<const uint8_t> bytes() const { return bytes_; }
    // L, or 0 when the bytes are empty (the end marker reads as L 0).
    uint8_t length() const { return bytes_.empty() ? 0 : bytes_[0]; }
    // The command byte; 0 when missing.
    uint8_t command() const { return bytes_.size() > 1 ? bytes_[1] : 0; }
    // True when all L + 2 bytes are there and the closing copy of L matches.
    bool well_framed() const;
    // The parameter bytes: from offset 2 up to the closing L.
    std::span<const uint8_t> param_area() const;
    // Parameter k (from 1).
    std::optional<RawParam> param(int k) const;
    // True when the parameters fill the parameter area exactly.
    bool params_fill_line() const;

private:
    std::span<const uint8_t> bytes_;
};

// Walks parameters in order, as the disassembler and the interpreter read them.
class ParamCursor {
public:
    explicit ParamCursor(const LineView& line) : area_(line.param_area()) {}
    std::optional<RawParam> next() {
        std::optional<RawParam> p = read_param_at(area_, at_);
        if (p) at_ += p->size;
        return p;
    }

private:
    std::span<const uint8_t> area_;
    size_t at_ = 0;
};

// A view over a whole program's bytes (the program_length bytes of a robot).
// Positions are offsets of a line's first byte; position 0 names no line.
class RobotProgram {
public:
    explicit RobotProgram(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::span<const uint8_t> bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    // True at the end marker, and past the program's bytes. A program of
    // fewer than 3 bytes has no room for a line, whatever its bytes are.
    bool is_end(size_t pos) const {
        return pos >= bytes_.size() || bytes_[pos] == PROGRAM_END ||
               bytes_.size() < EMPTY_PROGRAM_SIZE + 1;
    }
    // L of the line at pos; 0 at the end.
    uint8_t line_length(size_t pos) const { return is_end(pos) ? 0 : bytes_[pos]; }
    uint8_t command(size_t pos) const { return line(pos).command(); }
    LineView line(size_t pos) const;
    // The position after the line at pos (pos itself at the end).
    size_t next_line(size_t pos) const;
    // The line before pos; nothing at the first line. The walk stops at
    // position 1, not at a byte 0xFF, so that lines of length 255 are walked
    // too.
    std::optional<size_t> previous_line(size_t pos) const;
    std::optional<RawParam> param(size_t pos, int k) const { return line(pos).param(k); }
    // The number of the line at `offset`, counting the first line as 1; an
    // offset past the last line counts as the line of the end marker.
    int line_number(size_t offset) const;
    // The number of lines before the end marker.
    int line_count() const;

private:
    std::span<const uint8_t> bytes_;
};

// What the interpreter reads a counter name through: the counter unit
// expands counter references in the name, cuts it to 14 characters and gives
// the counter's current value.
class CounterSource {
public:
    virtual ~CounterSource() = default;
    virtual int counter_value(std::string_view name) = 0;
};

// The value of a parameter of the given kind. A number, char or colour held
// as a string is the value of the counter it names; a number immediate is
// signed; every other immediate is its 16-bit value; a string where no counter
// may stand reads as 0.
int param_value(const RawParam& p, uint8_t kind, CounterSource& counters);

// Builds one line: command number, parameters in template order, then framing.
class LineBuilder {
public:
    explicit LineBuilder(uint8_t command) { bytes_[1] = command; }
    void immediate(uint16_t value);
    // Strings hold at most 254 characters; a longer one fails the line.
    void string(std::string_view text);
    // Frames the line; fails when L would exceed max_length.
    bool finish(size_t max_length = MAX_LINE_LENGTH);
    bool ok() const { return ok_; }
    std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }
    size_t size() const { return size_; }

private:
    std::array<uint8_t, MAX_LINE_SIZE + 3> bytes_{};
    size_t end_ = 2;
    size_t size_ = 0;
    bool ok_ = true;
};

// The validating walk for loaders: where the framing of a program breaks.
enum class ProgramFault : uint8_t {
    NONE,
    TOO_SHORT,        // fewer than 2 bytes
    NO_START_MARKER,  // the first byte is not 0xFF
    LINE_OVERRUN,     // a line runs past the program's bytes
    LENGTH_MISMATCH,  // a line's closing length differs from its leading one
    NO_END_MARKER,    // the lines run to the end without the 0x00
    TRAILING_BYTES,   // bytes follow the end marker
};

struct ProgramCheck {
    ProgramFault fault = ProgramFault::NONE;
    size_t offset = 0;  // where the fault was found
    int lines = 0;      // lines walked before it
    bool ok() const { return fault == ProgramFault::NONE; }
};

ProgramCheck check_program(std::span<const uint8_t> bytes);

}  // namespace kw
