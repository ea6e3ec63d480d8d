// The board store: every board of the world that is not current, kept as its
// stored bytes in one of three places: a block of conventional memory, an
// expanded-memory handle of its own (byte k in logical page k / 16384), or a
// temporary file of its own ("~KWTMPXXXXXX", kept by full path). It makes a
// board current by unpacking it into the world's one board, stores the
// current board again by packing it, creates and deletes boards, moves
// stored bytes to and from world files, and moves every board out of
// conventional memory when the music code needs room.
//
// A board is current exactly when its entry has the kind STORE_CURRENT; the
// world's current_board names it (NO_BOARD while none is, as right after a
// world's boards were loaded).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/expanded_memory.h"
#include "platform/files.h"
#include "platform/memory_budget.h"
#include "world/world.h"

namespace kw {

struct Context;
class ProgressMeter;

enum StoreKind : uint8_t {
    STORE_ABSENT = 0,
    STORE_CURRENT = 1,
    STORE_MEMORY = 2,
    STORE_FILE = 3,
    STORE_EMS = 5,
};

// Failure bits of reserve_storage.
enum ReserveFailure : int {
    RESERVE_NO_FILE = 1,    // the temporary file could not be created
    RESERVE_DISK_FULL = 2,  // it could not be made that long (and is deleted)
};

enum class CopyDirection : uint8_t { TO_FILE, FROM_FILE };

struct StoreEntry {
    uint8_t kind = STORE_ABSENT;
    MemoryBlock block;      // STORE_MEMORY
    EmsHandle handle = 0;   // STORE_EMS
    uint32_t size = 0;      // of the stored bytes; 0 for absent and current boards
    std::string temp_path;  // STORE_FILE
};

// Copies move at most this much at a time through conventional memory and
// files.
constexpr uint32_t COPY_PIECE = 32768;

class BoardStore {
public:
    explicit BoardStore(Context& ctx);
    ~BoardStore();  // frees every block and handle, deletes every temporary file
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    // Every entry absent, board 0 current.
    void reset_store();
    // Room for a board of `size` bytes: expanded memory when enough pages are
    // free, else (with allow_memory) a conventional block, else a temporary
    // file made exactly that long. 0, or ReserveFailure bits.
    [[nodiscard]] int reserve_storage(uint32_t size, int board, bool allow_memory);
    void release_storage(int board);

    void store_current();
    // Unpacks a stored board into the world and makes it current; storage
    // only: entering the board (its music, finding the player) is the game's
    // (game/board_entry.h). True when the board became current now; false
    // when it already was, or after a report (a board that is not there, one
    // that cannot be unpacked). A board short of robot memory that the user
    // takes as far as it went is current: true.
    bool make_current(int board);
    // Stores the current board first, then make_current.
    bool switch_board(int board);
    void new_board(int board, bool keep_settings);
    // Deleting the current board makes board 0 current through make_current,
    // storage only: a caller that goes on playing or editing there enters it
    // (game/board_entry.h).
    void delete_board(int board);
    void swap_out_boards();

    // Copies a stored board's bytes to or from an open file at its position,
    // combining each byte with the key by exclusive or when the key is not 0.
    // 0, 1 on a read or write failure, 2 for an absent or current board.
    [[nodiscard]] int copy_stored_board(int board, File& file, CopyDirection direction,
                                        uint8_t key);

    const StoreEntry& entry(int board) const { return entries_[board]; }
    bool exists(int board) const { return entries_[board].kind != STORE_ABSENT; }

    void set_progress_meter(ProgressMeter* meter) { meter_ = meter; }

private:
    [[nodiscard]] bool pack_into_storage(int board);
    [[nodiscard]] int unpack_from_storage(int board);
    [[nodiscard]] bool copy_block_to_pages(EmsHandle handle, const uint8_t* bytes, uint32_t size);
    void free_ems_handle(EmsHandle handle);
    [[nodiscard]] int make_sized_temp(uint32_t size, std::string& path);
    void remove_temp(std::string& path);
    [[nodiscard]] int copy_block(uint8_t* bytes, uint32_t size, File& file, CopyDirection direction,
                                 uint8_t key);
    [[nodiscard]] int copy_pages(const StoreEntry& e, File& file, CopyDirection direction,
                                 uint8_t key);
    [[nodiscard]] int copy_temp_file(const StoreEntry& e, File& file, CopyDirection direction,
                                     uint8_t key);

    Context& ctx_;
    std::array<StoreEntry, BOARD_COUNT> entries_;
    ProgressMeter* meter_ = nullptr;
};

}  // namespace kw
