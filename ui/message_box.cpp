// The on-screen message box; see message_box.h.
#include "ui/message_box.h"

#include <string>

#include "screen/charset_palette.h"
#include "screen/mouse.h"
#include "ui/key_input.h"
#include "ui/windows.h"

namespace kw {
namespace {

// Draws a framed message over the current page and holds the program until a key gives one of the
// offered answers. show sets up the help context, the saved screen and the palette, lets draw_box
// paint, then feeds each get_key result to box_answer until that returns a nonzero option bit.
// Afterwards it undoes its setup, so the caller finds the screen and the help state as they were.
constexpr int BOX_LEFT = 1;
constexpr int BOX_TOP = 10;
constexpr int BOX_RIGHT = 78;
constexpr int BOX_BOTTOM = 14;
constexpr int INTERIOR_WIDTH = BOX_RIGHT - BOX_LEFT - 1;
constexpr uint8_t TITLE_COLOR = 0x4E;
constexpr uint8_t MESSAGE_COLOR = 0x4F;
constexpr uint8_t PROMPT_COLOR = 0x4E;
constexpr uint8_t CODE_COLOR = 0x40;

struct Title {
    std::string_view text;
    int column;
};
constexpr Title TITLES[] = {
    {" WARNING: ", 35},
    {" ERROR: ", 36},
    {" FATAL ERROR: ", 33},
    {" CRITICAL ERROR: ", 32},
};

struct OptionText {
    uint8_t bit;
    std::string_view text;
};
constexpr OptionText OPTION_TEXTS[] = {
    {OPT_FAIL, ", F for Fail"}, {OPT_RETRY, ", R to Retry"}, {OPT_EXIT, ", E to Exit to Dos"},
    {OPT_OK, ", O for OK"},     {OPT_HELP, ", F1 for Help"},
};

// The order of the list is the priority, not the order of the bits; 0 means that none of them is
// offered.
uint8_t first_offered(uint8_t options, std::initializer_list<uint8_t> order) {
    for (uint8_t o : order)
        if (options & o) return o;
    return 0;
}

void draw_box(Toolkit& tk, std::string_view message, uint8_t kind, uint8_t options, uint16_t code,
              bool help_shown) {
    TextScreen& s = tk.screen;
    const int page = tk.page();
    draw_frame(s, page, BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, MESSAGE_FRAME, true, true);
    if (kind < std::size(TITLES))
        draw_clipped(s, page, TITLES[kind].text, TITLES[kind].column, BOX_TOP, TITLE_COLOR, 0, 79);

    // A message is one line of at most the interior's width; a longer one (or
    // one with a line break) is cut there rather than drawn over the frame.
    std::string_view text = up_to_nul(message);
    text = text.substr(0, text.find('\n'));
    if (text.size() > INTERIOR_WIDTH) text = text.substr(0, INTERIOR_WIDTH);
    // Centres the text on column 40: ten characters fill columns 35 to 44.
    const int start = 40 - static_cast<int>(text.size()) / 2;
    draw_clipped(s, page, text, start, BOX_TOP + 1, MESSAGE_COLOR, BOX_LEFT + 1, BOX_RIGHT - 1);

    std::string prompt = "Press";
    for (const OptionText& o : OPTION_TEXTS) {
        if (!(options & o.bit)) continue;
        if (o.bit == OPT_HELP && !help_shown) continue;
        prompt += o.text;
    }
    prompt += '.';
    // Each option text starts with a comma, so the first one lands at index 5 and becomes the
    // colon: "Press, O for OK." turns into "Press: O for OK." With no options the text is
    // "Press.", six characters, and stays.
    if (prompt.size() > 6) prompt[5] = ':';
    draw_clipped(s, page, prompt, 4, BOX_TOP + 3, PROMPT_COLOR, BOX_LEFT + 1, BOX_RIGHT - 1);

    if (code != 0) {
        draw_clipped(s, page, " Debug code:0000h ", 30, BOX_BOTTOM, CODE_COLOR, 0, 79);
        static constexpr char HEX[] = "0123456789abcdef";
        int x = 45;
        // The digits overwrite the template's zeros from the right, starting at column 45: code
        // 0x1A3 puts 3, a and 1 in columns 45, 44 and 43 and leaves the leading 0.
        for (uint16_t c = code; c != 0; c >>= 4)
            s.put_cell(HEX[c & 15], CODE_COLOR, x--, BOX_BOTTOM, page);
    }
}

}  // namespace

// Enter leans towards going on and Esc towards giving up: with Fail and Retry offered, Enter gives
// Retry and Esc gives Fail. A letter whose option is not offered gives 0, which keeps the box
// open.
uint8_t box_answer(int key, uint8_t options) {
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    switch (key) {
        case 'F': return options & OPT_FAIL;
        case 'R': return options & OPT_RETRY;
        case 'E': return options & OPT_EXIT;
        case 'O': return options & OPT_OK;
        case KEY_ENTER: return first_offered(options, {OPT_OK, OPT_RETRY, OPT_FAIL, OPT_EXIT});
        case KEY_ESC: return first_offered(options, {OPT_FAIL, OPT_OK, OPT_RETRY, OPT_EXIT});
        default: return 0;
    }
}

uint8_t MessageBox::show(std::string_view message, uint8_t kind, uint8_t options, uint16_t code) {
    // 1.
    const bool help_was_enabled = tk_.help.enabled;
    // The high byte of the code is the help topic, so 0x1A03 opens topic 0x1A.
    push_help_context(tk_, static_cast<uint16_t>(code >> 8));
    tk_.mouse.hide_pointer();
    save_screen(tk_);
    // 2. On a screen faded to black the box would not be seen.
    const bool unfaded = tk_.palette && tk_.palette->palette_faded();
    if (unfaded) {
        // The page is blanked before the fade-in, so that only the box appears and not the picture
        // that was faded out.
        tk_.screen.clear_page(32, 0x07, tk_.page());
        tk_.palette->fade_in_now();
    }
    // 3-7.
    const bool help_shown = (options & OPT_HELP) && help_was_enabled;
    // With help off, get_key hands F1 back as an ordinary negative code, which answers nothing.
    if (!(options & OPT_HELP)) tk_.help.enabled = false;
    draw_box(tk_, message, kind, options, code, help_shown);
    // 8. A box that offers no answer at all would hold the program for ever;
    // Enter and Esc take it as acknowledged.
    const uint8_t answers = options & (OPT_FAIL | OPT_RETRY | OPT_EXIT | OPT_OK);
    uint8_t result = 0;
    while (result == 0) {
        const int key = get_key(tk_);
        result =
            answers ? box_answer(key, options) : (key == KEY_ENTER || key == KEY_ESC ? OPT_OK : 0);
    }
    // 9.
    pop_help_context(tk_);
    // Faded out before the restore, so the old picture returns unseen.
    if (unfaded) tk_.palette->fade_out_now();
    restore_screen(tk_);
    tk_.mouse.show_pointer();
    // 10. The exit itself is error_box's.
    tk_.help.enabled = help_was_enabled;
    return result;
}

}  // namespace kw
