// Installs the engine's hooks (game/engine.h) with the units that provide
// them: the program's start-up and kwtool call this once for their Engine.
#pragma once

namespace kw {

struct EngineHooks;

void install_engine_hooks(EngineHooks& hooks);

}  // namespace kw
