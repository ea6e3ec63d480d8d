/*
 * Turns the program's arguments into start-up options and an outcome, and builds the help text.
 * Each argument is lower-cased once and matched against exact words first, then against prefixes
 * that carry a value. The first argument that matches nothing ends the reading with an error
 * outcome, while a request for help is only remembered until the rest has been read.
 */
#include "shell/command_line.h"

namespace kw {
namespace {

bool is_switch(char c) {
    return c == '-' || c == '+' || c == '/';
}

// Letters only: a byte above 127 is a code page 437 character, not a letter
// with a lower-case form.
std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes lower-case digits only, so the text must have gone through lower_case; an upper-case 'A'
// gives -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Digits up to the first character that is not one; none gives 0. Working in
// 16 bits keeps exactly the low 16 bits of the whole number.
int16_t read_number(std::string_view text, int base) {
    // In base 16, "230" gives 0x230 (560), "10230" also ends as 0x0230, and "ffff" comes back as
    // -1, the autodetect value for a port.
    uint16_t value = 0;
    for (char c : text) {
        int d = hex_digit(c);
        if (d < 0 || d >= base) break;
        value = static_cast<uint16_t>(value * base + d);
    }
    return static_cast<int16_t>(value);
}

// An empty or overlong name leaves world_file as it was, yet the argument still counts as matched.
// "castle" becomes "castle.KWT", "abcdefghij" becomes "abcdefgh.KWT", and a name with a dot is
// kept as given.
void take_world_name(std::string_view name, StartOptions& options) {
    if (name.empty() || name.size() > WORLD_NAME_MAX) return;
    if (name.find('.') != std::string_view::npos) {
        options.world_file = std::string(name);
        return;
    }
    options.world_file = std::string(name.substr(0, WORLD_BASE_MAX)) + ".KWT";
}

// One argument; false when it matches nothing.
bool take_argument(std::string_view arg, StartOptions& options, bool& help) {
    if (arg.empty() || !is_switch(arg[0])) return false;
    const std::string lowered = lower_case(arg);
    // This view points into lowered, so whatever outlives the call must be copied, as
    // take_world_name does.
    const std::string_view text = std::string_view(lowered).substr(1);

    if (text == "?") {
        help = true;
    } else if (text == "nomouse") {
        options.no_mouse = true;
    } else if (text == "noems") {
        options.no_ems = true;
    } else if (text == "ega") {
        options.force_ega = true;
    } else if (text == "keyb2") {
        options.alternate_keyboard = true;
    } else if (!text.empty() && static_cast<uint8_t>(text[0]) == DEBUG_OPTION_BYTE) {
        // Takes whatever else begins with 'l' as a world name. A new option starting with that
        // letter has to be tested before this branch.
        ++options.debug_level;
    } else if (text.starts_with('l')) {
        take_world_name(text.substr(1), options);
    } else if (text.starts_with("port")) {
        options.sound_port = read_number(text.substr(4), 16);
        options.sound_settings_given = true;
    } else if (text.starts_with("irq")) {
        options.sound_irq = read_number(text.substr(3), 10);
        options.sound_settings_given = true;
    } else if (text.starts_with("dma")) {
        options.sound_dma = read_number(text.substr(3), 10);
        options.sound_settings_given = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
    CommandLine result;
    bool help = false;
    for (std::string_view arg : args) {
        if (!take_argument(arg, result.options, help)) {
            // Options set by earlier arguments stay in the result, and this outcome wins even if
            // help was already asked for.
            result.outcome = CommandLineOutcome::HELP_AFTER_ERROR;
            return result;
        }
    }
    if (help) result.outcome = CommandLineOutcome::HELP_ASKED;
    return result;
}

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view help_text() {
    return "Kwarthel version 2.51\tCommand line parameters-\n"
           "\n"
           "      -?  Help with parameters.\n"
           "-nomouse  Don't use mouse, even if found.\n"
           "  -noems  Don't use EMS memory, even if available. (NOT RECOMMENDED)\n"
           "    -ega  Use EGA mode even if VGA or better found.\n"
           "  -keyb2  Use the alternate keyboard handler; Try this if the keyboard acts\n"
           "\t  strange within the game or keys come out as if you are holding the\n"
           "\t  Ctrl, Shift, or Alt key down, when you aren't.\n"
           "-l[file]  Loads the world [file] up when starting Kwarthel. Do not include the\n"
           "\t  [ or ]. You do not have to include the extension.\n"
           "\n"
           "Sound card settings- (see your sound card manual for details)\n"
           "These are only needed if autodetection fails. They are saved in the\n"
           "configuration file (KWARTHEL.CFG) until you 'C'hange your configuration.\n"
           "\n"
           "-port230  Use base port 230h (substitute 240h, 250h, etc.)\n"
           "   -irq5  Use IRQ 5 (substitute 3, 4, etc.)\n"
           "   -dma3  Use DMA 3 (substitute 4, 5, etc.)\n";
}

std::string help_output(CommandLineOutcome outcome) {
    std::string out = outcome == CommandLineOutcome::HELP_AFTER_ERROR ? "\a\n" : "\n";
    out += help_text();
    return out;
}

}  // namespace kw
