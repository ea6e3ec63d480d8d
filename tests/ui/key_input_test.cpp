// The key reader: every code of the toolkit's key table from typed keys and
// mouse events, F1 and the help contexts, and the number helpers.
#include "ui/key_input.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/mouse.h"
#include "tests/support/screen_fixture.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

// The codes get_key gives for a script, until it ends.
std::vector<int> codes(ToolkitDriver& d, const std::string& script) {
    std::vector<int> out;
    d.run(script, [&](Toolkit& tk) {
        for (;;) out.push_back(get_key(tk));
    });
    return out;
}

TEST(GetKey, EveryCodeOfTheTable) {
    struct Case {
        std::string keys;
        int code;
    };
    const Case cases[] = {
        {"type \"a\"", 'a'},
        {"type \"A\"", 'A'},
        {"press ENTER", 13},
        {"press ESC", 27},
        {"press TAB", 9},
        {"press BACKSPACE", 8},
        {"press SPACE", 32},
        {"char 255", 255},
        {"char 1", 1},
        {"press UP", KEY_UP},
        {"press DOWN", KEY_DOWN},
        {"press LEFT", KEY_LEFT},
        {"press RIGHT", KEY_RIGHT},
        {"press HOME", KEY_HOME},
        {"press END", KEY_END},
        {"press PGUP", KEY_PGUP},
        {"press PGDN", KEY_PGDN},
        {"press INSERT", KEY_INSERT},
        {"press DELETE", KEY_DELETE},
        {"press SHIFT+TAB", KEY_SHIFT_TAB},
        {"press ALT+BACKSPACE", KEY_ALT_BACKSPACE},
        {"press ALT+C", KEY_ALT_C},
        {"press ALT+T", KEY_ALT_T},
        {"press CTRL+UP", KEY_CTRL_UP},
        {"press CTRL+DOWN", KEY_CTRL_DOWN},
        {"press ALT+UP", KEY_ALT_UP},
        {"press ALT+DOWN", KEY_ALT_DOWN},
        {"press F2", -60},
        {"press KP8", KEY_UP},
    };
    for (const Case& c : cases) {
        ToolkitDriver d;
        EXPECT_EQ(codes(d, "nomouse\n" + c.keys), std::vector<int>{c.code}) << c.keys;
    }
}

TEST(GetKey, F1OpensHelpOnlyWhileHelpIsEnabled) {
    ToolkitDriver d;
    d.toolkit.help_opener = &d.help;
    push_help_context(d.toolkit, 33);
    EXPECT_EQ(codes(d, "nomouse\npress F1\ntype \"x\""), (std::vector<int>{0, 'x'}));
    EXPECT_EQ(d.help.topics, std::vector<uint16_t>{33});
    d.toolkit.help.enabled = false;
    EXPECT_EQ(codes(d, "nomouse\npress F1"), std::vector<int>{KEY_F1});
    EXPECT_EQ(d.help.topics.size(), 1u);
    // Without a help viewer F1 only beeps.
    ToolkitDriver quiet;
    EXPECT_EQ(codes(quiet, "nomouse\npress F1"), std::vector<int>{0});
    EXPECT_EQ(quiet.beeps, 1);
}

TEST(GetKey, MouseEvents) {
    ToolkitDriver d;
    // A left click is KEY_CLICK, its release nothing; the right button is
    // nothing both ways.
    EXPECT_EQ(codes(d, "click 10 5\nwait 5\nrclick 70 20\nwait 5\ntype \"q\""),
              (std::vector<int>{KEY_CLICK, 0, 0, 0, 'q'}));
    EXPECT_EQ(d.toolkit.click_column, 70);
    EXPECT_EQ(d.toolkit.click_row, 20);
    // A key waiting comes before a mouse event.
    ToolkitDriver e;
    EXPECT_EQ(codes(e, "click 3 4\ntype \"k\""), (std::vector<int>{'k', KEY_CLICK, 0}));
    EXPECT_EQ(e.toolkit.click_column, 3);
    EXPECT_EQ(e.toolkit.click_row, 4);
}

TEST(GetKey, AClickStaysQueuedWhileATextEntryRuns) {
    ToolkitDriver d;
    d.run("click 10 5", [](Toolkit& tk) {
        tk.entry_active = true;
        EXPECT_EQ(get_key(tk), KEY_CLICK);
        EXPECT_EQ(get_key(tk), KEY_CLICK);
        discard_mouse_event(tk);
        tk.entry_active = false;
        EXPECT_EQ(get_key(tk), 0);  // the release
    });
}

TEST(GetKey, KeyPendingDropsWhatIsNotAPress) {
    ToolkitDriver d;
    d.run("mouse down right\nmouse up right\nclick 5 5", [](Toolkit& tk) {
        // Each look drops one event that is not a left press.
        EXPECT_FALSE(key_pending(tk));
        EXPECT_FALSE(key_pending(tk));
        EXPECT_TRUE(key_pending(tk));
        EXPECT_TRUE(key_pending(tk));
        EXPECT_EQ(tk.mouse.peek_mouse_event().kind, MOUSE_LEFT_PRESSED);
        EXPECT_EQ(get_key(tk), KEY_CLICK);
        EXPECT_FALSE(key_pending(tk));  // the release, dropped
        EXPECT_FALSE(tk.mouse.mouse_event_pending());
    });
    ToolkitDriver e;
    e.run("nomouse\ntype \"z\"", [](Toolkit& tk) {
        EXPECT_TRUE(key_pending(tk));
        EXPECT_EQ(get_key(tk), 'z');
        EXPECT_FALSE(key_pending(tk));
    });
}

TEST(HelpContexts, PushAndPopInPairsEvenPastTheStack) {
    ToolkitDriver d;
    Toolkit& tk = d.toolkit;
    tk.help.context = 72;
    for (int i = 0; i < 25; ++i) push_help_context(tk, static_cast<uint16_t>(100 + i));
    EXPECT_EQ(tk.help.context, 124);
    for (int i = 0; i < 5; ++i) pop_help_context(tk);
    // The five pushed past the stack's 20 are gone; the 20th is back.
    for (int i = 19; i >= 0; --i) {
        pop_help_context(tk);
        EXPECT_EQ(tk.help.context, i == 0 ? 72 : 100 + i - 1);
    }
    pop_help_context(tk);  // one too many changes nothing
    EXPECT_EQ(tk.help.context, 72);
}

TEST(Numbers, HexBytesAndNumbersInAnyBase) {
    ToolkitDriver d;
    DriverRun r = d.run("nomouse", [](Toolkit& tk) {
        draw_hex_byte(tk, 0xAB, 0x1E, 0, 0);
        draw_number(tk, 81, 0x4F, 10, 0, 3, false, 10);
        draw_number(tk, 255, 0x07, 29, 0, 0, true, 16);
        draw_number(tk, 5, 0x07, 40, 0, 4, false, 2);
        draw_number(tk, -42, 0x07, 50, 0, 1, false, 10);
        draw_number(tk, 7, 0x07, 79, 0, 3, true, 10);
    });
    EXPECT_EQ(dump_cells(r.dump, 0, 0, 2), "ab");
    EXPECT_EQ(dump_colors(r.dump, 0, 0, 2), "1E1E");
    EXPECT_EQ(dump_cells(r.dump, 0, 10, 3), "081");
    EXPECT_EQ(dump_cells(r.dump, 0, 28, 2), "ff");
    EXPECT_EQ(dump_cells(r.dump, 0, 40, 4), "0101");
    EXPECT_EQ(dump_cells(r.dump, 0, 50, 3), "-42");
    EXPECT_EQ(dump_cells(r.dump, 0, 77, 3), "007");
}

}  // namespace
}  // namespace kw
