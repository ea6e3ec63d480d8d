// The robot editor's files from outside: the first byte picks the reader.
// Even: the bytes are a clipboard file, read as Paste reads it; every line it
// hands on must be whole and framed, and its text must assemble back to its
// bytes (lines with an item past the last, which print INVALID, aside). Odd: the bytes are a
// program text file, read a line at a time as Import reads it; no line may hold a line end or run
// past its limit, and the reader may never give more characters than the file holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/robot_clipboard.h"
#include "platform/files.h"
#include "robot/assembler.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "tests/fuzz/fuzz_owners.h"

namespace {

void check_clipboard(kw::Files& files) {
    const kw::ClipboardLines clip = kw::read_clipboard(files, "FUZZ.CLP");
    if (!clip.opened) std::abort();
    std::vector<uint8_t> program = {kw::PROGRAM_START};
    program.insert(program.end(), clip.bytes.begin(), clip.bytes.end());
    program.push_back(kw::PROGRAM_END);
    if (!kw::check_program(program).ok()) std::abort();
    const kw::RobotProgram p(program);
    kw::AssembledLine again;
    for (size_t at = kw::FIRST_LINE; !p.is_end(at); at = p.next_line(at)) {
        const std::span<const uint8_t> line = p.line(at).bytes();
        const std::string text = kw::disassemble_line(line);
        // An item past the last prints as INVALID, which reads back as nothing.
        if (text.find("INVALID") != std::string::npos) continue;
        if (!kw::try_assemble_line(text, again)) std::abort();
        if (!std::equal(line.begin(), line.end(), again.bytes.begin(),
                        again.bytes.begin() + static_cast<long>(again.size)))
            std::abort();
    }
}

void check_text(kw::Files& files, size_t size) {
    kw::File in = files.open("FUZZ.TXT", kw::OpenMode::READ);
    if (!in.is_open()) std::abort();
    kw::TextLineReader reader(in);
    kw::TextLineReader::Line line;
    size_t characters = 0;
    bool ended = false;
    while (reader.next(line)) {
        if (ended) std::abort();  // nothing follows the line the file ended in
        ended = line.at_end_of_file;
        if (line.text.size() > kw::MAX_IMPORT_LINE) std::abort();
        if (line.text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
        characters += line.text.size();
        if (characters > size) std::abort();
        kw::AssembledLine assembled;
        if (!line.too_long && kw::try_assemble_line(line.text, assembled)) {
            std::vector<uint8_t> one = {kw::PROGRAM_START};
            one.insert(one.end(), assembled.bytes.begin(),
                       assembled.bytes.begin() + static_cast<long>(assembled.size));
            one.push_back(kw::PROGRAM_END);
            if (!kw::check_program(one).ok()) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kw::fuzz::ScratchDirectory dir;
    kw::Files files;
    if (dir.path().empty() || !files.set_current_directory(dir.path())) return 0;
    const bool clipboard = (data[0] & 1) == 0;
    {
        kw::File f = files.create(clipboard ? "FUZZ.CLP" : "FUZZ.TXT");
        if (!f.is_open() || !f.write({data + 1, size - 1})) return 0;
    }
    if (clipboard) {
        check_clipboard(files);
    } else {
        check_text(files, size - 1);
    }
    return 0;
}
