/*
 * Builds the objects a run of the program works on and records them in one Context, through which
 * other code reaches them. The constructor wires up the services it is given; allocate_storage
 * then adds the world, robot memory and board store, and release_storage takes them away again.
 */
#include "shell/owners.h"

#include <new>

#include "robot/engine_hooks.h"
#include "world/board_store.h"
#include "world/robot_memory.h"
#include "world/world.h"
#include "world/world_ops.h"

namespace kw {

Owners::Owners(const OwnerServices& services) {
    // Copied before the rest because the speaker's audio below, and allocate_storage later, read
    // this copy and not the caller's object.
    if (services.platform) platform_ = *services.platform;
    install_engine_hooks(engine_.hooks);
    ctx_.platform = &platform_;
    speaker_.set_audio(platform_.audio);
    speaker_.set_sample_player(services.samples);
    ctx_.speaker = &speaker_;
    ctx_.reporter = services.reporter;
    ctx_.music = services.music;
    ctx_.random = &random_;
    ctx_.engine = &engine_;
    ctx_.screen = services.screen;
    ctx_.charset = services.charset;
    ctx_.palette = services.palette;
    // The look is built over both services, so with either one missing there is none.
    if (services.charset && services.palette) {
        look_ = std::make_unique<ScreenLook>(*services.charset, *services.palette);
        ctx_.look = look_.get();
    }
    ctx_.keyboard = services.keyboard;
    ctx_.mouse = services.mouse;
}

Owners::~Owners() {
    release_storage();
}

StorageResult Owners::allocate_storage() {
    try {
        world_ = std::make_unique<World>();
    } catch (const std::bad_alloc&) {
        return StorageResult::NO_MEMORY;
    }
    // Set before the checks below, so that after a failure Program::allocate_storage can still
    // give the World its file name.
    ctx_.world = world_.get();
    if (!platform_.memory) return StorageResult::NO_MEMORY_BUDGET;
    if (!platform_.files) return StorageResult::NO_FILES;
    memory_ = std::make_unique<RobotMemory>(*world_, platform_.ems, *platform_.memory);
    if (memory_->init_robot_memory() != 0) {
        memory_.reset();
        return StorageResult::NO_MEMORY;
    }
    ctx_.memory = memory_.get();
    store_ = std::make_unique<BoardStore>(ctx_);
    ctx_.store = store_.get();
    store_->reset_store();
    return StorageResult::OK;
}

// The Context's pointers are cleared before the objects go, so none is left dangling. A second
// call finds nothing to free, as when the destructor runs after Program::shut_down.
void Owners::release_storage() {
    if (memory_) memory_->release_robot_memory();
    ctx_.store = nullptr;
    ctx_.memory = nullptr;
    ctx_.world = nullptr;
    store_.reset();
    memory_.reset();
    world_.reset();
}

StorageResult start_empty_world(Owners& owners) {
    const StorageResult result = owners.allocate_storage();
    if (result == StorageResult::OK) new_world(owners.ctx(), true);
    return result;
}

}  // namespace kw
