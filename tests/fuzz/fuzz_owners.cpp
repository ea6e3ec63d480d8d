#include "tests/fuzz/fuzz_owners.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace kw::fuzz {

ScratchDirectory::ScratchDirectory() {
    // Every input makes and removes a directory and a few files: in memory
    // where the machine has such a file system, so the disk's journal does not
    // set the pace.
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
        base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / "kwfuzzXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = buf.data();
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

FuzzOwners::FuzzOwners()
    : world(std::make_unique<World>()),
      charset(platform.display),
      palette(platform.display),
      memory(*world, &platform.ems, platform.memory),
      ctx{},
      store(ctx) {
    ctx.world = world.get();
    ctx.memory = &memory;
    ctx.store = &store;
    ctx.reporter = &reporter;
    ctx.platform = &platform.services;
    ctx.music = &music;
    ctx.charset = &charset;
    ctx.palette = &palette;
    // Without its own directory an input would write beside the fuzzer.
    if (dir.path().empty() || !platform.files.set_current_directory(dir.path())) return;
    if (memory.init_robot_memory() != 0) return;
    new_world(ctx, true);
    ready = true;
}

bool FuzzOwners::write_file(std::string_view name, std::span<const uint8_t> bytes) {
    std::ofstream out(std::filesystem::path(dir.path()) / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace kw::fuzz
