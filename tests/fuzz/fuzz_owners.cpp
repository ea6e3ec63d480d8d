#include "tests/fuzz/fuzz_owners.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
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

namespace {

OwnerServices fuzz_services(HeadlessPlatform& platform, const ScratchDirectory& dir,
                            Reporter& reporter, Music& music, Charset& charset, Palette& palette) {
    // Without its own directory an input would write beside the fuzzer.
    if (dir.path().empty() || !platform.files.set_current_directory(dir.path())) std::abort();
    OwnerServices s;
    s.platform = &platform.services;
    s.reporter = &reporter;
    s.music = &music;
    s.charset = &charset;
    s.palette = &palette;
    return s;
}

Owners& started(Owners& owners) {
    if (start_empty_world(owners) != StorageResult::OK) std::abort();
    return owners;
}

}  // namespace

FuzzOwners::FuzzOwners()
    : charset(platform.display),
      palette(platform.display),
      owners(fuzz_services(platform, dir, reporter, music, charset, palette)),
      ready(true),
      world(&started(owners).world()),
      ctx(owners.ctx()),
      memory(owners.memory()),
      store(owners.store()) {}

bool FuzzOwners::write_file(std::string_view name, std::span<const uint8_t> bytes) {
    std::ofstream out(std::filesystem::path(dir.path()) / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace kw::fuzz
