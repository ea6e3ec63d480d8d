// World source trees from outside (kwtool pack) and world files turned into
// them (kwtool unpack). The input is split at its 0 bytes into the files of a
// small tree: world.toml, boards/000.toml, boards/001.toml, robots/a.kwr,
// scrolls/a.txt and raw.bin, in that order (TOML holds no 0 byte). Whatever
// packs must unpack again and pack to the same bytes; the whole input is also
// read as a world file, and one that unpacks without a note packs back to
// itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "robot/world_source.h"

namespace {

constexpr std::array<const char*, 6> FILE_NAMES = {
    "world.toml", "boards/000.toml", "boards/001.toml", "robots/a.kwr", "scrolls/a.txt", "raw.bin"};

kw::SourceReader reader_of(const kw::SourceTree& tree) {
    return [&tree](const std::string& path) -> std::optional<std::string> {
        if (!kw::is_safe_source_path(path)) std::abort();  // the reader checks first
        auto it = tree.find(path);
        if (it == tree.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    kw::SourceTree tree;
    size_t start = 0;
    for (const char* name : FILE_NAMES) {
        if (start > input.size()) break;
        size_t end = input.find('\0', start);
        if (end == std::string::npos || name == FILE_NAMES.back()) end = input.size();
        tree[name] = input.substr(start, end - start);
        start = end + 1;
    }
    kw::SourcePackResult packed = kw::pack_world_source(reader_of(tree), {});
    if (packed.ok) {
        kw::SourceUnpackResult unpacked = kw::unpack_world_source(packed.bytes, {});
        if (!unpacked.ok || unpacked.first_difference) std::abort();
        kw::SourcePackResult again = kw::pack_world_source(reader_of(unpacked.files), {});
        if (!again.ok || again.bytes != packed.bytes) std::abort();
    } else if (packed.error.message.empty() || packed.error.file.empty()) {
        std::abort();  // every refusal says what and where
    }

    std::span<const uint8_t> bytes(data, size);
    kw::SourceUnpackResult as_world = kw::unpack_world_source(bytes, {});
    if (as_world.ok && !as_world.first_difference) {
        kw::SourcePackResult back = kw::pack_world_source(reader_of(as_world.files), {});
        if (!back.ok ||
            !std::equal(back.bytes.begin(), back.bytes.end(), bytes.begin(), bytes.end()))
            std::abort();
    }
    return 0;
}
