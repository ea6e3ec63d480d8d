// Programs to text and back, line by line.
#include "robot/program_text.h"

#include "robot/assembler.h"
#include "services/error_box.h"

namespace kw {

namespace {

// Turns program bytes into CR LF text and text back into program bytes. The two writers step from
// line to line with next_line and let disassemble_line print each one. The two readers share
// TextLineReader, whose position and line number carry over between calls. They differ in what a
// bad line does: text_to_program lists it and goes on, while import_text reports it through the
// Reporter and passes good lines to the sink one at a time.
constexpr bool is_line_end(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

void append_line(std::string& out, std::string_view text) {
    out.append(text);
    out.append("\r\n");
}

}  // namespace

// The view given back points into the reader's own text, so that text must outlive it. On END the
// view is left as it was.
TextLineReader::Status TextLineReader::next(std::string_view& line) {
    if (pos_ >= text_.size()) return Status::END;
    size_t start = pos_;
    size_t end = start;
    while (end < text_.size() && !is_line_end(text_[end])) ++end;
    bool at_eof = end >= text_.size();
    // A final "A" is dropped and a final "AB" is returned. "A" followed by a CR is also returned,
    // because the scan then stops at the CR, before the end of the text.
    if (at_eof && end - start < 2) {
        pos_ = text_.size();
        return Status::END;
    }
    // Step over the line end: one character, or a CR LF / LF CR pair.
    pos_ = end;
    if (pos_ < text_.size()) {
        char c = text_[pos_++];
        // Only a mixed pair counts as one line end, so LF LF gives an empty line between the two.
        if (pos_ < text_.size() &&
            ((c == '\r' && text_[pos_] == '\n') || (c == '\n' && text_[pos_] == '\r')))
            ++pos_;
    }
    // Overlong lines are counted too, which keeps the numbers in step with the text.
    ++number_;
    size_t length = end - start;
    if (length > MAX_IMPORT_LINE) {
        line = text_.substr(start, MAX_IMPORT_LINE);
        return Status::TOO_LONG;
    }
    line = text_.substr(start, length);
    return Status::LINE;
}

std::string program_to_text(std::span<const uint8_t> bytes, const DisplayOptions& options) {
    RobotProgram program(bytes);
    std::string out, text;
    for (size_t pos = FIRST_LINE; !program.is_end(pos); pos = program.next_line(pos)) {
        disassemble_line(program.line(pos).bytes(), options, text);
        append_line(out, text);
    }
    return out;
}

std::string lines_to_text(const RobotProgram& program, size_t first, size_t last,
                          const DisplayOptions& options) {
    std::string out, text;
    for (size_t pos = first; pos <= last; pos = program.next_line(pos)) {
        // next_line returns the end position unchanged, so without this break a last at or past
        // the end marker would loop forever.
        if (program.is_end(pos)) {
            if (pos == last) append_line(out, "");
            break;
        }
        disassemble_line(program.line(pos).bytes(), options, text);
        append_line(out, text);
    }
    return out;
}

TextAssembly text_to_program(std::string_view text) {
    TextAssembly result;
    result.program.push_back(PROGRAM_START);
    TextLineReader reader(text);
    std::string_view line;
    AssembledLine bytes;
    for (;;) {
        TextLineReader::Status status = reader.next(line);
        if (status == TextLineReader::Status::END) break;
        if (status == TextLineReader::Status::TOO_LONG) {
            result.rejected.push_back({reader.line_number(), std::string(line), true});
            continue;
        }
        if (!try_assemble_line(line, bytes)) {
            result.rejected.push_back({reader.line_number(), std::string(line), false});
            continue;
        }
        result.program.insert(result.program.end(), bytes.bytes.begin(),
                              bytes.bytes.begin() + static_cast<long>(bytes.size));
        ++result.lines;
    }
    result.program.push_back(PROGRAM_END);
    return result;
}

ImportResult import_text(std::string_view text, Reporter& reporter, ImportSink& sink) {
    ImportResult result;
    TextLineReader reader(text);
    std::string_view line;
    AssembledLine bytes;
    for (;;) {
        TextLineReader::Status status = reader.next(line);
        if (status == TextLineReader::Status::END) break;
        if (status == TextLineReader::Status::TOO_LONG) {
            uint8_t answer = error_box(reporter, "Line too long to import", BOX_ERROR,
                                       OPT_FAIL | OPT_OK | OPT_HELP, 0x2901);
            // Any answer but OPT_FAIL skips the line and reads on.
            if (answer == OPT_FAIL) return result;
            continue;
        }
        // Leaving here keeps completed false, while inserted still tells how many lines the sink
        // took.
        if (assemble_line(reporter, line, bytes) != 0) return result;
        if (!sink.insert(bytes.span())) return result;
        ++result.inserted;
    }
    result.completed = true;
    return result;
}

}  // namespace kw
