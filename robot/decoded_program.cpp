// Decoding a robot program's lines once per change of the program.
#include "robot/decoded_program.h"

#include "robot/command_table.h"

namespace kw {

// On failure count and params may hold the parameters read before the fault, so callers must go by
// the result.
bool decode_program_line(std::span<const uint8_t> program, size_t pos, RawParam* params,
                         int& count) {
    count = 0;
    if (pos + 1 >= program.size()) return false;
    const size_t l = program[pos];
    // A line is its length L, L bytes of command and parameters, then L again, so it takes L + 2
    // bytes. With L = 4, one command byte and a three-byte immediate fit between the two.
    if (l == 0 || pos + l + 2 > program.size() || program[pos + l + 1] != l) return false;
    const uint8_t* line = program.data() + pos;
    const CommandInfo& info = command_info(line[1]);
    const size_t end = l + 1;  // the closing length byte
    size_t at = 2;
    while (at < end) {
        // Tested before the write, this turns away surplus parameters and keeps params within the
        // template's count.
        if (count == info.param_count) return false;
        RawParam& p = params[count++];
        const uint8_t n = line[at];
        if (n == 0) {
            if (end - at < IMMEDIATE_SIZE) return false;
            p.is_string = false;
            p.value = static_cast<uint16_t>(line[at + 1] | (line[at + 2] << 8));
            p.text = {};
            p.size = IMMEDIATE_SIZE;
        } else {
            // The length byte n counts the terminator too: n = 4 holds "ABC" and a NUL, giving a
            // text of 3 characters and a size of 5.
            if (end - at < size_t{n} + 1) return false;
            const char* chars = reinterpret_cast<const char*>(line + at + 1);
            size_t len = 0;
            while (len < size_t{n} - 1 && chars[len] != '\0') ++len;
            p.is_string = true;
            p.value = 0;
            p.text = std::string_view(chars, len);
            p.size = size_t{n} + 1;
        }
        at += p.size;
    }
    return count == info.param_count;
}

// Starting the lists afresh also drops the remembered labels and counter entries, which belonged
// to the old bytes.
void DecodedProgram::rebuild(std::span<const uint8_t> bytes, uint64_t generation, uint16_t offset,
                             uint16_t length) {
    generation_ = generation;
    offset_ = offset;
    length_ = length;
    built_ = true;
    index_.assign(bytes.size(), -1);
    lines_.clear();
    params_.clear();
    const RobotProgram program(bytes);
    std::array<RawParam, MAX_TEMPLATE_PARAMS> raw{};
    for (size_t pos = FIRST_LINE; !program.is_end(pos); pos = program.next_line(pos)) {
        DecodedLine line;
        int count = 0;
        // A line that fails the check is still recorded, without parameters, so line_at finds it
        // with runnable false.
        line.runnable = decode_program_line(bytes, pos, raw.data(), count);
        line.length = bytes[pos];
        line.command = pos + 1 < bytes.size() ? bytes[pos + 1] : 0;
        line.first_param = static_cast<uint32_t>(params_.size());
        if (line.runnable) {
            line.param_count = static_cast<uint8_t>(count);
            for (int k = 0; k < count; ++k) {
                const RawParam& r = raw[static_cast<size_t>(k)];
                DecodedParam p;
                p.is_string = r.is_string;
                p.value = r.value;
                p.size = static_cast<uint16_t>(r.size);
                if (r.is_string) {
                    p.text_at = static_cast<uint16_t>(
                        reinterpret_cast<const uint8_t*>(r.text.data()) - bytes.data());
                    p.text_size = static_cast<uint8_t>(r.text.size());
                    // A longer text would be cut by expand_text, so it is not its own expansion.
                    p.plain = r.text.size() <= EXPANDED_TEXT_MAX &&
                              r.text.find('&') == std::string_view::npos;
                    if (p.plain) classify_counter_name(p.counter, r.text);
                }
                params_.push_back(p);
            }
        }
        // Taken before the push, the size is the index this line is about to get.
        index_[pos] = static_cast<int32_t>(lines_.size());
        lines_.push_back(line);
    }
}

DecodedProgram& decoded_program(RobotMemory& memory, int slot) {
    // The slot's derived state is the interpreter's alone.
    auto* d = static_cast<DecodedProgram*>(memory.derived(slot));
    // A new object is not yet built, so current() reports false and current_decoded_program fills
    // it on first use.
    if (!d) {
        memory.keep_derived(slot, std::make_unique<DecodedProgram>());
        d = static_cast<DecodedProgram*>(memory.derived(slot));
    }
    return *d;
}

}  // namespace kw
