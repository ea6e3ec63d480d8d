// Robot programs as text files: one program line per text line, in the form
// disassemble_line prints, each ended by CR LF. This is what the robot
// editor's export writes and its import reads; kwtool's asm and disasm use the
// same form.
//
// Reading splits the text as the import does: a line ends at a CR, an LF or a
// NUL; a CR LF or LF CR pair ends it once; a last line of fewer than two
// characters without a line end is dropped (the stray end of a file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "robot/disassembler.h"
#include "robot/program_format.h"

namespace kw {

class Reporter;

// The longest text line an import takes: as long as the disassembler can
// print, so that every exported line comes back.
constexpr size_t MAX_IMPORT_LINE = MAX_LINE_TEXT;

class TextLineReader {
public:
    explicit TextLineReader(std::string_view text) : text_(text) {}

    enum class Status { LINE, TOO_LONG, END };
    // The next line. TOO_LONG gives the line's first MAX_IMPORT_LINE
    // characters; the rest of it, up to its line end, is skipped.
    Status next(std::string_view& line);
    // The number of the line last returned, from 1.
    int line_number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// The text of every line of a program, first to last.
std::string program_to_text(std::span<const uint8_t> program, const DisplayOptions& options);
// The text of the lines from position `first` to position `last` inclusive;
// a `last` on the end marker writes one empty line for it.
std::string lines_to_text(const RobotProgram& program, size_t first, size_t last,
                          const DisplayOptions& options);

struct RejectedLine {
    int number = 0;  // line number in the text, from 1
    std::string text;
    bool too_long = false;
};

struct TextAssembly {
    std::vector<uint8_t> program;  // FF, the lines, 00
    std::vector<RejectedLine> rejected;
    int lines = 0;  // lines assembled
};

// Assembles a whole text into a program, leaving out (and listing) the lines
// that do not assemble or are too long. For tools: no message box.
TextAssembly text_to_program(std::string_view text);

// Where the robot editor's import puts each assembled line; false stops the
// import (the line did not fit, and the caller has said so).
class ImportSink {
public:
    virtual ~ImportSink() = default;
    virtual bool insert(std::span<const uint8_t> line) = 0;
};

struct ImportResult {
    int inserted = 0;
    bool completed = false;  // the whole text was read
};

// The import as the robot editor runs it: an overlong line shows "Line too
// long to import" (F ends the import, O goes on with the next line); a line
// that does not assemble shows "Bad robot command" and ends the import. Lines
// inserted before an error stay.
ImportResult import_text(std::string_view text, Reporter& reporter, ImportSink& sink);

}  // namespace kw
