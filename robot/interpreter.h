// The interpreter core: one turn of one robot. A turn advances the robot's
// walking, then runs commands of its program from its program position until
// a command ends the turn, the program ends, or 40 commands have run. The
// board update gives every board robot its turn as it meets the robot's cell
// and a second turn, at the end of the update, to robots woken by a label;
// the cycle gives the global robot (slot 200) one turn before the update.
//
// Every command handler ends in one of five outcomes (Outcome below). The
// handlers are one table indexed by command number (robot/interpreter.cpp);
// a command whose family is not built yet finishes without effect
// (docs/robot_language.md lists them).
//
// Programs come from world files: a line whose framing breaks (cut short,
// length bytes that disagree, parameters that do not fill it or do not match
// the command's template) stops the robot as if its program had ended.
#pragma once

#include <cstdint>

namespace kw {

struct Context;

// The turn's end, as a command handler chooses it.
enum class Outcome : uint8_t {
    FINISH,    // complete: go on with the next line (unless it jumped)
    END_TURN,  // complete, and the turn ends after the advance
    STAY,      // the turn ends at once; the same line runs again next turn
    STOP,      // program position 0; the turn ends
    LEAVE,     // the robot is gone or the world changed under it: no write-back
};

constexpr int COMMANDS_PER_TURN = 40;

// One turn of the robot in slot (0..200) met at (x, y); a negative slot is
// the second pass of robot -slot. The global robot runs with (200, -1, -1).
void run_robot(Context& ctx, int slot, int x, int y);

// Whether the command number has a handler of its own in this build (false:
// it finishes without effect until its family comes).
bool command_built(uint8_t command);

}  // namespace kw
