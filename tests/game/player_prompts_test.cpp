// The chest's question through the toolkit's Yes/No box, answered by a key
// script.
#include "game/player_prompts.h"

#include <gtest/gtest.h>

#include "ui/headless_driver.h"
#include "world/context.h"

namespace kw {
namespace {

TEST(ToolkitPrompts, TheQuestionIsTheToolkitsYesNoBox) {
    struct Case {
        const char* keys;
        bool yes;
    } cases[] = {
        {"nomouse\npress ENTER", true},
        {"nomouse\npress TAB\npress ENTER", false},
        {"nomouse\npress ESC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ToolkitDriver d;
        ToolkitPrompts prompts(d.toolkit);
        Context ctx;
        bool answer = !c.yes;
        const DriverRun r = d.run(c.keys, [&](Toolkit&) {
            answer = prompts.ask_yes_no(ctx, "Inside the chest you find a potion. Drink it?");
        });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(answer, c.yes);
    }
    // The box shows the question while it waits.
    ToolkitDriver d;
    ToolkitPrompts prompts(d.toolkit);
    Context ctx;
    const DriverRun r = d.run("nomouse", [&](Toolkit&) {
        prompts.ask_yes_no(ctx, "Inside the chest you find a ring. Wear it?");
    });
    EXPECT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_NE(r.dump.find("Inside the chest you find a ring. Wear it?"), std::string::npos);

    prompts.read_scroll(ctx, 4, true);
    prompts.read_scroll(ctx, 7, false);
    EXPECT_EQ(prompts.scrolls_read, 2);
    EXPECT_EQ(prompts.last_scroll, 7);
    EXPECT_FALSE(prompts.last_was_sign);
}

// After the question the game goes on as after the play loop's pop-ups: a
// faded screen dark again, the keyboard in game mode.
TEST(ToolkitPrompts, AfterTheQuestionTheGameGoesOnInGameMode) {
    for (bool faded : {false, true}) {
        SCOPED_TRACE(faded);
        ToolkitDriver d;
        ToolkitPrompts prompts(d.toolkit);
        Context ctx;
        ctx.palette = &d.palette;
        ctx.keyboard = &d.keyboard;
        if (faded) d.palette.fade_out_now();
        d.keyboard.set_key_mode(1);
        const DriverRun r = d.run("nomouse\npress ENTER", [&](Toolkit&) {
            prompts.ask_yes_no(ctx, "Inside the chest you find a potion. Drink it?");
        });
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(d.palette.palette_faded(), faded);
        EXPECT_EQ(d.keyboard.key_mode(), 0);
    }
}

}  // namespace
}  // namespace kw
