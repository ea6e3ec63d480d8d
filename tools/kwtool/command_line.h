// The command lines of kwtool's commands, parsed by CLI11. Each command
// describes its options on a CommandLine (a CLI::App) and hands its arguments (those after
// the command's name) to parse_command_line, which answers --help and wrong
// command lines the same way for every command.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <utility>

namespace kw::tool {

// A command's options. An option given twice takes the last value, as the
// commands always did, so that a script can add to a line it was handed.
class CommandLine : public CLI::App {
public:
    CommandLine(std::string description, std::string name)
        : CLI::App(std::move(description), std::move(name)) {
        option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
};

// The exit status when the command line has settled the matter: 0 after
// --help (the help on standard output), 2 after a wrong command line (what is
// wrong and the usage line on standard error). None when the command goes on.
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv, const char* usage);

// A number written in decimal digits (no sign, no base prefix) from low to
// high.
CLI::Validator decimal(long low, long high);

// A picture's file name: one ending in ".png" or ".pcx" in any case.
CLI::Validator picture_name();

}  // namespace kw::tool
