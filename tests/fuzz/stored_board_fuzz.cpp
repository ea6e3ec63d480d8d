// A stored board's bytes (as a world file or a temporary file holds them):
// check_stored_board must say exactly whether unpacking refuses them as a bad
// board, unpacking must stay inside them, and a board that unpacks packs again
// within its own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_owners.h"
#include "world/byte_stream.h"
#include "world/stored_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) return 0;
    const bool check_ok = kw::check_stored_board({data, size});
    kw::MemorySource source({data, size});
    const int result = kw::unpack_board(*o.world, o.memory, source, static_cast<uint32_t>(size));
    // Robot memory running out is not the bytes' fault; every other verdict
    // must agree with the check that loading a world relies on.
    if (result != kw::UNPACK_NO_ROBOT_MEMORY && check_ok != (result == kw::UNPACK_OK)) std::abort();
    if (result != kw::UNPACK_OK) return 0;
    std::vector<uint8_t> packed(kw::packed_board_size(o.world->board));
    kw::MemorySink sink(packed);
    if (!kw::pack_board(*o.world, o.memory, sink) || sink.written() != packed.size()) std::abort();
    if (!kw::check_stored_board(packed)) std::abort();
    return 0;
}
