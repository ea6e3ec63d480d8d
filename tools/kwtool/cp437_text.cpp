// Code page 437 texts as UTF-8; see cp437_text.h.
#include "tools/kwtool/cp437_text.h"

#include <cstdint>

#include "screen/cp437.h"

namespace kw::tool {

std::string cp437_text(const char* field, size_t size, bool json) {
    std::string out;
    if (json) out += '"';
    for (size_t i = 0; i < size && field[i] != '\0'; ++i) {
        uint8_t b = static_cast<uint8_t>(field[i]);
        if (json && (b == '"' || b == '\\')) out += '\\';
        append_utf8(out, unicode_of_cp437(b));
    }
    if (json) out += '"';
    return out;
}

}  // namespace kw::tool
