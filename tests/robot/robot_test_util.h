// Helpers shared by the robot language tests: hex strings for line bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw::test {

// "04 02 00 05 00 04" -> bytes.
inline std::vector<uint8_t> hex_bytes(std::string_view hex) {
    std::vector<uint8_t> out;
    // The high digit waiting for its partner, or -1 between bytes; an unpaired last digit adds no
    // byte.
    int digit = -1;
    for (char c : hex) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        // Skipping keeps a waiting digit, so spaces don't delimit bytes: "0 4 02" gives 04 02.
        if (v < 0) continue;
        if (digit < 0) {
            digit = v;
        } else {
            out.push_back(static_cast<uint8_t>(digit * 16 + v));
            digit = -1;
        }
    }
    return out;
}

// With n of 0 this returns an empty string and never reads p.
inline std::string to_hex(const uint8_t* p, size_t n) {
    static constexpr char H[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // No trailing space, so results compare equal to literals such as "01 2F 01".
        if (i) s += ' ';
        s += H[p[i] >> 4];
        s += H[p[i] & 15];
    }
    return s;
}

}  // namespace kw::test
