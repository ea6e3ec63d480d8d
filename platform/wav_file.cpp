// WAV files; see wav_file.h.
#include "platform/wav_file.h"

#include <cstdio>

namespace kw {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> wav_bytes(std::span<const int16_t> samples, int rate, int channels) {
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t block = static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + data_size);
    put_tag(out, "RIFF");
    put32(out, 36 + data_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate) * block);
    put16(out, block);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_size);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

bool write_wav(const std::string& path, std::span<const int16_t> samples, int rate, int channels) {
    const std::vector<uint8_t> bytes = wav_bytes(samples, rate, channels);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace kw
