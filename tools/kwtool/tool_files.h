// Whole files as kwtool's commands read and write them (program texts and
// bytes, key scripts, pictures, the state), through the program's own file
// service: names are found as the program finds them, without regard to
// letter case.
//
// A write never leaves a half-written file behind: the bytes go into a new
// file made exclusively beside the target, which then takes the target's name
// in one step; on any failure that file is removed and a file already there
// is left as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kw::tool {

// Whether kwtool reads the file as a saved game rather than a world: its name
// ends in ".SAV", in any case.
bool is_saved_game_name(std::string_view name);

// The bytes of a file, or none when it is not there, is a directory or cannot
// be read to its end.
std::optional<std::vector<uint8_t>> read_whole_file(Files& files, std::string_view path);
std::optional<std::string> read_text_file(Files& files, std::string_view path);

// Makes `path` hold exactly these bytes; false (and nothing left over) when
// it cannot.
[[nodiscard]] bool write_whole_file(Files& files, std::string_view path,
                                    std::span<const uint8_t> bytes);
[[nodiscard]] bool write_text_file(Files& files, std::string_view path, std::string_view text);

}  // namespace kw::tool
