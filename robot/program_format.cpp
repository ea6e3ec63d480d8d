// Walking and building robot program lines.
#include "robot/program_format.h"

#include <algorithm>

#include "robot/command_table.h"

namespace kw {

// A first byte of 0 marks a number, low byte first: 0, 44, 1 reads as 300. Otherwise the byte
// counts what follows, terminator included: 3, 'A', 'B', 0 reads as "AB" with size 4. The text is
// a view into the area, not a copy.
std::optional<RawParam> read_param_at(std::span<const uint8_t> area, size_t at) {
    if (at >= area.size()) return std::nullopt;
    RawParam p;
    uint8_t n = area[at];
    if (n == 0) {
        if (area.size() - at < IMMEDIATE_SIZE) return std::nullopt;
        p.value = static_cast<uint16_t>(area[at + 1] | (area[at + 2] << 8));
        p.size = IMMEDIATE_SIZE;
        return p;
    }
    if (area.size() - at < size_t{n} + 1) return std::nullopt;
    p.is_string = true;
    p.size = size_t{n} + 1;
    const char* chars = reinterpret_cast<const char*>(area.data() + at + 1);
    // The last counted byte is never part of the text, and an earlier zero ends it sooner; the
    // size still covers every counted byte.
    size_t len = 0;
    while (len < size_t{n} - 1 && chars[len] != '\0') ++len;
    p.text = std::string_view(chars, len);
    return p;
}

// The length counts the command and parameters but not the two length bytes around them, hence the
// 2.
bool LineView::well_framed() const {
    uint8_t l = length();
    return l != 0 && bytes_.size() == size_t{l} + 2 && bytes_[l + 1] == l;
}

// Skips the length and command bytes and stops before the trailing length: length 4 leaves bytes 2
// to 4. A short line is clamped to what it has.
std::span<const uint8_t> LineView::param_area() const {
    if (bytes_.size() <= 2) return {};
    size_t end = std::min(bytes_.size(), size_t{length()} + 1);
    if (end <= 2) return {};
    return bytes_.subspan(2, end - 2);
}

// Parameters vary in size, so the k-th, counted from 1, is reached by reading those before it.
std::optional<RawParam> LineView::param(int k) const {
    if (k < 1) return std::nullopt;
    ParamCursor cursor(*this);
    std::optional<RawParam> p;
    for (int i = 0; i < k; ++i) {
        p = cursor.next();
        if (!p) return std::nullopt;
    }
    return p;
}

// Each parameter takes at least two bytes, so the walk always advances; a line with no parameters
// passes.
bool LineView::params_fill_line() const {
    if (!well_framed()) return false;
    std::span<const uint8_t> area = param_area();
    size_t at = 0;
    while (at < area.size()) {
        std::optional<RawParam> p = read_param_at(area, at);
        if (!p) return false;
        at += p->size;
    }
    return true;
}

LineView RobotProgram::line(size_t pos) const {
    if (is_end(pos)) return LineView({});
    return LineView(bytes_.subspan(pos));
}

// At the end the position comes back unchanged, so a loop must test is_end itself. A line of
// length 4 at offset 10 is followed by one at 16.
size_t RobotProgram::next_line(size_t pos) const {
    if (is_end(pos)) return pos;
    return pos + size_t{bytes_[pos]} + 2;
}

std::optional<size_t> RobotProgram::previous_line(size_t pos) const {
    if (pos <= FIRST_LINE || pos > bytes_.size()) return std::nullopt;
    size_t back = size_t{bytes_[pos - 1]} + 2;
    // Tested before subtracting, as the unsigned result could otherwise wrap or fall before the
    // first line.
    if (back > pos - FIRST_LINE) return std::nullopt;
    return pos - back;
}

// An offset inside a line gives the number of the line after it.
int RobotProgram::line_number(size_t offset) const {
    int number = 1;
    size_t pos = FIRST_LINE;
    while (pos < offset && !is_end(pos)) {
        pos = next_line(pos);
        ++number;
    }
    return number;
}

int RobotProgram::line_count() const {
    int count = 0;
    for (size_t pos = FIRST_LINE; !is_end(pos); pos = next_line(pos)) ++count;
    return count;
}

// A string is looked up as a counter only where the kind allows one, else it counts as 0. The
// stored 65535 is -1 for PARAM_NUMBER and 65535 for other kinds.
int param_value(const RawParam& p, uint8_t kind, CounterSource& counters) {
    if (p.is_string) return kind_accepts_counter(kind) ? counters.counter_value(p.text) : 0;
    if (kind == PARAM_NUMBER) return static_cast<int16_t>(p.value);
    return p.value;
}

void LineBuilder::immediate(uint16_t value) {
    // One byte is kept free for the trailing length. A failure sticks: later additions do nothing
    // and finish returns false.
    if (!ok_ || end_ + IMMEDIATE_SIZE > MAX_LINE_SIZE - 1) {
        ok_ = false;
        return;
    }
    bytes_[end_++] = 0;
    bytes_[end_++] = static_cast<uint8_t>(value & 0xFF);
    bytes_[end_++] = static_cast<uint8_t>(value >> 8);
}

void LineBuilder::string(std::string_view text) {
    if (!ok_ || text.size() > MAX_STRING_CHARS || end_ + text.size() + 2 > MAX_LINE_SIZE - 1) {
        ok_ = false;
        return;
    }
    bytes_[end_++] = static_cast<uint8_t>(text.size() + 1);
    for (char c : text) bytes_[end_++] = static_cast<uint8_t>(c);
    bytes_[end_++] = 0;
}

// The length is known only now, so both copies are written here: an end_ of 5 gives length 4 and
// size 6.
bool LineBuilder::finish(size_t max_length) {
    size_t l = end_ - 1;
    if (!ok_ || l > max_length || l > MAX_LINE_LENGTH) {
        ok_ = false;
        size_ = 0;
        return false;
    }
    bytes_[0] = static_cast<uint8_t>(l);
    bytes_[end_] = static_cast<uint8_t>(l);
    size_ = end_ + 1;
    return true;
}

// Checks framing only, not commands or parameters, and stops at the first fault, with lines
// counting the whole lines before it.
ProgramCheck check_program(std::span<const uint8_t> bytes) {
    ProgramCheck check;
    if (bytes.size() < EMPTY_PROGRAM_SIZE) {
        check.fault = ProgramFault::TOO_SHORT;
        return check;
    }
    if (bytes[0] != PROGRAM_START) {
        check.fault = ProgramFault::NO_START_MARKER;
        return check;
    }
    size_t pos = FIRST_LINE;
    while (pos < bytes.size() && bytes[pos] != PROGRAM_END) {
        size_t l = bytes[pos];
        // Comparing with the bytes left keeps the read of the trailing length below inside the
        // program.
        if (l + 2 > bytes.size() - pos) {
            check.fault = ProgramFault::LINE_OVERRUN;
            check.offset = pos;
            return check;
        }
        if (bytes[pos + l + 1] != l) {
            check.fault = ProgramFault::LENGTH_MISMATCH;
            check.offset = pos;
            return check;
        }
        pos += l + 2;
        ++check.lines;
    }
    check.offset = pos;
    if (pos >= bytes.size()) {
        check.fault = ProgramFault::NO_END_MARKER;
    } else if (pos + 1 != bytes.size()) {
        check.fault = ProgramFault::TRAILING_BYTES;
    }
    return check;
}

}  // namespace kw
