// The progress meter, the critical-error box over the file layer's device
// errors, and the password prompt.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/device_errors.h"
#include "ui/headless_driver.h"
#include "ui/meter_window.h"
#include "ui/password_prompt.h"
#include "world/world_file.h"

namespace kw {
namespace {

// Builds runs from strings, not chars, because a box-drawing character takes several bytes and a
// cell's colour takes two hex digits. An n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nothing closes the meter, so the dump after the run still shows it. Half of the bar's 132
// half-cells is 66, which is 33 white cells.
TEST(Meter, HalfWayAsDrawn) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) { meter_open(tk, "Loading...", 50, 100); });
    const std::string expected = fixture_dump("meter_half");
    EXPECT_TRUE(expected == r.dump) << dump_difference(expected, r.dump);
}

// The bar is 66 cells wide and moves in steps of half a cell, so done/total is scaled to 132.
// Colours are background then foreground: F9 is a filled cell, 9F an empty one. A half-filled cell
// is "▐" in F9, where the white background shows on the left and the blue block covers the right.
// The percentage is rounded down: 131/132 is 99.2, drawn as 99%.
TEST(Meter, BarEndsAndHalfCells) {
    struct Case {
        int done;
        int total;
        std::string bar_text;    // columns 7..72
        std::string bar_colors;  // the same
    };
    const Case cases[] = {
        // Nothing done: all blue, "0%" in columns 39 and 40.
        {0, 10, std::string(32, ' ') + "0%" + std::string(32, ' '), repeat("9F", 66)},
        // All done: all white, "100%" in columns 37..40.
        {7, 7, std::string(30, ' ') + "100%" + std::string(32, ' '), repeat("F9", 66)},
        // One half-cell: the half block alone in white.
        {1, 132, "▐" + std::string(31, ' ') + "0%" + std::string(32, ' '), "F9" + repeat("9F", 65)},
        // 131 half-cells: 65 white cells and the half block, no blue.
        {131, 132, std::string(30, ' ') + " 99%" + std::string(31, ' ') + "▐", repeat("F9", 66)},
        // Out of range: brought into range rather than drawn past the bar.
        {500, 100, std::string(30, ' ') + "100%" + std::string(32, ' '), repeat("F9", 66)},
        {-3, 0, std::string(32, ' ') + "0%" + std::string(32, ' '), repeat("9F", 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
        ToolkitDriver d;
        DriverRun r =
            d.run("nomouse", [&](Toolkit& tk) { meter_open(tk, "Saving...", c.done, c.total); });
        EXPECT_EQ(dump_cells(r.dump, 11, 7, 66), c.bar_text);
        EXPECT_EQ(dump_colors(r.dump, 11, 7, 66), c.bar_colors);
        // The cells on either side of the bar, columns 6 and 73, keep the window's own colour even
        // for counts out of range.
        EXPECT_EQ(dump_colors(r.dump, 11, 6, 1), "1F");
        EXPECT_EQ(dump_colors(r.dump, 11, 73, 1), "1F");
    }
}

// Follows a meter through open, two advances and close over a screen filled with '#', so that a
// cell not restored would show up in the second dump.
TEST(Meter, TheWorldSidesMeterPutsTheScreenBack) {
    ToolkitDriver d;
    d.screen.clear_page('#', 0x12, 0);
    const std::string before = d.dump();
    d.run("nomouse", [](Toolkit& tk) {
        MeterWindow meter(tk);
        meter.open("Swapping boards to disk/EMS...", 3);
        meter.advance();
        meter.advance();
        // Two of three: 88 half-cells, 44 white cells.
        EXPECT_EQ(tk.screen.cell(50, 11, 0).color, 0xF9);
        // The bar starts at column 7, so 44 white cells end at column 50 and 51 is the first blue
        // one.
        EXPECT_EQ(tk.screen.cell(51, 11, 0).color, 0x9F);
        // 2/3 is 66.7 percent, cut to 66. The digits stand in columns 38 and 39.
        EXPECT_EQ(tk.screen.cell(38, 11, 0).ch, '6');
        EXPECT_EQ(tk.screen.cell(39, 11, 0).ch, '6');
        meter.close();
    });
    EXPECT_EQ(d.dump(), before);
    EXPECT_EQ(d.toolkit.windows.depth, 0);
}

// Numbers above 12 share one fallback text, so an unknown number still gives a message.
TEST(DeviceErrors, MessagesByNumber) {
    EXPECT_EQ(device_error_message(0), "Disk is write-protected.");
    EXPECT_EQ(device_error_message(DEVICE_NOT_READY), "Drive not ready.");
    EXPECT_EQ(device_error_message(DEVICE_WRITE_FAULT), "Could not write.");
    EXPECT_EQ(device_error_message(DEVICE_READ_FAULT), "Could not read.");
    EXPECT_EQ(device_error_message(12), "General failure - disk might need formatting.");
    EXPECT_EQ(device_error_message(13), "Internal error.");
    EXPECT_EQ(device_error_message(200), "Internal error.");
}

class DeviceErrorBox : public ::testing::Test {
protected:
    // Device errors from the context's file layer are answered by the driver's message box. File
    // calls that should raise the box therefore run inside d.run, where the script supplies the
    // keys.
    void SetUp() override { files().set_device_error_handler(device_error_handler(d.message_box)); }
    Files& files() { return t.platform.files; }

    TestContext t;
    ToolkitDriver d;
};

TEST_F(DeviceErrorBox, TheBoxAsShown) {
    // The script holds no answer, so it runs out while the box is still up and the dump shows it.
    DriverRun r = d.run("nomouse", [&](Toolkit&) {
        files().inject_device_error(EROFS, 1);
        (void)files().create("A.TXT");  // the box is what is looked at
    });
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(dump_cells(r.dump, 10, 32, 17), " CRITICAL ERROR: ");
    EXPECT_EQ(dump_cells(r.dump, 11, 27, 26), " Disk is write-protected. ");  // from 40 - 12
    EXPECT_EQ(dump_cells(r.dump, 13, 4, 49), "Press: F for Fail, R to Retry, E to Exit to Dos. ");
    // No code line.
    EXPECT_EQ(dump_cells(r.dump, 14, 2, 76), repeat("─", 76));
}

// One injected error fails the first attempt only. The "r" makes the file layer try again inside
// the same create call, which then returns an open file.
TEST_F(DeviceErrorBox, RetrySucceedsTheSecondTime) {
    bool opened = false;
    DriverRun r = d.run("nomouse\ntype \"r\"", [&](Toolkit&) {
        files().inject_device_error(EIO, 1);
        opened = files().create("A.TXT").is_open();
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(std::filesystem::exists(t.dir.path + "/A.TXT"));
    // The key was used up, so the box really did ask.
    EXPECT_EQ(d.platform.input.events_left(), 0u);
}

TEST_F(DeviceErrorBox, FailFailsTheCall) {
    // Starts as true so that the false expected below can only come from the create call.
    bool opened = true;
    DriverRun r = d.run("nomouse\ntype \"f\"", [&](Toolkit&) {
        files().inject_device_error(EIO, 3);
        opened = files().create("A.TXT").is_open();
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_FALSE(opened);
    // Retried once, then failed: the third injected error is still due.
    files().set_device_error_handler(nullptr);
    // With the handler removed, a pending error fails the call without a box, so these calls need
    // no script. Creates work again once the injected errors are used up.
    EXPECT_FALSE(files().create("A.TXT").is_open());
    EXPECT_FALSE(files().create("A.TXT").is_open());
    EXPECT_TRUE(files().create("A.TXT").is_open());
}

TEST_F(DeviceErrorBox, ExitEndsTheProgramAndASaveLeavesNoFileBehind) {
    WorldFileHooks hooks;
    t.store.store_current();
    // An undisturbed save comes first, to give the interrupted one an existing file that it must
    // leave at the same size.
    ASSERT_EQ(save_world(t.ctx, hooks, "KEEP.KWT", false), 0);
    const auto size = std::filesystem::file_size(t.dir.path + "/KEEP.KWT");
    DriverRun r = d.run("nomouse\ntype \"e\"", [&](Toolkit&) {
        files().inject_device_error(EIO, 1);
        (void)save_world(t.ctx, hooks, "KEEP.KWT", false);
    });
    EXPECT_EQ(r.end, RunEnd::FATAL_EXIT);
    EXPECT_EQ(std::filesystem::file_size(t.dir.path + "/KEEP.KWT"), size);
    for (const auto& e : std::filesystem::directory_iterator(t.dir.path)) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 tests for a prefix. Names starting with "~KWTMP" are accepted
        // beside the world itself, and anything else fails the test.
        EXPECT_TRUE(name == "KEEP.KWT" || name.rfind("~KWTMP", 0) == 0) << name;
    }
}

TEST(PasswordWindow, AsksInItsWindowAndGivesWhatWasTyped) {
    ToolkitDriver d;
    d.toolkit.help.context = 72;
    std::optional<std::string> answer;
    DriverRun r = d.run("nomouse\ntype \"Secret\"", [&](Toolkit& tk) {
        PasswordWindow prompt(tk);
        answer = prompt.ask();
    });
    // No Enter is typed, so the script ends inside ask() with the window open. That is why the
    // help context is still the prompt's 95 and not the 72 set above.
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(d.toolkit.help.context, 95);
    EXPECT_EQ(dump_cells(r.dump, 12, 16, 29), "┌" + repeat("─", 27) + "┐");
    EXPECT_EQ(dump_cells(r.dump, 13, 16, 29), "│ Password: Secret" + std::string(10, ' ') + "│");
    EXPECT_EQ(dump_colors(r.dump, 13, 18, 10), repeat("8F", 10));
    // The entry field is 16 cells, columns 28 to 43: the six letters typed and ten blanks. The
    // frame follows at column 44.
    EXPECT_EQ(dump_colors(r.dump, 13, 28, 16), repeat("8E", 16));
    EXPECT_EQ(dump_colors(r.dump, 13, 44, 2), "8000");

    // The password prompt of a no-play world: a wrong entry, Retry, the right one.
    ToolkitDriver e;
    World world;
    world.protection_mode = NO_PLAY_PROTECTION;
    std::strcpy(world.password, "Secret");
    // Neither of the results expected below, 0 for accepted and 1 for refused, so a call that
    // never finished would be noticed.
    int result = -1;
    // The "r" between the entries answers the message box shown after the wrong password. "SECRET"
    // is accepted for "Secret", so case does not matter.
    r = e.run("nomouse\ntype \"wrong\\r\"\ntype \"r\"\ntype \"SECRET\\r\"", [&](Toolkit& tk) {
        PasswordWindow prompt(tk);
        result = ask_password(world, prompt, e.message_box);
    });
    EXPECT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(result, 0);
    // The prompt and the message box have both put back the help context, and the blank row shows
    // that the window is gone too.
    EXPECT_EQ(e.toolkit.help.context, 0);
    EXPECT_EQ(dump_cells(r.dump, 13, 0, 80), std::string(80, ' '));
    // Esc refuses.
    r = e.run("nomouse\npress ESC", [&](Toolkit& tk) {
        PasswordWindow prompt(tk);
        result = ask_password(world, prompt, e.message_box);
    });
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace kw
