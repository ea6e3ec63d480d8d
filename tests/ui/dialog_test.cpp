// The dialog engine: every element kind drawn focused and not, focus
// movement by keys and clicks, the keys and clicks of each kind, and the
// two-button questions.
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "ui/text_entry.h"

namespace kw {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The form of tests/data/ui/dialog_form.screen.
struct Form {
    std::array<char, 9> name{"Bob"};
    std::array<uint8_t, 2> checks{1, 0};
    uint8_t radio = 1;
    int16_t color = 0x1C;
    uint8_t ch = 'A';
    int16_t speed = 3;
    int16_t count = 250;
    std::array<DialogElement, 12> elements{{
        {DE_TEXT, 2, 1, "~EHello", 0, 0, {}},
        {DE_INPUT, 2, 3, "Name: ", 8, 0, std::span<char>(name)},
        {DE_CHECKS, 2, 5, "Sound\nMusic", 2, 5, std::span<uint8_t>(checks)},
        {DE_RADIO, 30, 5, "Easy\nHard", 2, 4, &radio},
        {DE_COLOR, 2, 8, "Colour: ", 0, 0, &color},
        {DE_CHAR, 30, 8, "Char: ", 0, 0, &ch},
        {DE_NUMBER, 2, 10, "Speed: ", 1, 5, &speed},
        {DE_NUMBER, 30, 10, "Count: ", 0, 255, &count},
        {DE_BOX, 1, 12, {}, 20, 3, {}},
        {DE_LINE, 25, 13, {}, 10, 0, {}},
        {DE_BUTTON, 20, 15, "OK", 0, 0, {}},
        {DE_BUTTON, 30, 15, "Cancel", 1, 0, {}},
    }};
    DialogRecord record{10, 3, 69, 20, "Test form", elements, 0};
};

struct FormRun {
    DriverRun run;
    int result = -100;
    int beeps = 0;
};

FormRun run_form(ToolkitDriver& d, Form& f, const std::string& script, bool reset = true,
                 int home = 0) {
    FormRun out;
    const int beeps = d.beeps;
    out.run =
        d.run(script, [&](Toolkit& tk) { out.result = run_dialog(tk, f.record, reset, home); });
    out.beeps = d.beeps - beeps;
    return out;
}

FormRun run_form(Form& f, const std::string& script, bool reset = true, int home = 0) {
    ToolkitDriver d;
    return run_form(d, f, script, reset, home);
}

TEST(Dialog, TheFormAsDrawn) {
    Form f;
    FormRun r = run_form(f, "nomouse");
    ASSERT_EQ(r.run.end, RunEnd::SCRIPT_ENDED);
    const std::string expected = fixture_dump("dialog_form");
    EXPECT_TRUE(expected == r.run.dump) << dump_difference(expected, r.run.dump);
}

TEST(Dialog, TheFormWithTheFocusKeptOnANumber) {
    Form f;
    f.record.focus = 7;
    FormRun r = run_form(f, "nomouse", false);
    const std::string expected = fixture_dump("dialog_form_number_focused");
    EXPECT_TRUE(expected == r.run.dump) << dump_difference(expected, r.run.dump);
}

TEST(Dialog, EachElementWithTheFocus) {
    // The cells that change when the element has the focus (absolute rows and
    // columns), and their colours then.
    struct Case {
        int focus;
        int row;
        int column;
        std::string colors;
    };
    const Case cases[] = {
        {2, 8, 12, repeat("1F", 9)},  // the check list's cursor row
        {2, 9, 12,
         "191919"
         "1F" +
             repeat("19", 5)},        // the cell between box and name keeps the fill
        {3, 9, 40, repeat("1F", 8)},  // the radio list's chosen row
        {3, 8, 40,
         "191919"
         "1F" +
             repeat("19", 4)},
        {4, 11, 12, repeat("1F", 8) + repeat("1C", 3)},  // colour: the label
        {5, 11, 40, repeat("1F", 6) + repeat("9F", 3)},  // character: the label
        {6, 13, 12,
         repeat("1F", 7) + "1919"
                           "1F"
                           "1919"},  // digits: the label
        {7, 13, 40, repeat("1F", 7) + repeat("9F", 7) + repeat("F9", 6)},
        {10, 18, 30, repeat("FC", 4)},  // a button
        {11, 18, 40, repeat("FC", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        Form f;
        f.record.focus = static_cast<uint8_t>(c.focus);
        FormRun r = run_form(f, "nomouse", false);
        EXPECT_EQ(dump_colors(r.run.dump, c.row, c.column, static_cast<int>(c.colors.size()) / 2),
                  c.colors);
        // The input lost the focus: its label is back in 0x19.
        EXPECT_EQ(dump_colors(r.run.dump, 6, 12, 6), repeat("19", 6));
    }
}

TEST(Dialog, FocusMovesByTabShiftTabArrowsAndClicks) {
    struct Case {
        std::string keys;
        int focus;
    };
    const Case cases[] = {
        {"press TAB", 2},
        {"press TAB\npress TAB\npress TAB", 4},
        // Back from the first focusable element onto the label before it:
        // on to the next focusable element after the label, the same one.
        {"press SHIFT+TAB", 1},
        // Back onto the text label: on to the next focusable element after it.
        {"press TAB\npress SHIFT+TAB\npress SHIFT+TAB", 1},
        // Tab past the end wraps, over the box and the line.
        {"press TAB\npress TAB\npress TAB\npress TAB\npress TAB\npress TAB\npress TAB", 10},
        {"press TAB\npress TAB\npress TAB\npress TAB\npress TAB\npress TAB\npress TAB\npress TAB"
         "\npress TAB",
         1},
        // Up and Down move between the one-value elements...
        {"press DOWN", 2},
        {"press TAB\npress TAB\npress TAB\npress UP", 3},
        // ...Left and Right too, outside numbers.
        {"press TAB\npress TAB\npress TAB\npress RIGHT", 5},
        {"press TAB\npress TAB\npress TAB\npress LEFT", 3},
        // A click moves the focus to the element under it.
        {"click 44 9", 3},
        {"click 20 11", 4},
        {"click 42 11", 5},
        // The cells of the input after the label belong to it too.
        {"press TAB\nwait 5\nclick 26 6", 1},
        // A click on a button only focuses it.
        {"click 31 18", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Form f;
        FormRun r = run_form(f, c.keys);
        EXPECT_EQ(r.run.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(f.record.focus, c.focus);
        EXPECT_EQ(r.beeps, 0);
    }
}

TEST(Dialog, ButtonsEscAndClicksOutside) {
    Form f;
    // End to OK and Enter: its code.
    FormRun r = run_form(f, "press END\npress ENTER");
    EXPECT_EQ(r.run.end, RunEnd::RETURNED);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(f.record.focus, 10);  // kept for the next run
    // The screen is put back.
    EXPECT_EQ(dump_cells(r.run.dump, 3, 0, 80), std::string(80, ' '));
    // A second click presses the button.
    r = run_form(f, "click 42 18\nwait 5\nclick 42 18");
    EXPECT_EQ(r.result, 1);
    r = run_form(f, "press ESC");
    EXPECT_EQ(r.result, DIALOG_ESC);
    // A click outside every element beeps; Space on a button presses it.
    r = run_form(f, "click 60 19\nwait 5\npress END\npress TAB\npress SPACE");
    EXPECT_EQ(r.beeps, 1);
    EXPECT_EQ(r.result, 1);
    // Keeping the focus of the last run.
    f.record.focus = 11;
    r = run_form(f, "press ENTER", false);
    EXPECT_EQ(r.result, 1);
}

TEST(Dialog, HomeAndEnd) {
    struct Case {
        int home;
        std::string keys;
        int focus;
    };
    const Case cases[] = {
        {0, "press TAB\npress END", 10},  // count - 2: OK
        {0, "press TAB\npress HOME", 1},  // element 0 is a label: on to the input
        {1, "press TAB\npress HOME", 4},
        {1, "press TAB\npress END", 1},
        // The input takes the first Home itself (its cursor goes to the start).
        {3, "press HOME\npress HOME", 3},
        {3, "press TAB\npress TAB\npress END", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Form f;
        run_form(f, c.keys, true, c.home);
        EXPECT_EQ(f.record.focus, c.focus);
    }
}

TEST(Dialog, TheInputEditsItsText) {
    Form f;
    FormRun r = run_form(f, "type \"by\"\npress HOME\ntype \"*\"\npress ESC");
    EXPECT_EQ(std::string(f.name.data()), "*Bobby");
    // Its keys outside the text: Enter and Down move on, Up back, others beep.
    r = run_form(f, "press ENTER\npress UP\npress DOWN\npress F5");
    EXPECT_EQ(f.record.focus, 2);
    EXPECT_EQ(r.beeps, 1);
    // The field is full at 8: a further character beeps.
    r = run_form(f, "type \"abc\"");
    EXPECT_EQ(std::string(f.name.data()), "*Bobbyab");
    EXPECT_EQ(r.beeps, 1);
}

TEST(Dialog, ChecksAndRadio) {
    Form f;
    // The check list: Space toggles the cursor row, Down moves the cursor.
    run_form(f, "press TAB\npress SPACE\npress DOWN\npress ENTER\npress PGUP\npress SPACE");
    EXPECT_EQ(f.checks, (std::array<uint8_t, 2>{1, 1}));
    // A click toggles the row clicked.
    run_form(f, "click 17 9");
    EXPECT_EQ(f.checks, (std::array<uint8_t, 2>{1, 0}));
    // The radio list: Up and Down choose; PgDn the last; Enter moves on.
    run_form(f, "click 41 8\nwait 5\npress UP\npress DOWN");
    EXPECT_EQ(f.radio, 1);
    run_form(f, "click 41 8\nwait 5\npress PGUP\npress ENTER");
    EXPECT_EQ(f.radio, 0);
    EXPECT_EQ(f.record.focus, 4);
    run_form(f, "click 45 9");
    EXPECT_EQ(f.radio, 1);
}

TEST(Dialog, NumberKeys) {
    struct Case {
        std::string keys;
        int value;
    };
    const Case cases[] = {
        {"press PGUP", 255},     {"press PGDN", 150}, {"type CTRL+DOWN", 240},
        {"press END", 0},        {"press HOME", 255}, {"press UP", 251},
        {"press RIGHT", 251},    {"press LEFT", 249}, {"press ALT+UP", 255},
        {"press ALT+DOWN", 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Form f;
        f.record.focus = 7;
        run_form(f, c.keys, false);
        EXPECT_EQ(f.count, c.value);
    }
    // The digit row: a click on 5 sets 5; arrows step within 1..5.
    Form f;
    run_form(f, "click 23 13");
    EXPECT_EQ(f.speed, 5);
    run_form(f, "click 19 13\nwait 5\npress DOWN\npress UP\npress UP");
    EXPECT_EQ(f.speed, 3);
}

TEST(Dialog, NumberArrowsByMouseAndTheirRepeat) {
    Form f;
    // The up arrow (columns 54..56), the down arrow (57..59).
    run_form(f, "click 55 13\nwait 5\nclick 58 13\nwait 5\nclick 58 13");
    EXPECT_EQ(f.count, 249);
    // Held down on the up arrow: after 100 ticks it steps every 5 ticks.
    f.count = 100;
    run_form(f, "move 54 13\nmouse down left\nwait 150\nmouse up left\nwait 100\npress ESC");
    EXPECT_GE(f.count, 108);
    EXPECT_LE(f.count, 111);
}

TEST(Dialog, CharacterAndColourElements) {
    Form f;
    f.record.focus = 5;
    // Any character typed becomes the value.
    run_form(f, "type \"z\"", false);
    EXPECT_EQ(f.ch, 'z');
    // Enter opens the selector; choosing 0 stores 1, and 255 too.
    run_form(f, "press ENTER\npress HOME\npress ENTER", false);
    EXPECT_EQ(f.ch, 1);
    run_form(f, "press ENTER\npress END\npress ENTER", false);
    EXPECT_EQ(f.ch, 1);
    f.elements[5].p1 = 1;
    run_form(f, "press ENTER\npress END\npress ENTER", false);
    EXPECT_EQ(f.ch, 255);
    // Esc in the selector keeps the value.
    run_form(f, "press ENTER\npress HOME\npress ESC", false);
    EXPECT_EQ(f.ch, 255);
    // The colour: a click opens the selector; Right and Enter choose.
    run_form(f, "click 21 11\nwait 5\npress RIGHT\npress ENTER");
    EXPECT_EQ(f.color, 0x1D);
}

TEST(Dialog, ListAndBoardElements) {
    char items[] =
        "Pick one\0\0"
        "Alpha\0\0\0\0\0"
        "~cBeta\0\0\0\0"
        "Gamma\0\0\0\0\0";
    int16_t item = 1;
    int16_t board = 0;
    std::array<DialogElement, 4> elements{{
        {DE_LIST, 2, 1, std::string_view(items, 40), 3, 10, &item},
        {DE_BOARD, 2, 4, "Board:", 1, 0, &board},
        {DE_NUMBER5, 2, 7, "Time: ", 0, 50, {}},
        {DE_BUTTON, 2, 9, "OK", 0, 0, {}},
    }};
    int16_t time = 3;
    elements[2].value = &time;
    DialogRecord record{5, 5, 45, 16, "Lists", elements, 0};
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [&](Toolkit& tk) { run_dialog(tk, record, true, 0); });
    // The list: its title on its row, then the current item as a colour
    // string in a field p2 + 1 wide, and the down arrow.
    EXPECT_EQ(dump_cells(r.dump, 6, 7, 8), "Pick one");
    EXPECT_EQ(dump_colors(r.dump, 6, 7, 8), repeat("1F", 8));
    EXPECT_EQ(dump_cells(r.dump, 7, 7, 14), " Beta" + std::string(7, ' ') + "▼ ");
    EXPECT_EQ(dump_colors(r.dump, 7, 7, 14),
              "9F" + repeat("9C", 4) + repeat("9F", 6) + repeat("F9", 3));
    // No board world: "(none)" for board 0 when allowed.
    EXPECT_EQ(dump_cells(r.dump, 10, 7, 29), " (none)" + std::string(19, ' ') + " ▼ ");
    EXPECT_EQ(dump_colors(r.dump, 10, 7, 29), repeat("9F", 26) + repeat("F9", 3));
    // Five times the value.
    EXPECT_EQ(dump_cells(r.dump, 12, 7, 19), "Time:     15  ↑  ↓ ");
    // The list opens the list chooser: Down, Enter takes Gamma.
    d.run("press ENTER\npress DOWN\npress ENTER\npress TAB\npress TAB\npress UP\npress ESC",
          [&](Toolkit& tk) { run_dialog(tk, record, true, 0); });
    EXPECT_EQ(item, 2);
    EXPECT_EQ(time, 4);
    // Without a world a board element refuses.
    const int beeps = d.beeps;
    d.run("press TAB\npress ENTER\npress ESC",
          [&](Toolkit& tk) { run_dialog(tk, record, true, 0); });
    EXPECT_EQ(d.beeps, beeps + 1);
}

TEST(Dialog, TwoButtonQuestions) {
    struct Case {
        bool yes_no;
        std::string keys;
        int result;
    };
    const Case cases[] = {
        {false, "press ENTER", 0},
        {false, "press TAB\npress ENTER", 1},
        {false, "press ESC", -1},
        // Back from the first element: the last.
        {false, "press SHIFT+TAB\npress ENTER", 1},
        {true, "press ENTER", 0},
        {true, "click 48 11\nwait 5\nclick 48 11", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        int result = -100;
        d.run(c.keys, [&](Toolkit& tk) {
            result = c.yes_no ? ask_yes_no(tk, "Quit?") : confirm_box(tk, "Delete it?");
        });
        EXPECT_EQ(result, c.result);
    }
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) { ask_yes_no(tk, "Really quit?"); });
    EXPECT_EQ(dump_cells(r.dump, 9, 10, 60),
              "┌" + repeat("─", 22) + " Really quit? " + repeat("─", 22) + "┐");
    EXPECT_EQ(dump_cells(r.dump, 11, 25, 26), " Yes " + std::string(17, ' ') + " No ");
    EXPECT_EQ(dump_colors(r.dump, 11, 25, 26),
              repeat("FC", 5) + repeat("1F", 17) + repeat("B0", 4));
    EXPECT_EQ(dump_colors(r.dump, 14, 11, 60), repeat("00", 60));
}

TEST(Dialog, HostileLabelsStayInsideTheFrame) {
    // Labels longer than the dialog, with line breaks, control bytes and
    // colour codes cut in the middle; elements placed past the frame.
    const std::string long_text = std::string(200, 'T') + "\n" + std::string(200, 'U') + "~";
    const std::string long_label(100, 'L');
    const std::string long_title(90, 'W');
    std::array<char, 4> text{"abc"};
    std::array<uint8_t, 3> checks{1, 1, 1};
    uint8_t ch = 0;
    std::array<DialogElement, 5> elements{{
        {DE_TEXT, 1, 1, long_text, 0, 0, {}},
        {DE_INPUT, 1, 3, long_label, 3, 0, std::span<char>(text)},
        {DE_CHECKS, 2, 5, "\x01\x02\n\n~", 3, 200, std::span<uint8_t>(checks)},
        {DE_CHAR, 250, 250, "Far away: ", 0, 0, &ch},
        {DE_BOX, 1, 1, {}, 100, 100, {}},
    }};
    DialogRecord record{20, 5, 40, 12, long_title, elements, 0};
    ToolkitDriver d;
    DriverRun r = d.run("nomouse\npress TAB\npress TAB\npress ESC", [&](Toolkit& tk) {
        EXPECT_EQ(run_dialog(tk, record, true, 0), DIALOG_ESC);
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    // While it was up, nothing outside (20, 5)-(41, 13) (its shadow included)
    // changed.
    ToolkitDriver e;
    DriverRun up =
        e.run("nomouse\npress TAB", [&](Toolkit& tk) { run_dialog(tk, record, true, 0); });
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            if (row >= 5 && row <= 13 && col >= 20 && col <= 41) continue;
            ASSERT_EQ(dump_cells(up.dump, row, col, 1), " ") << col << "," << row;
            ASSERT_EQ(dump_colors(up.dump, row, col, 1), "07") << col << "," << row;
        }
    }
    // The frame's edges are intact.
    EXPECT_EQ(dump_cells(up.dump, 5, 20, 1), "┌");
    EXPECT_EQ(dump_cells(up.dump, 8, 40, 1), "│");
    EXPECT_EQ(dump_cells(up.dump, 12, 20, 21), "└" + repeat("─", 19) + "┘");
    EXPECT_EQ(dump_cells(up.dump, 6, 21, 19), repeat("T", 19));
    EXPECT_EQ(dump_cells(up.dump, 7, 21, 19), repeat("U", 19));
    EXPECT_EQ(dump_cells(up.dump, 10, 22, 7), "[√] ☺☻ ");
}

TEST(Dialog, HelpContextsAndTheSoundTest) {
    std::array<char, 20> notes{"cdefg"};
    std::array<DialogElement, 6> elements{{
        {DE_BUTTON, 2, 1, "OK", 0, 0, {}},
        {DE_BUTTON, 8, 1, "Cancel", 1, 0, {}},
        {DE_TEXT, 2, 2, "x", 0, 0, {}},
        {DE_TEXT, 2, 3, "y", 0, 0, {}},
        {DE_INPUT, 2, 4, "Notes: ", 19, FILTER_SOUND, std::span<char>(notes)},
        {DE_BUTTON, 2, 6, "Play", 2, 0, {}},
    }};
    DialogRecord record{10, 5, 50, 14, "Sound effect", elements, 0};
    ToolkitDriver d;
    d.toolkit.help_opener = &d.help;
    std::vector<std::string> played;
    int stopped = 0;
    d.toolkit.stop_sfx = [&] { ++stopped; };
    d.toolkit.play_notes = [&](std::string_view n) { played.emplace_back(n); };
    // home 1: Home goes to element 4, where Alt+T plays the notes.
    d.toolkit.help.context = HelpContexts::MAIN;
    DriverRun r = d.run("press HOME\npress ALT+T\npress F1\npress ESC",
                        [&](Toolkit& tk) { run_dialog(tk, record, true, 1); });
    EXPECT_EQ(played, std::vector<std::string>{"cdefg"});
    EXPECT_EQ(stopped, 1);
    // The main context becomes the dialogs' own while it runs.
    EXPECT_EQ(d.help.topics, std::vector<uint16_t>{98});
    EXPECT_EQ(d.toolkit.help.context, HelpContexts::MAIN);
    // Any other context is kept; Alt+T does nothing outside home 1.
    d.toolkit.help.context = 40;
    d.help.topics.clear();
    r = d.run("press TAB\npress TAB\npress ALT+T\npress F1\npress ESC",
              [&](Toolkit& tk) { run_dialog(tk, record, true, 0); });
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(d.help.topics, std::vector<uint16_t>{40});
}

TEST(Dialog, BoardElementsShowTheWorldsBoards) {
    TestContext t;
    std::strcpy(t.world->board_names[0], "Entry hall");
    t.store.store_current();
    t.store.new_board(2, false);
    std::strcpy(t.world->board_names[2], "~c\x01Vault");
    t.store.switch_board(0);
    int16_t a = 0;
    int16_t b = 2;
    int16_t c = 7;
    std::array<DialogElement, 4> elements{{
        {DE_BOARD, 1, 1, "First:", 0, 0, &a},
        {DE_BOARD, 1, 3, "Second:", 0, 0, &b},
        {DE_BOARD, 1, 5, "Third:", 0, 0, &c},
        {DE_BUTTON, 1, 7, "OK", 0, 0, {}},
    }};
    DialogRecord record{5, 5, 40, 14, "Boards", elements, 0};
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [&](Toolkit& tk) { run_dialog(tk, record, true, 0, &t.ctx); });
    EXPECT_EQ(dump_cells(r.dump, 6, 6, 6), "First:");
    EXPECT_EQ(dump_cells(r.dump, 7, 6, 29), " Entry hall" + std::string(15, ' ') + " ▼ ");
    // A board name is drawn as it is, not as a colour string.
    EXPECT_EQ(dump_cells(r.dump, 9, 6, 10), " ~c☺Vault ");
    EXPECT_EQ(dump_cells(r.dump, 11, 6, 12), " (no board) ");
    // Enter opens the board chooser; choosing board 2 stores it.
    d.run("press ENTER\npress DOWN\npress DOWN\npress ENTER\npress ESC",
          [&](Toolkit& tk) { run_dialog(tk, record, true, 0, &t.ctx); });
    EXPECT_EQ(a, 2);
}

TEST(Dialog, ADialogWithNothingToFocusLeavesByEsc) {
    std::array<DialogElement, 1> elements{{{DE_TEXT, 1, 1, "Only text", 0, 0, {}}}};
    DialogRecord record{5, 5, 30, 10, "Note", elements, 0};
    ToolkitDriver d;
    int result = 0;
    d.run("nomouse\npress TAB\npress ENTER\npress ESC",
          [&](Toolkit& tk) { result = run_dialog(tk, record, true, 0); });
    EXPECT_EQ(result, DIALOG_ESC);
    EXPECT_EQ(d.beeps, 2);
}

}  // namespace
}  // namespace kw
