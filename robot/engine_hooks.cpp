#include "robot/engine_hooks.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks) {
    // The units that provide the engine's services install their hooks here
    // as they land; none is there yet.
    (void)hooks;
}

}  // namespace kw
