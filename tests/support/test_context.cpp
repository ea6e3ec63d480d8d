/*
 * Gives tests a world that is already started: a temporary directory becomes the headless
 * platform's current directory, the owners are bound to the recorders, and an empty world is
 * started before the test body runs. The music recorder keeps requests as text in call order; stop
 * and load also update the module names in the attached world. Members are built in declaration
 * order, so the directory exists before the owners and outlives them.
 */
#include "tests/support/test_context.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kw {

void RecordingMusic::stop_music() {
    calls.push_back("stop");
    if (!world_) return;
    std::memset(world_->board.header.mod_name, 0, sizeof world_->board.header.mod_name);
    std::memset(world_->game.real_mod_playing, 0, sizeof world_->game.real_mod_playing);
}

void RecordingMusic::load_mod(std::string_view name) {
    calls.push_back("load " + std::string(name));
    // The call is recorded even with no world attached; "*" leaves both name fields as they were.
    if (!world_ || name == "*") return;
    // Clearing first and copying at most n - 1 bytes keeps the field zero-terminated: a longer
    // name is cut, and no tail of an earlier one remains.
    auto set = [&](char* field, size_t n) {
        std::memset(field, 0, n);
        std::memcpy(field, name.data(), std::min(name.size(), n - 1));
    };
    set(world_->board.header.mod_name, sizeof world_->board.header.mod_name);
    set(world_->game.real_mod_playing, sizeof world_->game.real_mod_playing);
}

void RecordingMusic::set_music_volume(uint8_t volume) {
    calls.push_back("volume " + std::to_string(volume));
}

int RecordingMusic::free_sample_cache(bool all) {
    calls.push_back(all ? "free all" : "free one");
    return 1;
}

void RecordingMusic::jump_mod(int order) {
    calls.push_back("jump " + std::to_string(order));
}

void RecordingMusic::play_sample(uint16_t period, std::string_view name) {
    std::string call = "sam ";
    call += std::to_string(period);
    call += ' ';
    call += name;
    calls.push_back(call);
}

void RecordingMusic::spot_sample(uint16_t period, int instrument) {
    std::string call = "spot ";
    call += std::to_string(period);
    call += ' ';
    call += std::to_string(instrument);
    calls.push_back(call);
}

void RecordingMusic::end_sample() {
    calls.push_back("end sam");
}

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwtestXXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated copy; if it
    // fails, path stays empty and the destructor removes nothing.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path = buf.data();
}

ScratchDirectory::~ScratchDirectory() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

namespace {

Owners& started(Owners& owners) {
    EXPECT_EQ(start_empty_world(owners), StorageResult::OK);
    return owners;
}

OwnerServices test_services(HeadlessPlatform& platform, const std::string& dir, Reporter& reporter,
                            Music& music, SamplePlayer& samples, Charset& charset,
                            Palette& palette) {
    EXPECT_TRUE(platform.files.set_current_directory(dir));
    OwnerServices s;
    s.platform = &platform.services;
    s.reporter = &reporter;
    s.music = &music;
    s.samples = &samples;
    s.charset = &charset;
    s.palette = &palette;
    return s;
}

}  // namespace

TestContext::TestContext(const HeadlessOptions& options)
    : platform(options),
      charset(platform.display),
      palette(platform.display),
      owners(test_services(platform, dir.path, reporter, music, samples, charset, palette)),
      speaker(owners.speaker()),
      world(&started(owners).world()),
      memory(owners.memory()),
      ctx(owners.ctx()),
      store(owners.store()) {
    // Until here the recorder has no world, so it keeps no names during start-up; clearing then
    // lets a test's call list begin empty.
    music.attach(world);
    music.calls.clear();
}

}  // namespace kw
