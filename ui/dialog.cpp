// run_dialog: the frame, the focus, the click map and the loop; the element
// kinds themselves are the table of ui/dialog_elements.h.
#include "ui/dialog.h"

#include <algorithm>
#include <array>

#include "platform/input.h"
#include "platform/timer.h"
#include "screen/mouse.h"
#include "ui/dialog_elements.h"
#include "ui/key_input.h"
#include "ui/text_entry.h"
#include "ui/windows.h"

namespace kw {
namespace {

// Runs a modal form: it saves the screen, draws the frame and elements, loops until a key or click
// gives a result, then restores the screen. A turn of the loop settles the focus, redraws the
// focused element, gets a key and passes it to act, which handles the dialog-wide keys and gives
// the rest to the element kind's own functions. Their Outcome comes back to apply, which moves the
// focus, beeps or ends the dialog. The first drawing of the elements fills the click map that
// click reads later.
constexpr uint16_t DIALOG_HELP = 98;
constexpr int MAX_ELEMENTS = 255;  // the click map's 255 is "no element"
constexpr uint16_t REPEAT_DELAY = 100;
constexpr uint16_t REPEAT_STEP = 5;

struct Run {
    Toolkit& tk;
    DialogRecord& d;
    ElementScope scope;
    int count;
    FocusState f;

    DialogElement& element(int i) { return d.elements[static_cast<size_t>(i)]; }
    int ex(int i) { return d.x1 + element(i).x; }
    int ey(int i) { return d.y1 + element(i).y; }
    const ElementKindInfo& kind(int i) { return element_kind(element(i).kind); }

    // click_id is the element's index plus one, so that 0 can mean "leave the click map alone".
    // The first drawing passes i + 1; later redraws pass 0.
    void draw(int i, bool focused, int click_id) {
        kind(i).draw(scope, element(i), ex(i), ey(i), focused, f.item, click_id);
    }

    bool any_focusable() {
        for (int i = 0; i < count; ++i)
            if (kind(i).focusable) return true;
        return false;
    }

    // Step 5.1: onto a focusable element, moving forward.
    void settle_focus() {
        // The focus is kept between runs and may lie past the end of the list. The search below
        // takes at most count steps, so it ends even when nothing is focusable.
        if (d.focus >= count) d.focus = 0;
        for (int n = 0; n < count && !kind(d.focus).focusable; ++n)
            d.focus = static_cast<uint8_t>((d.focus + 1) % count);
    }

    // Wraps at both ends. With 5 elements, to = -1 gives -1 % 5 = -1, then 4; to = 5 gives 0. The
    // target may be a label, since settle_focus moves on from it at the next turn.
    void move_focus(int to) {
        {
            // Keys are acted on while the pointer is shown, so it has to be hidden for this
            // redraw. The old element must be drawn unfocused before d.focus changes.
            PointerHidden hidden(tk);
            draw(d.focus, false, 0);
        }
        // The check lists' cursor row is one for the whole dialog: a list
        // that gets the focus again finds it where it was (step 5.2 brings
        // it back into range).
        d.focus = static_cast<uint8_t>(((to % count) + count) % count);
    }

    // The arrows' meaning for kinds without numbers: Left is Up, Right is
    // Down, and the bigger steps are single ones (check and radio lists keep
    // PgUp and PgDn).
    int plain_key(int key) {
        const uint8_t k = element(d.focus).kind;
        if (k == DE_NUMBER || k == DE_NUMBER5) return key;
        switch (key) {
            case KEY_LEFT:
            case KEY_CTRL_UP:
            case KEY_ALT_UP: return KEY_UP;
            case KEY_RIGHT:
            case KEY_CTRL_DOWN:
            case KEY_ALT_DOWN: return KEY_DOWN;
            case KEY_PGUP: return (k == DE_CHECKS || k == DE_RADIO) ? key : KEY_UP;
            case KEY_PGDN: return (k == DE_CHECKS || k == DE_RADIO) ? key : KEY_DOWN;
            default: return key;
        }
    }

    // Home and End of kinds that do not take them.
    void jump(int key) {
        // With home 0 and 5 elements, Home goes to 0 and End to 3. With home 1 they go to 4 and 0,
        // with home 6 to 6 and 0. The clamp covers short dialogs: a single element makes End -1,
        // which becomes 0.
        int to;
        if (key == KEY_HOME) {
            to = scope.home > 1 ? scope.home : scope.home == 1 ? 4 : 0;
        } else {
            to = scope.home > 0 ? 0 : count - 2;
        }
        move_focus(std::clamp(to, 0, count - 1));
    }

    // Acts on an outcome; true when the dialog ends (result set).
    bool apply(const KeyResult& r, int& result, int key) {
        switch (r.outcome) {
            case Outcome::STAY: return false;
            case Outcome::NEXT: move_focus(d.focus + 1); return false;
            case Outcome::PREVIOUS: move_focus(d.focus - 1); return false;
            case Outcome::END: result = r.code; return true;
            case Outcome::REFUSED: tk.error_beep(); return false;
            case Outcome::NOT_MINE:
                // The key is needed just here, to tell Home and End from keys that nobody takes. A
                // click arrives as KEY_CLICK and so gets the beep.
                if (key == KEY_HOME || key == KEY_END) {
                    jump(key);
                } else {
                    tk.error_beep();
                }
                return false;
        }
        return false;
    }

    bool click(int& result) {
        const int column = tk.click_column;
        const int row = tk.click_row;
        // The map holds one element index per screen cell, row after row. Labels and frames can be
        // in it too, hence the focusable test.
        const uint8_t id = tk.windows.click_map[row * SCREEN_COLUMNS + column];
        if (id == WindowStack::NO_ELEMENT || id >= count || !kind(id).focusable) {
            tk.error_beep();
            return false;
        }
        // Taken before move_focus changes d.focus, because a kind may treat the click that brings
        // the focus differently from a later one; buttons do.
        const bool moved = id != d.focus;
        if (moved) move_focus(id);
        return apply(kind(id).click(scope, element(id), ex(id), ey(id), column, row, moved, f),
                     result, KEY_CLICK);
    }

    bool act(int key, int& result) {
        switch (key) {
            case KEY_NONE: return false;
            case KEY_ESC: result = DIALOG_ESC; return true;
            case KEY_TAB: move_focus(d.focus + 1); return false;
            case KEY_SHIFT_TAB: move_focus(d.focus - 1); return false;
            case KEY_CLICK: return click(result);
            case KEY_ALT_T:
                // Alt+T goes on to text inputs; on other kinds it is dropped without a beep.
                if (element(d.focus).kind != DE_INPUT) return false;
                break;
            default: break;
        }
        key = plain_key(key);
        return apply(kind(d.focus).key(scope, element(d.focus), ex(d.focus), ey(d.focus), key, f),
                     result, key);
    }

    bool left_button_down() { return tk.mouse.mouse_state().buttons & BUTTON_LEFT; }

    // Step 5.4: a number arrow held down steps again and again. 0 when the
    // button is up (the held state ends), else the key of the step.
    int repeat_step() {
        if (!tk.timer || !left_button_down()) {
            f.repeat = 0;
            return 0;
        }
        // A repeat of 1 or 2 is a fresh press. After the longer first wait it becomes 3 or 4,
        // which skips this wait from then on and gives Up for 3, Down for 4. The button is tested
        // again after each wait, so a release during the wait makes no further step.
        if (f.repeat <= 2) {
            tk.timer->wait_ticks(REPEAT_DELAY);
            if (!left_button_down()) {
                f.repeat = 0;
                return 0;
            }
            f.repeat += 2;
        }
        tk.timer->wait_ticks(REPEAT_STEP);
        if (!left_button_down()) {
            f.repeat = 0;
            return 0;
        }
        return f.repeat == 3 ? KEY_UP : KEY_DOWN;
    }

    int read() {
        DialogElement& e = element(d.focus);
        if (e.kind == DE_INPUT) {
            // An input whose variable is missing or empty has nothing to edit, so it falls through
            // to a plain key read and can still be left with Tab or Esc.
            if (auto* text = std::get_if<std::span<char>>(&e.value); text && !text->empty()) {
                EntryField field;
                field.buffer = *text;
                field.max_length = std::max<int>(e.p1, 0);
                // The field begins right after the label, on the same row.
                field.x = ex(d.focus) + label_length(e);
                field.y = ey(d.focus);
                field.color = 0x9F;
                field.mode = ENTRY_HANDS_BACK;
                field.filter = static_cast<uint16_t>(e.p2);
                const int key = text_entry(tk, field);
                if (key == KEY_CLICK) discard_mouse_event(tk);
                return key;
            }
        }
        return get_key(tk);
    }
};

}  // namespace

int run_dialog(Toolkit& tk, DialogRecord& d, bool reset_focus, int home, Context* ctx) {
    // 1.
    push_help_context(tk, tk.help.context == HelpContexts::MAIN ? DIALOG_HELP : tk.help.context);
    // Must come before the elements are drawn, as they write their cells into this map.
    tk.windows.click_map.fill(WindowStack::NO_ELEMENT);
    tk.screen.set_cursor_shape(CURSOR_HIDDEN);
    tk.mouse.hide_pointer();
    save_screen(tk);
    // 2.
    draw_frame(tk.screen, tk.page(), d.x1, d.y1, d.x2, d.y2, RAISED_FRAME, true, true);
    const std::string_view title = up_to_nul(d.title);
    // Centres the title: for x1 10, x2 69 and 20 characters, 10 + 30 - 10 = 30. The loop below
    // blanks columns 29 to 50, one more on each side, but leaves the frame's corners.
    const int title_x = d.x1 + (d.x2 - d.x1 + 1) / 2 - static_cast<int>(title.size()) / 2;
    if (d.y1 >= 0 && d.y1 < SCREEN_ROWS) {
        for (int x = title_x - 1; x <= title_x + static_cast<int>(title.size()); ++x)
            if (x > d.x1 && x < d.x2) tk.screen.put_cell(32, 0x1F, x, d.y1, tk.page());
        draw_clipped(tk.screen, tk.page(), title, title_x, d.y1, 0x1F, d.x1 + 1, d.x2 - 1);
    }
    // 3.
    if (reset_focus) d.focus = 0;
    // The area within the frame, cut to the screen, so elements of a partly off-screen dialog have
    // a valid clip.
    const ClipRect inside{std::max<int>(d.x1 + 1, 0), std::max<int>(d.y1 + 1, 0),
                          std::min<int>(d.x2 - 1, SCREEN_COLUMNS - 1),
                          std::min<int>(d.y2 - 1, SCREEN_ROWS - 1)};
    Run run{tk, d, ElementScope{tk, ctx, inside, home},
            static_cast<int>(std::min<size_t>(d.elements.size(), MAX_ELEMENTS)), FocusState{}};
    // 4.
    for (int i = 0; i < run.count; ++i) run.draw(i, i == d.focus, i + 1);

    // 5.
    int result = DIALOG_ESC;
    // Also keeps an empty element list away from settle_focus and element, which would read past
    // it.
    const bool focusable = run.count > 0 && run.any_focusable();
    while (true) {
        if (!focusable) {
            // Nothing to edit: only Esc leaves.
            tk.mouse.show_pointer();
            const int key = get_key(tk);
            tk.mouse.hide_pointer();
            // result still holds DIALOG_ESC from its initialisation.
            if (key == KEY_ESC) break;
            if (key != KEY_NONE) tk.error_beep();
            continue;
        }
        run.settle_focus();
        DialogElement& e = run.element(d.focus);
        // The cursor row may come from a longer check list: row 5 carried into a list of 3 starts
        // again at 0.
        if (e.kind == DE_CHECKS && run.f.item >= e.p1) run.f.item = 0;
        // Redrawn each turn, which is how a change made by the last key or click becomes visible.
        run.draw(d.focus, true, 0);
        tk.mouse.show_pointer();
        // A repeat step of 0 means the button is up, and the same turn goes on to read a key.
        int key = run.f.repeat ? run.repeat_step() : 0;
        const bool repeated = key != 0;
        if (!repeated) key = run.read();
        const bool ended = run.act(key, result);
        tk.mouse.hide_pointer();
        if (ended) break;
    }
    // 6.
    pop_help_context(tk);
    // Both ways out of the loop arrive here, so the help context and screen are put back for Esc
    // as for a button.
    restore_screen(tk);
    tk.mouse.show_pointer();
    return result;
}

namespace {

// The message is the frame's title, and p1 gives the codes 0 and 1. Offsets 15 and 37 from x1 10
// put the buttons at columns 25 and 47, on row 11. With two elements and home 0, both Home and End
// go to the first button.
int two_buttons(Toolkit& tk, std::string_view message, std::string_view yes, std::string_view no) {
    std::array<DialogElement, 2> buttons{{
        {DE_BUTTON, 15, 2, yes, 0, 0, {}},
        {DE_BUTTON, 37, 2, no, 1, 0, {}},
    }};
    DialogRecord d{10, 9, 69, 13, message, buttons, 0};
    return run_dialog(tk, d, true, 0);
}

}  // namespace

int confirm_box(Toolkit& tk, std::string_view message) {
    return two_buttons(tk, message, "OK", "Cancel");
}

int ask_yes_no(Toolkit& tk, std::string_view message) {
    return two_buttons(tk, message, "Yes", "No");
}

}  // namespace kw
