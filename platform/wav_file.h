// 16-bit PCM WAV files, for what a headless run played and for tests that
// hand a rendering to other tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kw {

// The bytes of a WAV file of 16-bit samples, channels interleaved.
std::vector<uint8_t> wav_bytes(std::span<const int16_t> samples, int rate, int channels);

// Writes such a file; false when it cannot be written whole.
bool write_wav(const std::string& path, std::span<const int16_t> samples, int rate, int channels);

}  // namespace kw
