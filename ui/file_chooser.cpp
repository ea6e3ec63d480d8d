// The file chooser; see file_chooser.h.
#include "ui/file_chooser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory_budget.h"
#include "platform/platform.h"
#include "services/error_box.h"
#include "services/music.h"
#include "ui/selectors.h"
#include "world/board_store.h"
#include "world/context.h"

namespace kw {
namespace {

// Lists the current directory as fixed 40-byte records, then either returns the chosen file's bare
// name or enters the chosen directory and lists again. choose_file first takes a block from the
// memory budget, and the room in it caps the number of entries. On each round list_entries builds
// and sorts the entries, their bytes are copied into the block for choose_from_list, and the index
// that comes back is used on the entries. Block and entries must therefore keep the same order.
constexpr std::array<std::string_view, 5> MODULE_MASKS = {"*.MOD", "*.NST", "*.GDM", "*.WOW",
                                                          "*.OCT"};
// A record holds the name at the front, a title or directory mark in bytes 14 to 37, a zero at 38
// and the name's length at 39.
constexpr int TITLE_OFFSET = 14;
constexpr int TITLE_SIZE = 24;
constexpr int TEXT_END = 38;
constexpr int NAME_LENGTH = 39;
constexpr uint16_t CODE_NO_ROOM = 0x0203;
constexpr uint16_t CODE_NO_FILES = 0x1701;

enum class EntryKind : uint8_t { FILE, DIRECTORY };

struct Entry {
    EntryKind kind;
    std::array<char, FILE_ENTRY_SIZE> bytes;
    std::string name;
};

// Compares the 38 text bytes as unsigned values, so capitals sort before small letters and a title
// decides between equal names.
bool text_before(const Entry& a, const Entry& b) {
    return std::memcmp(a.bytes.data(), b.bytes.data(), TEXT_END) < 0;
}

Entry file_entry(Files& files, const std::string& name, bool world) {
    Entry e{EntryKind::FILE, {}, name};
    e.bytes.fill(' ');
    // Copies with no check of its own and relies on list_entries to drop long names. The longest,
    // 12 characters, leaves two blanks before the title.
    std::memcpy(e.bytes.data(), name.data(), name.size());
    if (world) {
        // The world's title: the first bytes of the file. One that cannot be
        // read is listed by its name alone.
        File f = files.open(name, OpenMode::READ);
        if (f.is_open()) {
            std::array<uint8_t, TITLE_SIZE> title{};
            const size_t got = f.read(title);
            // A file shorter than the title replaces as many blanks as it has bytes; the rest stay
            // blank.
            std::memcpy(e.bytes.data() + TITLE_OFFSET, title.data(), got);
        }
    } else {
        // With no title to follow, the text ends right after the name.
        e.bytes[name.size()] = '\0';
    }
    e.bytes[TEXT_END] = '\0';
    e.bytes[NAME_LENGTH] = static_cast<char>(name.size());
    return e;
}

Entry directory_entry(const std::string& name) {
    Entry e{EntryKind::DIRECTORY, {}, name};
    e.bytes.fill(' ');
    // The name starts one byte in, so directories are indented against the files. Even 12
    // characters leave a blank before the mark.
    std::memcpy(e.bytes.data() + 1, name.data(), name.size());
    constexpr std::string_view MARK = "[subdirectory]";
    std::memcpy(e.bytes.data() + TITLE_OFFSET, MARK.data(), MARK.size());
    e.bytes[TEXT_END] = '\0';
    e.bytes[NAME_LENGTH] = static_cast<char>(name.size());
    return e;
}

bool is_world_mask(std::string_view mask) {
    // Asked both ways round, so that one pattern merely covering the other is not enough.
    return mask.size() == 5 && mask_matches(mask, "*.KWT") && mask_matches("*.KWT", mask);
}

// Step 4: the entries of the current directory, at most `room`.
std::vector<Entry> list_entries(Files& files, std::optional<std::string_view> mask,
                                bool allow_directories, size_t room) {
    std::vector<Entry> entries;
    auto add_files = [&](std::string_view m) {
        const bool world = is_world_mask(m);
        for (const DirEntry& d : files.list(m)) {
            // Files are added first and can use up the room, in which case the directories are
            // left out, ".." among them.
            if (entries.size() >= room) return;
            if (d.directory || d.name.size() > FILE_NAME_MAX) continue;
            entries.push_back(file_entry(files, d.name, world));
        }
    };
    if (mask) {
        add_files(*mask);
    } else {
        for (std::string_view m : MODULE_MASKS) add_files(m);
    }
    if (allow_directories) {
        if (entries.size() < room) entries.push_back(directory_entry(".."));
        for (const DirEntry& d : files.list("*")) {
            if (entries.size() >= room) break;
            if (!d.directory || d.name.size() > FILE_NAME_MAX) continue;
            entries.push_back(directory_entry(d.name));
        }
    }
    // Step 6: files, then directories, each in the byte order of their text.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.kind != b.kind) return a.kind == EntryKind::FILE;
        return text_before(a, b);
    });
    return entries;
}

// Step 3: the block for the list, freeing what others hold until it comes.
MemoryBlock take_room(Context& ctx, size_t& room) {
    MemoryBudget& budget = *ctx.platform->memory;
    auto attempt = [&] {
        // 8000 free bytes make room for 200 entries. 4000 would make 100, one below the minimum,
        // and count as no room at all.
        const size_t n = std::min<size_t>(budget.free_bytes() / FILE_ENTRY_SIZE, FILE_LIST_MAX);
        if (n < FILE_LIST_MIN) return MemoryBlock();
        room = n;
        return budget.allocate(n * FILE_ENTRY_SIZE);
    };
    MemoryBlock block = attempt();
    // Each step runs only while the block is still missing, so the music is stopped only after
    // freeing its sample cache and swapping out the boards were not enough. Every attempt measures
    // the free memory anew and sets room to match.
    if (!block && ctx.music) {
        ctx.music->free_sample_cache(true);
        block = attempt();
    }
    if (!block && ctx.store) {
        ctx.store->swap_out_boards();
        block = attempt();
    }
    if (!block && ctx.music) {
        ctx.music->stop_music();
        block = attempt();
    }
    if (!block)
        error_box(*ctx.reporter, "Out of memory and/or disk space", BOX_FATAL, OPT_EXIT,
                  CODE_NO_ROOM);
    return block;
}

}  // namespace

int choose_file(Toolkit& tk, Context& ctx, std::optional<std::string_view> mask,
                std::span<char> name, std::string_view title, bool allow_directories) {
    Files& files = *ctx.platform->files;
    // 1, 2.
    const std::string start_dir = files.current_directory();
    // Without a mask the sample cache is given up at once, not just when memory runs short as in
    // take_room.
    if (!mask && ctx.music) ctx.music->free_sample_cache(true);
    // 3.
    size_t room = 0;
    MemoryBlock block = take_room(ctx, room);
    if (!block) return 1;
    // Comes round again only after a directory was chosen, whether or not it could be entered.
    while (true) {
        // 4, 5.
        std::vector<Entry> entries = list_entries(files, mask, allow_directories, room);
        // Happens only when directories are not allowed, as ".." is otherwise in the list. The
        // user cannot have moved then, so there is no directory to go back to. The block is given
        // back before the message opens.
        if (entries.empty()) {
            block.free();
            error_box(*ctx.reporter, "No files found to select from", BOX_WARNING,
                      OPT_OK | OPT_HELP, CODE_NO_FILES);
            return 1;
        }
        // The list lives in the block.
        std::span<char> list(reinterpret_cast<char*>(block.data()),
                             entries.size() * FILE_ENTRY_SIZE);
        // room was worked out from the block's own size, so the records fit.
        for (size_t i = 0; i < entries.size(); ++i)
            std::memcpy(list.data() + i * FILE_ENTRY_SIZE, entries[i].bytes.data(),
                        FILE_ENTRY_SIZE);
        // 7.
        const int chosen = choose_from_list(tk, list, FILE_ENTRY_SIZE, title, 0,
                                            static_cast<int>(entries.size()), 15);
        // 8.
        if (chosen < 0) {
            // Back where the chooser started; if that has gone, the user is
            // left where he is, which the list showed.
            (void)files.set_current_directory(start_dir);
            return 1;
        }
        const Entry& e = entries[static_cast<size_t>(chosen)];
        // 9.
        if (e.kind == EntryKind::DIRECTORY) {
            // ".." is resolved from the path's text. At the root the parent is the root itself,
            // and the same list is shown again.
            const std::filesystem::path here(files.current_directory());
            // A directory that cannot be entered (gone, no permission) is
            // refused, and the list is read again where it was.
            if (!files.set_current_directory(
                    (e.name == ".." ? here.parent_path() : here / e.name).string()))
                tk.error_beep();
            continue;
        }
        // 10.
        if (name.empty()) return 1;
        // One byte is kept for the zero: a buffer of 8 takes 7 characters of a longer name.
        const size_t n = std::min(e.name.size(), name.size() - 1);
        std::memcpy(name.data(), e.name.data(), n);
        name[n] = '\0';
        return 0;
    }
}

}  // namespace kw
