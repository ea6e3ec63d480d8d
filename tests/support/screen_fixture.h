// Expected screens for the toolkit's dump tests, written by hand in
// tests/data/ui/*.screen and turned into the text dump's format
// (screen/text_dump.h), so that a test compares whole dumps.
//
// A fixture file:
//
//     # what the screen shows (comment lines start with '#')
//     legend .=07 L=4C D=40
//     text
//     ... 25 lines of characters (UTF-8, code page 437's forms) ...
//     colors
//     ... 25 lines, one legend letter a cell ...
//
// In both parts "X{n}" (n in digits) stands for n copies of X, a short line is filled out
// to 80 columns (with blanks, and with the legend's first letter), and a line
// longer than 80 columns is an error.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// The dump a fixture describes; a fixture with an error throws
// std::runtime_error naming the line.
std::string fixture_dump_text(std::string_view fixture);
// The fixture tests/data/ui/<name>.screen.
std::string fixture_dump(std::string_view name);

// The rows of a dump where two dumps differ, for readable failures.
std::string dump_difference(const std::string& expected, const std::string& actual);

// One line of a dump's text part (row 0..24) or colour part, without its
// line feed.
std::string dump_text_row(const std::string& dump, int row);
std::string dump_color_row(const std::string& dump, int row);
// The characters of `count` cells of a text row from a column, as UTF-8.
std::string dump_cells(const std::string& dump, int row, int column, int count);
// The colour bytes of `count` cells from a column, as hexadecimal digits.
std::string dump_colors(const std::string& dump, int row, int column, int count);

}  // namespace kw
