// A robot's message box: the scrolling window in which a robot shows a block
// of text lines and choice lines, and which gives back the label of the
// chosen line. This unit keeps the box's text and rules: which lines make the
// block, which choices are hidden, which line is current, what each key or
// click does, and which label comes back. Drawing and reading input go
// through RobotBoxView, which the window toolkit implements; headless, the
// RecordingBoxView keeps every page shown and answers from a script.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kw {

struct Context;

// The block's line commands.
enum BoxLine : uint8_t {
    BOX_BLANK = 47,
    BOX_TEXT = 103,        // [ text
    BOX_CHOICE = 104,      // ? label text
    BOX_IF_CHOICE = 105,   // ? counter label text: hidden while the counter is 0
    BOX_LABEL = 106,       // : label, never shown
    BOX_COLOR_TEXT = 116,  // % text, a colour string
    BOX_CENTERED = 117,    // & text, a colour string centred
    BOX_HIDDEN = 249,      // a 105 line hidden while the box is open
};

// The screen rows of the box's text: the current line on row 12, up to six
// lines before and after it.
constexpr int BOX_FIRST_ROW = 6;
constexpr int BOX_CURRENT_ROW = 12;
constexpr int BOX_LAST_ROW = 18;
constexpr int BOX_ROWS = BOX_LAST_ROW - BOX_FIRST_ROW + 1;
constexpr int BOX_TEXT_COLUMN = 8;
constexpr int BOX_TEXT_LAST_COLUMN = 71;
constexpr size_t BOX_PLAIN_CHARS = 64;  // a [ line is cut to this

struct BoxRow {
    uint8_t command = BOX_BLANK;
    std::string text;  // expanded (a [ line cut to 64 characters)
};

struct BoxPage {
    std::string title;                                 // the robot's name, or "Interaction"
    std::array<std::optional<BoxRow>, BOX_ROWS> rows;  // rows 6..18; empty: blank
};

enum class BoxKey : uint8_t {
    UP,
    DOWN,
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    ENTER,
    ESCAPE,
    CLICK,
    OTHER
};

struct BoxInput {
    BoxKey key = BoxKey::ESCAPE;
    int column = 0;  // of a click
    int row = 0;
};

class RobotBoxView {
public:
    virtual ~RobotBoxView() = default;
    virtual void open() = 0;  // saves the screen, shows the pointer, draws the frame
    virtual void show(const BoxPage& page) = 0;
    virtual BoxInput next_input() = 0;
    virtual void refuse() = 0;  // the error beep
    virtual void close() = 0;   // restores the screen, hides the pointer
};

// Headless: records what the box showed and answers from a queue of inputs;
// with the queue empty, Esc.
class RecordingBoxView : public RobotBoxView {
public:
    void open() override { ++opened; }
    void show(const BoxPage& page) override { pages.push_back(page); }
    BoxInput next_input() override;
    void refuse() override { ++refused; }
    void close() override { ++closed; }

    std::deque<BoxInput> inputs;
    std::vector<BoxPage> pages;
    int opened = 0;
    int closed = 0;
    int refused = 0;
};

// Runs the box of robot `slot` opened on the line at `position`; the label of
// the chosen choice line as stored (no counter expansion), or empty. With no
// view the box closes at once as by Esc.
std::string robot_message_box(Context& ctx, int slot, size_t position, RobotBoxView* view);

// Whether a command belongs to a box's block (and is passed over after it).
bool is_box_block_line(uint8_t command);

}  // namespace kw
