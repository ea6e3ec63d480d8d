// A file the editor imports, from outside: a board, a character set, a
// palette, sound effects, an ANSi picture or another world. Built once per
// kind (KW_IMPORT_TARGET). Whatever the bytes, the import reports or does
// what it can; a refused board or world leaves the world as it was, a
// picture stays inside the board, and the board that results stores and
// unpacks again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/import_export.h"
#include "tests/fuzz/fuzz_owners.h"
#include "world/byte_stream.h"
#include "world/stored_board.h"
#include "world/world_file.h"
#include "world/world_look.h"

#ifndef KW_IMPORT_TARGET
#define KW_IMPORT_TARGET 0
#endif

namespace {

std::vector<uint8_t> stored_bytes(kw::fuzz::FuzzOwners& o) {
    std::vector<uint8_t> packed(kw::packed_board_size(o.world->board));
    kw::MemorySink sink(packed);
    if (!kw::pack_board(*o.world, o.memory, sink) || sink.written() != packed.size()) std::abort();
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) return 0;
    kw::ImportHooks hooks;
    hooks.import_partially = [size] { return size % 2 == 0; };
    std::vector<uint8_t> before = stored_bytes(o);
    int result = 0;
    try {
        switch (KW_IMPORT_TARGET) {
            case 0:
                if (!o.write_file("IN.KWB", {data, size})) return 0;
                result = kw::import_board(o.ctx, "IN.KWB", hooks);
                break;
            case 1:
                if (!o.write_file("IN.CHR", {data, size})) return 0;
                result = kw::import_charset(o.ctx, "IN.CHR");
                break;
            case 2:
                if (!o.write_file("IN.PAL", {data, size})) return 0;
                result = kw::import_palette(o.ctx, "IN.PAL");
                for (int c = 0; c < 16; ++c) {
                    kw::Rgb6 rgb = o.ctx.look->get_rgb(c);
                    if (rgb.r > 63 || rgb.g > 63 || rgb.b > 63) std::abort();
                }
                break;
            case 3:
                if (!o.write_file("IN.SFX", {data, size})) return 0;
                result = kw::import_sfx(o.ctx, "IN.SFX");
                for (const auto& text : o.world->custom_sfx)
                    if (!std::memchr(text, 0, kw::SFX_FIELD)) std::abort();
                break;
            case 4: {
                // The first bytes choose the kind, the overlay and the corner.
                if (size < 3) return 0;
                o.world->board.header.overlay_mode = data[0] & 1;
                auto target = static_cast<kw::PictureTarget>((data[0] >> 1) % 4);
                if (!o.write_file("IN.ANS", {data + 3, size - 3})) return 0;
                result = kw::import_picture(o.ctx, "IN.ANS", target, data[1], data[2], hooks);
                break;
            }
            default:
                if (!o.write_file("IN.KWT", {data, size})) return 0;
                result = kw::import_world(o.ctx, "IN.KWT", hooks);
                break;
        }
    } catch (const kw::FatalExit&) {
        return 0;
    }
    std::vector<uint8_t> after = stored_bytes(o);
    if (result != 0 && (KW_IMPORT_TARGET == 0 || KW_IMPORT_TARGET == 5) && after != before)
        std::abort();
    if (!kw::check_stored_board(after)) std::abort();
    return 0;
}
