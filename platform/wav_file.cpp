// WAV files; see wav_file.h.
#include "platform/wav_file.h"

#include <cstdio>

namespace kw {

namespace {

// Sum of the fixed fields wav_bytes writes: 12 bytes up to WAVE, 24 for the format chunk, 8 for
// the data tag and size. A new field must be counted here, because Writer stores by index and
// never grows the buffer.
constexpr size_t HEADER_SIZE = 44;

// Writes little-endian fields into a buffer of the whole file's size.
struct Writer {
    std::vector<uint8_t>& out;
    size_t at = 0;

    void u16(uint32_t v) {
        out[at++] = static_cast<uint8_t>(v);
        out[at++] = static_cast<uint8_t>(v >> 8);
    }
    // Low half first: 0x12345678 is stored as 78 56 34 12.
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void tag(const char (&t)[5]) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(t[i]);
    }
};

}  // namespace

std::vector<uint8_t> wav_bytes(std::span<const int16_t> samples, int rate, int channels) {
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    const uint32_t block = static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> out(HEADER_SIZE + data_size);
    Writer w{out};
    w.tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    w.u32(36 + data_size);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(static_cast<uint32_t>(channels));
    w.u32(static_cast<uint32_t>(rate));
    // Bytes per second: stereo at 44100 has a block of 4, giving 176400.
    w.u32(static_cast<uint32_t>(rate) * block);
    w.u16(block);
    w.u16(16);
    w.tag("data");
    w.u32(data_size);
    for (int16_t s : samples) w.u16(static_cast<uint16_t>(s));
    return out;
}

bool write_wav(const std::string& path, std::span<const int16_t> samples, int rate, int channels) {
    const std::vector<uint8_t> bytes = wav_bytes(samples, rate, channels);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that the file is closed even after a short write; a failed close also
    // counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace kw
