// The robot editor's clipboard and program text files; see robot_clipboard.h.
#include "editor/robot_clipboard.h"

#include "robot/assembler.h"
#include "robot/command_table.h"
#include "robot/disassembler.h"

namespace kw {

// The count has 16 bits, so more than 65535 bytes are refused before a file is created. It is
// stored low byte first: 300 becomes 2C 01.
bool write_clipboard(Files& files, std::string_view path, std::span<const uint8_t> lines) {
    if (lines.size() > 0xFFFF) return false;
    std::string fresh;
    File out = files.create_beside(path, fresh);
    if (!out.is_open()) return false;
    const uint8_t count[2] = {static_cast<uint8_t>(lines.size() & 0xFF),
                              static_cast<uint8_t>(lines.size() >> 8)};
    const bool written = out.write(count) && out.write(lines);
    out.close();
    // The new file is closed before it is renamed or removed. Either failure deletes it and leaves
    // the old clipboard in place.
    if (!written || !files.replace(fresh, path)) {
        (void)files.remove(fresh);
        return false;
    }
    return true;
}

// A line is a length byte, that many bytes and the length again, so length 3 takes 5 bytes. Broken
// framing ends the walk, since the next start is unknown; a well-framed line that does not
// assemble is only skipped.
std::vector<uint8_t> good_lines(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> kept;
    const DisplayOptions plain;
    std::string text;
    AssembledLine line;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = bytes[at];
        // A 0 is the end marker, never a line; a line must close inside.
        if (length == 0 || at + length + 2 > bytes.size()) break;
        if (bytes[at + length + 1] != length) break;
        // A command without a template prints nothing, which is no line.
        const std::span<const uint8_t> framed = bytes.subspan(at, length + 2);
        disassemble_line(framed, plain, text);
        const bool no_text = text.empty() && LineView(framed).command() != CMD_BLANK;
        if (!no_text && try_assemble_line(text, line))
            kept.insert(kept.end(), line.bytes.begin(), line.bytes.begin() + line.size);
        // Advances by the size read, which may differ from the size of the assembled form kept.
        at += length + 2;
    }
    return kept;
}

ClipboardLines read_clipboard(Files& files, std::string_view path) {
    ClipboardLines result;
    File in = files.open(path, OpenMode::READ);
    if (!in.is_open()) return result;
    result.opened = true;
    uint8_t count[2] = {};
    if (in.read(count) != 2) return result;
    const size_t n = count[0] | size_t{count[1]} << 8;
    std::vector<uint8_t> bytes(n);
    // A file shorter than its count leaves only the bytes that were read.
    bytes.resize(in.read(bytes));
    result.bytes = good_lines(bytes);
    return result;
}

void TextLineReader::fill() {
    if (ended_) return;
    size_ = file_.read(buffer_);
    at_ = 0;
    if (size_ == 0) ended_ = true;
}

// Returns a byte as 0 to 255, so -1 can only mean the end; refills the buffer once it is used up.
int TextLineReader::peek() {
    if (at_ >= size_) fill();
    return at_ < size_ ? buffer_[at_] : -1;
}

int TextLineReader::get() {
    const int c = peek();
    if (c >= 0) ++at_;
    return c;
}

bool TextLineReader::next(Line& line) {
    line.text.clear();
    line.too_long = false;
    line.at_end_of_file = false;
    // Checked before a line starts, so a file ending in a line end gives no extra empty line.
    if (peek() < 0) return false;
    while (true) {
        const int c = get();
        if (c < 0) {
            line.at_end_of_file = true;
            return true;
        }
        if (c == '\r' || c == '\n') {
            const int pair = c == '\r' ? '\n' : '\r';
            // Only the opposite character is swallowed: CR LF ends one line, LF LF ends two.
            // peek() finds the pair even across a buffer refill.
            if (peek() == pair) get();
            return true;
        }
        if (c == 0) return true;
        // The rest of an overlong line belongs to it: skipped up to its end.
        if (line.text.size() < MAX_IMPORT_LINE) {
            line.text += static_cast<char>(c);
        } else {
            line.too_long = true;
        }
    }
}

}  // namespace kw
