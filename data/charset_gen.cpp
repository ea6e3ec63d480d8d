// Build step: turns the text forms of the built-in character sets into a C++
// source with their tables.
//
//   kw_charset_gen ASCII.txt DEFAULT.txt OUT.cpp
//
// A text form is a list of glyph blocks: a line "char XX" (the char in
// hexadecimal) and then 14 lines of 8 pixels, "#" set and "." clear, the top
// row first. A ";" starts a comment to the end of its line; blank lines are
// ignored. The ASCII form must hold all 256 glyphs; the default form holds
// only the glyphs the default set draws differently, and every other glyph is
// the ASCII one.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int ROWS = 14;
using Charset = std::array<uint8_t, 256 * ROWS>;

// A fault in the input or the output: main names it and ends with status 1.
struct Failure {
    std::string text;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw Failure{file + ":" + std::to_string(line) + ": " + what};
}

std::string strip(std::string s) {
    auto semi = s.find(';');
    if (semi != std::string::npos) s.erase(semi);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start);
}

// Reads a text form into `set`; returns which chars it defined.
std::array<bool, 256> read_form(const std::string& file, Charset& set) {
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot open");
    std::array<bool, 256> defined{};
    std::string raw;
    int line = 0;
    int current = -1;
    int row = ROWS;
    while (std::getline(in, raw)) {
        ++line;
        std::string s = strip(raw);
        if (s.empty()) continue;
        if (s.rfind("char ", 0) == 0) {
            if (row != ROWS) fail(file, line, "glyph before has fewer than 14 rows");
            unsigned value = 0;
            std::istringstream hex(s.substr(5));
            std::string rest;
            // The number alone: "char 4G" or "char 41 42" is a slip, not char 4 or 0x41.
            if (!(hex >> std::hex >> value) || (hex >> rest) || value > 255) {
                fail(file, line, "bad char number");
            }
            if (defined[value]) fail(file, line, "char given twice");
            defined[value] = true;
            current = static_cast<int>(value);
            row = 0;
            continue;
        }
        if (current < 0 || row >= ROWS) fail(file, line, "pixel row outside a glyph");
        if (s.size() != 8) fail(file, line, "a pixel row has 8 pixels");
        uint8_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            if (s[i] == '#') {
                bits = static_cast<uint8_t>(bits | (0x80 >> i));
            } else if (s[i] != '.') {
                fail(file, line, "pixels are '#' or '.'");
            }
        }
        set[static_cast<size_t>(current * ROWS + row)] = bits;
        ++row;
    }
    if (row != ROWS) fail(file, line, "last glyph has fewer than 14 rows");
    return defined;
}

void write_table(std::ofstream& out, const char* name, const Charset& set) {
    out << "constexpr std::array<uint8_t, 3584> " << name << " = {\n";
    for (int c = 0; c < 256; ++c) {
        out << "    ";
        for (int r = 0; r < ROWS; ++r) {
            out << "0x" << std::hex << static_cast<int>(set[static_cast<size_t>(c * ROWS + r)])
                << std::dec << ",";
        }
        out << "  // " << c << "\n";
    }
    out << "};\n\n";
}

}  // namespace

namespace {

void generate(char** argv) {
    Charset ascii{};
    auto defined = read_form(argv[1], ascii);
    for (int c = 0; c < 256; ++c) {
        if (!defined[c]) fail(argv[1], 0, "glyph " + std::to_string(c) + " is missing");
    }
    Charset def = ascii;
    read_form(argv[2], def);

    std::ofstream out(argv[3]);
    if (!out) fail(argv[3], 0, "cannot create");
    out << "// Made by kw_charset_gen from data/charset_ascii.txt and data/charset_default.txt.\n"
           "#include \"data/builtin_charsets.h\"\n\n"
           "#include <array>\n\n"
           "namespace kw {\nnamespace {\n\n";
    write_table(out, "ASCII_SET", ascii);
    write_table(out, "DEFAULT_SET", def);
    out << "}  // namespace\n\n"
           "std::span<const uint8_t, 3584> ascii_charset() { return ASCII_SET; }\n"
           "std::span<const uint8_t, 3584> default_charset() { return DEFAULT_SET; }\n\n"
           "}  // namespace kw\n";
    out.close();
    if (!out) fail(argv[3], 0, "write failed");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kw_charset_gen ASCII.txt DEFAULT.txt OUT.cpp\n");
        return 2;
    }
    try {
        generate(argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", f.text.c_str());
        return 1;
    }
    return 0;
}
