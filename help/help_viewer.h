// The help viewer: a document in the help window (text window type 3) with
// the current line on row 12, links followed within the document and to
// other documents, F1 for help on help and Alt+F1 for the contents, Alt+P to
// print; and the toolkit's help opener over the help file, which F1 reaches
// through the key reader.
//
// Printing translates what the printer cannot show: the control characters
// become printable stand-ins, the byte 5 five spaces, 127 the character 254,
// 255 a space; colour escapes ("~" or "@" and a hexadecimal digit) are left
// out; links print as "> " and their text, centred lines with their indent.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "ui/text_frame.h"
#include "ui/toolkit.h"

namespace kw {

class Files;
class HelpPrinter;
class MemoryBudget;
struct World;

inline constexpr std::string_view HELP_ON_HELP_DOCUMENT = "HELPONHE.HLP";
inline constexpr std::string_view HELP_ON_HELP_LABEL = "000";
inline constexpr std::string_view CONTENTS_DOCUMENT = "MAIN.HLP";
inline constexpr std::string_view CONTENTS_LABEL = "072";

struct HelpViewerResult {
    bool jump = false;  // false: the viewer closed
    std::string document;
    std::string label;
};

// Runs the viewer on a document from the line holding `start`. The printer
// may be null (Alt+P then beeps).
HelpViewerResult help_viewer(Toolkit& tk, const TextFrameColors& colors,
                             std::span<const uint8_t> doc, uint32_t start, HelpPrinter* printer);

// The toolkit's help opener: opens the help file on each call, shows the
// topic's document and follows the jumps the viewer returns. The screen under
// the window is kept and put back by the opener itself.
class HelpFileOpener : public HelpOpener {
public:
    HelpFileOpener(Toolkit& tk, Files& files, std::string help_path)
        : tk_(tk), files_(files), path_(std::move(help_path)) {}

    void context_help(uint16_t topic) override;

    // The window takes the world's scroll colours when there is a world.
    World* world = nullptr;
    // The help buffer comes from conventional memory when there is a budget;
    // when it is short, release_samples is asked to give memory back first.
    MemoryBudget* budget = nullptr;
    std::function<void()> release_samples;
    // Alt+P's printer; null: Alt+P beeps.
    HelpPrinter* printer = nullptr;
    // How many documents the last call showed (tests look at it).
    int documents_shown = 0;

private:
    Toolkit& tk_;
    Files& files_;
    std::string path_;
};

// Makes the opener the toolkit's: F1 opens help from then on.
void install_help(Toolkit& tk, HelpFileOpener& opener);
// Shows the help of a topic as F1 would with that topic as the context (the
// first start-up's welcome), the context put back after.
void open_help_topic(Toolkit& tk, uint16_t topic);

}  // namespace kw
