// The toolkit in a real window (under a virtual X display): a message box
// answers a key typed in the window, a confirmation box a click on its
// button. With KW_TOOLKIT_HOLD_MS set, each box stays up that long before
// the answer comes, so that a screenshot of the window can be taken.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_timer.h"
#include "screen/charset_palette.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text_screen.h"
#include "services/error_box.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace kw {
namespace {

int hold_ms() {
    const char* v = std::getenv("KW_TOOLKIT_HOLD_MS");
    return v ? std::atoi(v) : 0;
}

class SdlToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            display.emplace("Kwarthel toolkit test", 640, 480);
        } catch (const SdlDisplayError& e) {
            GTEST_SKIP() << e.what();
        }
        input.emplace(*display);
        timer.emplace(*input);
        screen.emplace(*display);
        charset.emplace(*display);
        palette.emplace(*display);
        load_default_charset_and_palette(*charset, *palette);
        keyboard.emplace(*input);
        mouse.emplace(*input, *screen);
        keyboard->install_keyboard(false);
        ASSERT_TRUE(mouse->install_mouse());
        toolkit.emplace(*screen, *input, *keyboard, *mouse);
        toolkit->palette = &*palette;
        toolkit->timer = &*timer;
        // As the program runs: bright backgrounds, not blinking text.
        screen->set_blink(false);
        // Something under the boxes.
        screen->clear_page(177, 0x13, 0);
        screen->draw_text_line(" Kwarthel: the toolkit in its window ", 20, 3, 0x1E, 0, false);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        if (answer.joinable()) answer.join();
    }

    Uint32 window_id() { return SDL_GetWindowID(display->window()); }

    // Sends the events from another thread once the hold has passed, as a
    // user would while the box waits.
    template <class F>
    void later(F send) {
        answer = std::thread([send, ms = hold_ms()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            send();
        });
    }

    void push_key(SDL_Scancode code, const char* typed) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.windowID = window_id();
        SDL_PushEvent(&e);
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = window_id();
        std::strncpy(t.text.text, typed, sizeof t.text.text - 1);
        SDL_PushEvent(&t);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }

    // A left click in the middle of a cell, through the window's letterbox.
    void push_click(int column, int row) {
        const SDL_Rect r = display->picture_rect();
        const int x = r.x + (column * 8 + 4) * r.w / PICTURE_WIDTH;
        const int y = r.y + (row * GLYPH_ROWS + 7) * r.h / PICTURE_HEIGHT;
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.windowID = window_id();
        SDL_PushEvent(&e);
        for (bool down : {true, false}) {
            SDL_Event b{};
            b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            b.button.x = x;
            b.button.y = y;
            b.button.windowID = window_id();
            SDL_PushEvent(&b);
        }
    }

    std::optional<SdlDisplay> display;
    std::optional<SdlInput> input;
    std::optional<SdlTimer> timer;
    std::optional<TextScreen> screen;
    std::optional<Charset> charset;
    std::optional<Palette> palette;
    std::optional<Keyboard> keyboard;
    std::optional<Mouse> mouse;
    std::optional<Toolkit> toolkit;
    std::thread answer;
};

TEST_F(SdlToolkitTest, AMessageBoxAnswersAKeyTypedInTheWindow) {
    // A click on the box is no answer; the key is.
    later([this] {
        push_click(40, 13);
        push_key(SDL_SCANCODE_O, "o");
    });
    MessageBox box(*toolkit);
    const uint8_t a =
        error_box(box, "Error loading world", BOX_ERROR, OPT_FAIL | OPT_OK | OPT_HELP, 0x0D01);
    EXPECT_EQ(a, OPT_OK);
    // The screen under it is back.
    EXPECT_EQ(screen->cell(40, 11, 0).ch, 177);
}

TEST_F(SdlToolkitTest, AConfirmationAnswersAClickOnItsButton) {
    // "Cancel" is at columns 47..54 of row 11: the first click gives it the
    // focus, the second presses it.
    later([this] {
        push_click(50, 11);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        push_click(50, 11);
    });
    EXPECT_EQ(confirm_box(*toolkit, "Delete this board?"), 1);
    EXPECT_EQ(toolkit->windows.depth, 0);
}

}  // namespace
}  // namespace kw
