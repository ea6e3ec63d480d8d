// A world file from outside: loading it must refuse what it cannot hold and
// never read or write out of bounds; every board it loads is made current in
// turn, which unpacks the stored bytes into the current board; and a world
// that loaded saves, and loads again from what it saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_owners.h"
#include "world/world_file.h"

namespace {

void load_and_visit(const uint8_t* data, size_t size, bool saved_game) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) return;
    const char* name = saved_game ? "FUZZ.KWS" : "FUZZ.KWT";
    if (!o.write_file(name, {data, size})) return;
    kw::WorldFileHooks hooks;
    kw::LoadDetails details;
    try {
        if (kw::load_world(o.ctx, hooks, name, kw::PASSWORD_NONE, saved_game, &details) != 0)
            return;
        for (int board = 0; board < kw::BOARD_COUNT; ++board) {
            if (o.store.exists(board)) o.store.switch_board(board);
        }
        o.store.switch_board(details.current_board);
        // What loads saves, and what it saved loads again.
        o.store.store_current();
        const char* back = saved_game ? "BACK.KWS" : "BACK.KWT";
        if (kw::save_world(o.ctx, hooks, back, saved_game) != 0) std::abort();
        if (kw::load_world(o.ctx, hooks, back, kw::PASSWORD_NONE, saved_game, &details) != 0)
            std::abort();
    } catch (const kw::FatalExit&) {
        // A box that offers only Exit ends the program: an orderly end.
    }
}

}  // namespace

#ifndef KW_SAVED_GAME_TARGET
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load_and_visit(data, size, false);
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load_and_visit(data, size, true);
    return 0;
}
#endif
