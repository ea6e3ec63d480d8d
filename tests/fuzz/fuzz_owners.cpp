#include "tests/fuzz/fuzz_owners.h"

#include <stdlib.h>

#include <fstream>
#include <vector>

namespace kw::fuzz {

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwfuzzXXXXXX").string();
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
    platform.files.set_current_directory(dir.path());
    ctx.world = world.get();
    ctx.memory = &memory;
    ctx.store = &store;
    ctx.reporter = &reporter;
    ctx.platform = &platform.services;
    ctx.music = &music;
    ctx.charset = &charset;
    ctx.palette = &palette;
    if (dir.path().empty() || memory.init_robot_memory() != 0) return;
    new_world(ctx, true);
    ready = true;
}

bool FuzzOwners::write_file(std::string_view name, std::span<const uint8_t> bytes) {
    std::ofstream out(std::filesystem::path(dir.path()) / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace kw::fuzz
