// kwtool's command lines; see command_line.h.
#include "tools/kwtool/command_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "screen/frame_picture.h"

namespace kw::tool {

// The usage text goes out as it stands after the error line, so it has to end with its own
// newline.
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv, const char* usage) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> args(argv, argv + argc);
    std::reverse(args.begin(), args.end());
    try {
        // Parsing writes into the variables the command bound with add_option, so those must still
        // be alive here.
        app.parse(args);
    } catch (const CLI::Success&) {  // --help
        // CLI::Success derives from CLI::ParseError, so its handler has to come first; behind the
        // other one, --help would end with status 2.
        const std::string help = app.help();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s\n%s", app.get_name().c_str(), e.what(), usage);
        return 2;
    }
    return std::nullopt;
}

// The lambda copies low, high and range because the validator outlives this call. An empty answer
// accepts the text, any other is the error shown: decimal(0, 149) takes "149" and refuses "150",
// "-1" and "".
CLI::Validator decimal(long low, long high) {
    std::string range = std::to_string(low);
    range += "..";
    range += std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            // CLI11 would also read "010" as octal and "0x10" as hexadecimal.
            const bool digits =
                !text.empty() && text.size() <= 18 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            // std::stol throws on text without a number, so it runs only after the digit test.
            const long value = digits ? std::stol(text) : -1;
            if (digits && value >= low && value <= high) return {};
            // Appended piece by piece: GCC 12 warns falsely (restrict) on
            // "..." + std::string at -O2.
            std::string message = "\"";
            message += text;
            message += "\" is not a number from ";
            message += range;
            return message;
        },
        std::string());
}

CLI::Validator picture_name() {
    return CLI::Validator(
        [](std::string& name) -> std::string {
            // Only the name is judged here; no file is opened.
            if (picture_format(name)) return {};
            std::string message = name;
            message += ": the picture must end in .png or .pcx";
            return message;
        },
        std::string());
}

}  // namespace kw::tool
