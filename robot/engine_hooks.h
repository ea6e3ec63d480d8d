// Installs into the engine every hook whose unit exists: the robots' turns,
// the built-in labels and the board update. The program, kwtool and the tests
// all call this one function when they assemble their owners, so that no
// built behaviour can be missing from any of them.
#pragma once

namespace kw {

struct EngineHooks;

void install_engine_hooks(EngineHooks& hooks);

}  // namespace kw
