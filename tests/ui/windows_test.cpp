// The window frame and the window stack.
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "services/error_box.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"
#include "ui/message_box.h"

namespace kw {
namespace {

TEST(Windows, FramesFillsAndShadows) {
    ToolkitDriver d;
    // Page 0 starts full of character 250, so cells that the windows leave alone stay distinct
    // from their blank fills and shadows in the dump.
    d.screen.clear_page(250, 0x07, 0);
    DriverRun r = d.run("nomouse", [](Toolkit& tk) {
        // The second corner lies left of and above the first, and the call is still expected to
        // return true.
        EXPECT_TRUE(draw_window(tk, 5, 2, 0, 0, {0x2E, 0x3F, 0}, false, false));
        EXPECT_TRUE(draw_window(tk, 10, 5, 20, 8, RAISED_FRAME, true, true));
        // This window ends at column 79, row 24, the last cell of the screen, so its shadow has no
        // room to the right or below.
        EXPECT_TRUE(draw_window(tk, 70, 20, 79, 24, SUNKEN_FRAME, true, true));
        // A corner off the screen: nothing is drawn.
        EXPECT_FALSE(draw_window(tk, -1, 3, 30, 6, RAISED_FRAME, true, true));
        // Column 80 here and row 25 in the next call are each one past the last valid value.
        EXPECT_FALSE(draw_window(tk, 30, 3, 80, 6, RAISED_FRAME, true, true));
        EXPECT_FALSE(draw_window(tk, 30, 3, 40, 25, RAISED_FRAME, true, true));
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    // The dump is taken after the refused calls too, so a stray cell from one of them would also
    // show up as a difference.
    const std::string expected = fixture_dump("window_frames");
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

TEST(Windows, TheStackPutsBackEachScreenInTurn) {
    ToolkitDriver d;
    d.run("nomouse", [](Toolkit& tk) {
        // Each save holds one letter more than the one before: level 0 saves "A", level 2 saves
        // "ABC".
        for (int level = 0; level < WindowStack::MAX_DEPTH; ++level) {
            tk.screen.put_cell(static_cast<uint8_t>('A' + level), 0x07, level, 0, tk.page());
            save_screen(tk);
        }
        EXPECT_EQ(tk.windows.depth, 4);
        for (int level = WindowStack::MAX_DEPTH - 1; level >= 0; --level) {
            // Without this overwrite the first restore would prove nothing, because the screen
            // would still match the last save.
            tk.screen.clear_page('x', 0x11, tk.page());
            restore_screen(tk);
            // Each restore shows the screen as it was at its save.
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(tk.screen.cell(x, 0, tk.page()).ch, x <= level ? 'A' + x : ' ');
        }
        EXPECT_EQ(tk.windows.depth, 0);
    });
}

// Every F1 opens another message box from the one that is up.
class NestingHelp : public HelpOpener {
public:
    explicit NestingHelp(Toolkit& tk) : box_(tk) {}
    void context_help(uint16_t) override {
        // Counted before the box opens, so an attempt that fails to save the screen is counted as
        // well.
        ++opened;
        // OPT_HELP lets F1 in this box call context_help again, while the earlier calls are still
        // waiting for their own boxes to close.
        error_box(box_, "Nested " + std::to_string(opened), BOX_WARNING, OPT_OK | OPT_HELP, 0x0101);
    }
    int opened = 0;

private:
    MessageBox box_;
};

TEST(Windows, AFifthNestedPopUpIsTheWindowingCodeBug) {
    // The first pass stops with the fatal box still up, so its text can be read from the dump; the
    // second answers it with "e" and checks the exit.
    for (const char* last : {"", "type \"e\""}) {
        ToolkitDriver d;
        NestingHelp nesting(d.toolkit);
        // The toolkit gets a plain pointer to a local, so the helper has to outlive the run below.
        d.toolkit.help_opener = &nesting;
        std::string script =
            "nomouse\npress F1\npress F1\npress F1\npress F1\n" + std::string(last);
        // "First" takes save 1 and three F1 presses take saves 2 to 4, which fills the stack; the
        // fourth press needs a fifth.
        DriverRun r = d.run(script, [](Toolkit& tk) {
            MessageBox box(tk);
            error_box(box, "First", BOX_WARNING, OPT_OK | OPT_HELP, 0x0101);
        });
        // Boxes 2, 3 and 4 opened; the fifth could not be saved.
        EXPECT_EQ(nesting.opened, 4);
        if (*last == '\0') {
            ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
            EXPECT_EQ(dump_cells(r.dump, 10, 33, 14), " FATAL ERROR: ");
            EXPECT_EQ(dump_cells(r.dump, 11, 31, 18), "Windowing code bug");
            EXPECT_EQ(dump_cells(r.dump, 13, 4, 38), "Press: E to Exit to Dos, F1 for Help. ");
            EXPECT_EQ(dump_cells(r.dump, 14, 30, 18), " Debug code:1f01h ");
            // The boxes all cover the same rows; above them the screen is blank.
            EXPECT_EQ(dump_cells(r.dump, 9, 0, 80), std::string(80, ' '));
        } else {
            EXPECT_EQ(r.end, RunEnd::FATAL_EXIT);
            EXPECT_EQ(r.fatal_code, 0x1F01);
        }
    }
}

TEST(Windows, RestoringWithNothingSavedIsTheWindowingCodeBug) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) { restore_screen(tk); });
    // The run ends with the script, not with RETURNED, because the fatal box is still waiting for
    // a key inside restore_screen.
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 11, 31, 18), "Windowing code bug");
    // Code 1f02h marks a restore from an empty stack, 1f01h a save onto a full one.
    EXPECT_EQ(dump_cells(r.dump, 14, 30, 18), " Debug code:1f02h ");
}

}  // namespace
}  // namespace kw
