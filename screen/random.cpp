/*
 * Advances a 16-bit state by wrapping arithmetic and returns it: state 0 gives 0x3ADE.
 */
#include "screen/random.h"

namespace kw {

uint16_t Random::random() {
    uint16_t v = static_cast<uint16_t>(state_ + 1);
    v = static_cast<uint16_t>(v ^ 0xDEAD);
    v = static_cast<uint16_t>(v + 0xB00B);
    state_ = static_cast<uint16_t>((v << 2) | (v >> 14));
    return state_;
}

}  // namespace kw
