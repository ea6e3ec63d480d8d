// The sound-effect editor: the mode form, the three pages of note strings,
// and Alt+T, run from key scripts on the headless driver.
#include "editor/sfx_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/note_string.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/world_file.h"

namespace kw {
namespace {

// The keys that take the mode form from one row to the other and press OK.
constexpr const char* CHOOSE_CUSTOM = "press DOWN\npress TAB\npress ENTER\n";
constexpr const char* CHOOSE_BUILTIN = "press UP\npress TAB\npress ENTER\n";
constexpr const char* KEEP_MODE = "press TAB\npress ENTER\n";
// On a page: End puts the focus on Next, Tab then goes on to Previous, Done.
constexpr const char* NEXT = "press END\npress ENTER\n";
constexpr const char* PREVIOUS = "press END\npress TAB\npress ENTER\n";
constexpr const char* DONE = "press END\npress TAB\npress TAB\npress ENTER\n";

struct SfxRig {
    TestContext t;
    ToolkitDriver d;
    World& world() { return *t.world; }
    DriverRun run(const std::string& script) {
        return d.run("nomouse\n" + script, [&](Toolkit& tk) { edit_sfx(tk, world()); });
    }
    std::string sfx(int n) { return world().custom_sfx[n]; }
};

// The label and the field of a page's row, as the dump shows them.
std::string row_text(const std::string& dump, int row) {
    return dump_cells(dump, row, 1, 78);
}

std::string padded(std::string_view label, std::string_view notes) {
    std::string s(label);
    s.resize(9, ' ');
    s += notes;
    s.resize(78, ' ');
    return s;
}

TEST(SfxEditor, TheModeFormOffersBothModesOnTheCurrentOne) {
    SfxRig rig;
    DriverRun r = rig.run("");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    // Frame (26, 7)-(53, 14), the radio list at (28, 9), the buttons at
    // (31, 12) and (41, 12), the title centred; built-in chosen.
    EXPECT_EQ(dump_cells(r.dump, 7, 26, 1), "┌");
    EXPECT_EQ(dump_cells(r.dump, 7, 53, 1), "┐");
    EXPECT_EQ(dump_cells(r.dump, 7, 32, 17), " Choose SFX mode ");
    EXPECT_EQ(dump_cells(r.dump, 9, 28, 24), "(•) Default internal SFX");
    EXPECT_EQ(dump_cells(r.dump, 10, 28, 14), "( ) Custom SFX");
    EXPECT_EQ(dump_cells(r.dump, 12, 31, 4), " OK ");
    EXPECT_EQ(dump_cells(r.dump, 12, 41, 8), " Cancel ");
    EXPECT_EQ(dump_cells(r.dump, 14, 26, 1), "└");

    SfxRig custom;
    custom.world().custom_sfx_on = 1;
    r = custom.run("");
    EXPECT_EQ(dump_cells(r.dump, 9, 28, 3), "( )");
    EXPECT_EQ(dump_cells(r.dump, 10, 28, 3), "(•)");
}

TEST(SfxEditor, TakingCustomEffectsStartsFromTheBuiltInOnes) {
    SfxRig rig;
    std::strcpy(rig.world().custom_sfx[0], "old");
    std::strcpy(rig.world().custom_sfx[49], "old too");
    DriverRun r = rig.run(CHOOSE_CUSTOM);
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(rig.world().custom_sfx_on, 1);
    for (int n = 0; n < SFX_COUNT; ++n) EXPECT_EQ(rig.sfx(n), builtin_sfx(n)) << n;
    EXPECT_EQ(rig.sfx(49), "");
    const std::string expected = fixture_dump("sfx_editor_first_page");
    EXPECT_EQ(expected, r.dump) << dump_difference(expected, r.dump);
}

TEST(SfxEditor, PagesWrapAroundBothWays) {
    struct Case {
        std::string keys;
        int first;  // the effect on the page's first row
    };
    const Case cases[] = {
        {NEXT, 17},
        {std::string(NEXT) + NEXT, 34},
        {std::string(NEXT) + NEXT + NEXT, 0},
        {PREVIOUS, 34},
        {std::string(PREVIOUS) + PREVIOUS, 17},
        {std::string(PREVIOUS) + NEXT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SfxRig rig;
        DriverRun r = rig.run(CHOOSE_CUSTOM + c.keys);
        ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
        EXPECT_EQ(row_text(r.dump, 2), padded(builtin_sfx_name(c.first), builtin_sfx(c.first)));
        const int last = c.first == 34 ? 49 : c.first + 16;
        EXPECT_EQ(row_text(r.dump, 2 + last - c.first),
                  padded(builtin_sfx_name(last), builtin_sfx(last)));
        if (c.first == 34) {
            // Sixteen fields: "Unused" with its empty field, then nothing.
            EXPECT_EQ(dump_cells(r.dump, 17, 1, 9), "Unused   ");
            std::string field_colors;
            for (int i = 0; i < 69; ++i) field_colors += "9F";
            EXPECT_EQ(dump_colors(r.dump, 17, 10, 69), field_colors);
            EXPECT_EQ(row_text(r.dump, 18), std::string(78, ' '));
            EXPECT_EQ(dump_colors(r.dump, 18, 10, 1), "1F");
        }
    }
}

TEST(SfxEditor, FieldsEditTheStringsInPlaceWithinTheirFilterAndLength) {
    SfxRig rig;
    rig.world().custom_sfx_on = 1;
    std::strcpy(rig.world().custom_sfx[0], "abc");
    std::strcpy(rig.world().custom_sfx[1], "keep");
    // The first field: Alt+Backspace clears it; "*", "/" and a character above
    // 126 are refused; then the second field gets more than fits.
    const std::string long_text(70, 'c');
    DriverRun r =
        rig.run(std::string(KEEP_MODE) + "press ALT+BACKSPACE\ntype \"c*d/e\"\nchar 200\n" +
                "press ENTER\npress ALT+BACKSPACE\ntype \"" + long_text + "\"\n" + DONE);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.sfx(0), "cde");
    EXPECT_EQ(rig.sfx(1), std::string(68, 'c'));
    EXPECT_EQ(rig.d.beeps, 2 + 1 + 2);
    EXPECT_EQ(rig.world().custom_sfx_on, 1);
    EXPECT_EQ(rig.sfx(2), "");  // untouched
}

TEST(SfxEditor, EscOnAPageKeepsWhatWasTyped) {
    SfxRig rig;
    rig.world().custom_sfx_on = 1;
    DriverRun r = rig.run(std::string(KEEP_MODE) + "type \"cdef\"\npress ESC\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.sfx(0), "cdef");
}

TEST(SfxEditor, LeavingTheCustomEffects) {
    // OK in the question: the mode is off, the strings stay in memory.
    {
        SfxRig rig;
        rig.world().custom_sfx_on = 1;
        std::strcpy(rig.world().custom_sfx[3], "mine");
        DriverRun r = rig.run(std::string(CHOOSE_BUILTIN) + "press ENTER\n");
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.world().custom_sfx_on, 0);
        EXPECT_EQ(rig.sfx(3), "mine");
        // Back to custom: the built-in strings again, the old ones gone.
        r = rig.run(std::string(CHOOSE_CUSTOM) + DONE);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.world().custom_sfx_on, 1);
        EXPECT_EQ(rig.sfx(3), builtin_sfx(3));
    }
    // Cancel or Esc in the question: still custom, and no pages open.
    for (const char* answer : {"press TAB\npress ENTER\n", "press ESC\n"}) {
        SCOPED_TRACE(answer);
        SfxRig rig;
        rig.world().custom_sfx_on = 1;
        std::strcpy(rig.world().custom_sfx[3], "mine");
        DriverRun r = rig.run(std::string(CHOOSE_BUILTIN) + answer);
        ASSERT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.world().custom_sfx_on, 1);
        EXPECT_EQ(rig.sfx(3), "mine");
    }
}

TEST(SfxEditor, CancelOrEscInTheModeFormChangesNothing) {
    for (uint8_t on : {uint8_t{0}, uint8_t{1}}) {
        for (const char* keys :
             {"press DOWN\npress UP\npress DOWN\npress TAB\npress TAB\npress ENTER\n",
              "press DOWN\npress ESC\n", "press UP\npress ESC\n"}) {
            SCOPED_TRACE(keys);
            SfxRig rig;
            rig.world().custom_sfx_on = on;
            std::strcpy(rig.world().custom_sfx[0], "x");
            DriverRun r = rig.run(keys);
            ASSERT_EQ(r.end, RunEnd::RETURNED);
            EXPECT_EQ(rig.world().custom_sfx_on, on);
            EXPECT_EQ(rig.sfx(0), "x");
        }
    }
}

TEST(SfxEditor, AltTPlaysTheFocusedFieldOnly) {
    SfxRig rig;
    rig.world().custom_sfx_on = 1;
    std::strcpy(rig.world().custom_sfx[0], "&BOOM.SAM&c");
    std::strcpy(rig.world().custom_sfx[1], "cde");
    std::vector<std::string> heard;
    rig.d.toolkit.stop_sfx = [&] { heard.emplace_back("stop"); };
    rig.d.toolkit.play_notes = [&](std::string_view notes) { heard.emplace_back(notes); };
    // Alt+T on the first field, on the second, then on the Next button.
    DriverRun r = rig.run(std::string(KEEP_MODE) + "press ALT+T\npress ENTER\npress ALT+T\n" +
                          "press END\npress ALT+T\n" + "press TAB\npress TAB\npress ENTER\n");
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(heard, (std::vector<std::string>{"stop", "&BOOM.SAM&c", "stop", "cde"}));
}

TEST(SfxEditor, HelpTopicWhileItRuns) {
    SfxRig rig;
    rig.d.toolkit.help_opener = &rig.d.help;
    rig.d.toolkit.help.context = 80;
    DriverRun r = rig.run(std::string("press F1\n") + CHOOSE_CUSTOM + "press F1\n" + DONE);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.d.help.topics, (std::vector<uint16_t>{SFX_EDITOR_HELP, SFX_EDITOR_HELP}));
    EXPECT_EQ(rig.d.toolkit.help.context, 80);
    EXPECT_EQ(rig.d.toolkit.help.depth, 0);
}

TEST(SfxEditor, AStringWithoutItsEndIsCutInsideItsField) {
    SfxRig rig;
    rig.world().custom_sfx_on = 1;
    std::memset(rig.world().custom_sfx[5], 'c', SFX_FIELD);
    DriverRun r = rig.run(std::string(KEEP_MODE) + DONE);
    ASSERT_EQ(r.end, RunEnd::RETURNED);
    EXPECT_EQ(rig.sfx(5), std::string(68, 'c'));
    EXPECT_EQ(rig.world().custom_sfx[6][0], 0);
}

}  // namespace
}  // namespace kw
