// Whole-file reads and writes for kwtool; see tool_files.h.
#include "tools/kwtool/tool_files.h"

#include <filesystem>
#include <system_error>

namespace kw::tool {

namespace fs = std::filesystem;

bool is_saved_game_name(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view tail = name.substr(name.size() - 4);
    const char* want = ".sav";
    for (size_t i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != want[i]) return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> read_whole_file(Files& files, std::string_view path) {
    // Opening a directory for reading succeeds; reading it does not, and a
    // short read cannot tell that from an empty file.
    std::optional<std::string> found = files.find(path);
    std::error_code ec;
    if (!found || fs::is_directory(*found, ec)) return std::nullopt;
    File file = files.open(*found, OpenMode::READ);
    if (!file.is_open()) return std::nullopt;
    // Read to the end rather than to the size the file claims, so that pipes
    // (a size of 0) are read whole too.
    const uint64_t claimed = file.size();
    std::vector<uint8_t> bytes;
    constexpr size_t CHUNK = 64 * 1024;
    while (true) {
        const size_t have = bytes.size();
        bytes.resize(have + CHUNK);
        const size_t n = file.read(std::span<uint8_t>(bytes).subspan(have));
        bytes.resize(have + n);
        if (n < CHUNK) break;
    }
    // A read that stops short of the size the file has is an error, not its end.
    if (bytes.size() < claimed) return std::nullopt;
    return bytes;
}

std::optional<std::string> read_text_file(Files& files, std::string_view path) {
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(files, path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool write_whole_file(Files& files, std::string_view path, std::span<const uint8_t> bytes) {
    std::string temp;
    File file = files.create_beside(path, temp);
    if (!file.is_open()) return false;
    // The new file goes however the write ends (a device error handler may
    // throw), unless it has taken the target's place.
    struct RemoveUnlessReplaced {
        File& file;
        const std::string& path;
        bool replaced = false;
        ~RemoveUnlessReplaced() {
            if (replaced) return;
            file.close();
            std::error_code ec;
            fs::remove(path, ec);
        }
    } guard{file, temp};
    const bool written = file.write(bytes);
    file.close();
    guard.replaced = written && files.replace(temp, path);
    return guard.replaced;
}

bool write_text_file(Files& files, std::string_view path, std::string_view text) {
    return write_whole_file(
        files, path,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kw::tool
