// The help compiler's reading of a source document; see help_source.h.
#include "help/help_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "help/help_document.h"
#include "robot/command_table_data.h"

namespace kw {
namespace {

// Turns the text of one help document into the bytes of its compiled form, and builds the command
// syntax lines that such a text can quote. The compiler walks the source once: directives change
// what is pending or open, or add syntax lines, and other lines become records appended to one
// byte vector. A topic waits in a list until the next line is written and then takes that line's
// offset. Mistakes are collected as faults and the walk goes on, so a caller has to look at the
// faults before using the bytes.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text with its escapes turned into bytes; false on a broken escape.
bool unescape(std::string_view text, std::string& out) {
    // Cleared first, so a caller can pass a used string. After a failure it holds what was decoded
    // before the broken escape.
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) return false;
        if (text[i + 1] == 'x') {
            // Both digits must be inside the text: "\x4" at its end fails here, while "\x41" gives
            // 4 * 16 + 1 = 65.
            if (i + 3 >= text.size()) return false;
            const int hi = hex_digit(text[i + 2]);
            const int lo = hex_digit(text[i + 3]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            // Steps over the "x" and the two digits; the loop's own increment steps over the last
            // of them.
            i += 3;
        } else {
            out += text[++i];
        }
    }
    return true;
}

bool is_three_digits(std::string_view s) {
    // The casts matter: isdigit is undefined for a negative char, which a byte above 127 can be.
    return s.size() == 3 && std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::isdigit(static_cast<unsigned char>(s[1])) &&
           std::isdigit(static_cast<unsigned char>(s[2]));
}

// A command's notation as the help shows it: the parameters by short names,
// so that the longest commands fit the window.
std::string short_notation(std::string_view notation) {
    // Each name includes its closing brace, so none is the start of another and the order of the
    // rows does not matter.
    static constexpr std::pair<std::string_view, std::string_view> SHORT[] = {
        {"{number}", "n"},   {"{string}", "\"text\""}, {"{char}", "char"}, {"{color}", "color"},
        {"{dir}", "dir"},    {"{thing}", "thing"},     {"{param}", "p"},   {"{item}", "item"},
        {"{equality}", "="}, {"{condition}", "cond"},
    };
    std::string out;
    size_t i = 0;
    while (i < notation.size()) {
        bool replaced = false;
        for (const auto& [from, to] : SHORT)
            if (notation.substr(i).starts_with(from)) {
                out += to;
                i += from.size();
                replaced = true;
                break;
            }
        // Anything else, an unlisted "{...}" too, is copied one character at a time, so the index
        // moves on in every round.
        if (!replaced) out += notation[i++];
    }
    return out;
}

std::optional<std::string_view> notation_of(unsigned number) {
    // Rows without a notation are passed over, so a number found only on such rows counts as
    // unknown.
    for (const command_table_detail::CommandRow& row : command_table_detail::ROWS)
        if (row.number == number && !row.notation.empty()) return row.notation;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> command_syntax_lines() {
    std::vector<std::string> lines;
    for (const command_table_detail::CommandRow& row : command_table_detail::ROWS)
        if (!row.notation.empty()) lines.push_back(short_notation(row.notation));
    // Sorting has to come first, as std::unique drops only equal neighbours.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::string command_syntax(unsigned number) {
    const std::optional<std::string_view> n = notation_of(number);
    return n ? short_notation(*n) : std::string();
}

std::string help_document_name(std::string_view file_name) {
    std::string name(file_name);
    if (const size_t slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    // The extension runs from the first dot, and only ".txt" or ".TXT" is dropped.
    // "docs/intro.txt" becomes "intro", gains ".HLP" because no dot is left, and ends as
    // "INTRO.HLP"; "intro.hlp" keeps its own extension.
    const size_t dot = name.find('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (dot != std::string::npos && (ext == ".txt" || ext == ".TXT")) name = name.substr(0, dot);
    if (name.find('.') == std::string::npos) name += ".HLP";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

CompiledHelpDocument compile_help_source(std::string_view name, std::string_view source) {
    CompiledHelpDocument doc;
    doc.name = help_document_name(name);
    doc.bytes.push_back(HELP_DOC_START);
    std::vector<uint16_t> pending_topics;
    // Points into doc.examples. Growing that vector could leave it dangling, so the one place that
    // adds an example sets it again at once.
    HelpSourceExample* example = nullptr;
    int line_no = 0;
    size_t pos = 0;
    auto fault = [&](std::string what) { doc.faults.push_back({line_no, std::move(what)}); };
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        // Moves past the line end. For "a\n" this gives 2, the size, so a final newline does not
        // start an extra empty line.
        pos = end + 1;
        ++line_no;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        // Directives are looked for before the example check, so that "%end" can close an example.
        // A program line starting with "%" is therefore read as a directive as well.
        if (!raw.empty() && raw[0] == '%') {
            std::string_view rest = raw.substr(1);
            if (rest.starts_with("topic ")) {
                std::string_view num = rest.substr(6);
                unsigned value = 0;
                auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
                // The number must fill the rest of the line: from_chars skips no spaces, and "91x"
                // stops short of the end. 70000 parses but does not fit the 16-bit topic.
                if (ec != std::errc() || ptr != num.data() + num.size() || value > 65535)
                    fault("a topic is a number 0..65535");
                else pending_topics.push_back(static_cast<uint16_t>(value));
            } else if (rest.starts_with("syntax ") || rest == "commands") {
                std::vector<std::string> shown;
                if (rest == "commands") {
                    shown = command_syntax_lines();
                } else {
                    std::string_view num = rest.substr(7);
                    unsigned value = 0;
                    auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
                    if (ec != std::errc() || ptr != num.data() + num.size() ||
                        !notation_of(value)) {
                        fault("no command of that number");
                        // Nothing is written for this line, so topics already pending wait for the
                        // next one that is.
                        continue;
                    }
                    shown.push_back(command_syntax(value));
                }
                for (const std::string& line : shown) {
                    const uint32_t offset = static_cast<uint32_t>(doc.bytes.size());
                    // With "%commands" the first syntax line takes the pending topics; the list is
                    // then empty for the others.
                    for (uint16_t t : pending_topics) doc.topics.push_back({t, offset, line_no});
                    pending_topics.clear();
                    doc.bytes.push_back(' ');
                    doc.bytes.push_back(' ');
                    doc.bytes.push_back('~');
                    doc.bytes.push_back('f');
                    doc.bytes.insert(doc.bytes.end(), line.begin(), line.end());
                    doc.bytes.push_back(HELP_LINE_END);
                    doc.source_lines.push_back(line_no);
                }
            } else if (rest == "example") {
                // The outer example is not resumed: the new one takes over, and the next "%end"
                // closes it.
                if (example) fault("an example inside an example");
                doc.examples.push_back({line_no + 1, {}});
                example = &doc.examples.back();
            } else if (rest == "end") {
                if (!example) fault("%end without %example");
                example = nullptr;
            } else if (!rest.empty() && rest[0] != ' ') {
                fault("unknown directive");
            }
            continue;
        }

        std::vector<uint8_t> line;
        std::string label;
        std::string text;
        auto marked = [&](char kind, std::string_view body) {
            // The bar is sought before escapes are decoded, so a label can hold a "|" only as
            // "\x7C".
            const size_t bar = body.find('|');
            if (bar == std::string_view::npos) {
                fault("a label ends with '|'");
                return false;
            }
            if (!unescape(body.substr(0, bar), label) || !unescape(body.substr(bar + 1), text)) {
                fault("a broken escape");
                return false;
            }
            // Measured after decoding, since the length has to fit the single byte written below.
            if (label.empty() || label.size() > 255) {
                fault("a label of 1..255 characters");
                return false;
            }
            if (kind == '<' && (label.find(':') == std::string::npos || label[0] == ':')) {
                fault("a link to another document is FILE:label");
                return false;
            }
            // The record is mark, kind, label length, label, 0, text. ":091|Play" becomes the
            // mark, ':', 3, "091", 0, "Play".
            line = {HELP_MARK, static_cast<uint8_t>(kind), static_cast<uint8_t>(label.size())};
            line.insert(line.end(), label.begin(), label.end());
            line.push_back(0);
            line.insert(line.end(), text.begin(), text.end());
            return true;
        };
        const char first = raw.empty() ? '\0' : raw[0];
        // Tested before the markup characters, so a program line starting with "$" or ":" stays as
        // typed, backslashes included.
        if (example) {
            line.assign(raw.begin(), raw.end());
            example->program.emplace_back(raw);
        } else if (first == '$') {
            // Unlike a bad label, a broken escape here still leaves a line in the output, cut off
            // where decoding stopped.
            if (!unescape(raw.substr(1), text)) fault("a broken escape");
            line = {HELP_MARK, '$'};
            line.insert(line.end(), text.begin(), text.end());
        } else if (first == ':' || first == '>' || first == '<') {
            if (!marked(first, raw.substr(1))) continue;
            // The search keeps "%topic 91" followed by ":091|..." from placing topic 91 twice on
            // one line. Three digits give at most 999, so neither stoi nor the narrowing can fail.
            if (first == ':' && is_three_digits(label) &&
                std::find(pending_topics.begin(), pending_topics.end(), std::stoi(label)) ==
                    pending_topics.end())
                pending_topics.push_back(static_cast<uint16_t>(std::stoi(label)));
        } else {
            if (!unescape(raw, text)) fault("a broken escape");
            line.assign(text.begin(), text.end());
        }
        // A marked line is checked by its text and label, not its whole record, whose own bytes
        // would raise false faults: the 0 after the label, or a length byte of 10 for a
        // ten-character label.
        const std::string_view shown =
            line.size() > 2 && line[0] == HELP_MARK
                ? std::string_view(text)
                : std::string_view(reinterpret_cast<const char*>(line.data()), line.size());
        if (shown.find('\0') != std::string_view::npos ||
            shown.find('\n') != std::string_view::npos || label.find('\0') != std::string::npos ||
            label.find('\n') != std::string::npos)
            fault("the bytes 0 and 10 end lines and documents");
        // Taken before the line is appended, so it is the offset of the line's first byte.
        const uint32_t offset = static_cast<uint32_t>(doc.bytes.size());
        for (uint16_t t : pending_topics) doc.topics.push_back({t, offset, line_no});
        pending_topics.clear();
        doc.bytes.insert(doc.bytes.end(), line.begin(), line.end());
        doc.bytes.push_back(HELP_LINE_END);
        doc.source_lines.push_back(line_no);
    }
    if (example) fault("%example without %end");
    if (!pending_topics.empty()) fault("a topic with no line after it");
    doc.bytes.push_back(HELP_DOC_END);
    return doc;
}

}  // namespace kw
