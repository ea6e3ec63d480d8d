// What the world editor reaches in other parts of the program, which the
// program's assembly wires in: test-playing the world, the scroll editor and
// the robot editor, and the memory of the editor's tools. Each call of the base
// class refuses (the caller gives the refusal beep), so the editor runs before
// any of them is there.
#pragma once

#include <cstdint>

#include "editor/tool_memory.h"

namespace kw {

class EditorHooks {
public:
    virtual ~EditorHooks() = default;
    // Plays the world from its current board and comes back; false when
    // test play is not available.
    virtual bool test_world() { return false; }
    // Lets the author edit the text of a sign's or scroll's record slot;
    // false when there is no scroll editor.
    virtual bool edit_scroll(int /*slot*/) { return false; }
    // Opens the robot editor on a robot's slot; false when there is none.
    virtual bool edit_robot(int /*slot*/) { return false; }
    // What the tools keep between uses. The base class keeps its own for as
    // long as the hooks live; the program's hooks hand out the one that lasts
    // for the whole run.
    virtual ToolMemory& tool_memory() { return tool_memory_; }

private:
    ToolMemory tool_memory_;
};

}  // namespace kw
