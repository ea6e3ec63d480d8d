// The counter table: 1020 named signed 16-bit values that worlds and saved
// games store, the nine inventory entries at its head, and the rules every
// reader and writer of the table shares: a name compares without regard to
// the case of a..z and counts only its first 14 characters; the lowest entry
// that bears a name is the one that counts; a name written for the first time
// takes the lowest entry from 9 up whose value is 0 (free), and until then an
// old name still finds its free entry.
//
// Robots read a counter for nearly every command they run, so the lookup goes
// through an index of the names (CounterIndex, kept in the World beside the
// table) instead of comparing 1020 names. The index is rebuilt lazily: code
// that writes names into the table other than through counter_table_write
// (loading a saved game, starting a game, clearing the records) calls
// reindex_counters afterwards. Values may be written directly; only names
// matter to the index.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace kw {

struct World;

// Entries 0..8 of the table: the player's inventory, named by start_game.
enum InventoryCounter : uint8_t {
    COUNTER_GEMS = 0,
    COUNTER_AMMO = 1,
    COUNTER_LOBOMBS = 2,
    COUNTER_HIBOMBS = 3,
    COUNTER_COINS = 4,
    COUNTER_LIVES = 5,
    COUNTER_HEALTH = 6,
    COUNTER_TIME = 7,
    COUNTER_INVINCO = 8,
};
constexpr int INVENTORY_COUNTERS = 9;
// The one table of their names, in entry order.
inline constexpr std::array<std::string_view, INVENTORY_COUNTERS> INVENTORY_NAMES = {
    "GEMS", "AMMO", "LOBOMBS", "HIBOMBS", "COINS", "LIVES", "HEALTH", "TIME", "INVINCO"};

// The characters of a counter name that count.
constexpr size_t COUNTER_NAME_CHARS = 14;

// The name index: open addressing over the entry numbers, each probe checked
// against the name the entry holds now.
// names_generation moves on whenever a name of the table may have changed
// (a new name stored, the table reset or reindexed): readers that keep an
// entry number for a name (a program line's counter) look again then. A copy
// of a World starts a generation of its own, above both.
struct CounterIndex {
    static constexpr int SLOTS = 2048;  // a power of two, twice the table
    std::array<int16_t, SLOTS> slots{};
    bool valid = false;
    uint64_t names_generation = 0;

    CounterIndex() = default;
    CounterIndex(const CounterIndex& o) : names_generation(o.names_generation + 1) {}
    CounterIndex& operator=(const CounterIndex& o) {
        if (this != &o) {
            valid = false;
            names_generation = std::max(names_generation, o.names_generation) + 1;
        }
        return *this;
    }
    void names_changed() {
        valid = false;
        ++names_generation;
    }
};

// Whether two names are the same counter name (both already cut): a..z equal
// A..Z, every other byte only itself.
inline bool counter_name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
// The first 14 characters of a name.
inline std::string_view cut_counter_name(std::string_view name) {
    return name.size() > COUNTER_NAME_CHARS ? name.substr(0, COUNTER_NAME_CHARS) : name;
}
// The name an entry holds, up to its 0 (at most 14 characters).
std::string_view counter_entry_name(const World& world, int entry);

// The lowest entry bearing the name, or -1.
int find_counter_entry(World& world, std::string_view name);
// The value of the lowest entry bearing the name; 0 when none does.
int16_t counter_table_read(World& world, std::string_view name);
// Stores into the lowest entry bearing the name (an inventory entry never
// holds a negative value: it stores 0); a new name takes the lowest free
// entry from 9 up. With no free entry the write is lost.
void counter_table_write(World& world, std::string_view name, int16_t value);
// The same for a name whose lowest entry is already known (-1: none).
void counter_table_store(World& world, int entry, std::string_view name, int16_t value);
// Empties the table and names the nine inventory entries (values 0).
void reset_counter_table(World& world);
// After names were written into the table directly.
void reindex_counters(World& world);

// The saturating arithmetic: 16-bit counters clamp to -32768..32767, the
// 32-bit score to 0..4294967295.
inline int16_t clamp_counter(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
uint32_t add_to_score(uint32_t score, int32_t amount);

}  // namespace kw
