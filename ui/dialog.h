// The dialog engine: every form of the program is a DialogRecord, a framed
// window and a list of typed elements (labels, frames, text inputs, check
// and radio lists, colour and character pickers, buttons, numbers, lists,
// boards) with the variable each one edits. run_dialog draws the record,
// moves the focus among its elements by keys and mouse, edits the variables
// in place and returns the code of the button that ended it.
//
// What each element kind does (how it is drawn, which cells it answers
// clicks in, how it takes keys and clicks, what it edits) is one row of the
// table in ui/dialog_elements.h; run_dialog owns the focus, the click map
// and the loop. docs/ui.md says how to add a kind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "ui/toolkit.h"

namespace kw {

struct Context;

enum ElementKind : uint8_t {
    DE_TEXT = 0,      // a colour string (base colour 0x1B)
    DE_BOX = 1,       // a sunken frame p1 wide and p2 high
    DE_LINE = 2,      // p1 cells of line, horizontal when p2 is 0
    DE_INPUT = 3,     // a text field of p1 characters under filter p2
    DE_CHECKS = 4,    // p1 check boxes, names p2 wide, one per line of the label
    DE_RADIO = 5,     // p1 choices, names p2 wide, one per line of the label
    DE_COLOR = 6,     // a colour; p1 1 allows wildcard colours
    DE_CHAR = 7,      // a character; p1 1 allows 255
    DE_BUTTON = 8,    // ends the dialog with code p1
    DE_NUMBER = 9,    // a number p1..p2
    DE_LIST = 10,     // an item of a list: the label is the title then p1 items, each p2 bytes
    DE_BOARD = 11,    // a board of the world; p1 1 allows "(none)" for board 0
    DE_NUMBER5 = 12,  // a number p1..p2 shown times 5
    ELEMENT_KINDS = 13,
};

// The variable an element edits: text for an input, bytes for check boxes,
// one byte for a radio list or a character, a 16-bit number for a colour, a
// number, a list item or a board. An element whose variable is missing or
// of another type draws as empty and edits nothing.
using ElementValue =
    std::variant<std::monostate, std::span<char>, std::span<uint8_t>, uint8_t*, int16_t*>;

struct DialogElement {
    uint8_t kind = DE_TEXT;
    uint8_t x = 0;  // from the frame's left corner
    uint8_t y = 0;  // from the frame's top
    std::string_view label;
    int16_t p1 = 0;
    int16_t p2 = 0;
    ElementValue value;
};

struct DialogRecord {
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    std::string_view title;
    std::span<DialogElement> elements;
    uint8_t focus = 0;  // kept between runs
};

constexpr int DIALOG_ESC = -1;

// The p1 of the button pressed, or -1 for Esc. home decides where Home and
// End move the focus (0: End to the last but one, the OK of forms that end
// with OK and Cancel; 1: Home to element 4, End to 0, and Alt+T plays an
// input's notes; above 1: Home to that element, End to 0). The context gives
// board elements their world; without one they show "(no board)".
int run_dialog(Toolkit& tk, DialogRecord& dialog, bool reset_focus, int home,
               Context* ctx = nullptr);

// The two-button questions over the visible screen: 0 for OK / Yes, 1 for
// Cancel / No, -1 for Esc.
int confirm_box(Toolkit& tk, std::string_view message);
int ask_yes_no(Toolkit& tk, std::string_view message);

}  // namespace kw
