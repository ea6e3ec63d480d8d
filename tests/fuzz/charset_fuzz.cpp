// A character-set file (.CHR) from outside: any length, read through the
// file service into the set, which is then sent to the display and saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/files.h"
#include "platform/headless/headless_display.h"
#include "screen/charset_palette.h"
#include "tests/fuzz/fuzz_owners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only the files and the display: a world is not needed here.
    kw::fuzz::ScratchDirectory dir;
    kw::Files files;
    kw::HeadlessDisplay display;
    kw::Charset charset(display);
    if (dir.path().empty() || !files.set_current_directory(dir.path())) return 0;
    {
        kw::File f = files.create("FUZZ.CHR");
        if (!f.is_open() || !f.write({data, size})) return 0;
    }
    if (charset.load_charset_file(files, "FUZZ.CHR") != 0) return 0;
    // Saving writes the whole set back whatever the file held.
    if (charset.save_charset_file(files, "BACK.CHR") != 0) std::abort();
    return 0;
}
