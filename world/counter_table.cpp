// The counter table's lookup, its index and its free-entry rule.
#include "world/counter_table.h"

#include <algorithm>
#include <cstring>

#include "world/world.h"

namespace kw {
namespace {

constexpr int16_t EMPTY_SLOT = -1;

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

uint32_t name_hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(upper(c))) * 16777619u;
    return h;
}

// Whether an entry bears the name (already cut), without measuring the
// entry's name first.
bool entry_is(const CounterEntry& e, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (upper(e.name[i]) != upper(name[i]) || e.name[i] == '\0') return false;
    }
    return name.size() == COUNTER_NAME_CHARS || e.name[name.size()] == '\0';
}

void index_insert(CounterIndex& index, const World& world, int entry) {
    const std::string_view name = counter_entry_name(world, entry);
    if (name.empty()) return;
    uint32_t s = name_hash(name) & (CounterIndex::SLOTS - 1);
    for (;;) {
        const int16_t e = index.slots[s];
        if (e == EMPTY_SLOT) {
            index.slots[s] = static_cast<int16_t>(entry);
            return;
        }
        // Entries are inserted in table order, so the first holder of a name
        // is the lowest and a later one with the same name is not indexed.
        if (counter_name_equal(counter_entry_name(world, e), name)) return;
        s = (s + 1) & (CounterIndex::SLOTS - 1);
    }
}

void build_index(World& world) {
    CounterIndex& index = world.counter_index;
    index.slots.fill(EMPTY_SLOT);
    for (int i = 0; i < COUNTER_COUNT; ++i) index_insert(index, world, i);
    index.valid = true;
}

}  // namespace

std::string_view counter_entry_name(const World& world, int entry) {
    const CounterEntry& e = world.counters[static_cast<size_t>(entry)];
    return std::string_view(e.name, strnlen(e.name, COUNTER_NAME_CHARS));
}

int find_counter_entry(World& world, std::string_view name) {
    name = cut_counter_name(name);
    if (name.empty()) return -1;
    if (!world.counter_index.valid) build_index(world);
    const CounterIndex& index = world.counter_index;
    uint32_t s = name_hash(name) & (CounterIndex::SLOTS - 1);
    for (;;) {
        const int16_t e = index.slots[s];
        if (e == EMPTY_SLOT) return -1;
        if (entry_is(world.counters[static_cast<size_t>(e)], name)) return e;
        s = (s + 1) & (CounterIndex::SLOTS - 1);
    }
}

int16_t counter_table_read(World& world, std::string_view name) {
    const int i = find_counter_entry(world, name);
    return i >= 0 ? world.counters[static_cast<size_t>(i)].value : int16_t{0};
}

void counter_table_write(World& world, std::string_view name, int16_t value) {
    counter_table_store(world, find_counter_entry(world, name), name, value);
}

void counter_table_store(World& world, int i, std::string_view name, int16_t value) {
    name = cut_counter_name(name);
    if (i >= 0) {
        // The inventory never holds a negative value.
        if (i < INVENTORY_COUNTERS && value < 0) value = 0;
        world.counters[static_cast<size_t>(i)].value = value;
        return;
    }
    if (name.empty()) return;
    for (i = INVENTORY_COUNTERS; i < COUNTER_COUNT; ++i) {
        CounterEntry& e = world.counters[static_cast<size_t>(i)];
        if (e.value != 0) continue;
        const bool had_name = e.name[0] != '\0';
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.data(), name.size());
        e.value = value;
        if (had_name) {
            // The old name may now belong to a later entry, or to none.
            world.counter_index.names_changed();
        } else {
            ++world.counter_index.names_generation;
            if (world.counter_index.valid) index_insert(world.counter_index, world, i);
        }
        return;
    }
    // Every entry holds a value: the write is lost, as a full table has no
    // room to say so.
}

void reset_counter_table(World& world) {
    for (CounterEntry& c : world.counters) c = CounterEntry{};
    for (int i = 0; i < INVENTORY_COUNTERS; ++i) {
        const std::string_view n = INVENTORY_NAMES[static_cast<size_t>(i)];
        std::memcpy(world.counters[static_cast<size_t>(i)].name, n.data(), n.size());
    }
    world.counter_index.names_changed();
}

void reindex_counters(World& world) {
    world.counter_index.names_changed();
}

uint32_t add_to_score(uint32_t score, int32_t amount) {
    const int64_t v = static_cast<int64_t>(score) + amount;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX));
}

}  // namespace kw
