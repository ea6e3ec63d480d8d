// kwtool screen KIND [--keys SCRIPT] [--text TEXT]
//
// Runs one screen of the user-interface toolkit on the headless platform,
// driven by a key script (docs/input_scripts.md), and prints the screen as
// it is when the screen ends or the script runs out, as a text dump
// (docs/ui.md) on stdout. What the screen gave is one line on stderr:
// "kwtool screen: result N".
//
// Kinds: "message" (an error box offering F, E, O and F1, code 0D01, with the
// text as message), "confirm" and "yesno" (the two-button questions), "char"
// and "color" (the selectors, starting at 65 and 0x1F), "chars" and
// "palette" (the character and palette editors, as at the program's start), "meter" (the
// progress meter half-way, with the text as title), "password" (the prompt).
//
// The exit status is 0, 1 when the script cannot be read or has an error,
// 2 for a wrong command line, 3 when the screen ended the program (E in a
// message box).
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "editor/char_editor.h"
#include "editor/palette_editor.h"
#include "services/error_box.h"
#include "tools/kwtool/commands.h"
#include "ui/dialog.h"
#include "ui/headless_driver.h"
#include "ui/meter_window.h"
#include "ui/password_prompt.h"
#include "ui/selectors.h"

namespace kw::tool {
namespace {

constexpr const char* USAGE =
    "usage: kwtool screen message|confirm|yesno|char|color|chars|palette|meter|password "
    "[--keys SCRIPT] [--text TEXT]\n";

std::function<int(Toolkit&)> screen_of(std::string_view kind, const std::string& text,
                                       ToolkitDriver& d) {
    if (kind == "message")
        return [text](Toolkit& tk) {
            MessageBox box(tk);
            return static_cast<int>(error_box(box, text.empty() ? "Error loading world" : text,
                                              BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_OK | OPT_HELP,
                                              0x0D01));
        };
    if (kind == "confirm")
        return
            [text](Toolkit& tk) { return confirm_box(tk, text.empty() ? "Are you sure?" : text); };
    if (kind == "yesno")
        return [text](Toolkit& tk) { return ask_yes_no(tk, text.empty() ? "Quit?" : text); };
    if (kind == "char") return [](Toolkit& tk) { return choose_char(tk, 65); };
    if (kind == "color") return [](Toolkit& tk) { return choose_color(tk, 0x1F, false); };
    // The editors of the look, each with the memory of a fresh program run.
    if (kind == "chars")
        return [&d](Toolkit& tk) {
            CharEditorMemory memory;
            return char_editor(tk, d.charset, memory);
        };
    if (kind == "palette")
        return [&d](Toolkit& tk) {
            PaletteEditorMemory memory;
            palette_editor(tk, d.palette, memory);
            return 0;
        };
    if (kind == "meter")
        return [text](Toolkit& tk) {
            meter_open(tk, text.empty() ? "Loading..." : text, 1, 2);
            return 0;
        };
    if (kind == "password")
        return [](Toolkit& tk) {
            PasswordWindow prompt(tk);
            return prompt.ask() ? 0 : -1;
        };
    return nullptr;
}

}  // namespace

int screen_command(int argc, char** argv) {
    std::string_view kind;
    const char* keys = nullptr;
    std::string text;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--keys" && i + 1 < argc) {
            keys = argv[++i];
        } else if (a == "--text" && i + 1 < argc) {
            text = argv[++i];
        } else if (!a.empty() && a[0] != '-' && kind.empty()) {
            kind = a;
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    ToolkitDriver d;
    const std::function<int(Toolkit&)> screen = screen_of(kind, text, d);
    if (!screen) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string script = "nomouse\n";
    if (keys) {
        std::ifstream in(keys, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kwtool screen: cannot read %s\n", keys);
            return 1;
        }
        std::stringstream s;
        s << in.rdbuf();
        script = s.str();
        ScriptParse parsed = parse_input_script(script);
        if (!parsed.ok) {
            std::fprintf(stderr, "kwtool screen: %s:%zu: %s\n", keys, parsed.error_line,
                         parsed.error.c_str());
            return 1;
        }
    }
    int result = 0;
    const DriverRun run = d.run(script, [&](Toolkit& tk) { result = screen(tk); });
    std::fwrite(run.dump.data(), 1, run.dump.size(), stdout);
    switch (run.end) {
        case RunEnd::RETURNED: std::fprintf(stderr, "kwtool screen: result %d\n", result); return 0;
        case RunEnd::SCRIPT_ENDED:
            std::fputs("kwtool screen: waiting for input\n", stderr);
            return 0;
        case RunEnd::FATAL_EXIT: std::fputs("kwtool screen: the program ended\n", stderr); return 3;
    }
    return 0;
}

}  // namespace kw::tool
