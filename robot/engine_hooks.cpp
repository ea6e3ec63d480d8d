// The engine's hooks; see engine_hooks.h.
#include "robot/engine_hooks.h"

#include "sound/speaker.h"
#include "world/context.h"

namespace kw {

void install_engine_hooks(EngineHooks& hooks) {
    // The numbered sound effects, with the world's own when it has them.
    hooks.play_sfx = [](Context& ctx, int effect) {
        if (ctx.speaker) ctx.speaker->play_sfx(effect, ctx.world);
    };
    hooks.stop_sfx = [](Context& ctx) {
        if (ctx.speaker) ctx.speaker->stop_sfx();
    };
}

}  // namespace kw
