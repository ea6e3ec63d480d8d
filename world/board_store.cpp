/*
 * Keeps the boards of a world that are not being played, packed in memory, expanded memory or
 * temporary files, and swaps them with the one live board. Each board number has an entry whose
 * kind tells where its data is, and that kind decides which other fields of the entry count.
 * Storing measures the live board, reserves room of that size and packs into it; loading unpacks
 * over the live board and then releases the room. The live board's entry is STORE_CURRENT and
 * holds no storage. Error boxes may return, so the code after each one leaves the entries usable
 * or goes back to the caller.
 */
#include "world/board_store.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "services/error_box.h"
#include "services/music.h"
#include "services/progress_meter.h"
#include "world/byte_stream.h"
#include "world/context.h"
#include "world/robot_memory.h"
#include "world/stored_board.h"
#include "world/world_ops.h"

namespace kw {

namespace {

// Passed along with the error boxes. Storing and unpacking report lack of room in the same words,
// and only 0x0201 and 0x0202 tell them apart.
constexpr uint16_t CODE_OVERWRITE = 0x0101;
constexpr uint16_t CODE_NO_ROOM_STORING = 0x0201;
constexpr uint16_t CODE_NO_ROOM_UNPACKING = 0x0202;
constexpr uint16_t CODE_STORING = 0x0301;
constexpr uint16_t CODE_NONEXISTENT = 0x0401;
constexpr uint16_t CODE_ROBOT_MEMORY = 0x0501;
constexpr uint16_t CODE_ACCESSING = 0x0701;

// A board is never absent and current at once, so board numbers outside the
// table are simply not boards.
bool valid_board(int board) {
    return board >= 0 && board < BOARD_COUNT;
}

// Rounds up: one byte more than a page takes two pages, and size 0 takes none.
uint32_t pages_for(uint32_t size) {
    return (size + EMS_PAGE_SIZE - 1) / EMS_PAGE_SIZE;
}

// XOR undoes itself, so the same call scrambles and restores: 0x41 with key 0x0F gives 0x4E, and
// again 0x41. Key 0 would change nothing and is skipped.
void scramble(uint8_t* bytes, size_t n, uint8_t key) {
    if (key == 0) return;
    for (size_t i = 0; i < n; ++i) bytes[i] ^= key;
}

}  // namespace

// Board 0 counts as the live one from the start, in step with reset_store.
BoardStore::BoardStore(Context& ctx) : ctx_(ctx) {
    entries_[0].kind = STORE_CURRENT;
}

// Gives back handles and temporary files through the platform, so the context and its platform
// must outlive the store.
BoardStore::~BoardStore() {
    for (int b = 0; b < BOARD_COUNT; ++b) release_storage(b);
}

// Drops the stored boards and makes board 0 current. The contents of the live board are not
// touched here.
void BoardStore::reset_store() {
    for (int b = 0; b < BOARD_COUNT; ++b) {
        release_storage(b);
        entries_[b].size = 0;
    }
    entries_[0].kind = STORE_CURRENT;
    ctx_.world->current_board = 0;
}

void BoardStore::free_ems_handle(EmsHandle handle) {
    // A manager may refuse for a moment; five tries are what it is given.
    for (int tries = 0; tries < 5; ++tries)
        if (ctx_.platform->ems->free_handle(handle)) return;
}

void BoardStore::remove_temp(std::string& path) {
    // A file that cannot be deleted now stays the service's, which deletes it
    // when it ends.
    if (!path.empty()) (void)ctx_.platform->files->remove_temp(path);
    // Emptied even when the deletion failed, so that a later release does not try the same path
    // again.
    path.clear();
}

// Returns 0 with the path of a new file, or a RESERVE code. Giving the file its full length at
// once finds a full disk before any board data is written.
int BoardStore::make_sized_temp(uint32_t size, std::string& path) {
    Files& files = *ctx_.platform->files;
    std::optional<std::string> made = files.create_temp();
    if (!made) return RESERVE_NO_FILE;
    path = *made;
    File f = files.open(path, OpenMode::UPDATE);
    if (!f.is_open() || !f.set_length(size)) {
        f.close();
        remove_temp(path);
        return RESERVE_DISK_FULL;
    }
    return 0;
}

// Tries expanded memory, then ordinary memory if allowed, then a temporary file, and returns 0 at
// the first that has room. Only then are kind and size set. The room is still without contents;
// the caller has to fill it.
int BoardStore::reserve_storage(uint32_t size, int board, bool allow_memory) {
    if (!valid_board(board)) return RESERVE_NO_FILE;
    StoreEntry& e = entries_[board];
    // Room taken before for the same board is given back, never leaked.
    if (e.kind != STORE_ABSENT && e.kind != STORE_CURRENT) release_storage(board);
    ExpandedMemory* ems = ctx_.platform->ems;
    uint32_t pages = pages_for(size);
    // The count of free pages is only a first test; if the allocation fails all the same, the
    // search goes on with the next kind.
    if (ems && ems->present() && static_cast<uint32_t>(ems->free_pages()) >= pages) {
        if (std::optional<EmsHandle> h = ems->allocate(static_cast<int>(pages))) {
            e.kind = STORE_EMS;
            e.handle = *h;
            e.size = size;
            return 0;
        }
    }
    if (allow_memory) {
        MemoryBudget& memory = *ctx_.platform->memory;
        MemoryBlock block = memory.allocate(size);
        // Music samples can be given up for a board, so their cache is emptied and the allocation
        // tried once more.
        if (!block && ctx_.music) {
            ctx_.music->free_sample_cache(true);
            block = memory.allocate(size);
        }
        if (block) {
            e.kind = STORE_MEMORY;
            e.block = std::move(block);
            e.size = size;
            return 0;
        }
    }
    std::string path;
    int result = make_sized_temp(size, path);
    if (result != 0) return result;
    e.kind = STORE_FILE;
    e.temp_path = path;
    e.size = size;
    return 0;
}

// Works for an entry of any kind, including one that holds nothing. It leaves STORE_ABSENT even
// for the live board, so callers that make a board current set its kind after this call.
void BoardStore::release_storage(int board) {
    if (!valid_board(board)) return;
    StoreEntry& e = entries_[board];
    e.block.free();
    if (e.kind == STORE_EMS) free_ems_handle(e.handle);
    e.handle = 0;
    remove_temp(e.temp_path);
    e.kind = STORE_ABSENT;
    e.size = 0;  // an absent board has no stored size
}

// Brings each page of the handle in turn into physical page 0 and fills it; the last piece may be
// short. Two full pages and 100 bytes take three rounds, the last copying 100. Afterwards physical
// page 0 still shows the last page.
bool BoardStore::copy_block_to_pages(EmsHandle handle, const uint8_t* bytes, uint32_t size) {
    ExpandedMemory& ems = *ctx_.platform->ems;
    for (uint32_t n = 0; n * EMS_PAGE_SIZE < size; ++n) {
        if (!ems.map(handle, static_cast<int>(n), 0)) return false;
        uint32_t piece = std::min<uint32_t>(EMS_PAGE_SIZE, size - n * EMS_PAGE_SIZE);
        std::memcpy(ems.physical_page(0), bytes + n * EMS_PAGE_SIZE, piece);
    }
    return true;
}

// Packs the live board into the room that reserve_storage has set up for this entry. On false the
// room may be half written, and store_current releases it.
bool BoardStore::pack_into_storage(int board) {
    World& world = *ctx_.world;
    RobotMemory& memory = *ctx_.memory;
    StoreEntry& e = entries_[board];
    Files& files = *ctx_.platform->files;
    switch (e.kind) {
        case STORE_MEMORY: {
            MemorySink sink(e.block.bytes());
            return pack_board(world, memory, sink);
        }
        case STORE_FILE: {
            File f = files.open(e.temp_path, OpenMode::UPDATE);
            if (!f.is_open()) return false;
            FileSink sink(f);
            return pack_board(world, memory, sink);
        }
        case STORE_EMS: {
            // Expanded memory shows through physical page 0 one page at a time, so the board is
            // first packed whole into a block and then copied page by page.
            MemoryBlock block = ctx_.platform->memory->allocate(e.size);
            if (block) {
                MemorySink sink(block.bytes());
                return pack_board(world, memory, sink) &&
                       copy_block_to_pages(e.handle, block.data(), e.size);
            }
            // No block for the copy: the board goes through a file of its own.
            std::string path;
            if (make_sized_temp(e.size, path) != 0) return false;
            File f = files.open(path, OpenMode::UPDATE);
            FileSink sink(f);
            // Packing leaves the file at its end, so it is rewound before the pages are read from
            // it.
            bool ok = f.is_open() && pack_board(world, memory, sink) && f.seek(0);
            ExpandedMemory& ems = *ctx_.platform->ems;
            // ok ends the loop at the first failure, and the closing and deleting below happen
            // either way.
            for (uint32_t n = 0; ok && n * EMS_PAGE_SIZE < e.size; ++n) {
                uint32_t piece = std::min<uint32_t>(EMS_PAGE_SIZE, e.size - n * EMS_PAGE_SIZE);
                ok = ems.map(e.handle, static_cast<int>(n), 0) &&
                     f.read({ems.physical_page(0), piece}) == piece;
            }
            f.close();
            remove_temp(path);
            return ok;
        }
        default: return false;
    }
}

// Only the entry changes: the world still names this board as current and its data stays in place
// until another is unpacked over it. make_current or new_board normally follows.
void BoardStore::store_current() {
    World& world = *ctx_.world;
    int board = world.current_board;
    if (!valid_board(board)) return;
    StoreEntry& e = entries_[board];
    // A stored copy under the current number means the entries are out of step, and going on would
    // replace that copy.
    if (e.kind != STORE_ABSENT && e.kind != STORE_CURRENT) {
        error_box(*ctx_.reporter, "Attempt to overwrite board in storage", BOX_FATAL,
                  OPT_EXIT | OPT_HELP, CODE_OVERWRITE);
        return;
    }
    uint32_t size = packed_board_size(world.board);
    e.kind = STORE_ABSENT;
    // With no room anywhere the entry goes back to STORE_CURRENT, as the live board is still the
    // only copy.
    if (reserve_storage(size, board, true) != 0) {
        e.kind = STORE_CURRENT;
        error_box(*ctx_.reporter, "Out of memory and/or disk space", BOX_FATAL, OPT_EXIT,
                  CODE_NO_ROOM_STORING);
        return;
    }
    e.size = size;
    if (!pack_into_storage(board)) {
        // The board is still whole in memory; the half-written copy goes.
        release_storage(board);
        e.kind = STORE_CURRENT;
        e.size = 0;
        error_box(*ctx_.reporter, "Error storing current board", BOX_FATAL, OPT_EXIT | OPT_HELP,
                  CODE_STORING);
    }
}

// The counterpart of pack_into_storage. The entry and its storage stay as they are; make_current
// releases them. Storage that cannot be opened, mapped or buffered gives UNPACK_BAD_BOARD, the
// same as bad data.
int BoardStore::unpack_from_storage(int board) {
    World& world = *ctx_.world;
    RobotMemory& memory = *ctx_.memory;
    StoreEntry& e = entries_[board];
    Files& files = *ctx_.platform->files;
    switch (e.kind) {
        case STORE_MEMORY: {
            MemorySource source(e.block.bytes());
            return unpack_board(world, memory, source, e.size);
        }
        case STORE_FILE: {
            File f = files.open(e.temp_path, OpenMode::READ);
            if (!f.is_open()) return UNPACK_BAD_BOARD;
            FileSource source(f);
            return unpack_board(world, memory, source, e.size);
        }
        case STORE_EMS: {
            ExpandedMemory& ems = *ctx_.platform->ems;
            MemoryBlock block = ctx_.platform->memory->allocate(e.size);
            if (block) {
                // The pages are gathered into one block first, so that unpacking reads a single
                // run of bytes and no page has to be mapped during it.
                for (uint32_t n = 0; n * EMS_PAGE_SIZE < e.size; ++n) {
                    if (!ems.map(e.handle, static_cast<int>(n), 0)) return UNPACK_BAD_BOARD;
                    uint32_t piece = std::min<uint32_t>(EMS_PAGE_SIZE, e.size - n * EMS_PAGE_SIZE);
                    std::memcpy(block.data() + n * EMS_PAGE_SIZE, ems.physical_page(0), piece);
                }
                MemorySource source(block.bytes());
                return unpack_board(world, memory, source, e.size);
            }
            // No block to be had: the pages go to a temporary file, which is then unpacked from
            // its start.
            std::string path;
            if (make_sized_temp(e.size, path) != 0) return UNPACK_BAD_BOARD;
            File f = files.open(path, OpenMode::UPDATE);
            bool ok = f.is_open();
            for (uint32_t n = 0; ok && n * EMS_PAGE_SIZE < e.size; ++n) {
                uint32_t piece = std::min<uint32_t>(EMS_PAGE_SIZE, e.size - n * EMS_PAGE_SIZE);
                ok = ems.map(e.handle, static_cast<int>(n), 0) &&
                     f.write({ems.physical_page(0), piece});
            }
            // Starts as a failure, so that a copy that broke off still passes through the closing
            // and deleting below.
            int result = UNPACK_BAD_BOARD;
            if (ok && f.seek(0)) {
                FileSource source(f);
                result = unpack_board(world, memory, source, e.size);
            }
            f.close();
            remove_temp(path);
            return result;
        }
        default: return UNPACK_BAD_BOARD;
    }
}

// True only when another board has become the live one. The live board is overwritten, so one that
// is to be kept must go through store_current first, as switch_board does.
bool BoardStore::make_current(int board) {
    World& world = *ctx_.world;
    if (!valid_board(board) || entries_[board].kind == STORE_ABSENT) {
        error_box(*ctx_.reporter, "Attempt to load nonexistent board", BOX_FATAL,
                  OPT_EXIT | OPT_HELP, CODE_NONEXISTENT);
        return false;
    }
    // False here is no failure: the board is already live and there is nothing to load.
    if (entries_[board].kind == STORE_CURRENT) return false;

    int result = unpack_from_storage(board);
    if (result == UNPACK_NO_ROBOT_MEMORY) {
        // Fail takes the board as far as it was unpacked.
        error_box(*ctx_.reporter, "Out of robot memory", BOX_ERROR, OPT_FAIL | OPT_EXIT | OPT_HELP,
                  CODE_ROBOT_MEMORY);
    } else if (result != UNPACK_OK) {
        error_box(*ctx_.reporter, "Out of memory and/or disk space", BOX_FATAL, OPT_EXIT,
                  CODE_NO_ROOM_UNPACKING);
        return false;
    }

    // Not before this point, since unpacking reads from that storage.
    release_storage(board);
    // A board left current without being stored is gone now: its data has
    // just been overwritten.
    int previous = world.current_board;
    if (valid_board(previous) && previous != board && entries_[previous].kind == STORE_CURRENT)
        entries_[previous].kind = STORE_ABSENT;
    entries_[board].kind = STORE_CURRENT;
    entries_[board].size = 0;
    world.current_board = static_cast<uint8_t>(board);
    return true;
}

// Stores the live board, then loads the wanted one. Going from 2 to 5, entry 2 changes from
// STORE_CURRENT to a stored kind, entry 5 gives up its storage and becomes STORE_CURRENT, and
// current_board becomes 5. Asking for the live board does nothing and returns false.
bool BoardStore::switch_board(int board) {
    if (valid_board(board) && entries_[board].kind == STORE_CURRENT) return false;
    int current = ctx_.world->current_board;
    if (valid_board(current) && entries_[current].kind == STORE_CURRENT) store_current();
    return make_current(board);
}

// Puts a cleared board in place of the live one and drops any stored copy under that number. A
// live board that was not stored beforehand is lost and marked absent. clear_board runs last, when
// the world already names the new board.
void BoardStore::new_board(int board, bool keep_settings) {
    if (!valid_board(board)) return;
    World& world = *ctx_.world;
    int previous = world.current_board;
    if (valid_board(previous) && previous != board && entries_[previous].kind == STORE_CURRENT)
        entries_[previous].kind = STORE_ABSENT;
    release_storage(board);
    entries_[board].kind = STORE_CURRENT;
    entries_[board].size = 0;
    world.current_board = static_cast<uint8_t>(board);
    clear_board(ctx_, keep_settings);
}

void BoardStore::delete_board(int board) {
    // Board 0 is never deleted, because it is the one that takes over when the live board goes.
    if (board <= 0 || board >= BOARD_COUNT) return;
    World& world = *ctx_.world;
    if (entries_[board].kind == STORE_CURRENT) {
        // Nothing of the deleted board is worth packing.
        entries_[board].kind = STORE_ABSENT;
        // The world names no board for a moment, so make_current does not look at the deleted one
        // as its predecessor.
        world.current_board = NO_BOARD;
        make_current(0);
    }
    release_storage(board);
    entries_[board].size = 0;
    std::memset(world.board_names[board], 0, BOARD_NAME_FIELD);
}

// Frees ordinary memory by moving the boards held there to expanded memory or files. A board that
// cannot be moved keeps its block, so a failure costs no data and raises no error; callers cannot
// take it that all of them have moved.
void BoardStore::swap_out_boards() {
    int count = 0;
    // Counted beforehand because the meter needs its total, and so that nothing is opened when
    // there is nothing to move.
    for (const StoreEntry& e : entries_) count += e.kind == STORE_MEMORY;
    if (count == 0) return;
    if (meter_) meter_->open("Swapping boards to disk/EMS...", count);
    Files& files = *ctx_.platform->files;
    for (int b = 0; b < BOARD_COUNT; ++b) {
        StoreEntry& e = entries_[b];
        if (e.kind != STORE_MEMORY) continue;
        // The block is taken out of the entry and the entry marked absent first; otherwise
        // reserve_storage would release the old room and the data with it. The size stays in the
        // entry for the new reservation.
        MemoryBlock block = std::move(e.block);
        e.kind = STORE_ABSENT;
        // Memory is not allowed as a target, or the board could land where it came from. When
        // neither pages nor a file can be had, the block goes back and the loop ends, leaving the
        // remaining boards where they are.
        if (reserve_storage(e.size, b, false) != 0) {
            e.kind = STORE_MEMORY;
            e.block = std::move(block);
            break;
        }
        if (e.kind == STORE_FILE) {
            File f = files.open(e.temp_path, OpenMode::UPDATE);
            bool ok = f.is_open();
            for (uint32_t done = 0; ok && done < e.size; done += COPY_PIECE)
                ok = f.write({block.data() + done, std::min(COPY_PIECE, e.size - done)});
            f.close();
            if (!ok) {
                // A file that could not be written is deleted; the board stays
                // in its block.
                remove_temp(e.temp_path);
                e.kind = STORE_MEMORY;
                e.block = std::move(block);
            }
        } else if (e.kind == STORE_EMS) {
            if (!copy_block_to_pages(e.handle, block.data(), e.size)) {
                // Pages that could not be written give their handle back; the
                // board stays in its block, as it does when a file fails.
                free_ems_handle(e.handle);
                e.handle = 0;
                e.kind = STORE_MEMORY;
                e.block = std::move(block);
            }
        } else {
            // With memory not allowed, a successful reservation is a file or pages, so this branch
            // only guards against a new kind of storage.
            if (meter_) meter_->close();
            error_box(*ctx_.reporter, "Error accessing boards", BOX_FATAL, OPT_EXIT | OPT_HELP,
                      CODE_ACCESSING);
            return;
        }
        // Counts the boards tried, including those that had to stay in their block.
        if (meter_) meter_->advance();
    }
    if (meter_) meter_->close();
    // The copies went through the page frame.
    ctx_.memory->select_half(ctx_.memory->selected_half());
}

// Copies between a block and the file at its present position, in pieces of at most COPY_PIECE;
// returns 0, or 1 on failure. On the way in, a failure leaves the block partly overwritten.
int BoardStore::copy_block(uint8_t* bytes, uint32_t size, File& file, CopyDirection direction,
                           uint8_t key) {
    for (uint32_t done = 0; done < size; done += COPY_PIECE) {
        uint32_t piece = std::min(COPY_PIECE, size - done);
        uint8_t* at = bytes + done;
        if (direction == CopyDirection::TO_FILE) {
            // Scrambled in place for the write, then put back.
            scramble(at, piece, key);
            bool ok = file.write({at, piece});
            // Restored before the result is looked at, so the bytes are as before even when the
            // write failed.
            scramble(at, piece, key);
            if (!ok) return 1;
        } else {
            // A short read counts as a failure: the board's size is known, so fewer bytes mean a
            // file that ends too early.
            if (file.read({at, piece}) != piece) return 1;
            scramble(at, piece, key);
        }
    }
    return 0;
}

// Maps the pages one after another and lets copy_block move each. The file position carries on
// from page to page, and the key works on single bytes, so the file comes out the same as from one
// block.
int BoardStore::copy_pages(const StoreEntry& e, File& file, CopyDirection direction, uint8_t key) {
    ExpandedMemory& ems = *ctx_.platform->ems;
    for (uint32_t n = 0; n * EMS_PAGE_SIZE < e.size; ++n) {
        if (!ems.map(e.handle, static_cast<int>(n), 0)) return 1;
        uint32_t piece = std::min<uint32_t>(EMS_PAGE_SIZE, e.size - n * EMS_PAGE_SIZE);
        if (copy_block(ems.physical_page(0), piece, file, direction, key) != 0) return 1;
    }
    return 0;
}

int BoardStore::copy_temp_file(const StoreEntry& e, File& file, CopyDirection direction,
                               uint8_t key) {
    File temp = ctx_.platform->files->open(e.temp_path, OpenMode::UPDATE);
    if (!temp.is_open()) return 1;
    MemoryBudget& memory = *ctx_.platform->memory;
    // Takes what memory is left, up to one piece. Below 128 bytes no buffer is tried, and the copy
    // goes byte by byte.
    size_t room = std::min<size_t>(COPY_PIECE, memory.free_bytes());
    MemoryBlock buffer;
    if (room >= 128) buffer = memory.allocate(room);
    // Source and target are chosen once, so the loops below serve both directions; the scrambling
    // is the same either way.
    File& from = direction == CopyDirection::TO_FILE ? temp : file;
    File& to = direction == CopyDirection::TO_FILE ? file : temp;
    if (!buffer) {
        // Byte by byte, from the first byte to the last.
        for (uint32_t i = 0; i < e.size; ++i) {
            uint8_t byte = 0;
            if (from.read({&byte, 1}) != 1) return 1;
            scramble(&byte, 1, key);
            if (!to.write({&byte, 1})) return 1;
        }
        return 0;
    }
    for (uint32_t done = 0; done < e.size;) {
        // The last piece is cut to what remains: 2500 bytes through a buffer of 1000 go as 1000,
        // 1000 and 500.
        uint32_t piece = std::min<uint32_t>(static_cast<uint32_t>(buffer.size()), e.size - done);
        if (from.read({buffer.data(), piece}) != piece) return 1;
        scramble(buffer.data(), piece, key);
        if (!to.write({buffer.data(), piece})) return 1;
        done += piece;
    }
    return 0;
}

// Returns 0 when done, 1 when the copying failed and 2 when the board has no storage, which
// includes the live board: it must be stored first. When reading from the file, the room must
// already be reserved, as kind and size come from the entry.
int BoardStore::copy_stored_board(int board, File& file, CopyDirection direction, uint8_t key) {
    if (!valid_board(board)) return 2;
    StoreEntry& e = entries_[board];
    switch (e.kind) {
        case STORE_MEMORY: return copy_block(e.block.data(), e.size, file, direction, key);
        case STORE_EMS: return copy_pages(e, file, direction, key);
        case STORE_FILE: return copy_temp_file(e, file, direction, key);
        default: return 2;
    }
}

}  // namespace kw
