// The robot memory pool: every robot program and scroll text, in two halves
// of 65536 bytes. The board half holds scrolls 1..49 then robots 1..199 of the
// current board; the world half holds scroll 0 and robot 0 (the editor's copy
// buffers) then robot 200 (the global robot). Items lie one after another in
// that fixed order, each in a slot of its length rounded up to 16 bytes (16
// for an empty item); an item's place and length are its record's offset and
// length, so growing or shrinking an item moves everything after it.
//
// The pool lives in two expanded-memory handles of four pages each when they
// can be had (the selected half mapped into the whole page frame), else in one
// 131072-byte block of conventional memory. Only the selected half can be
// addressed; every access maps it again, because board copies through the
// page frame unmap it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/expanded_memory.h"
#include "platform/memory_budget.h"

namespace kw {

struct World;

enum class MemoryHalf : uint8_t { BOARD, WORLD };
enum class ItemKind : uint8_t { ROBOT, SCROLL };

constexpr uint32_t MEMORY_HALF_SIZE = 65536;
constexpr uint32_t MAX_ITEM_SLOT = 31744;  // the largest slot one item may take
constexpr uint32_t INITIAL_FREE = 61568;   // the board half after laying it out

// Room an item of `length` bytes takes: a multiple of 16, at least 16.
constexpr uint32_t item_slot_size(uint32_t length) {
    return length == 0 ? 16 : (length + 15) & ~15u;
}

// What a reader derives from a robot's program and keeps beside it (the
// interpreter's decoded lines). RobotMemory holds it and tells, by the
// program's generation, whether the bytes it was derived from may have
// changed since.
class DerivedProgram {
public:
    virtual ~DerivedProgram() = default;
};

class RobotMemory {
public:
    RobotMemory(World& world, ExpandedMemory* ems, MemoryBudget& budget);
    ~RobotMemory() { release_robot_memory(); }
    RobotMemory(const RobotMemory&) = delete;
    RobotMemory& operator=(const RobotMemory&) = delete;

    // Clears every robot, scroll, sensor and counter record, takes the pool's
    // storage and lays out both halves. 0, or 1 when no storage can be had.
    [[nodiscard]] int init_robot_memory();
    void release_robot_memory();
    bool ready() const { return ready_; }
    bool uses_expanded_memory() const { return handles_[0].has_value(); }
    // The world half's handle, under which the sound code saves and restores
    // the frame's mapping; none with conventional memory.
    std::optional<EmsHandle> world_half_handle() const { return handles_[1]; }

    // Maps (or points the pool at) a half, every time it is called.
    void select_half(MemoryHalf half);
    MemoryHalf selected_half() const { return selected_; }
    static MemoryHalf half_of(ItemKind kind, int slot);

    // 0, or 1 when the item cannot grow (board half full, slot above 31744
    // bytes, or the world half's three slots above 65536 bytes); nothing
    // changes on failure.
    [[nodiscard]] int resize_item(ItemKind kind, int slot, uint32_t new_length);
    [[nodiscard]] int copy_robot(int dest, int source);
    [[nodiscard]] int copy_scroll(int dest, int source);
    void copy_sensor(int dest, int source);

    // A robot's program or a scroll's text in the pool. Selects the item's
    // half and leaves it selected; the bytes stay addressable until the page
    // frame is mapped anew. program() hands out bytes that may be written, so
    // it counts as a change of the program (its generation moves on): write
    // through the span before anything runs the robot again.
    std::span<uint8_t> program(int slot);
    std::span<uint8_t> text(int slot);
    // The same bytes for reading only; the generation stays.
    std::span<const uint8_t> program_view(int slot);
    // Whether a span taken from the half before still shows its bytes: the
    // half is the one selected and the page frame still shows all of it.
    // (Where an item lies within the half is its record's business.)
    bool still_shows(MemoryHalf half) const {
        if (!ready_ || selected_ != half) return false;
        if (!handles_[0]) return true;
        const std::optional<EmsHandle>& h = handles_[half == MemoryHalf::BOARD ? 0 : 1];
        return h && ems_->shows_whole_frame(*h);
    }

    // Moves on whenever the program's bytes may have changed: writable
    // access, resizing, copying onto it, laying out or releasing the pool.
    // Never repeats for a slot. Where a program lies is its record's offset
    // and length, which anyone may write: a reader keeps those too.
    uint64_t program_generation(int slot) const {
        return (slot >= 0 && slot < static_cast<int>(generations_.size()))
                   ? generations_[static_cast<size_t>(slot)]
                   : 0;
    }
    // The slot's derived state (nullptr until a reader keeps one).
    DerivedProgram* derived(int slot) const {
        return (slot >= 0 && slot < static_cast<int>(derived_.size()))
                   ? derived_[static_cast<size_t>(slot)].get()
                   : nullptr;
    }
    void keep_derived(int slot, std::unique_ptr<DerivedProgram> d) {
        if (slot >= 0 && slot < static_cast<int>(derived_.size()))
            derived_[static_cast<size_t>(slot)] = std::move(d);
    }

    // Unused bytes of the board half.
    uint32_t free_count() const { return free_; }

    // The free count as the information windows show it after "Robot
    // memory-": whole.tenth "/61k" and a percentage.
    struct FreeDisplay {
        uint32_t whole;
        uint32_t tenth;
        uint32_t percent;
    };
    FreeDisplay free_display() const;

private:
    uint8_t* half_base();
    std::span<uint8_t> item(ItemKind kind, int slot);
    uint16_t& length_of(ItemKind kind, int slot);
    uint16_t& offset_of(ItemKind kind, int slot);
    uint32_t world_half_used();
    void move_tail(uint32_t offset, uint32_t old_slot, uint32_t new_slot, uint32_t data_end);
    void shift_later_items(ItemKind kind, int slot, int32_t delta);
    void copy_bytes(ItemKind kind, int dest, int source);
    void lay_out();
    void program_changed(int slot);
    void all_programs_changed();

    World& world_;
    ExpandedMemory* ems_;
    MemoryBudget& budget_;
    std::array<std::optional<EmsHandle>, 2> handles_;
    MemoryBlock block_;
    bool ready_ = false;
    MemoryHalf selected_ = MemoryHalf::BOARD;
    uint32_t free_ = 0;
    uint64_t last_generation_ = 0;
    std::array<uint64_t, 201> generations_{};
    std::array<std::unique_ptr<DerivedProgram>, 201> derived_;
    // Copies between the halves through the page frame pass through here.
    std::array<uint8_t, 1024> bounce_{};
};

}  // namespace kw
