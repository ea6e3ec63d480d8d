// The command line: the start-up options it sets, and the help text that "-?"
// or a mistaken argument prints.
//
// parse_command_line is a pure function of the arguments; start-up
// (shell/startup.h) prints the help text and ends with exit code 2 when the
// outcome asks for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kw {

// The world loaded by the title screen unless "-l" names another.
inline constexpr std::string_view DEFAULT_WORLD_FILE = "QUELLAR.KWT";

// An argument whose second character is this byte raises debug_level by one.
// It cannot be typed by accident at a shell prompt (Ctrl+D), so only someone
// who knows of it passes it: kwarthel $'-\x04'.
inline constexpr uint8_t DEBUG_OPTION_BYTE = 0x04;

// A "-l" name longer than this is ignored.
inline constexpr size_t WORLD_NAME_MAX = 12;

// A "-l" name without an extension is cut to this many characters before
// ".KWT" is appended.
inline constexpr size_t WORLD_BASE_MAX = 8;

struct StartOptions {
    bool force_ega = false;
    bool no_mouse = false;
    bool no_ems = false;
    bool alternate_keyboard = false;
    int16_t sound_port = -1;  // -1 autodetect
    int16_t sound_irq = 255;  // 255 autodetect
    int16_t sound_dma = 255;  // 255 autodetect
    bool sound_settings_given = false;
    uint8_t debug_level = 0;
    std::string world_file{DEFAULT_WORLD_FILE};

    bool operator==(const StartOptions&) const = default;
};

enum class CommandLineOutcome : uint8_t {
    GO_ON,            // start the program
    HELP_ASKED,       // "-?": an empty line, the help text, exit code 2
    HELP_AFTER_ERROR  // an argument matched nothing: the bell line, the help text, exit code 2
};

struct CommandLine {
    StartOptions options;
    CommandLineOutcome outcome = CommandLineOutcome::GO_ON;
};

// Reads the arguments after the program's name, in order. The first argument
// that matches nothing ends the reading; "-?" does not, so that a mistake after
// it still decides the first line printed.
CommandLine parse_command_line(std::span<const std::string_view> args);

// The help text, every line ended by "\n".
std::string_view help_text();

// What start-up prints for an outcome other than GO_ON: the first line (empty,
// or the bell alone), then the help text.
std::string help_output(CommandLineOutcome outcome);

}  // namespace kw
