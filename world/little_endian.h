// Little-endian readers and writers over byte spans. Every record the program
// stores goes through these, field by field, so the file layouts never depend
// on how the compiler lays out a struct. Both check their bounds: a reader that
// runs out marks itself failed and yields zeros, a writer that runs out of room
// marks itself failed and writes nothing more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kw {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    uint8_t u8() {
        if (!take(1)) return 0;
        return bytes_[pos_++];
    }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        if (!take(2)) return 0;
        uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        uint32_t lo = u16();
        uint32_t hi = u16();
        return lo | (hi << 16);
    }
    // Copies n bytes into out; on a short read out is zero-filled.
    void bytes(uint8_t* out, size_t n) {
        if (!take(n)) {
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
    }
    // A fixed string field: n bytes, forced to end inside the field.
    void fixed_string(char* out, size_t n) {
        bytes(reinterpret_cast<uint8_t*>(out), n);
        if (n > 0) out[n - 1] = '\0';
    }
    void skip(size_t n) {
        if (take(n)) pos_ += n;
    }

private:
    bool take(size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }

    void u8(uint8_t v) {
        if (take(1)) bytes_[pos_++] = v;
    }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) {
        if (!take(2)) return;
        bytes_[pos_] = static_cast<uint8_t>(v & 0xFF);
        bytes_[pos_ + 1] = static_cast<uint8_t>(v >> 8);
        pos_ += 2;
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void bytes(const uint8_t* in, size_t n) {
        if (!take(n)) return;
        std::memcpy(bytes_.data() + pos_, in, n);
        pos_ += n;
    }
    void fixed_string(const char* s, size_t n) { bytes(reinterpret_cast<const uint8_t*>(s), n); }

private:
    bool take(size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// A writer that grows its vector: for files whose size is known only once
// they are written (a world, a board). Sizes and offsets known later are
// patched in with the put_*_at calls; a record goes through a ByteWriter
// into a buffer of its exact size.
class Appender {
public:
    explicit Appender(std::vector<uint8_t>& out) : out_(out) {}
    size_t position() const { return out_.size(); }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v & 0xFFFF));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void bytes(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void put_u16_at(size_t at, uint16_t v) {
        out_[at] = static_cast<uint8_t>(v & 0xFF);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void put_u32_at(size_t at, uint32_t v) {
        put_u16_at(at, static_cast<uint16_t>(v & 0xFFFF));
        put_u16_at(at + 2, static_cast<uint16_t>(v >> 16));
    }
    template <size_t N, typename Fn>
    void record(Fn&& write) {
        std::array<uint8_t, N> buf{};
        ByteWriter w(buf);
        write(w);
        bytes(buf.data(), N);
    }

private:
    std::vector<uint8_t>& out_;
};

}  // namespace kw
