// A character-set file (.CHR) from outside: any length, read through the
// file service into the set, which is then sent to the display.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_owners.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kw::fuzz::FuzzOwners o;
    if (!o.ready || !o.write_file("FUZZ.CHR", {data, size})) return 0;
    if (o.charset.load_charset_file(o.platform.files, "FUZZ.CHR") != 0) return 0;
    // Saving writes the whole set back whatever the file held.
    (void)o.charset.save_charset_file(o.platform.files, "BACK.CHR");
    return 0;
}
