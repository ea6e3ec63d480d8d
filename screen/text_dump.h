// The text dump: the visible page as the display shows it, written as text
// that tests compare and people read. docs/ui.md describes the format:
// 25 lines of the cells' characters (code page 437 as UTF-8, 80 characters a
// line), an empty line, then 25 lines of the colour bytes as 160 upper-case
// hexadecimal digits; every line ends with a line feed.
//
// The mouse pointer is part of the page (the inverted colour byte of its cell),
// so the dump shows it; the text cursor is the display's own and is not shown.
#pragma once

#include <string>

#include "screen/text_screen.h"

namespace kw {

// The character a cell's byte is written as: code page 437, except that 0 is
// U+2400 and 255 U+00A0, so that every byte has a character of its own.
char32_t dump_char(uint8_t byte);

std::string text_dump(const Page& page);
// The visible page.
std::string text_dump(const TextScreen& screen);

}  // namespace kw
