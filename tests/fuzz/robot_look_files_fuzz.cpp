// A palette or character-set file that a world's robot names: the input is
// written beside the world under both names, and a robot loads it as a
// palette and as a character set, then changes colours and glyphs. The
// colours shown must stay 0..63 and the intensities 0..100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "robot/interpreter.h"
#include "robot/program_text.h"
#include "screen/charset_palette.h"
#include "tests/fuzz/fuzz_owners.h"
#include "world/robot_memory.h"
#include "world/world.h"

namespace {

constexpr const char* PROGRAM =
    "load palette \"fuzz.pal\"\n"
    "load char set \"FUZZ.CHR\"\n"
    "color intensity of 3 is at 250 percent\n"
    "scroll char 255 to e\n"
    "flip char 0 to s\n"
    "set color 20 to 70 -1 33\n"
    "color fade out\n"
    "color fade in\n"
    "load palette \"FUZZ.PAL\"\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready) std::abort();
    if (!o.write_file("FUZZ.PAL", {data, size}) || !o.write_file("fuzz.chr", {data, size}))
        return 0;
    const kw::TextAssembly a = kw::text_to_program(PROGRAM);
    if (!a.rejected.empty()) std::abort();
    const int slot = kw::GLOBAL_ROBOT;
    if (o.memory.resize_item(kw::ItemKind::ROBOT, slot, static_cast<uint32_t>(a.program.size())) !=
        0)
        return 0;
    std::span<uint8_t> bytes = o.memory.program(slot);
    std::copy(a.program.begin(), a.program.end(), bytes.begin());
    kw::RobotRecord& r = o.world->board.robots[static_cast<size_t>(slot)];
    r.used = 1;
    r.program_position = 1;
    kw::run_robot(o.ctx, slot, 0, 0);
    for (int c = 0; c < kw::TEXT_COLORS; ++c) {
        const kw::Rgb6 shown = o.palette.shown_color(c);
        const kw::Rgb6 set = o.palette.get_rgb(c);
        if (shown.r > 63 || shown.g > 63 || shown.b > 63) std::abort();
        if (set.r > 63 || set.g > 63 || set.b > 63) std::abort();
        if (o.palette.get_intensity(c) > 100) std::abort();
    }
    return 0;
}
