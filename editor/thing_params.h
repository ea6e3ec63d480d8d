// The parameter of a thing as the editor edits it: one call opens whatever
// suits the thing (nothing, the character selector, the board chooser, a
// list, a small form, or for the things that own a record the naming prompt,
// the scroll editor or the sensor form) and returns the new parameter.
#pragma once

#include <cstdint>

namespace kw {

class Toolkit;
struct Context;
class EditorHooks;
struct RobotRecord;

// The new parameter 0..255 (for robots, signs, scrolls and sensors the record
// slot), or a negative value when the user cancelled. param is -1 for a
// thing just picked from a menu, which starts from the thing's default.
int edit_parameter(Toolkit& tk, Context& ctx, EditorHooks& hooks, uint8_t id, int param);

// The naming prompt of a robot: the name is edited in place (what was typed
// before Esc stays in it); returns the key that ended the prompt.
int robot_name_prompt(Toolkit& tk, RobotRecord& robot);

}  // namespace kw
