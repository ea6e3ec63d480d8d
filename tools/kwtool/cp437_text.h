// Texts of the program (code page 437 bytes) as kwtool writes them: UTF-8 of
// the characters code page 437 draws, so that char 2 is U+263B.
#pragma once

#include <cstddef>
#include <string>

namespace kw::tool {

// A fixed field up to its 0 byte (or its size). The result is always valid
// UTF-8, and the characters code page 437 draws for 1..31 are no control
// characters, so JSON needs no escape for them.
std::string cp437_text(const char* field, size_t size);

}  // namespace kw::tool
