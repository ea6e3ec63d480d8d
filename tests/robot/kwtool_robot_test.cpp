// kwtool asm and disasm, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kw {
namespace {

namespace fs = std::filesystem;

struct KwtoolRobot : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("kw_robot_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    int run(const std::string& args, const fs::path& out, const fs::path& err) {
        std::string cmd =
            std::string(KW_KWTOOL_BIN) + " " + args + " >" + out.string() + " 2>" + err.string();
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(KwtoolRobot, AssemblesAndPrintsBack) {
    const std::string text = "set \"a\" to 5\r\nput c?? Gem p?? to EAST\r\n\r\n: \"x\"\r\nend\r\n";
    write(dir / "in.txt", text);
    ASSERT_EQ(run("asm " + (dir / "in.txt").string() + " -o " + (dir / "prog.bin").string(),
                  dir / "o", dir / "e"),
              0)
        << read(dir / "e");
    std::string bytes = read(dir / "prog.bin");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(bytes.front()), 0xFF);
    EXPECT_EQ(bytes.back(), '\0');

    ASSERT_EQ(run("disasm --program " + (dir / "prog.bin").string(), dir / "o", dir / "e"), 0);
    EXPECT_EQ(read(dir / "o"), "set \"a\" to 5\nput c?? Gem p?? to EAST\n\n: \"x\"\nend\n");
    ASSERT_EQ(run("disasm --uppercase --base16 --program " + (dir / "prog.bin").string(), dir / "o",
                  dir / "e"),
              0);
    EXPECT_EQ(read(dir / "o"), "SET \"a\" TO $5\nPUT c?? Gem p?? TO EAST\n\n: \"x\"\nEND\n");
}

TEST_F(KwtoolRobot, ReportsEveryRejectedLine) {
    write(dir / "in.txt", "wait 5\nfoo bar\nend\nclonerobot \"x\"\n");
    EXPECT_EQ(run("asm " + (dir / "in.txt").string() + " -o " + (dir / "prog.bin").string(),
                  dir / "o", dir / "e"),
              1);
    std::string err = read(dir / "e");
    EXPECT_NE(err.find("in.txt:2: Bad robot command: foo bar"), std::string::npos) << err;
    EXPECT_NE(err.find("in.txt:4: Bad robot command: clonerobot \"x\""), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "prog.bin"));
}

TEST_F(KwtoolRobot, DisasmReportsBrokenFraming) {
    // WAIT 5, then a line whose closing length is wrong.
    write(dir / "bad.bin", std::string("\xFF\x04\x02\x00\x05\x00\x04\x01\x2F\x02\x00", 11));
    EXPECT_EQ(run("disasm --program " + (dir / "bad.bin").string(), dir / "o", dir / "e"), 1);
    EXPECT_EQ(read(dir / "o"), "wait 5\n");
    EXPECT_NE(read(dir / "e").find("offset 7"), std::string::npos) << read(dir / "e");

    write(dir / "junk.bin", "hello");
    EXPECT_EQ(run("disasm --program " + (dir / "junk.bin").string(), dir / "o", dir / "e"), 1);
    EXPECT_NE(read(dir / "e").find("not a robot program"), std::string::npos);
    EXPECT_EQ(run("disasm", dir / "o", dir / "e"), 2);
}

}  // namespace
}  // namespace kw
