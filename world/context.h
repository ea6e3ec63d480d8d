// The named owners of the running program, gathered in one place. Operations
// that reach across subsystems (the cycle, the interpreter, the editor, loading
// a world) take a Context and use the owners they need; operations that need
// one owner take just that owner. The owners are bound in one place,
// shell/owners.h, which the program's start-up, kwtool and the tests
// (tests/support/) all use; tests create and reset them freely.
//
// Each owner is declared in its own header:
//   World        world/world.h          the world, current board, game, counters
//   RobotMemory  world/robot_memory.h   programs and scroll texts
//   BoardStore   world/board_store.h    every board that is not current
//   Reporter     services/error_box.h         the message box
//   Platform     platform/platform.h    the platform services
//   Music        services/music.h          what plays modules for the boards
//   Speaker      sound/speaker.h        the speaker's sound effects and their queue
//   TextScreen   screen/text_screen.h   the two pages and the drawing primitives
//   Charset      screen/charset_palette.h  the world's character set
//   Palette      screen/charset_palette.h  the world's palette and intensities
//   WorldLook    world/world_look.h     the character set and palette as the
//                                       world's files read and write them
//   Engine       game/engine.h          the game cycle's state and the engine's hooks
//   Keyboard     screen/keyboard.h      the held keys and the typed-key queue
//   Mouse        screen/mouse.h         the mouse, its events and the pointer
//   Random       screen/random.h        the random generator
//   RobotBoxView robot/message_box.h    what shows a robot's message box
//   Toolkit      ui/toolkit.h           the pop-ups robots open (INPUT STRING); none
//                                       headless, where an input is answered empty
//   PasswordPrompt world/protection.h   answers a world's password where no toolkit
//                                       asks (tools and tests script it)
#pragma once

namespace kw {

struct World;
class RobotMemory;
class BoardStore;
class Reporter;
struct Platform;
class Music;
class Speaker;
class TextScreen;
class Charset;
class Palette;
class WorldLook;
struct Engine;
class Keyboard;
class Mouse;
class Random;
class RobotBoxView;
class Toolkit;
class PasswordPrompt;

struct Context {
    World* world = nullptr;
    RobotMemory* memory = nullptr;
    BoardStore* store = nullptr;
    Reporter* reporter = nullptr;
    Platform* platform = nullptr;
    Music* music = nullptr;
    Speaker* speaker = nullptr;
    TextScreen* screen = nullptr;
    Charset* charset = nullptr;
    Palette* palette = nullptr;
    WorldLook* look = nullptr;
    Engine* engine = nullptr;
    Keyboard* keyboard = nullptr;
    Mouse* mouse = nullptr;
    Random* random = nullptr;
    RobotBoxView* robot_box = nullptr;
    Toolkit* toolkit = nullptr;
    PasswordPrompt* password = nullptr;
};

}  // namespace kw
