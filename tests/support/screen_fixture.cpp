// Expected screens from hand-written fixtures; see screen_fixture.h.
#include "tests/support/screen_fixture.h"

#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kw {
namespace {

constexpr int COLUMNS = 80;
// A dump has ROWS lines of text, an empty line and ROWS lines of colours, 51 in all. The row
// functions below rely on this: colour row 0 is line ROWS + 1 = 26.
constexpr int ROWS = 25;

// Splits UTF-8 into characters (each a string of its bytes).
std::vector<std::string> characters(std::string_view line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The lead byte gives the length: 0xE2 is below 0xF0, so it takes 3 bytes. The line is
        // taken to be valid UTF-8; a sequence cut off at the end gives a shorter last string.
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.emplace_back(line.substr(i, n));
        i += n;
    }
    return out;
}

// "X{n}" repeated, characters as UTF-8 units.
std::vector<std::string> expand(std::string_view line, size_t line_number) {
    std::vector<std::string> chars = characters(line);
    std::vector<std::string> out;
    for (size_t i = 0; i < chars.size(); ++i) {
        // A repeat is "{", digits and "}"; any other "{" is itself.
        if (i + 1 < chars.size() && chars[i + 1] == "{") {
            // For "a{3}b" the digits start at index 2 and close stops at 3, the "}". Three a's go
            // out and i moves to the brace, so the loop goes on with b. "a{0}" gives nothing,
            // while "a{}" and "a{3" are copied as they stand.
            size_t close = i + 2;
            std::string digits;
            while (close < chars.size() && chars[close].size() == 1 &&
                   std::isdigit(static_cast<unsigned char>(chars[close][0])))
                digits += chars[close++];
            if (close < chars.size() && chars[close] == "}" && !digits.empty()) {
                out.insert(out.end(), std::stoul(digits), chars[i]);
                i = close;
                continue;
            }
        }
        out.push_back(chars[i]);
    }
    // The width is checked after the repeats are expanded and in characters, not bytes. Shorter
    // lines pass, and the caller pads them.
    if (out.size() > COLUMNS)
        throw std::runtime_error("fixture line " + std::to_string(line_number) + ": " +
                                 std::to_string(out.size()) + " columns");
    return out;
}

std::vector<std::string> dump_lines(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

// Reads the fixture in three parts, head, text and colours, and only then builds the dump. Empty
// lines and lines starting with "#" are skipped in the head alone; later they count as rows. Lines
// keep their numbers so that errors found while building can still name them.
std::string fixture_dump_text(std::string_view fixture) {
    std::istringstream in{std::string(fixture)};
    std::string line;
    size_t number = 0;
    std::map<std::string, std::string> legend;
    std::string first_key;
    std::vector<std::pair<size_t, std::string>> text_lines;
    std::vector<std::pair<size_t, std::string>> color_lines;
    enum { HEAD, TEXT, COLORS } part = HEAD;
    while (std::getline(in, line)) {
        ++number;
        if (part == HEAD) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("legend ", 0) == 0) {
                std::istringstream words(line.substr(7));
                std::string word;
                while (words >> word) {
                    // An entry such as "a=1f" is a key of one byte, "=" and two characters of
                    // colour. Those two characters are copied into the dump unchecked.
                    if (word.size() != 4 || word[1] != '=')
                        throw std::runtime_error("fixture line " + std::to_string(number) +
                                                 ": legend entry " + word);
                    std::string key = word.substr(0, 1);
                    // The first key in the legend is also the colour that fills short colour
                    // lines.
                    if (first_key.empty()) first_key = key;
                    legend[key] = word.substr(2);
                }
                continue;
            }
            if (line == "text") {
                part = TEXT;
                continue;
            }
            throw std::runtime_error("fixture line " + std::to_string(number) + ": " + line);
        }
        // The line is compared before repeats are expanded, so a screen row that reads just
        // "colors" can be written as "colors{1}".
        if (part == TEXT && line == "colors") {
            part = COLORS;
            continue;
        }
        (part == TEXT ? text_lines : color_lines).emplace_back(number, line);
    }
    // The counts are exact: an extra empty line after the last colour row makes 26 and is refused.
    if (text_lines.size() != ROWS || color_lines.size() != ROWS || first_key.empty())
        throw std::runtime_error(
            "fixture: needs a legend and 25 lines of text and of colours, not " +
            std::to_string(text_lines.size()) + " and " + std::to_string(color_lines.size()));

    std::string out;
    for (const auto& [n, l] : text_lines) {
        std::vector<std::string> cells = expand(l, n);
        for (const std::string& c : cells) out += c;
        // expand has refused anything over 80 cells, so this subtraction cannot go below zero.
        out.append(COLUMNS - cells.size(), ' ');
        out += '\n';
    }
    out += '\n';
    for (const auto& [n, l] : color_lines) {
        std::vector<std::string> cells = expand(l, n);
        cells.resize(COLUMNS, first_key);
        for (const std::string& c : cells) {
            // Each cell adds two characters, which makes a colour row 160 long; dump_colors
            // depends on that.
            auto it = legend.find(c);
            if (it == legend.end())
                throw std::runtime_error("fixture line " + std::to_string(n) + ": no colour " + c);
            out += it->second;
        }
        out += '\n';
    }
    return out;
}

std::string fixture_dump(std::string_view name) {
    const std::string path = std::string(KW_TEST_DATA_DIR) + "/ui/" + std::string(name) + ".screen";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("no fixture " + path);
    std::stringstream text;
    text << in.rdbuf();
    return fixture_dump_text(text.str());
}

// Returns an empty string when the dumps agree, so a test can compare the result with "". The loop
// runs to the longer dump, and a line that one side lacks shows as "(none)".
std::string dump_difference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> e = dump_lines(expected);
    const std::vector<std::string> a = dump_lines(actual);
    std::string out;
    for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        const std::string el = i < e.size() ? e[i] : "(none)";
        const std::string al = i < a.size() ? a[i] : "(none)";
        if (el == al) continue;
        const std::string where = i < ROWS ? "text row " + std::to_string(i)
                                           : "colour row " + std::to_string(i - ROWS - 1);
        out += where + "\n  expected " + el + "\n  actual   " + al + "\n";
    }
    return out;
}

// Rows count from 0; a row past the dump's last line makes at() throw std::out_of_range.
std::string dump_text_row(const std::string& dump, int row) {
    return dump_lines(dump).at(row);
}

std::string dump_color_row(const std::string& dump, int row) {
    return dump_lines(dump).at(ROWS + 1 + row);
}

// Column and count are in characters, so box-drawing signs of several bytes count as one. A range
// that runs past the row's end gives fewer cells.
std::string dump_cells(const std::string& dump, int row, int column, int count) {
    std::vector<std::string> chars = characters(dump_text_row(dump, row));
    std::string out;
    for (int i = column; i < column + count && i < static_cast<int>(chars.size()); ++i)
        out += chars[i];
    return out;
}

// Two characters stand for one cell: column 10 and count 3 take characters 20 to 25.
std::string dump_colors(const std::string& dump, int row, int column, int count) {
    return dump_color_row(dump, row).substr(static_cast<size_t>(column) * 2,
                                            static_cast<size_t>(count) * 2);
}

}  // namespace kw
