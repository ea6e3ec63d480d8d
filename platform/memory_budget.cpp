/*
 * Charges byte counts against a limit while the memory itself comes from the ordinary heap.
 * allocate ties a block to its budget, moving hands that tie over with the charge unchanged, and
 * free gives the bytes back once. The budget must outlive its blocks, since free writes to it.
 */
#include "platform/memory_budget.h"

#include <new>

namespace kw {

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_), budget_(other.budget_) {
    other.size_ = 0;
    other.budget_ = nullptr;
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        free();
        data_ = std::move(other.data_);
        size_ = other.size_;
        budget_ = other.budget_;
        other.size_ = 0;
        other.budget_ = nullptr;
    }
    return *this;
}

void MemoryBlock::free() {
    if (data_ && budget_) budget_->used_ -= size_;
    data_.reset();
    size_ = 0;
    budget_ = nullptr;
}

MemoryBlock MemoryBudget::allocate(size_t bytes) {
    MemoryBlock block;
    if (bytes > free_bytes()) return block;
    // A zero-byte request still yields a block, as a real allocator does.
    block.data_.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]());
    if (!block.data_) return block;
    block.size_ = bytes;
    block.budget_ = this;
    used_ += bytes;
    return block;
}

}  // namespace kw
