// The trace of robot commands.
#include "tools/kwtool/run_trace.h"

#include "game/engine.h"
#include "robot/disassembler.h"
#include "robot/program_format.h"
#include "tools/kwtool/cp437_text.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace kw::tool {

RunTrace::~RunTrace() {
    // close() sets file_ to null, so a trace already closed is not closed twice.
    if (file_) std::fclose(file_);
}

bool RunTrace::open(const char* path, long limit) {
    file_ = std::fopen(path, "wb");
    limit_ = limit;
    return file_ != nullptr;
}

void RunTrace::install(EngineHooks& hooks, const long& cycle) {
    // Keeps the address, not the value, so lines follow the running count; the caller's variable
    // and this object must outlive the hook's use.
    cycle_ = &cycle;
    hooks.robot_command = [this](Context& ctx, int slot, int position) {
        line(ctx, slot, position);
    };
}

void RunTrace::line(Context& ctx, int slot, int position) {
    if (!file_ || cut_) return;
    // Tested before writing: with a limit of 2, the third command writes the notice instead, and
    // cut_ silences all later ones.
    if (lines_ >= limit_) {
        std::fprintf(file_, "trace cut at %ld lines\n", limit_);
        cut_ = true;
        return;
    }
    const RobotRecord& r = ctx.world->board.robots[static_cast<size_t>(slot)];
    const RobotProgram program(ctx.memory->program(slot));
    disassemble_line(program.line(static_cast<size_t>(position)).bytes(), DisplayOptions{}, text_);
    const std::string name = cp437_text(r.name, NAME_FIELD);
    std::fprintf(file_, "%ld\t%d\t%s\t%d\t%s\n", *cycle_ + 1, slot, name.c_str(), position,
                 text_.c_str());
    ++lines_;
}

bool RunTrace::close() {
    if (!file_) return true;
    // Read before fclose, which ends the stream; fclose can itself fail while flushing, so both
    // results count.
    const bool ok = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok && closed;
}

}  // namespace kw::tool
