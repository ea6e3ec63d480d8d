/*
 * Keeps robot programs and scroll texts packed one after another in two memory halves, one for the
 * world's own items and one for the current board's. The halves lie either in two expanded-memory
 * handles that take turns in one page frame, or side by side in one ordinary block.
 * init_robot_memory has to succeed first; after that an access selects the item's half and finds
 * the bytes through the offset and length in its record. Changing a length moves the later items
 * of that half and corrects their offsets, so spans handed out earlier no longer fit.
 */
#include "world/robot_memory.h"

#include <algorithm>
#include <cstring>

#include "world/world.h"

namespace kw {

namespace {
// What a blank program and a blank text hold; lay_out gives each slot one, so even an unused item
// has valid bytes and a length above 0.
constexpr uint8_t EMPTY_PROGRAM[] = {255, 0};
constexpr uint8_t EMPTY_TEXT[] = {1, 10, 0};
}  // namespace

static_assert(ROBOT_SLOTS == 201, "the generations and derived states are per robot slot");

RobotMemory::RobotMemory(World& world, ExpandedMemory* ems, MemoryBudget& budget)
    : world_(world), ems_(ems), budget_(budget) {}

// All slots draw from one running counter, so a slot gets a new number with each change and
// anything derived from the program can be told to be stale by comparing numbers. Slots out of
// range are ignored.
void RobotMemory::program_changed(int slot) {
    if (slot >= 0 && slot < ROBOT_SLOTS)
        generations_[static_cast<size_t>(slot)] = ++last_generation_;
}

void RobotMemory::all_programs_changed() {
    for (int slot = 0; slot < ROBOT_SLOTS; ++slot) program_changed(slot);
}

// The world half holds three items: scroll 0, robot 0 and the global robot. Everything else
// belongs to the board half.
MemoryHalf RobotMemory::half_of(ItemKind kind, int slot) {
    if (kind == ItemKind::SCROLL) return slot == 0 ? MemoryHalf::WORLD : MemoryHalf::BOARD;
    return (slot == 0 || slot == GLOBAL_ROBOT) ? MemoryHalf::WORLD : MemoryHalf::BOARD;
}

// Returns 0 when the memory is ready and 1 when neither kind could be had. In the second case the
// records are already blank and ready_ is false, so item() hands out empty spans.
int RobotMemory::init_robot_memory() {
    release_robot_memory();
    Board& b = world_.board;
    for (RobotRecord& r : b.robots) r = RobotRecord{};
    for (ScrollRecord& s : b.scrolls) s = ScrollRecord{};
    for (SensorRecord& s : b.sensors) s = SensorRecord{};
    for (CounterEntry& c : world_.counters) c = CounterEntry{};
    reindex_counters(world_);

    if (ems_ && ems_->present()) {
        handles_[0] = ems_->allocate(EMS_FRAME_PAGES);
        if (handles_[0]) {
            handles_[1] = ems_->allocate(EMS_FRAME_PAGES);
            // It takes both handles or neither. The rest of the class tests handles_[0] alone to
            // tell expanded memory from the block, so a lone first handle would be mistaken for a
            // full set.
            if (!handles_[1]) {
                // Just allocated, so the manager takes it back; were it to
                // refuse, the pages are its own to free when it ends.
                (void)ems_->free_handle(*handles_[0]);
                handles_[0].reset();
            }
        }
    }
    if (!handles_[0]) {
        block_ = budget_.allocate(2 * MEMORY_HALF_SIZE);
        if (!block_) return 1;
    }
    // Set before lay_out, because select_half maps nothing while ready_ is false and the blank
    // items would then be written to whatever the frame shows.
    ready_ = true;
    lay_out();
    return 0;
}

void RobotMemory::lay_out() {
    all_programs_changed();
    Board& b = world_.board;
    select_half(MemoryHalf::BOARD);
    uint16_t offset = 0;
    // Scrolls come first, then robots, both in slot order; shift_later_items relies on exactly
    // this order. Scroll 1 starts at 0, scroll 2 at 16, and robot 1 right after the last scroll.
    // The step of 16 has to equal item_slot_size of the blank items, since resize_item takes that
    // as the distance to the next one.
    for (int i = 1; i < SCROLL_SLOTS; ++i, offset = static_cast<uint16_t>(offset + 16)) {
        b.scrolls[i].text_offset = offset;
        b.scrolls[i].text_length = sizeof EMPTY_TEXT;
        std::memcpy(half_base() + offset, EMPTY_TEXT, sizeof EMPTY_TEXT);
    }
    for (int i = 1; i < GLOBAL_ROBOT; ++i, offset = static_cast<uint16_t>(offset + 16)) {
        b.robots[i].program_offset = offset;
        b.robots[i].program_length = sizeof EMPTY_PROGRAM;
        std::memcpy(half_base() + offset, EMPTY_PROGRAM, sizeof EMPTY_PROGRAM);
    }
    // free_ counts the board half only. The use of the world half is worked out from its three
    // lengths in world_half_used.
    free_ = MEMORY_HALF_SIZE - offset;

    select_half(MemoryHalf::WORLD);
    b.scrolls[0].text_offset = 0;
    b.scrolls[0].text_length = sizeof EMPTY_TEXT;
    std::memcpy(half_base(), EMPTY_TEXT, sizeof EMPTY_TEXT);
    b.robots[0].program_offset = 16;
    b.robots[GLOBAL_ROBOT].program_offset = 32;
    for (int slot : {0, GLOBAL_ROBOT}) {
        b.robots[slot].program_length = sizeof EMPTY_PROGRAM;
        std::memcpy(half_base() + b.robots[slot].program_offset, EMPTY_PROGRAM,
                    sizeof EMPTY_PROGRAM);
    }
    select_half(MemoryHalf::BOARD);
}

void RobotMemory::release_robot_memory() {
    if (ems_) {
        for (auto& h : handles_) {
            // Our own handles: a refusal leaves the pages to the manager,
            // which frees them when it ends.
            if (h) (void)ems_->free_handle(*h);
            h.reset();
        }
    }
    block_.free();
    // From here on item() and resize_item() refuse, and the new generations keep anything derived
    // from the old programs from being taken for current.
    ready_ = false;
    free_ = 0;
    all_programs_changed();
}

void RobotMemory::select_half(MemoryHalf half) {
    // Noted even when nothing is mapped: with the ordinary block, half_base picks the half by this
    // value alone.
    selected_ = half;
    if (!ready_ || !handles_[0]) return;
    EmsHandle h = *handles_[half == MemoryHalf::BOARD ? 0 : 1];
    // Robots' turns ask for their program before every command.
    if (ems_->shows_whole_frame(h)) return;
    // Our own four pages never make a bad mapping; a manager that refuses for
    // a moment is asked again, as the store does when it frees a handle.
    for (int p = 0; p < EMS_FRAME_PAGES; ++p) {
        for (int tries = 0; tries < 5 && !ems_->map(h, p, p); ++tries) {
        }
    }
}

// With expanded memory both halves appear at the same address, so the pointer means the half
// selected last. Call select_half first, and do not use the pointer after another selection.
uint8_t* RobotMemory::half_base() {
    if (handles_[0]) return ems_->frame();
    return block_.data() + (selected_ == MemoryHalf::WORLD ? MEMORY_HALF_SIZE : 0);
}

// Returns a reference so that resize_item can write through it. The slot is not checked here;
// callers do that.
uint16_t& RobotMemory::length_of(ItemKind kind, int slot) {
    Board& b = world_.board;
    return kind == ItemKind::ROBOT ? b.robots[slot].program_length : b.scrolls[slot].text_length;
}

uint16_t& RobotMemory::offset_of(ItemKind kind, int slot) {
    Board& b = world_.board;
    return kind == ItemKind::ROBOT ? b.robots[slot].program_offset : b.scrolls[slot].text_offset;
}

// Selects the item's half and leaves it selected, so with expanded memory a span is good only
// until an item of the other half is asked for.
std::span<uint8_t> RobotMemory::item(ItemKind kind, int slot) {
    int slots = kind == ItemKind::ROBOT ? ROBOT_SLOTS : SCROLL_SLOTS;
    if (!ready_ || slot < 0 || slot >= slots) return {};
    select_half(half_of(kind, slot));
    // Records are plain data anyone may write; the span never leaves the half.
    uint32_t offset = std::min<uint32_t>(offset_of(kind, slot), MEMORY_HALF_SIZE);
    // An offset 10 bytes before the end of the half with a length of 50 gives a span of 10 bytes;
    // an offset past the end gives an empty one.
    uint32_t length = std::min<uint32_t>(length_of(kind, slot), MEMORY_HALF_SIZE - offset);
    return {half_base() + offset, length};
}

std::span<uint8_t> RobotMemory::program(int slot) {
    // Counted when the writable span is handed out, whether or not the caller writes. Writes
    // through a span kept from earlier are not noticed, and plain reading belongs in program_view.
    program_changed(slot);
    return item(ItemKind::ROBOT, slot);
}

std::span<const uint8_t> RobotMemory::program_view(int slot) {
    return item(ItemKind::ROBOT, slot);
}

std::span<uint8_t> RobotMemory::text(int slot) {
    return item(ItemKind::SCROLL, slot);
}

uint32_t RobotMemory::world_half_used() {
    Board& b = world_.board;
    // The three items lie without gaps, so the sum of their slots is also the offset where the
    // used part ends.
    return item_slot_size(b.scrolls[0].text_length) + item_slot_size(b.robots[0].program_length) +
           item_slot_size(b.robots[GLOBAL_ROBOT].program_length);
}

// The bytes after the old slot, up to the end of what the half holds, move
// to start right after the new slot; when growing, the copy runs from the
// far end (memmove does either). The unused rest of the half carries nothing
// worth moving.
void RobotMemory::move_tail(uint32_t offset, uint32_t old_slot, uint32_t new_slot,
                            uint32_t data_end) {
    // With offset 32, an old slot of 16, a new one of 48 and data ending at 200, the 152 bytes
    // from 48 on move to 80. If the item is the last one, nothing follows and nothing moves.
    uint32_t from = offset + old_slot;
    uint32_t to = offset + new_slot;
    if (from >= data_end) return;
    uint32_t length = std::min(data_end - from, MEMORY_HALF_SIZE - std::max(from, to));
    std::memmove(half_base() + to, half_base() + from, length);
}

void RobotMemory::shift_later_items(ItemKind kind, int slot, int32_t delta) {
    Board& b = world_.board;
    auto shift = [delta](uint16_t& offset) {
        offset = static_cast<uint16_t>(static_cast<int32_t>(offset) + delta);
    };
    // The order here is scroll 0, robot 0, global robot: resizing the scroll shifts both robots,
    // resizing robot 0 shifts the global one, and resizing the global one shifts nothing.
    if (half_of(kind, slot) == MemoryHalf::WORLD) {
        if (kind == ItemKind::SCROLL) shift(b.robots[0].program_offset);
        if (kind == ItemKind::SCROLL || slot == 0) shift(b.robots[GLOBAL_ROBOT].program_offset);
        return;
    }
    // Resizing scroll 3 shifts scroll 4 onward and all the board's robots; resizing robot 7 shifts
    // robot 8 onward.
    if (kind == ItemKind::SCROLL) {
        for (int i = slot + 1; i < SCROLL_SLOTS; ++i) shift(b.scrolls[i].text_offset);
        for (int i = 1; i < GLOBAL_ROBOT; ++i) shift(b.robots[i].program_offset);
    } else {
        for (int i = slot + 1; i < GLOBAL_ROBOT; ++i) shift(b.robots[i].program_offset);
    }
}

int RobotMemory::resize_item(ItemKind kind, int slot, uint32_t new_length) {
    int slots = kind == ItemKind::ROBOT ? ROBOT_SLOTS : SCROLL_SLOTS;
    if (!ready_ || slot < 0 || slot >= slots || new_length > 0xFFFF) return 1;
    uint16_t& length = length_of(kind, slot);
    uint32_t s = item_slot_size(length);
    uint32_t t = item_slot_size(new_length);
    MemoryHalf half = half_of(kind, slot);
    // Every program after it moves too; their records' offsets tell that.
    if (kind == ItemKind::ROBOT) program_changed(slot);
    if (t == s) {
        length = static_cast<uint16_t>(new_length);
        return 0;
    }
    // All limits are tested before a length or byte is changed, so a refusal leaves the layout as
    // it was. Shrinking needs no test.
    if (t > s) {
        if (half == MemoryHalf::BOARD && free_ < t - s) return 1;
        if (t > MAX_ITEM_SLOT) return 1;
        if (half == MemoryHalf::WORLD && world_half_used() - s + t > MEMORY_HALF_SIZE) return 1;
    }
    // After growing, the added part still holds old bytes of the items that followed; the caller
    // has to fill it.
    length = static_cast<uint16_t>(new_length);
    // move_tail needs the end of the data before the move. length refers to the record and is
    // already new, so world_half_used counts t and the old slot is put back: with 48 used, growing
    // from 16 to 48 reports 80, and 80 - 48 + 16 is 48.
    uint32_t data_end =
        half == MemoryHalf::BOARD ? MEMORY_HALF_SIZE - free_ : world_half_used() - t + s;
    MemoryHalf previous = selected_;
    select_half(half);
    move_tail(offset_of(kind, slot), s, t, data_end);
    int32_t delta = static_cast<int32_t>(t) - static_cast<int32_t>(s);
    shift_later_items(kind, slot, delta);
    if (half == MemoryHalf::BOARD)
        free_ = static_cast<uint32_t>(static_cast<int32_t>(free_) - delta);
    select_half(previous);
    return 0;
}

// Copies bytes without resizing, so the destination must already have the source's length. It may
// leave either half selected; copy_robot and copy_scroll restore the earlier one.
void RobotMemory::copy_bytes(ItemKind kind, int dest, int source) {
    if (kind == ItemKind::ROBOT) program_changed(dest);
    MemoryHalf from = half_of(kind, source);
    MemoryHalf to = half_of(kind, dest);
    uint32_t length = length_of(kind, source);
    uint32_t src = offset_of(kind, source);
    uint32_t dst = offset_of(kind, dest);
    length = std::min({length, MEMORY_HALF_SIZE - std::min(src, MEMORY_HALF_SIZE),
                       MEMORY_HALF_SIZE - std::min(dst, MEMORY_HALF_SIZE)});
    // memmove, because offsets taken from the records could make the two ranges overlap.
    if (from == to) {
        select_half(from);
        std::memmove(half_base() + dst, half_base() + src, length);
        return;
    }
    if (!handles_[0]) {
        uint8_t* base = block_.data();
        uint32_t from_base = from == MemoryHalf::WORLD ? MEMORY_HALF_SIZE : 0;
        uint32_t to_base = to == MemoryHalf::WORLD ? MEMORY_HALF_SIZE : 0;
        std::memmove(base + to_base + dst, base + from_base + src, length);
        return;
    }
    // Both halves share the page frame: carry the bytes across in pieces.
    for (uint32_t done = 0; done < length;) {
        // With a buffer of 512 bytes, 1300 bytes would cross as 512, 512 and 276. Each piece maps
        // the source half, then the destination half.
        uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(bounce_.size()), length - done);
        select_half(from);
        std::memcpy(bounce_.data(), half_base() + src + done, n);
        select_half(to);
        std::memcpy(half_base() + dst + done, bounce_.data(), n);
        done += n;
    }
}

int RobotMemory::copy_robot(int dest, int source) {
    if (dest < 0 || dest >= ROBOT_SLOTS || source < 0 || source >= ROBOT_SLOTS) return 1;
    if (dest == source) return 0;
    Board& b = world_.board;
    MemoryHalf previous = selected_;
    uint8_t used = b.robots[dest].used;
    if (resize_item(ItemKind::ROBOT, dest, b.robots[source].program_length) != 0) return 1;
    // Read after the resize and kept aside, because assigning the whole record below brings in the
    // source's offset, which would leave both robots sharing one program. The source may have
    // moved in the resize too, so copy_bytes reads its offset afresh.
    uint16_t offset = b.robots[dest].program_offset;
    copy_bytes(ItemKind::ROBOT, dest, source);
    b.robots[dest] = b.robots[source];
    b.robots[dest].program_offset = offset;
    b.robots[dest].used = used;
    select_half(previous);
    return 0;
}

int RobotMemory::copy_scroll(int dest, int source) {
    if (dest < 0 || dest >= SCROLL_SLOTS || source < 0 || source >= SCROLL_SLOTS) return 1;
    if (dest == source) return 0;
    Board& b = world_.board;
    MemoryHalf previous = selected_;
    // As in copy_robot, the destination keeps its own used mark and its own place in memory;
    // everything else comes from the source.
    uint8_t used = b.scrolls[dest].used;
    if (resize_item(ItemKind::SCROLL, dest, b.scrolls[source].text_length) != 0) return 1;
    uint16_t offset = b.scrolls[dest].text_offset;
    copy_bytes(ItemKind::SCROLL, dest, source);
    b.scrolls[dest] = b.scrolls[source];
    b.scrolls[dest].text_offset = offset;
    b.scrolls[dest].used = used;
    select_half(previous);
    return 0;
}

// Sensors own no bytes in the halves, so copying the record is enough. Slots out of range are
// ignored without a report.
void RobotMemory::copy_sensor(int dest, int source) {
    if (dest < 0 || dest >= SENSOR_SLOTS || source < 0 || source >= SENSOR_SLOTS) return;
    Board& b = world_.board;
    uint8_t used = b.sensors[dest].used;
    b.sensors[dest] = b.sensors[source];
    b.sensors[dest].used = used;
}

RobotMemory::FreeDisplay RobotMemory::free_display() const {
    // The second value is the tenths digit of the first, as 1020 is ten times 102. With 10000
    // bytes free the result is 9, 8 and 16: 9.8 units and 16 percent, all rounded down.
    return {free_ / 1020, (free_ / 102) % 10, free_ * 100 / 62464};
}

}  // namespace kw
