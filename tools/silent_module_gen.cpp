// Writes the silent module, which keeps the sound kit's player running when
// no board module is loaded, into the file named on the command line.
#include <cstdio>
#include <vector>

#include "sound/module_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kw_silent_module_gen OUT\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = kw::silent_module();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
