// kwmodgen NOTES.txt OUT.MOD: writes the module a note text describes. A
// mistake in the text is "NOTES.txt:LINE:COLUMN: message" on stderr, status 1,
// and no module is written; a wrong command line is status 2.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/kwmodgen/module_text.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kwmodgen NOTES.txt OUT.MOD\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kwmodgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    try {
        bytes = kw::modgen::write_module(kw::modgen::parse_song(text));
    } catch (const kw::modgen::TextError& e) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], e.line, e.column, e.what());
        return 1;
    }
    // Whole or not at all: a build stopped half-way leaves no broken module.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "kwmodgen: cannot write %s\n", argv[2]);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "kwmodgen: cannot write %s\n", argv[2]);
        std::filesystem::remove(temporary, ec);
        return 1;
    }
    return 0;
}
