// Fills the game engine's hooks (game/engine.h) with the units that provide
// them, as the program's start-up does; tests and tools that want the whole
// engine call it on their own Engine.
#pragma once

#include "game/engine.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks);

}  // namespace kw
