// The text entry field: one line of text edited in place, used by the
// dialogs' inputs, name prompts, the robots' INPUT box, the scroll editor and
// the password prompt; in its wide form it is the robot editor's line.
//
// The field edits a zero-terminated buffer with room for max_length + 1
// bytes and returns the key that ended it. What ends it depends on the mode;
// the filter decides which typed characters it takes (and changes their
// case). Insert mode and the Alt+C character are the toolkit's and last for
// the whole run.
#pragma once

#include <cstdint>
#include <span>

#include "ui/toolkit.h"

namespace kw {

enum EntryMode : uint8_t {
    ENTRY_ENTER_ONLY = 0,  // only Enter ends it; Esc is refused
    ENTRY_ENTER_ESC = 1,   // Enter or Esc
    ENTRY_HANDS_BACK = 2,  // and every key the field does not use, returned to the caller
};

enum EntryFilter : uint16_t {
    FILTER_UPPER = 1,
    FILTER_LOWER = 2,  // after FILTER_UPPER
    FILTER_NO_DIGITS = 4,
    FILTER_NO_LETTERS = 8,
    FILTER_NO_BLANK = 16,
    FILTER_NO_HIGH = 32,          // 127 and above
    FILTER_NO_WILDCARDS = 64,     // * [ ] > < , | ? = ; " /
    FILTER_NO_PATH = 128,         // : and backslash
    FILTER_NO_PUNCTUATION = 256,  // 33..47, 58..64, 91..96, 123..126
    FILTER_FILE_NAME = 193,
    FILTER_SOUND = 224,
};

// The character a filter turns a typed one into, or 0 when it refuses it.
uint8_t filter_char(uint8_t ch, uint16_t filter);

struct EntryField {
    std::span<char> buffer;  // zero-terminated text; max_length is cut to its size - 1
    int max_length = 0;
    int x = 0;
    int y = 0;
    uint8_t color = 0x07;
    uint8_t mode = ENTRY_ENTER_ESC;
    uint16_t filter = 0;
    bool hidden = false;          // every character shows as "*"
    int* cursor = nullptr;        // the starting cursor position, and the final one
    bool wide = false;            // the robot editor's line
    const char* typed = nullptr;  // characters taken as typed before any key
};

int text_entry(Toolkit& tk, const EntryField& field);

}  // namespace kw
