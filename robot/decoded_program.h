// A robot program's lines decoded once: where each line starts, whether the
// interpreter may run it (framed, with exactly its command's parameters), its
// parameters, and what a line's plain names resolve to (a counter's built-in
// and table entry, a GOTO's label line). Turns read their lines from here
// instead of walking and checking the bytes before every command.
//
// It is derived state kept in RobotMemory beside the program (one per slot,
// the interpreter's) and rebuilt whenever the program's generation, offset or
// length is no longer the one it was built from: ZAP and RESTORE, copying,
// loading, resizing and anything else that takes the program's bytes for
// writing move the generation on. A counter's entry is looked up again when
// the counter table's names generation moves on. Texts are kept as offsets
// into the program, never as pointers, since the page frame may be mapped
// anew between commands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "robot/counters.h"
#include "robot/program_format.h"
#include "world/robot_memory.h"

namespace kw {

struct DecodedParam {
    bool is_string = false;
    // A string with no "&" and at most 80 characters: its expansion is
    // itself, so what it names can be kept.
    bool plain = false;
    uint16_t value = 0;    // an immediate's value
    uint16_t text_at = 0;  // a string's first character, in the program
    uint8_t text_size = 0;
    uint16_t size = 0;    // bytes the parameter takes in the line
    CounterName counter;  // a plain string, classified as a counter name
};

struct DecodedLine {
    bool runnable = false;  // framed, with exactly its template's parameters
    uint8_t command = 0;
    uint8_t param_count = 0;
    uint8_t length = 0;  // L
    uint32_t first_param = 0;
    // A plain first parameter as a label of this program: searched once.
    bool label_looked_up = false;
    uint16_t label_position = 0;  // 0: no such label
};

class DecodedProgram : public DerivedProgram {
public:
    // The line starting at pos, or nullptr when no line of the program's
    // walk from its first line starts there.
    DecodedLine* line_at(size_t pos) {
        if (pos >= index_.size() || index_[pos] < 0) return nullptr;
        return &lines_[static_cast<size_t>(index_[pos])];
    }
    DecodedParam& param(const DecodedLine& line, int k) {
        return params_[line.first_param + static_cast<uint32_t>(k)];
    }
    bool current(const RobotMemory& memory, int slot, uint16_t offset, uint16_t length) const {
        return built_ && generation_ == memory.program_generation(slot) && offset_ == offset &&
               length_ == length;
    }
    void rebuild(std::span<const uint8_t> bytes, uint64_t generation, uint16_t offset,
                 uint16_t length);

private:
    uint64_t generation_ = 0;
    uint16_t offset_ = 0;
    uint16_t length_ = 0;
    bool built_ = false;
    std::vector<int32_t> index_;  // per byte: the line starting there, or -1
    std::vector<DecodedLine> lines_;
    std::vector<DecodedParam> params_;

    friend DecodedProgram& decoded_program(RobotMemory& memory, int slot);
};

// The slot's decoded program, as it is (see current() and rebuild()).
DecodedProgram& decoded_program(RobotMemory& memory, int slot);

// The same, rebuilt first when the program changed.
inline DecodedProgram& current_decoded_program(RobotMemory& memory, int slot, uint16_t offset,
                                               uint16_t length, std::span<const uint8_t> bytes,
                                               DecodedProgram* known = nullptr) {
    DecodedProgram& d = known ? *known : decoded_program(memory, slot);
    if (!d.current(memory, slot, offset, length)) {
        d.rebuild(bytes, memory.program_generation(slot), offset, length);
    }
    return d;
}

// A line the interpreter may run: inside the program, framed (both length
// bytes agree), with exactly the parameters its command's template has,
// filling the line. params receives them (up to MAX_TEMPLATE_PARAMS).
bool decode_program_line(std::span<const uint8_t> program, size_t pos, RawParam* params,
                         int& count);

}  // namespace kw
