// Code page 437, the character set the text screen's bytes are drawn in by
// default: the Unicode character each byte shows, with the graphic forms of
// the control codes (1 is U+263A, 127 U+2302), and UTF-8 for writing them out.
#pragma once

#include <cstdint>
#include <string>

namespace kw {

// The character code page 437 shows for a byte; 0 gives U+0000 and 255
// U+00A0 (a no-break space).
char32_t unicode_of_cp437(uint8_t byte);

void append_utf8(std::string& out, char32_t c);

}  // namespace kw
