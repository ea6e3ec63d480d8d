// The file chooser: a scrolling list of the files in the current directory
// that match a mask (module files under five masks when there is none),
// world files with their titles, and, when allowed, the subdirectories and
// ".." to move about in. The directory the user moved to stays current when
// a file is chosen, so the caller opens it by its bare name; Esc goes back
// to the directory the chooser started in.
//
// There are no drive letters. Names longer than 12 characters cannot be held
// in the program's name fields and are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/toolkit.h"

namespace kw {

struct Context;

// One entry of the list as it is kept and shown.
constexpr int FILE_ENTRY_SIZE = 40;
constexpr int FILE_LIST_MAX = 1638;  // entries in a 64-kilobyte block
constexpr int FILE_LIST_MIN = 101;   // fewer than this does not count as room
constexpr int FILE_NAME_MAX = 12;

// 0 when a file was chosen (its name in `name`, zero-terminated; the buffer
// has room for 13 bytes at least), any other value when none was. A missing
// mask lists the module files.
int choose_file(Toolkit& tk, Context& ctx, std::optional<std::string_view> mask,
                std::span<char> name, std::string_view title, bool allow_directories);

}  // namespace kw
