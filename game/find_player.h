// Finding the player after a board becomes current: the first Player cell in
// array order sets the player's position; a board without one gets the
// player at (0, 0), over whatever stood there.
#pragma once

namespace kw {

class RobotMemory;
struct World;

void find_player(World& world, RobotMemory& memory);

}  // namespace kw
