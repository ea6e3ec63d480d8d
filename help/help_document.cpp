// Help documents and their lines; see help_document.h.
#include "help/help_document.h"

#include <algorithm>

namespace kw {
namespace {

// Splits the bytes of a help document into lines and finds lines by offset or by anchor label.
// parse_help_document does the work in one pass, and the two lookups run over the list it returns.
// The lines hold views into the document's bytes and no copies, so those bytes must stay alive and
// unchanged while the lines are in use.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view view(std::span<const uint8_t> bytes, size_t from, size_t to) {
    return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

}  // namespace

// Only A..Z are folded; other bytes, those above 127 included, must match exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The empty test guards front() and back(). A single byte cannot be both 1 and 0, so the shortest
// document that passes has two bytes.
bool well_formed_document(std::span<const uint8_t> doc) {
    return !doc.empty() && doc.size() <= MAX_HELP_DOCUMENT && doc.front() == HELP_DOC_START &&
           doc.back() == HELP_DOC_END;
}

std::vector<HelpLine> parse_help_document(std::span<const uint8_t> doc) {
    std::vector<HelpLine> lines;
    size_t pos = (!doc.empty() && doc[0] == HELP_DOC_START) ? 1 : 0;
    while (pos < doc.size() && doc[pos] != HELP_DOC_END) {
        // A label and the 0 after it belong to the line, whatever bytes they hold.
        size_t end = pos;
        // Skips the label before looking for the line's end, since its length byte may be 10 and a
        // 0 follows it. For 1, 255, ":", 3, "abc", 0, "T", 10, 0 the line starts at 1, the search
        // starts at 1+3+3+1 = 8 and stops at 9, leaving "T" as text.
        if (pos + 2 < doc.size() && doc[pos] == HELP_MARK &&
            (doc[pos + 1] == ':' || doc[pos + 1] == '>' || doc[pos + 1] == '<'))
            end = std::min(pos + 3 + doc[pos + 2] + 1, doc.size());
        while (end < doc.size() && doc[end] != HELP_LINE_END && doc[end] != HELP_DOC_END) ++end;
        HelpLine line;
        line.offset = pos;
        line.text = view(doc, pos, end);
        if (end - pos >= 2 && doc[pos] == HELP_MARK) {
            const char kind = static_cast<char>(doc[pos + 1]);
            if (kind == '$') {
                line.kind = HelpLineKind::CENTRED;
                line.text = view(doc, pos + 2, end);
            } else if ((kind == ':' || kind == '>' || kind == '<') && end - pos >= 3) {
                const size_t label_start = pos + 3;
                // Cuts a label whose length byte runs past the document's end, so the view stays
                // inside the bytes.
                const size_t label_end = std::min(label_start + doc[pos + 2], end);
                std::string_view label = view(doc, label_start, label_end);
                // The 0 after the label; a line that lacks it shows from the label's end.
                size_t text_start = label_end;
                if (text_start < end && doc[text_start] == 0) ++text_start;
                line.text = view(doc, text_start, end);
                if (kind == ':') {
                    line.kind = HelpLineKind::ANCHOR;
                    line.label = label;
                } else if (kind == '>') {
                    line.kind = HelpLineKind::LINK;
                    line.label = label;
                } else {
                    line.kind = HelpLineKind::FILE_LINK;
                    // The first colon divides document and label. Without one the whole label
                    // names the document; the separate case is needed because npos + 1 is 0 and
                    // would return the whole label again.
                    const size_t colon = label.find(':');
                    line.document = label.substr(0, colon);
                    line.label = colon == std::string_view::npos ? std::string_view{}
                                                                 : label.substr(colon + 1);
                }
            }
        }
        lines.push_back(line);
        // After the last line's 10 the loop condition meets the final 0, so no empty line is added
        // at the end.
        if (end >= doc.size() || doc[end] == HELP_DOC_END) break;
        pos = end + 1;
    }
    return lines;
}

// Relies on ascending offsets, as the parser yields them. With lines at 1, 9 and 20, offset 12
// gives index 1. An offset before the first line gives 0, and so does an empty list, so check for
// that before indexing.
size_t line_at_offset(const std::vector<HelpLine>& lines, size_t offset) {
    size_t found = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].offset > offset) break;
        found = i;
    }
    return found;
}

std::optional<size_t> find_anchor(const std::vector<HelpLine>& lines, std::string_view label) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == HelpLineKind::ANCHOR && same_name(lines[i].label, label)) return i;
    return std::nullopt;
}

}  // namespace kw
