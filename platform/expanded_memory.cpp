#include "platform/expanded_memory.h"

#include <algorithm>
#include <cstring>

namespace kw {

namespace {
// A manager hands out at most 255 handles, as the real ones do.
constexpr int MAX_HANDLES = 255;
}  // namespace

ExpandedMemory::ExpandedMemory(int total_pages)
    : total_pages_(std::max(total_pages, 0)), frame_(EMS_FRAME_SIZE, 0) {}

bool ExpandedMemory::valid(EmsHandle handle) const {
    return handle >= 1 && handle <= handles_.size() && handles_[handle - 1].used;
}

std::optional<EmsHandle> ExpandedMemory::allocate(int pages) {
    if (!present() || pages < 0 || pages > free_pages()) return std::nullopt;
    size_t slot = 0;
    while (slot < handles_.size() && handles_[slot].used) ++slot;
    if (slot == handles_.size()) {
        if (handles_.size() >= MAX_HANDLES) return std::nullopt;
        handles_.emplace_back();
    }
    Handle& h = handles_[slot];
    h.used = true;
    h.saved = false;
    h.pages.clear();
    for (int i = 0; i < pages; ++i) h.pages.push_back(std::make_unique<Page>(Page{}));
    used_pages_ += pages;
    return static_cast<EmsHandle>(slot + 1);
}

bool ExpandedMemory::free_handle(EmsHandle handle) {
    if (!valid(handle)) return false;
    for (int p = 0; p < EMS_FRAME_PAGES; ++p)
        if (mapped_[p] != UNMAPPED && (mapped_[p] >> 16) == handle) mapped_[p] = UNMAPPED;
    Handle& h = handles_[handle - 1];
    used_pages_ -= static_cast<int>(h.pages.size());
    h.pages.clear();
    h.used = false;
    h.saved = false;
    return true;
}

int ExpandedMemory::handle_pages(EmsHandle handle) const {
    return valid(handle) ? static_cast<int>(handles_[handle - 1].pages.size()) : 0;
}

void ExpandedMemory::write_back(int physical) {
    int32_t m = mapped_[physical];
    if (m == UNMAPPED) return;
    Handle& h = handles_[(m >> 16) - 1];
    std::memcpy(h.pages[m & 0xFFFF]->data(), physical_page(physical), EMS_PAGE_SIZE);
}

void ExpandedMemory::set_mapping(int physical, int32_t mapping) {
    if (mapped_[physical] == mapping) return;  // already shown there: nothing moves
    write_back(physical);
    mapped_[physical] = mapping;
    if (mapping == UNMAPPED) return;
    const Handle& h = handles_[(mapping >> 16) - 1];
    std::memcpy(physical_page(physical), h.pages[mapping & 0xFFFF]->data(), EMS_PAGE_SIZE);
}

bool ExpandedMemory::map(EmsHandle handle, int logical, int physical) {
    if (map_failures_ > 0) {
        --map_failures_;
        return false;
    }
    if (physical < 0 || physical >= EMS_FRAME_PAGES) return false;
    int32_t mapping = (static_cast<int32_t>(handle) << 16) | logical;
    // Already shown there (so the handle is valid and the page its own): it
    // is shown nowhere else, and nothing moves.
    if (logical >= 0 && logical <= 0xFFFF && mapped_[physical] == mapping) return true;
    if (!valid(handle)) return false;
    if (logical < 0 || logical >= handle_pages(handle)) return false;
    // A page shown at another physical page first goes back to its store, so
    // the frame never holds two diverging copies of one page.
    for (int p = 0; p < EMS_FRAME_PAGES; ++p) {
        if (p != physical && mapped_[p] == mapping) {
            write_back(p);
            mapped_[p] = UNMAPPED;
        }
    }
    set_mapping(physical, mapping);
    return true;
}

bool ExpandedMemory::save_mapping(EmsHandle handle) {
    if (!valid(handle)) return false;
    Handle& h = handles_[handle - 1];
    h.saved_mapping = mapped_;
    h.saved = true;
    return true;
}

bool ExpandedMemory::restore_mapping(EmsHandle handle) {
    if (!valid(handle) || !handles_[handle - 1].saved) return false;
    Handle& h = handles_[handle - 1];
    h.saved = false;
    for (int p = 0; p < EMS_FRAME_PAGES; ++p) {
        int32_t m = h.saved_mapping[p];
        // A page whose handle was freed since cannot come back.
        if (m != UNMAPPED && !valid(static_cast<EmsHandle>(m >> 16))) m = UNMAPPED;
        // A page that cannot be shown again leaves the physical page unmapped.
        const bool shown = m != UNMAPPED && map(static_cast<EmsHandle>(m >> 16), m & 0xFFFF, p);
        if (!shown) {
            write_back(p);
            mapped_[p] = UNMAPPED;
        }
    }
    return true;
}

}  // namespace kw
