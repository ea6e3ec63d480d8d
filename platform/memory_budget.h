// Conventional memory as a budget. The blocks the program takes from
// conventional memory (stored boards, the robot memory pool when there is no
// expanded memory, the file chooser's list, the help buffer, the sample
// cache) come from here; "free conventional memory" is what is left. Tests
// shrink the budget to drive every fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kw {

constexpr size_t DEFAULT_CONVENTIONAL_MEMORY = 4 * 1024 * 1024;

class MemoryBudget;

// A block drawn on the budget; its bytes go back to the budget when it is
// freed or destroyed. An empty block (no data) is what a failed allocation
// gives.
class MemoryBlock {
public:
    MemoryBlock() = default;
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    ~MemoryBlock() { free(); }

    explicit operator bool() const { return data_ != nullptr; }
    uint8_t* data() { return data_.get(); }
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    std::span<uint8_t> bytes() { return {data_.get(), size_}; }
    std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }
    void free();

private:
    friend class MemoryBudget;
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    MemoryBudget* budget_ = nullptr;
};

class MemoryBudget {
public:
    explicit MemoryBudget(size_t limit = DEFAULT_CONVENTIONAL_MEMORY) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A zero-filled block of `bytes`, or an empty block when fewer are free.
    [[nodiscard]] MemoryBlock allocate(size_t bytes);
    size_t free_bytes() const { return used_ >= limit_ ? 0 : limit_ - used_; }
    size_t used_bytes() const { return used_; }
    // Sets the size of conventional memory; blocks already out stay valid.
    void set_limit(size_t limit) { limit_ = limit; }

private:
    friend class MemoryBlock;
    size_t limit_;
    size_t used_ = 0;
};

}  // namespace kw
