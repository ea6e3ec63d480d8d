// Worlds as source text: a directory of TOML and text files that diffs and
// merges in version control, turned into a world file and back.
//
//   world.toml                  title, world settings, thing tables, status
//                               counter names, sound effects, the global
//                               robot, the list of board files
//   charset.chr, palette.pal    the character set and palette as raw bytes
//   boards/NNN-name.toml        one board: settings, a legend, text maps of
//                               its layers, its robots, scrolls and sensors
//   robots/BBB-SSS-NAME.kwr     robot programs as program text
//   scrolls/BBB-SSS.txt         scroll texts
//
// docs/world_source.md describes every key. The conversion works on bytes on
// both sides and never touches the world in memory: unpacking parses the
// world file, packing builds one, so that pack(unpack(w)) gives w back byte
// for byte for every world this program writes. Whatever cannot be written as
// text exactly (a board whose bytes are not in the form this program writes,
// a program the disassembler does not print exactly, a scroll with bytes a
// text file cannot hold) is written as raw bytes beside it instead.
//
// Source files are outside input: every mistake is an error naming the file,
// line and column, and a source tree names only files inside its directory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// A source tree in memory: path relative to the tree's directory -> bytes.
using SourceTree = std::map<std::string, std::string>;

// Where a mistake is: file, line and column (from 1; 0 when not known).
struct SourceError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    // "file:line:column: message"
    std::string text() const;
};

struct SourceUnpackOptions {
    std::string password;  // needed for a protected world
};

struct SourceUnpackResult {
    bool ok = false;
    std::string error;  // when not ok
    SourceTree files;
    // Set when the world's bytes are not in the layout this program writes
    // (its parts in another order, gaps between them): the tree holds
    // everything the world holds, but packing it writes the usual layout.
    std::optional<size_t> first_difference;
};

SourceUnpackResult unpack_world_source(std::span<const uint8_t> world_file,
                                       const SourceUnpackOptions& options);

struct SourcePackOptions {
    uint8_t protection_mode = 0;  // 1..3 with a password: the world is protected
    std::string password;
    // The character set a tree without one gets (3584 bytes); empty gives
    // blank glyphs.
    std::vector<uint8_t> default_charset;
};

// Reads a file of the tree by its relative path (already checked to stay
// inside the tree); no value when it is not there.
using SourceReader = std::function<std::optional<std::string>(const std::string& path)>;

// Whether a path named inside a source tree stays inside it: relative, made
// of names of letters, digits, '-', '_' and '.', no "." or ".." part.
bool is_safe_source_path(std::string_view path);

// The world file the tree describes, or the first mistake found.
struct SourcePackResult {
    bool ok = false;
    SourceError error;
    std::vector<uint8_t> bytes;
};

SourcePackResult pack_world_source(const SourceReader& read, const SourcePackOptions& options);

// The file name part of a robot's (or scroll's) source file: the name with
// every character but letters, digits, '-' and '_' written as '_'.
std::string safe_file_name(std::string_view name);

}  // namespace kw
