// kwtool's texts; see cp437_text.h.
#include "tools/kwtool/cp437_text.h"

#include <cstdint>

#include "screen/cp437.h"

namespace kw::tool {

std::string cp437_text(const char* field, size_t size) {
    std::string out;
    // The size is tested before the byte is read, so a full field without a 0 byte is not overrun.
    for (size_t i = 0; i < size && field[i] != '\0'; ++i)
        append_utf8(out, unicode_of_cp437(static_cast<uint8_t>(field[i])));
    return out;
}

}  // namespace kw::tool
