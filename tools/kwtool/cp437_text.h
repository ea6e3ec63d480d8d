// Texts of the program (code page 437 bytes) as kwtool writes them: UTF-8 of
// the characters code page 437 draws, so that char 2 is U+263B.
#pragma once

#include <cstddef>
#include <string>

namespace kw::tool {

// A fixed field up to its 0 byte (or its size). For JSON the text is quoted and
// '"' and '\' are escaped; the characters code page 437 draws for 1..31 need
// no escape.
std::string cp437_text(const char* field, size_t size, bool json);

}  // namespace kw::tool
