// The SDL keyboard and mouse in a real window (under a virtual X display):
// window-system events go through the display's pump into the keyboard and
// mouse services, which must see the PC's codes and the right cells.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"

namespace kw {
namespace {

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            display.emplace("Kwarthel input test", 640, 480);
        } catch (const SdlDisplayError& e) {
            GTEST_SKIP() << e.what();
        }
        input.emplace(*display);
        keyboard.emplace(*input);
        screen.emplace(pages_display);
        mouse.emplace(*input, *screen);
        keyboard->install_keyboard(false);
        ASSERT_TRUE(mouse->install_mouse());
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.windowID = SDL_GetWindowID(display->window());
        SDL_PushEvent(&e);
    }
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(display->window());
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    // A key typed alone, with its text when it has one.
    void press(SDL_Scancode code, const char* typed = nullptr) {
        key(code, true);
        if (typed) text(typed);
        key(code, false);
    }
    void with(SDL_Scancode modifier, SDL_Scancode code, const char* typed = nullptr) {
        key(modifier, true);
        press(code, typed);
        key(modifier, false);
    }
    void button(int x, int y, uint8_t which, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(display->window());
        SDL_PushEvent(&e);
    }

    std::vector<int> typed() {
        std::vector<int> out;
        while (keyboard->key_available()) out.push_back(keyboard->read_key());
        return out;
    }

    std::optional<SdlDisplay> display;
    std::optional<SdlInput> input;
    std::optional<Keyboard> keyboard;
    HeadlessDisplay pages_display;
    std::optional<TextScreen> screen;
    std::optional<Mouse> mouse;
};

TEST_F(SdlInputTest, KeysTypeThePcCodes) {
    press(SDL_SCANCODE_UP);
    with(SDL_SCANCODE_LCTRL, SDL_SCANCODE_UP);
    with(SDL_SCANCODE_LALT, SDL_SCANCODE_DOWN);
    with(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_TAB);
    press(SDL_SCANCODE_F1);
    press(SDL_SCANCODE_A, "a");
    with(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_A, "A");
    with(SDL_SCANCODE_LALT, SDL_SCANCODE_C, "c");
    with(SDL_SCANCODE_LALT, SDL_SCANCODE_BACKSPACE);
    press(SDL_SCANCODE_RETURN);
    press(SDL_SCANCODE_ESCAPE);
    press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(typed(), (std::vector<int>{0,   72,  0, 141, 0, 160, 0,  15, 0, 59,
                                         'a', 'A', 0, 46,  0, 14,  13, 27, 0, 83}));
}

TEST_F(SdlInputTest, CharactersFollowTheLayoutsTextEvents) {
    // AltGr+Q typing "@" (a German layout) is the character, not Alt+Q.
    with(SDL_SCANCODE_RALT, SDL_SCANCODE_Q, "@");
    // A dead key types nothing; the key after it types the composed character.
    press(SDL_SCANCODE_LEFTBRACKET);
    press(SDL_SCANCODE_E, "\xC3\xA9");
    // A character from an input method, without a key.
    text("\xE2\x96\x88");
    EXPECT_EQ(typed(), (std::vector<int>{'@', 0x82, 0xDB}));
}

TEST_F(SdlInputTest, GameModeHoldsArrowsAndClosingPressesEsc) {
    keyboard->set_key_mode(KEY_MODE_GAME);
    key(SDL_SCANCODE_RIGHT, true);
    EXPECT_FALSE(keyboard->key_available());
    EXPECT_EQ(keyboard->held_key(HELD_RIGHT), 1);
    key(SDL_SCANCODE_RIGHT, false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(typed(), std::vector<int>{27});
    EXPECT_EQ(keyboard->held_key(HELD_RIGHT), 0);
}

TEST_F(SdlInputTest, ClicksLandOnTheirCellsAfterAResize) {
    SDL_SetWindowSize(display->window(), 1000, 480);
    for (int i = 0; i < 10; ++i) display->wait_retrace();
    const SDL_Rect r = display->picture_rect();
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(display->window()), &out_w, &out_h);
    if (out_w != 1000 || out_h != 480) GTEST_SKIP() << "the window was not resized";
    ASSERT_EQ(r.x, 180);
    ASSERT_EQ(r.w, 640);
    // Cell (10, 5) starts at point (80, 70): window x 180 + 80, y 70 * 480 / 350.
    button(260, 96, SDL_BUTTON_LEFT, true);
    button(260, 96, SDL_BUTTON_LEFT, false);
    button(819, 479, SDL_BUTTON_RIGHT, true);
    button(100, 10, SDL_BUTTON_RIGHT, false);  // on the bar: the picture's nearest edge
    ASSERT_TRUE(mouse->mouse_event_pending());
    EXPECT_EQ(mouse->next_mouse_event(), (MouseEvent{MOUSE_LEFT_PRESSED, 10, 5}));
    EXPECT_EQ(mouse->next_mouse_event(), (MouseEvent{MOUSE_LEFT_RELEASED, 10, 5}));
    EXPECT_EQ(mouse->next_mouse_event(), (MouseEvent{MOUSE_RIGHT_PRESSED, 79, 24}));
    EXPECT_EQ(mouse->next_mouse_event(), (MouseEvent{MOUSE_RIGHT_RELEASED, 0, 0}));
    EXPECT_FALSE(mouse->mouse_event_pending());
    // The pointer was drawn where the mouse went.
    EXPECT_EQ(screen->cell(0, 0, 0).color, 255 - 7);
    EXPECT_EQ(screen->cell(10, 5, 0).color, 7);
}

}  // namespace
}  // namespace kw
