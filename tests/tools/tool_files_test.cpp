// kwtool's whole-file reads and writes (tools/kwtool/tool_files.h), on the
// program's file service with a disk that fills up.
#include "tools/kwtool/tool_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_context.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;
using namespace kw::tool;

struct ToolFiles : ::testing::Test {
    ScratchDirectory dir;
    Files files;
    ToolFiles() { EXPECT_TRUE(files.set_current_directory(dir.path)); }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path))
            names.insert(e.path().filename().string());
        return names;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(dir.path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ToolFiles, AWriteThatFailsHalfwayLeavesTheOldFileAndNothingElse) {
    ASSERT_TRUE(write_text_file(files, "state.json", "old"));
    EXPECT_EQ(entries(), std::set<std::string>{"state.json"});
    // The disk fills up in the middle of the new bytes.
    files.set_space_left(10);
    EXPECT_FALSE(write_text_file(files, "state.json", std::string(100, 'n')));
    EXPECT_EQ(contents("state.json"), "old");
    EXPECT_EQ(entries(), std::set<std::string>{"state.json"});
    // The same for a file that was not there: none is made.
    EXPECT_FALSE(write_text_file(files, "new.json", std::string(100, 'n')));
    EXPECT_EQ(entries(), std::set<std::string>{"state.json"});

    // With room, the new bytes replace the old ones whole, under the name
    // the file has (found in any case).
    files.set_space_left(std::nullopt);
    ASSERT_TRUE(write_text_file(files, "STATE.JSON", "new"));
    EXPECT_EQ(contents("state.json"), "new");
    EXPECT_EQ(entries(), std::set<std::string>{"state.json"});
}

TEST_F(ToolFiles, AWriteThatCannotBeginOrEndLeavesNothing) {
    ASSERT_TRUE(write_text_file(files, "plain", "x"));
    fs::create_directory(dir.path + "/folder");
    EXPECT_FALSE(write_text_file(files, "plain/inside", "y"));  // under a file
    EXPECT_FALSE(write_text_file(files, "missing/inside", "y"));
    EXPECT_FALSE(write_text_file(files, "folder", "y"));  // the rename fails
    EXPECT_TRUE(fs::is_directory(dir.path + "/folder"));
    EXPECT_TRUE(fs::is_empty(dir.path + "/folder"));
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "plain"}));
    // An injected input/output error on the first write.
    files.inject_device_error(EIO);
    EXPECT_FALSE(write_text_file(files, "plain", "z"));
    EXPECT_EQ(contents("plain"), "x");
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "plain"}));
    // One whose handler ends the program (it throws, as Exit does).
    files.set_device_error_handler([](uint8_t) -> bool { throw std::runtime_error("exit"); });
    files.inject_device_error(EIO);
    EXPECT_THROW((void)write_text_file(files, "plain", "z"), std::runtime_error);
    EXPECT_EQ(contents("plain"), "x");
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "plain"}));
}

TEST_F(ToolFiles, ReadsTheWholeFileOrNothing) {
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(write_whole_file(files, "big.bin", big));
    EXPECT_EQ(read_whole_file(files, "BIG.BIN"), big);
    ASSERT_TRUE(write_whole_file(files, "empty", {}));
    EXPECT_EQ(read_whole_file(files, "empty"), std::vector<uint8_t>{});

    fs::create_directory(dir.path + "/folder");
    EXPECT_EQ(read_whole_file(files, "folder"), std::nullopt);
    EXPECT_EQ(read_whole_file(files, "missing"), std::nullopt);
    EXPECT_EQ(read_whole_file(files, "big.bin/x"), std::nullopt);
    // An input/output error gives no bytes, not fewer.
    files.inject_device_error(EIO, 100);
    EXPECT_EQ(read_whole_file(files, "big.bin"), std::nullopt);
}

}  // namespace
}  // namespace kw::test
