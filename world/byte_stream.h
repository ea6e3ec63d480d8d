// Where stored bytes go to and come from: a memory block or an open file,
// behind one small interface, so that packing and unpacking a board, and the
// copies of the board store, run the same way over either.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/files.h"

namespace kw {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes every byte or fails.
    [[nodiscard]] virtual bool write(std::span<const uint8_t> bytes) = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills as much of `out` as it can; the count read.
    [[nodiscard]] virtual size_t read(std::span<uint8_t> out) = 0;
};

class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::span<uint8_t> block) : block_(block) {}
    [[nodiscard]] bool write(std::span<const uint8_t> bytes) override {
        if (bytes.size() > block_.size() - pos_) return false;
        std::memcpy(block_.data() + pos_, bytes.data(), bytes.size());
        pos_ += bytes.size();
        return true;
    }
    size_t written() const { return pos_; }

private:
    std::span<uint8_t> block_;
    size_t pos_ = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> block) : block_(block) {}
    [[nodiscard]] size_t read(std::span<uint8_t> out) override {
        size_t n = std::min(out.size(), block_.size() - pos_);
        std::memcpy(out.data(), block_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::span<const uint8_t> block_;
    size_t pos_ = 0;
};

class FileSink : public ByteSink {
public:
    explicit FileSink(File& file) : file_(file) {}
    [[nodiscard]] bool write(std::span<const uint8_t> bytes) override { return file_.write(bytes); }

private:
    File& file_;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(File& file) : file_(file) {}
    [[nodiscard]] size_t read(std::span<uint8_t> out) override { return file_.read(out); }

private:
    File& file_;
};

}  // namespace kw
