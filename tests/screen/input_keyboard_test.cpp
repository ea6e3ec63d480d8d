// The keyboard service: held keys, the two modes and the typed-key queue,
// driven through the headless backend's scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_input.h"
#include "platform/headless/headless_timer.h"
#include "screen/keyboard.h"

namespace kw {
namespace {

// Keys travel from a script through the headless input to the keyboard service, where a test reads
// them as held keys or as typed ones. SetUp installs the service but chooses no mode, so tests
// that depend on one set it first.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { keyboard.install_keyboard(false); }

    // Polls once, which delivers the events due at the current tick. Those with a later "at" time
    // wait until reading a key moves the timer on.
    void play(const std::string& script) {
        ASSERT_TRUE(input.load_text(script)) << script;
        input.poll();
    }

    // Every typed key waiting, extended keys as 0 followed by the scan code.
    std::vector<int> typed() {
        // Empties the queue, so a second call returns just what was typed since.
        std::vector<int> out;
        while (keyboard.key_available()) out.push_back(keyboard.read_key());
        return out;
    }

    // The order matters: the input is built on the timer and the keyboard on the input.
    HeadlessTimer timer;
    HeadlessInput input{timer};
    Keyboard keyboard{input};
};

TEST_F(KeyboardTest, GameModeHoldsTheSixKeysAndTypesNothingForThem) {
    keyboard.set_key_mode(KEY_MODE_GAME);
    play("down RIGHT\ndown SPACE\ndown DELETE\ndown KP8");
    EXPECT_EQ(keyboard.held_key(HELD_RIGHT), 1);
    EXPECT_EQ(keyboard.held_key(HELD_SPACE), 1);
    EXPECT_EQ(keyboard.held_key(HELD_DELETE), 1);
    EXPECT_EQ(keyboard.held_key(HELD_UP), 1);  // the number pad's 8 is Up
    EXPECT_EQ(keyboard.held_key(HELD_LEFT), 0);
    EXPECT_TRUE(typed().empty());

    play("up RIGHT");
    EXPECT_EQ(keyboard.held_key(HELD_RIGHT), 0);
}

// A held key's state can hold more than 0 or 1, as other code may store its own value there.
// Auto-repeat sends further "down" events, and these must not put 1 back over that value. A
// release sets it to 0 from any state.
TEST_F(KeyboardTest, AKeyAlreadyHeldIsNotResetByItsRepeat) {
    keyboard.set_key_mode(KEY_MODE_GAME);
    for (const int8_t cycle_state : {int8_t{2}, int8_t{-1}, int8_t{-2}}) {
        play("down UP");
        keyboard.set_held_key(HELD_UP, cycle_state);
        play("down UP\ndown UP");
        EXPECT_EQ(keyboard.held_key(HELD_UP), cycle_state);
        play("up UP");
        EXPECT_EQ(keyboard.held_key(HELD_UP), 0);
    }
}

// Letting go of X, which is not a tracked key, clears the space bar but leaves LEFT held. Letting
// go of LEFT, a tracked key, leaves the space bar alone.
TEST_F(KeyboardTest, ReleasingAnotherKeyClearsTheSpaceBar) {
    keyboard.set_key_mode(KEY_MODE_GAME);
    play("down SPACE\ndown LEFT\npress X");
    EXPECT_EQ(keyboard.held_key(HELD_SPACE), 0);
    EXPECT_EQ(keyboard.held_key(HELD_LEFT), 1);
    EXPECT_EQ(typed(), std::vector<int>{'x'});
    play("down SPACE\nup LEFT");
    EXPECT_EQ(keyboard.held_key(HELD_SPACE), 1);  // one of the six
}

// The keys arrive as if pressed alone: Shift+A gives 'a', and Shift+Tab gives 9 instead of the
// pair 0, 15 it types in normal mode.
TEST_F(KeyboardTest, GameModeSwallowsShiftCtrlAndAlt) {
    keyboard.set_key_mode(KEY_MODE_GAME);
    play(
        "press SHIFT+A\npress SHIFT+1\npress ALT+X\npress CTRL+C\npress SHIFT+TAB\npress SHIFT+F1");
    EXPECT_EQ(typed(), (std::vector<int>{'a', '1', 'x', 'c', 9, 0, 59}));
}

TEST_F(KeyboardTest, NormalModeTypesEveryKey) {
    keyboard.set_key_mode(KEY_MODE_NORMAL);
    play(
        "down RIGHT\nup RIGHT\npress SPACE\npress DELETE\npress SHIFT+A\npress SHIFT+TAB\n"
        "press ALT+C\npress CTRL+UP\npress ALT+DOWN\npress SHIFT+F2\npress ENTER\npress ESC");
    EXPECT_EQ(keyboard.held_key(HELD_RIGHT), 0);
    EXPECT_EQ(typed(), (std::vector<int>{0, 77, ' ', 0, 83, 'A', 0, 15, 0, 46, 0, 141, 0, 160, 0,
                                         0x55, 13, 27}));
}

// Ctrl+A gives 'a' here, not the control code 1. Extended keys keep their Ctrl codes, such as 0x5E
// for Ctrl+F1.
TEST_F(KeyboardTest, NormalModeSwallowsCtrlForCharacterKeys) {
    keyboard.set_key_mode(KEY_MODE_NORMAL);
    play("press CTRL+A\npress CTRL+ENTER\npress CTRL+F1\npress CTRL+DOWN");
    EXPECT_EQ(typed(), (std::vector<int>{'a', 13, 0, 0x5E, 0, 145}));
}

TEST_F(KeyboardTest, SettingTheModeClearsTheHeldKeys) {
    keyboard.set_key_mode(KEY_MODE_GAME);
    play("down LEFT\ndown SPACE");
    keyboard.set_key_mode(KEY_MODE_GAME);
    EXPECT_EQ(keyboard.held_key(HELD_LEFT), 0);
    EXPECT_EQ(keyboard.held_key(HELD_SPACE), 0);
    // Normal mode tracks nothing.
    keyboard.set_key_mode(KEY_MODE_NORMAL);
    play("down LEFT");
    EXPECT_EQ(keyboard.held_key(HELD_LEFT), 0);
}

// With nothing waiting, read_key runs the timer forward to the script's next key. F3 takes two
// reads, 0 and then 0x3D. A read past the script's end throws, so a test cannot hang there.
TEST_F(KeyboardTest, ReadKeyWaitsForTheScriptsNextKey) {
    play("at 120 type \"q\"\nat 300 press F3");
    EXPECT_FALSE(keyboard.key_available());
    EXPECT_EQ(keyboard.read_key(), 'q');
    EXPECT_EQ(timer.ticks(), 120u);
    EXPECT_EQ(keyboard.read_key(), 0);
    EXPECT_EQ(keyboard.read_key(), 0x3D);
    EXPECT_EQ(timer.ticks(), 300u);
    EXPECT_THROW(keyboard.read_key(), ScriptEnded);
}

// The text is three times what the queue holds, so it can arrive whole only if the script holds
// keys back until reading makes room.
TEST_F(KeyboardTest, ALongTextArrivesAsTheProgramReadsIt) {
    const std::string text(3 * Keyboard::TYPED_QUEUE_SIZE, 'k');
    play("type \"" + text + "\"\npress ENTER");
    std::string got;
    for (;;) {
        const uint8_t c = keyboard.read_key();
        if (c == 13) break;
        got += static_cast<char>(c);
    }
    EXPECT_EQ(got, text);
}

// Calls key_event directly, because a script would wait for room. The newest key is the one
// dropped: the 'b' is missing and the earlier keys stay.
TEST_F(KeyboardTest, AKeyTypedIntoAFullQueueIsLost) {
    KeyEvent e;
    e.scan = 0x1E;
    e.ch = e.plain = 'a';
    for (size_t i = 0; i < Keyboard::TYPED_QUEUE_SIZE; ++i) keyboard.key_event(e);
    EXPECT_FALSE(keyboard.typed_room());
    e.ch = e.plain = 'b';
    keyboard.key_event(e);
    const std::vector<int> keys = typed();
    EXPECT_EQ(keys, std::vector<int>(Keyboard::TYPED_QUEUE_SIZE, 'a'));
}

// Without the service's filtering, Ctrl+A types the control code 1, and RIGHT types its extended
// pair without being tracked as held.
TEST_F(KeyboardTest, BeforeInstallingKeysTypeAsTheMachineTypesThem) {
    keyboard.remove_keyboard();
    play("down RIGHT\nup RIGHT\npress CTRL+A\npress SPACE");
    EXPECT_EQ(keyboard.held_key(HELD_RIGHT), 0);
    EXPECT_EQ(typed(), (std::vector<int>{0, 77, 1, ' '}));
}

}  // namespace
}  // namespace kw
