// A help document as the help file holds it, and its lines.
//
// A document is a byte 1, lines each ended by a byte 10, and a byte 0. A line
// is a colour string, or starts with the byte 255 and a kind: "$" a centred
// line, ":" an anchor, ">" a link to an anchor of the same document, "<" a
// link to an anchor of another document ("FILE.HLP:label"). Anchors and links
// carry their label as a length byte, the label and a 0 before their text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

constexpr size_t MAX_HELP_DOCUMENT = 24576;
constexpr uint8_t HELP_DOC_START = 1;
constexpr uint8_t HELP_LINE_END = 10;
constexpr uint8_t HELP_DOC_END = 0;
constexpr uint8_t HELP_MARK = 255;

enum class HelpLineKind : uint8_t { PLAIN, CENTRED, ANCHOR, LINK, FILE_LINK };

struct HelpLine {
    size_t offset = 0;  // of the line's first byte in the document
    HelpLineKind kind = HelpLineKind::PLAIN;
    std::string_view label;     // anchors and links; for a file link the label after ':'
    std::string_view document;  // file links: the document's name
    std::string_view text;      // what is shown (a colour string for plain lines)
};

// The lines of a document. Reads only inside the bytes: a line without its
// end byte ends at the document's end, a label longer than its line is cut.
// Bytes before the leading 1 are not looked at; a document without it has
// its first line at offset 0.
std::vector<HelpLine> parse_help_document(std::span<const uint8_t> doc);

// The line that holds a byte offset (the one starting at or last before it).
size_t line_at_offset(const std::vector<HelpLine>& lines, size_t offset);

// The first anchor whose label matches without regard to case.
std::optional<size_t> find_anchor(const std::vector<HelpLine>& lines, std::string_view label);

bool same_name(std::string_view a, std::string_view b);

// Whether a document has the shape the viewer needs: 1..24576 bytes, the
// leading 1 and the final 0.
bool well_formed_document(std::span<const uint8_t> doc);

}  // namespace kw
