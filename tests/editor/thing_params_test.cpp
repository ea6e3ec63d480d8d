#include "editor/thing_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/editor_hooks.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"
#include "world/things.h"

namespace kw {
namespace {

// Records which editors the parameter step asked for.
class RecordingHooks : public EditorHooks {
public:
    bool edit_scroll(int slot) override {
        scrolls.push_back(slot);
        return true;
    }
    bool edit_robot(int slot) override {
        robots.push_back(slot);
        return true;
    }
    std::vector<int> scrolls;
    std::vector<int> robots;
};

struct ParamRig {
    TestContext t;
    ToolkitDriver d;
    RecordingHooks hooks;
    int result = 999;

    DriverRun edit(uint8_t id, int param, const std::string& script) {
        result = 999;
        return d.run("nomouse\n" + script,
                     [&](Toolkit& tk) { result = edit_parameter(tk, t.ctx, hooks, id, param); });
    }
};

// Tab walks from the first field over the others to OK.
std::string tabs_then_enter(int fields) {
    std::string s;
    for (int i = 0; i < fields; ++i) s += "press TAB\n";
    return s + "press ENTER";
}

TEST(ThingParameters, FormsDecodeAndEncodeTheirBits) {
    struct Case {
        const char* name;
        uint8_t id;
        int param;  // -1: a new thing
        std::string keys;
        int expected;
    };
    const Case cases[] = {
        // Opened on their defaults and left with OK, the forms give the default back.
        {"new mine", MINE, -1, tabs_then_enter(1), 48},
        {"new dragon", DRAGON, -1, tabs_then_enter(3), 65},
        {"new shark", SHARK, -1, tabs_then_enter(3), 66},
        {"new goblin", GOBLIN, -1, tabs_then_enter(2), 129},
        {"new missile gun", MISSILE_GUN, -1, tabs_then_enter(4), 194},
        {"shark 231 kept", SHARK, 231, tabs_then_enter(3), 231},
        {"shooting fire east", SHOOTING_FIRE, 4, tabs_then_enter(1), 4},
        // The snake's alternation bit is not shown and so not kept.
        {"snake loses bit 3", SNAKE, 8 | 2, tabs_then_enter(3), 2},
        {"lit bomb", LIT_BOMB, 0x80 | 3, tabs_then_enter(2), 0x80 | 3},
        {"explosion", EXPLOSION, 0x52, tabs_then_enter(2), 0x52},
        {"door", DOOR, 0x0F, tabs_then_enter(3), 0x0F},
        {"gate unlocked by enter", GATE, 1, "press ENTER\n" + tabs_then_enter(1), 0},
        {"transport all", TRANSPORT, 9, tabs_then_enter(1), 4},
        {"pouch", POUCH, 0x3A, tabs_then_enter(2), 0x3A},
        {"lazer gun", LAZER_GUN, 0xFF, tabs_then_enter(3), 0xDF},
        {"bullet owner clamped", BULLET, 0x0F, tabs_then_enter(2), 0x0B},
        {"eye", EYE, 0x7F, tabs_then_enter(3), 0x7F},
        {"thief", THIEF, 0x9F, tabs_then_enter(3), 0x9F},
        {"slimeblob", SLIMEBLOB, 0xC5, tabs_then_enter(2), 0xC5},
        {"runner", RUNNER, 0xCF, tabs_then_enter(3), 0xCF},
        {"ghost", GHOST, 0x3F, tabs_then_enter(3), 0x3F},
        {"fish", FISH, 0xEF, tabs_then_enter(2), 0xEF},
        {"spider", SPIDER, 0xBF, tabs_then_enter(3), 0xBF},
        {"bullet gun", BULLET_GUN, 0xFF, tabs_then_enter(4), 0xFF},
        {"bear", BEAR, 0x9F, tabs_then_enter(3), 0x9F},
        {"bear cub", BEAR_CUB, 0x0F, tabs_then_enter(2), 0x0F},
        {"health up one", HEALTH, 10, "press UP\n" + tabs_then_enter(1), 11},
        {"bomb high", BOMB, 0, "press DOWN\n" + tabs_then_enter(1), 1},
        {"ricochet panel", RICOCHET_PANEL, 1, tabs_then_enter(1), 1},
        {"spike west", SPIKE, 3, tabs_then_enter(1), 3},
        {"cancel", MINE, 48, "press ESC", -1},
        {"cancel button", DRAGON, 65,
         tabs_then_enter(0).substr(0, 0) + "press TAB\npress TAB\n"
                                           "press TAB\npress TAB\npress ENTER",
         -1},
        // No form: the parameter stays; nothing is shown.
        {"seeker", SEEKER, 77, "", 77},
        {"new seeker", SEEKER, -1, "", 127},
        {"normal", NORMAL, 5, "", 5},
        {"new normal", NORMAL, -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamRig rig;
        DriverRun r = rig.edit(c.id, c.param, c.keys);
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.result, c.expected);
    }
}

TEST(ThingParameters, TheFormShowsItsFieldsInTheFrame) {
    ParamRig rig;
    DriverRun r = rig.edit(MINE, 48, "");
    ASSERT_EQ(r.end, RunEnd::SCRIPT_ENDED);
    EXPECT_NE(dump_text_row(r.dump, 5).find("Choose settings"), std::string::npos);
    EXPECT_EQ(dump_cells(r.dump, 12, 25, 15), "Blast radius:  ");
    // Buttons are drawn with a blank before and after their label.
    EXPECT_EQ(dump_cells(r.dump, 20, 25, 4), " OK ");
    EXPECT_EQ(dump_cells(r.dump, 20, 47, 8), " Cancel ");
    // The blast radius of 48 is 4, drawn as a row of digits with 4 picked.
    EXPECT_NE(dump_text_row(r.dump, 12).find("12345678"), std::string::npos);
}

TEST(ThingParameters, ChestContents) {
    struct Case {
        const char* name;
        int param;
        std::string keys;
        int expected;
    };
    std::string gems = "press DOWN\npress DOWN\npress DOWN\npress DOWN\npress DOWN\npress ENTER\n";
    const Case cases[] = {
        {"gems, 25", 0,
         gems + "press UP\npress UP\npress UP\npress UP\npress UP\n" + tabs_then_enter(1), 85},
        // Key: the colour selector; 0x1C gives the key colour 12.
        {"key", 0x01 | 0xC0, "press ENTER\npress DOWN\npress ENTER", 0xC1},
        {"empty", 0xF5, "press HOME\npress ENTER", 0},
        {"potion effect", 7 | 0x30, "press ENTER\npress DOWN\npress ENTER", 7 | 0x40},
        {"cancel", 5, "press ESC", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamRig rig;
        DriverRun r = rig.edit(CHEST, c.param, c.keys);
        EXPECT_EQ(r.end, RunEnd::RETURNED);
        EXPECT_EQ(rig.result, c.expected);
    }
}

TEST(ThingParameters, CharAndBoardKindsUseTheSelectors) {
    ParamRig rig;
    rig.edit(CUSTOM_BLOCK, -1, "press RIGHT\npress ENTER");
    EXPECT_EQ(rig.result, 178);
    rig.edit(CUSTOM_BLOCK, 65, "press ESC");
    EXPECT_LT(rig.result, 0);
    // A new stairs starts at board 0; "(add board)" makes the board.
    rig.edit(STAIRS, -1, "press DOWN\npress ENTER\ntype \"Cellar\\r\"");
    EXPECT_EQ(rig.result, 1);
    EXPECT_STREQ(rig.t.world->board_names[1], "Cellar");
}

TEST(ThingParameters, RecordsAreEditedInTheirSlots) {
    ParamRig rig;
    // A robot: the name, the char, then the robot editor on its slot.
    rig.edit(ROBOT, 4, "type \"Guard\\r\"\npress RIGHT\npress ENTER");
    EXPECT_EQ(rig.result, 4);
    EXPECT_STREQ(rig.t.world->board.robots[4].name, "Guard");
    EXPECT_EQ(rig.t.world->board.robots[4].robot_char, 3);
    EXPECT_EQ(rig.hooks.robots, std::vector<int>{4});

    // Cancelling the char of a new robot cancels the pick; of a placed one
    // keeps the name and the old char, without the robot editor.
    rig.edit(ROBOT, -1, "type \"New\\r\"\npress ESC");
    EXPECT_EQ(rig.result, -1);
    rig.edit(ROBOT, 4, "type \"\\b\\b\\b\\b\\bWatch\\r\"\npress ESC");
    EXPECT_EQ(rig.result, 4);
    EXPECT_STREQ(rig.t.world->board.robots[4].name, "Watch");
    EXPECT_EQ(rig.t.world->board.robots[4].robot_char, 3);
    EXPECT_EQ(rig.hooks.robots.size(), 1u);

    // A scroll opens the scroll editor on its slot.
    rig.edit(SCROLL, -1, "");
    EXPECT_EQ(rig.result, 0);
    EXPECT_EQ(rig.hooks.scrolls, std::vector<int>{0});

    // A sensor: the form edits copies, stored on OK only.
    rig.edit(SENSOR, 2, "type \"plate\"\npress TAB\ntype \"door\"\n" + tabs_then_enter(2));
    EXPECT_EQ(rig.result, 2);
    EXPECT_STREQ(rig.t.world->board.sensors[2].name, "plate");
    EXPECT_STREQ(rig.t.world->board.sensors[2].robot_to_mail, "door");
    rig.edit(SENSOR, 2, "type \"X\"\npress ESC");
    EXPECT_EQ(rig.result, -1);
    EXPECT_STREQ(rig.t.world->board.sensors[2].name, "plate");
}

}  // namespace
}  // namespace kw
