/*
 * Exercises the file service on real files in a scratch directory made for each test. The tests
 * cover names matched without regard to case, temporary files, a simulated full disk, injected
 * device errors, and the rules for names and masks. Limits and errors are set on the service first
 * and then met by the next calls on it or on the files it opened, so the order of the calls in a
 * test matters.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace kw {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    FilesTest() {
        // A writable array is needed because mkdtemp replaces the X's in place and returns the
        // same buffer, which dir_ then copies.
        char tmpl[] = "/tmp/kwfilesXXXXXX";
        dir_ = ::mkdtemp(tmpl);
        EXPECT_TRUE(files_.set_current_directory(dir_));
    }
    // The error_code overloads keep the clean-up from throwing, also when a test has already
    // removed the directory. Owner rights are restored first, since a directory without them could
    // not be emptied.
    ~FilesTest() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
    Files files_;
};

TEST_F(FilesTest, OpensExistingNamesWithoutRegardToCase) {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // service opens the file.
    std::ofstream(dir_ + "/quellar.kwt") << "world";
    fs::create_directory(dir_ + "/Worlds");
    std::ofstream(dir_ + "/Worlds/Tiny.KWT") << "tiny";
    File f = files_.open("QUELLAR.KWT", OpenMode::READ);
    ASSERT_TRUE(f.is_open());
    std::array<uint8_t, 5> buf{};
    EXPECT_EQ(f.read(buf), 5u);
    EXPECT_EQ(buf[0], 'w');
    EXPECT_TRUE(files_.open("worlds/tiny.kwt", OpenMode::READ).is_open());
    EXPECT_FALSE(files_.open("missing.kwt", OpenMode::READ).is_open());

    // Creating over an existing name in another case replaces that file.
    File c = files_.create("Quellar.Kwt");
    ASSERT_TRUE(c.is_open());
    // The path keeps the spelling found on disk, not the one asked for; NEW.SAV below matches
    // nothing and keeps its own.
    EXPECT_EQ(c.path(), dir_ + "/quellar.kwt");
    EXPECT_EQ(c.size(), 0u);
    File n = files_.create("NEW.SAV");
    EXPECT_EQ(n.path(), dir_ + "/NEW.SAV");
}

TEST_F(FilesTest, TemporaryFilesAreFreshAndDeletedWhenTheServiceEnds) {
    std::string kept;
    {
        // The inner scope ends the service while one temporary file is still left, so that its
        // destructor has something to delete.
        Files local;
        ASSERT_TRUE(local.set_current_directory(dir_));
        auto a = local.create_temp();
        auto b = local.create_temp();
        ASSERT_TRUE(a && b);
        EXPECT_NE(*a, *b);
        std::string name = fs::path(*a).filename().string();
        // Twelve characters: the six of the prefix checked below and six more that tell the files
        // apart.
        EXPECT_EQ(name.size(), 12u);
        EXPECT_EQ(name.substr(0, 6), "~KWTMP");
        EXPECT_EQ(fs::path(*a).parent_path().string(), dir_);
        EXPECT_TRUE(local.remove_temp(*a));
        EXPECT_FALSE(fs::exists(*a));
        kept = *b;
        EXPECT_TRUE(fs::exists(kept));
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST_F(FilesTest, TemporaryFilesGoToTheTempDirectoryWhenTheCurrentOneCannotBeWritten) {
    char tmpl[] = "/tmp/kwtempdirXXXXXX";
    std::string other = ::mkdtemp(tmpl);
    files_.set_temp_directory(other);
    fs::remove_all(dir_);  // the current directory is gone
    auto t = files_.create_temp();
    ASSERT_TRUE(t);
    EXPECT_EQ(fs::path(*t).parent_path().string(), other);
    EXPECT_TRUE(files_.remove_temp(*t));
    fs::remove_all(other);
}

TEST_F(FilesTest, AFullDiskRefusesWritesAndLengthening) {
    files_.set_space_left(100);
    auto t = files_.create_temp();
    ASSERT_TRUE(t);
    File f = files_.open(*t, OpenMode::UPDATE);
    ASSERT_TRUE(f.is_open());
    EXPECT_FALSE(f.set_length(101));
    // Lengthening is charged at once: 60 of the 100 bytes are used and 40 remain.
    EXPECT_TRUE(f.set_length(60));
    std::array<uint8_t, 50> bytes{};
    EXPECT_TRUE(f.write(bytes));  // inside the file's length: no new space
    // The position is 50, so these 40 bytes end at 90. Only the 30 beyond the old length of 60 are
    // new, which leaves 10.
    EXPECT_TRUE(f.write(std::span(bytes).first(40)));
    // A refused write must leave position and space as they were, or the exact fit of 10 bytes
    // after it would fail.
    EXPECT_FALSE(f.write(std::span(bytes).first(11)));  // 10 bytes of space are left
    EXPECT_TRUE(f.write(std::span(bytes).first(10)));
    f.close();
    EXPECT_TRUE(files_.remove_temp(*t));
}

TEST_F(FilesTest, DeviceErrorsGoToTheHandlerWhichRetriesOrFails) {
    std::ofstream(dir_ + "/data.bin") << "abc";
    std::vector<uint8_t> seen;
    int retries_left = 1;
    // True asks for another try. With retries_left at 1 the first error gets true and the later
    // ones false, so the rest of the test sees failures.
    files_.set_device_error_handler([&](uint8_t error) {
        seen.push_back(error);
        return retries_left-- > 0;
    });

    // Retry: the second try reads.
    File f = files_.open("data.bin", OpenMode::READ);
    ASSERT_TRUE(f.is_open());
    // The count of 1 makes only the first try fail; the retry then reaches the real file.
    files_.inject_device_error(EIO, 1);
    std::array<uint8_t, 3> buf{};
    EXPECT_EQ(f.read(buf), 3u);
    EXPECT_EQ(buf[2], 'c');
    EXPECT_EQ(seen, (std::vector<uint8_t>{DEVICE_READ_FAULT}));

    // Fail: the call fails as an ordinary failure.
    files_.inject_device_error(EROFS, 1);
    EXPECT_FALSE(files_.open("data.bin", OpenMode::UPDATE).is_open());
    EXPECT_EQ(seen.back(), DEVICE_WRITE_PROTECTED);
    File w = files_.create("out.bin");
    ASSERT_TRUE(w.is_open());
    // Injected after the file is created, so that the write meets the error and not the create.
    files_.inject_device_error(EIO, 1);
    EXPECT_FALSE(w.write(buf));
    EXPECT_EQ(seen.back(), DEVICE_WRITE_FAULT);

    // Errors that are not of the device go back to the caller untouched.
    size_t asked = seen.size();
    // EACCES does not reach the handler, so the number of errors seen must stay the same.
    files_.inject_device_error(EACCES, 1);
    EXPECT_FALSE(files_.open("data.bin", OpenMode::READ).is_open());
    EXPECT_EQ(seen.size(), asked);
}

TEST_F(FilesTest, WithoutAHandlerDeviceErrorsAreOrdinaryFailures) {
    std::ofstream(dir_ + "/data.bin") << "abc";
    files_.inject_device_error(EIO, 1);
    EXPECT_FALSE(files_.open("data.bin", OpenMode::READ).is_open());
    // The single injected error was used up by the open before, so the same call now succeeds.
    EXPECT_TRUE(files_.open("data.bin", OpenMode::READ).is_open());
}

TEST(WorldNames, OnlyNamesBesideTheWorldAreFollowed) {
    // Both kinds of slash separate parts, and two dots inside a longer part, as in a..b.chr, are
    // harmless; only a part that is exactly two dots climbs.
    for (const char* ok : {"SONG.MOD", "music/song.mod", "music\\song.mod", "a..b.chr"})
        EXPECT_TRUE(is_world_relative_name(ok)) << ok;
    for (const char* bad :
         {"", "/etc/passwd", "\\x.mod", "../x.mod", "a/../../x", "a\\..\\x", ".."})
        EXPECT_FALSE(is_world_relative_name(bad)) << bad;
}

TEST_F(FilesTest, FindsANameFromAWorldBesideTheWorldFile) {
    fs::create_directory(dir_ + "/worlds");
    fs::create_directory(dir_ + "/worlds/Music");
    std::ofstream(dir_ + "/worlds/Music/song.mod") << "m";
    std::ofstream(dir_ + "/secret.txt") << "s";
    // This file is never created: only the directory part of the world's path is used for the
    // search.
    std::string world = dir_ + "/worlds/CAVES.KWT";
    // Backslash becomes a separator and each part is matched without regard to case, so MUSIC
    // finds Music and SONG.MOD finds song.mod.
    EXPECT_EQ(files_.find_beside(world, "MUSIC\\SONG.MOD"), dir_ + "/worlds/Music/song.mod");
    EXPECT_FALSE(files_.find_beside(world, "../secret.txt"));
    EXPECT_FALSE(files_.find_beside(world, dir_ + "/secret.txt"));
    // With no world path the name is looked up in the current directory.
    EXPECT_EQ(files_.find_beside("", "SECRET.TXT"), dir_ + "/secret.txt");
}

TEST(FileMasks, MatchWithoutRegardToCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.KWT", "quellar.kwt", true},
        {"*.KWT", "quellar.kwb", false},
        {"*.*", "a.b", true},
        {"*", "anything", true},
        {"SCREEN?.PCX", "screen1.pcx", true},
        {"SCREEN?.PCX", "screen12.pcx", false},
        {"*A*B", "xxaYYb", true},
        {"*A*B", "xxaYYbc", false},
        {"", "", true},
        {"?", "", false},
    };
    // A mask must cover the whole name. For *A*B and xxaYYb the stars take xx and YY; a trailing c
    // is left over and fails. A question mark needs exactly one character, so it matches neither
    // 12 nor the empty name.
    for (const Case& c : cases)
        EXPECT_EQ(mask_matches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(FilesTest, ListsTheEntriesThatMatchAMask) {
    std::ofstream(dir_ + "/b.KWT") << "";
    std::ofstream(dir_ + "/a.kwt") << "";
    std::ofstream(dir_ + "/c.sav") << "";
    fs::create_directory(dir_ + "/sub.kwt");
    std::vector<DirEntry> found = files_.list("*.KWT");
    ASSERT_EQ(found.size(), 3u);
    // The files were made in the order b, a, but the list comes sorted by name, and it includes
    // directories that fit the mask.
    EXPECT_EQ(found[0].name, "a.kwt");
    EXPECT_EQ(found[1].name, "b.KWT");
    EXPECT_EQ(found[2].name, "sub.kwt");
    EXPECT_TRUE(found[2].directory);
    EXPECT_FALSE(found[0].directory);
}

}  // namespace
}  // namespace kw
