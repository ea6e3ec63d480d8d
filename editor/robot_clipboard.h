// The files of the robot editor: the clipboard that carries a block of whole
// program lines from one robot to another (a 16-bit little-endian byte count,
// then the lines' bytes as they lie in a program), and the program text files
// of export and import (one line of program text per text line).
//
// Both are outside input when read: the clipboard may hold any bytes and a
// text file any length of lines, so the readers here hand on only whole,
// well-framed lines that the assembler makes, and never keep more than one
// text line in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kw {

inline constexpr std::string_view CLIPBOARD_FILE_NAME = "~ROBOCLP.TMP";

// The longest text line an import takes: the longest text a line can print.
constexpr size_t MAX_IMPORT_LINE = 600;

// Writes the clipboard: a new file beside the old one, renamed over it only
// when every byte was written. False (and the old clipboard kept) on failure.
[[nodiscard]] bool write_clipboard(Files& files, std::string_view path,
                                   std::span<const uint8_t> lines);

// What a clipboard file gives to paste.
struct ClipboardLines {
    bool opened = false;         // false: the file is missing or unreadable
    std::vector<uint8_t> bytes;  // the good lines, back to back
};

// Reads the clipboard and keeps, in order, every line that is whole, framed
// and assembles back from its own text (as the assembler makes it). The walk
// stops at the first line that runs past the count or the file.
ClipboardLines read_clipboard(Files& files, std::string_view path);

// Keeps from `bytes` (lines back to back) the lines that are whole, framed and
// assemble from their own text, in their assembled form.
std::vector<uint8_t> good_lines(std::span<const uint8_t> bytes);

// Reads a text file a line at a time: a line ends at CR, LF (a CR LF or LF CR
// pair ends it once), NUL or the end of the file.
class TextLineReader {
public:
    explicit TextLineReader(File& file) : file_(file) {}

    struct Line {
        std::string text;             // at most MAX_IMPORT_LINE characters
        bool too_long = false;        // the line had more; the rest was skipped
        bool at_end_of_file = false;  // no line end followed it
    };

    // The next line; false when the file has no more characters.
    bool next(Line& line);

private:
    int get();
    int peek();
    void fill();

    File& file_;
    std::array<uint8_t, 4096> buffer_{};
    size_t at_ = 0;
    size_t size_ = 0;
    bool ended_ = false;
};

}  // namespace kw
