// Module files as the music code meets them: telling the kit's own format
// from the common four- and eight-channel tracker files (and their family of
// 1..32 channels) and from everything else, and converting a tracker file
// into the kit's format, field by field, so that the kit plays it with the
// same channels, orders, patterns, samples, loops and effects.
//
// Module files come from worlds: every count is checked against the bytes
// that are there, and a file that cannot hold what it claims is not a module.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kw {

enum class ModuleKind : uint8_t {
    NOT_A_MODULE,
    KIT_FORMAT,  // "GDM" and the byte 254: loaded as it is
    TRACKER,     // the family with a signature at offset 1080
};

struct ModuleClass {
    ModuleKind kind = ModuleKind::NOT_A_MODULE;
    int channels = 0;  // for TRACKER: 1..32
};

// The kit format's signature and the tracker files' fixed offsets.
constexpr size_t TRACKER_SIGNATURE_AT = 1080;
constexpr size_t TRACKER_PATTERNS_AT = 1084;
constexpr size_t KIT_HEADER_SIZE = 157;
constexpr size_t KIT_SAMPLE_HEADER_SIZE = 62;

// Classifies by the first four bytes and the four at offset 1080; `name` is
// the file's name (a "M.K." file whose name ends in "WOW" has eight channels).
ModuleClass classify_module(std::span<const uint8_t> bytes, std::string_view name);

// The kit-format bytes of a tracker file of `channels` channels; none when
// the file is too short for its header or its patterns.
std::optional<std::vector<uint8_t>> convert_module(std::span<const uint8_t> bytes, int channels);

// The note byte of the kit's format for a tracker period (0: no note): the
// closest of the five octaves' periods, a tie taking the first.
uint8_t period_to_note(uint16_t period);

// A silent module in the kit's format: one channel, one empty pattern, one
// order, one empty sample. The build writes it as the silent module file.
std::vector<uint8_t> silent_module();

}  // namespace kw
