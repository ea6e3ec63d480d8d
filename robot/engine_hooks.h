// The engine's hooks (game/engine.h) as the program installs them: the one
// place where the units that provide the engine's services (the robots'
// interpreter, the board update, the player, projectiles, sound effects) put
// their functions into the hooks. The assembly of the owners
// (shell/owners.h) calls it, so the program, kwtool and the tests all run
// with the same hooks.
#pragma once

#include "game/engine.h"

namespace kw {

// Installs every hook that a unit of this build provides; a hook left empty
// is one whose unit is still to come.
void install_engine_hooks(EngineHooks& hooks);

}  // namespace kw
