// The expanded-memory manager, emulated in-process: 16384-byte logical pages
// grouped under handles, and a page frame of four physical pages (one 64 KiB
// buffer) through which alone the pages are read and written.
//
// Mapping behaves as paging does: mapping a logical page into a physical page
// writes back what that physical page held and brings the new page's bytes
// into the frame, so whatever was mapped there before is gone from the frame
// until its owner maps it again. The board store, robot memory and the sound
// code share the frame and each maps its pages before use.
//
// A manager made with no pages (the "-noems" start-up option) is absent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kw {

constexpr int EMS_PAGE_SIZE = 16384;
constexpr int EMS_FRAME_PAGES = 4;
constexpr int EMS_FRAME_SIZE = EMS_PAGE_SIZE * EMS_FRAME_PAGES;
constexpr int EMS_DEFAULT_PAGES = 2048;

using EmsHandle = uint16_t;

class ExpandedMemory {
public:
    explicit ExpandedMemory(int total_pages = EMS_DEFAULT_PAGES);
    ExpandedMemory(const ExpandedMemory&) = delete;
    ExpandedMemory& operator=(const ExpandedMemory&) = delete;

    // Detection: the manager is there and answers.
    bool present() const { return total_pages_ > 0; }
    int total_pages() const { return total_pages_; }
    int free_pages() const { return total_pages_ - used_pages_; }

    // A handle of n pages (zero-filled), or none when fewer than n are free.
    [[nodiscard]] std::optional<EmsHandle> allocate(int pages);
    // Releases a handle; false for a handle that is not allocated. Physical
    // pages that showed the handle's pages are left unmapped.
    [[nodiscard]] bool free_handle(EmsHandle handle);
    int handle_pages(EmsHandle handle) const;

    // Maps logical page `logical` of `handle` into physical page 0..3; false
    // (and nothing changes) for a bad handle, page or physical page.
    [[nodiscard]] bool map(EmsHandle handle, int logical, int physical);
    // Whether the frame shows pages 0..3 of the handle in that order already,
    // so that mapping them again would change nothing.
    bool shows_whole_frame(EmsHandle handle) const {
        for (int p = 0; p < EMS_FRAME_PAGES; ++p) {
            if (mapped_[static_cast<size_t>(p)] != ((static_cast<int32_t>(handle) << 16) | p))
                return false;
        }
        return true;
    }

    // Saves the frame's whole mapping under a handle and restores it later, as
    // the sound code does around its use of the frame.
    [[nodiscard]] bool save_mapping(EmsHandle handle);
    [[nodiscard]] bool restore_mapping(EmsHandle handle);

    // The page frame: four physical pages one after another.
    uint8_t* frame() { return frame_.data(); }
    uint8_t* physical_page(int physical) { return frame_.data() + physical * EMS_PAGE_SIZE; }

    // For tests: the next `times` calls of map fail as a manager's error
    // would (nothing changes), so that callers' handling of it can be tried.
    void inject_map_failures(int times) { map_failures_ = times; }

private:
    using Page = std::array<uint8_t, EMS_PAGE_SIZE>;
    struct Handle {
        bool used = false;
        std::vector<std::unique_ptr<Page>> pages;
        bool saved = false;
        std::array<int32_t, EMS_FRAME_PAGES> saved_mapping{};
    };
    // What a physical page shows: handle << 16 | logical page, or -1.
    static constexpr int32_t UNMAPPED = -1;

    bool valid(EmsHandle handle) const;
    void write_back(int physical);
    void set_mapping(int physical, int32_t mapping);

    int total_pages_;
    int used_pages_ = 0;
    std::vector<Handle> handles_;
    std::array<int32_t, EMS_FRAME_PAGES> mapped_{UNMAPPED, UNMAPPED, UNMAPPED, UNMAPPED};
    std::vector<uint8_t> frame_;
    int map_failures_ = 0;
};

}  // namespace kw
