// The element kinds of the dialog engine as one table: a row per kind says
// whether it takes the focus, how it is drawn (and which cells of the click
// map it owns), how it takes a key and a click. run_dialog (ui/dialog.cpp)
// looks kinds up here and keeps the focus and the loop itself.
#pragma once

#include <cstdint>

#include "ui/dialog.h"
#include "ui/windows.h"

namespace kw {

// What an element is drawn in and with.
struct ElementScope {
    Toolkit& tk;
    Context* ctx;
    ClipRect inside;  // the dialog's interior: nothing an element draws leaves it
    int home;
};

// What the engine keeps for the element with the focus while it runs.
struct FocusState {
    int item = 0;    // the check list's cursor row
    int repeat = 0;  // number arrows held: 1 up, 2 down, 3 and 4 repeating
};

enum class Outcome : uint8_t {
    STAY,      // handled (or nothing to do): the focus stays
    NEXT,      // the focus moves on
    PREVIOUS,  // the focus moves back
    END,       // the dialog ends with the element's code
    REFUSED,   // the refusal beep
    NOT_MINE,  // the engine's own meaning applies (Home and End)
};

struct KeyResult {
    Outcome outcome = Outcome::STAY;
    int code = 0;  // with END
};

// Positions are absolute: the element's x and y added to the frame's corner.
struct ElementKindInfo {
    bool focusable;
    // Draws the element; with click_id != 0 also writes click_id - 1 over
    // its click area in the click map.
    void (*draw)(ElementScope& s, const DialogElement& e, int x, int y, bool focused, int item,
                 int click_id);
    // A key for the element with the focus (arrows already turned into Up
    // and Down for kinds without numbers).
    KeyResult (*key)(ElementScope& s, DialogElement& e, int x, int y, int key, FocusState& f);
    // A click in its area, after the focus moved to it (moved: it had not
    // had the focus).
    KeyResult (*click)(ElementScope& s, DialogElement& e, int x, int y, int column, int row,
                       bool moved, FocusState& f);
};

const ElementKindInfo& element_kind(uint8_t kind);

// What the elements share.
uint8_t label_color(bool focused);
int label_length(const DialogElement& e);
// Writes id into the click map over a rectangle (clipped to the screen).
void mark_clicks(Toolkit& tk, int id, int x, int y, int width, int height);
// One cell, when it lies inside the dialog.
void put_inside(ElementScope& s, uint8_t ch, uint8_t color, int x, int y);
// The label, plain, in the label colour, inside the dialog.
void draw_label(ElementScope& s, const DialogElement& e, int x, int y, bool focused);

// The element kinds' rows, one group a file.
extern const ElementKindInfo DECORATION_KINDS[3];  // DE_TEXT, DE_BOX, DE_LINE
extern const ElementKindInfo CHOICE_KINDS[3];      // DE_CHECKS, DE_RADIO, DE_BUTTON
extern const ElementKindInfo VALUE_KINDS[3];       // DE_INPUT, DE_COLOR, DE_CHAR
extern const ElementKindInfo NUMBER_KIND;          // DE_NUMBER and DE_NUMBER5
extern const ElementKindInfo LIST_KINDS[2];        // DE_LIST, DE_BOARD

// A number element's step, clamped to its range.
void step_number(DialogElement& e, int delta);

}  // namespace kw
