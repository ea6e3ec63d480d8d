// Every hook of the engine, filled with the unit that provides it.
#include "robot/engine_hooks.h"

#include "game/engine.h"
#include "game/projectiles.h"
#include "game/push.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks) {
    hooks.push_line = push_line;
    hooks.transport = transport;
    hooks.shoot_bullet = shoot_bullet;
}

}  // namespace kw
