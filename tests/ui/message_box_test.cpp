// The window stack, the window frame, the message box and the progress meter,
// driven from key scripts and checked against hand-written screens.
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/text_dump.h"
#include "services/error_box.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"
#include "ui/meter_window.h"
#include "ui/windows.h"

namespace kw {
namespace {

#define EXPECT_DUMP(expected, actual) \
    EXPECT_TRUE((expected) == (actual)) << dump_difference((expected), (actual))

struct Box {
    std::string message;
    uint8_t kind;
    uint8_t options;
    uint16_t code;
};

// Shows a box and keeps its answer.
DriverRun show(ToolkitDriver& d, std::string_view script, const Box& box,
               uint8_t* answer = nullptr) {
    return d.run(script, [&](Toolkit& tk) {
        MessageBox m(tk);
        uint8_t a = error_box(m, box.message, box.kind, box.options, box.code);
        if (answer) *answer = a;
    });
}

TEST(MessageBox, ErrorBoxAsDrawn) {
    ToolkitDriver d;
    DriverRun r = show(d, "nomouse",
                       {"Out of robot memory", BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_HELP, 0x0501});
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_DUMP(fixture_dump("message_box_error"), r.dump);
}

TEST(MessageBox, WarningWithHelpDisabledOverAFullScreen) {
    ToolkitDriver d;
    d.screen.clear_page('.', 0x21, 0);
    d.toolkit.help.enabled = false;
    // The pointer sits inside the box: the box hides it while it is up.
    DriverRun r = show(d, "move 20 11",
                       {"Invalid password", BOX_WARNING, OPT_RETRY | OPT_OK | OPT_HELP, 0x1001});
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_DUMP(fixture_dump("message_box_warning"), r.dump);
}

TEST(MessageBox, TitlesAndPromptLines) {
    struct Case {
        uint8_t kind;
        uint8_t options;
        bool help;
        int title_column;
        std::string title;
        std::string prompt;
    };
    const Case cases[] = {
        {BOX_WARNING, OPT_OK | OPT_HELP, true, 35, " WARNING: ", "Press: O for OK, F1 for Help."},
        {BOX_ERROR, OPT_FAIL | OPT_OK | OPT_HELP, true, 36,
         " ERROR: ", "Press: F for Fail, O for OK, F1 for Help."},
        {BOX_FATAL, OPT_EXIT | OPT_HELP, false, 33, " FATAL ERROR: ", "Press: E to Exit to Dos."},
        {BOX_CRITICAL, OPT_FAIL | OPT_RETRY | OPT_EXIT, true, 32,
         " CRITICAL ERROR: ", "Press: F for Fail, R to Retry, E to Exit to Dos."},
        {BOX_ERROR, OPT_FAIL | OPT_RETRY | OPT_EXIT | OPT_OK | OPT_HELP, true, 36,
         " ERROR: ", "Press: F for Fail, R to Retry, E to Exit to Dos, O for OK, F1 for Help."},
        {BOX_WARNING, OPT_FAIL | OPT_OK, true, 35, " WARNING: ", "Press: F for Fail, O for OK."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        ToolkitDriver d;
        d.toolkit.help.enabled = c.help;
        DriverRun r = show(d, "nomouse", {"x", c.kind, c.options, 0});
        const int length = static_cast<int>(c.title.size());
        EXPECT_EQ(dump_cells(r.dump, 10, c.title_column, length), c.title);
        EXPECT_EQ(dump_cells(r.dump, 10, c.title_column + length, 1), "─");
        EXPECT_EQ(dump_cells(r.dump, 13, 4, static_cast<int>(c.prompt.size()) + 1), c.prompt + " ");
        // No code: the bottom line is frame all along.
        EXPECT_EQ(dump_text_row(r.dump, 14).find("Debug"), std::string::npos);
    }
    // Any other kind has no title.
    ToolkitDriver d;
    DriverRun r = show(d, "nomouse", {"x", 7, OPT_OK, 0});
    EXPECT_EQ(
        dump_text_row(r.dump, 10), " ┌" + [] {
            std::string s;
            for (int i = 0; i < 76; ++i) s += "─";
            return s;
        }() + "┐ ");
}

TEST(MessageBox, CodeAndMessagePlaces) {
    ToolkitDriver d;
    DriverRun r = show(d, "nomouse", {"abcde", BOX_WARNING, OPT_OK, 0x1E01});
    EXPECT_EQ(dump_cells(r.dump, 14, 29, 20), "─ Debug code:1e01h ─");
    EXPECT_EQ(dump_cells(r.dump, 11, 37, 7), " abcde ");  // starts at 38

    const std::string wide(76, 'w');
    ToolkitDriver d2;
    r = show(d2, "nomouse", {wide, BOX_WARNING, OPT_OK, 0});
    EXPECT_EQ(dump_text_row(r.dump, 11), " │" + wide + "│ ");
}

TEST(MessageBox, HostileMessagesStayInsideTheBox) {
    // Too long, with control bytes, a colour escape cut in the middle, and a
    // line break: drawn as it is, cut at the box's interior, never over the
    // frame or past the line.
    std::string hostile = std::string("\x01\x1b~") + std::string(100, 'z') + "\n second line";
    ToolkitDriver d;
    DriverRun r = show(d, "nomouse", {hostile, BOX_ERROR, OPT_OK, 0});
    std::string expected = " │☺←~" + std::string(73, 'z') + "│ ";
    EXPECT_EQ(dump_text_row(r.dump, 11), expected);
    EXPECT_EQ(dump_text_row(r.dump, 12), " │" + std::string(76, ' ') + "│ ");
    EXPECT_EQ(dump_color_row(r.dump, 11).substr(2, 2), "4C");
    EXPECT_EQ(dump_color_row(r.dump, 11).substr(4, 76 * 2), [] {
        std::string s;
        for (int i = 0; i < 76; ++i) s += "4F";
        return s;
    }());
}

TEST(MessageBox, KeysAndAnswers) {
    struct Case {
        std::string keys;
        uint8_t options;
        uint8_t answer;
    };
    const Case cases[] = {
        {"press ENTER", OPT_FAIL | OPT_OK | OPT_HELP, OPT_OK},
        {"press ESC", OPT_FAIL | OPT_OK | OPT_HELP, OPT_FAIL},
        {"type \"r\"", OPT_RETRY | OPT_OK | OPT_HELP, OPT_RETRY},
        {"type \"R\"", OPT_RETRY | OPT_OK, OPT_RETRY},
        // Keys of options not offered, and others, are ignored.
        {"type \"fxq\"\npress F1\npress ENTER", OPT_RETRY | OPT_OK, OPT_OK},
        {"press ENTER", OPT_RETRY | OPT_FAIL, OPT_RETRY},
        {"press ESC", OPT_RETRY | OPT_OK, OPT_OK},
        {"type \"o\"", OPT_OK, OPT_OK},
        // A click is no answer.
        {"click 40 13\ntype \"f\"", OPT_FAIL | OPT_OK, OPT_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        uint8_t answer = 0;
        DriverRun r = show(d, c.keys, {"m", BOX_ERROR, c.options, 0x0C01}, &answer);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(answer, c.answer);
        // The screen is back as it was (with the pointer at the click).
        EXPECT_EQ(dump_text_row(r.dump, 11), std::string(80, ' '));
        EXPECT_EQ(d.toolkit.windows.depth, 0);
        EXPECT_EQ(d.toolkit.help.context, 0);
    }
}

TEST(MessageBox, ExitEndsTheProgramWithTheCode) {
    for (const char* keys : {"press ENTER", "press ESC", "type \"e\""}) {
        ToolkitDriver d;
        DriverRun r = show(d, keys, {"Error accessing boards", BOX_FATAL, OPT_EXIT, 0x0701});
        EXPECT_EQ(r.end, RunEnd::FATAL_EXIT) << keys;
        EXPECT_EQ(r.fatal_code, 0x0701);
        EXPECT_EQ(dump_text_row(r.dump, 11), std::string(80, ' '));
    }
}

TEST(MessageBox, F1OpensTheCodesTopicOnlyWhileHelpIsEnabled) {
    ToolkitDriver d;
    d.toolkit.help_opener = &d.help;
    d.toolkit.help.context = 72;
    show(d, "press F1\npress ENTER", {"m", BOX_ERROR, OPT_OK | OPT_HELP, 0x1E01});
    EXPECT_EQ(d.help.topics, std::vector<uint16_t>{0x1E});
    EXPECT_EQ(d.toolkit.help.context, 72);
    EXPECT_TRUE(d.toolkit.help.enabled);

    // A box without F1 disables help while it is up.
    d.help.topics.clear();
    show(d, "press F1\npress ENTER", {"m", BOX_ERROR, OPT_OK, 0x1E01});
    EXPECT_TRUE(d.help.topics.empty());
    EXPECT_TRUE(d.toolkit.help.enabled);

    // Without a help viewer, F1 beeps.
    ToolkitDriver quiet;
    show(quiet, "press F1\npress ENTER", {"m", BOX_ERROR, OPT_OK | OPT_HELP, 0x1E01});
    EXPECT_EQ(quiet.beeps, 1);
}

TEST(MessageBox, AFadedScreenIsClearedAndShownWhileTheBoxIsUp) {
    ToolkitDriver d;
    d.screen.clear_page('#', 0x2A, 0);
    d.palette.fade_out_now();
    d.run("nomouse\npress ENTER", [](Toolkit& tk) {
        MessageBox box(tk);
        error_box(box, "m", BOX_WARNING, OPT_OK, 0);
    });
    EXPECT_TRUE(d.palette.palette_faded());
    // The screen under the box is put back as it was.
    EXPECT_EQ(dump_text_row(d.dump(), 0), std::string(80, '#'));
    // While it was up: a blank screen behind the box, shown.
    ToolkitDriver e;
    e.screen.clear_page('#', 0x2A, 0);
    e.palette.fade_out_now();
    DriverRun r = e.run("nomouse", [](Toolkit& tk) {
        MessageBox box(tk);
        error_box(box, "m", BOX_WARNING, OPT_OK, 0);
    });
    EXPECT_FALSE(e.palette.palette_faded());
    EXPECT_EQ(dump_text_row(r.dump, 0), std::string(80, ' '));
    EXPECT_EQ(dump_color_row(r.dump, 0), [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "07";
        return s;
    }());
}

}  // namespace
}  // namespace kw
