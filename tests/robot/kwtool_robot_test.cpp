// kwtool asm and disasm, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/world/world_file_fixture.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// Each test writes its input files, runs the real kwtool binary through the shell, then checks the
// exit code and what landed in the files o and e. Every run overwrites both, so a test must read
// them before it starts the next one.
struct KwtoolRobot : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // do not share files.
        dir =
            fs::temp_directory_path() /
            ("kw_robot_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short can leave its directory behind; an old prog.bin there would
        // break the check that a rejected source writes no output.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary stream closes at the end of the statement, so the file is complete before
    // kwtool starts. Binary mode keeps CR LF and zero bytes as given.
    void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    // A file that cannot be opened reads as an empty string.
    std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    int run(const std::string& args, const fs::path& out, const fs::path& err) {
        std::string cmd =
            std::string(KW_KWTOOL_BIN) + " " + args + " >" + out.string() + " 2>" + err.string();
        int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code itself. A shell that did not exit
        // normally gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(KwtoolRobot, AssemblesAndPrintsBack) {
    // The CR LF input comes back with bare LF. The blank line in the middle survives as a line of
    // its own, while the final line break adds none.
    const std::string text = "set \"a\" to 5\r\nput c?? Gem p?? to EAST\r\n\r\n: \"x\"\r\nend\r\n";
    write(dir / "in.txt", text);
    ASSERT_EQ(run("asm " + (dir / "in.txt").string() + " -o " + (dir / "prog.bin").string(),
                  dir / "o", dir / "e"),
              0)
        << read(dir / "e");
    std::string bytes = read(dir / "prog.bin");
    ASSERT_GE(bytes.size(), 2u);
    // Without the cast a signed char would hold -1 and never equal 0xFF.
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
    // The start marker is byte 0 and WAIT 5 fills bytes 1 to 6, so the broken line, opened with
    // length 1 and closed with 2, starts at offset 7. The good line before it is still printed.
    EXPECT_EQ(run("disasm --program " + (dir / "bad.bin").string(), dir / "o", dir / "e"), 1);
    EXPECT_EQ(read(dir / "o"), "wait 5\n");
    EXPECT_NE(read(dir / "e").find("offset 7"), std::string::npos) << read(dir / "e");

    write(dir / "junk.bin", "hello");
    EXPECT_EQ(run("disasm --program " + (dir / "junk.bin").string(), dir / "o", dir / "e"), 1);
    EXPECT_NE(read(dir / "e").find("not a robot program"), std::string::npos);
    // Exit code 2 stands for a wrong command line, 1 for input that could not be processed.
    EXPECT_EQ(run("disasm", dir / "o", dir / "e"), 2);
}

// The robots of a world file: a global robot (WAIT 5), "first" (WAIT 1) and
// "fourth" (bytes that are no program) on board 0, and "lone" (the empty
// program) on board 5.
TEST_F(KwtoolRobot, PrintsTheRobotsOfAWorld) {
    test::FileSide side;
    side.set_program(GLOBAL_ROBOT, {0xFF, 4, 2, 0, 5, 0, 4, 0});
    side.put_robot(1, 10, 3, "first", {0xFF, 4, 2, 0, 1, 0, 4, 0});
    side.put_robot(4, 11, 3, "fourth", std::vector<uint8_t>(40, 7));
    // Robots put before this call end up on board 0, those put after new_board on board 5, as the
    // headings below show.
    side.t.store.store_current();
    side.t.store.new_board(5, false);
    side.put_robot(2, 1, 1, "lone", {0xFF, 0});
    side.t.store.store_current();
    ASSERT_EQ(side.save("SAMPLE.KWT"), 0);
    const std::string world = side.path("SAMPLE.KWT");

    EXPECT_EQ(run("disasm " + world + " --global", dir / "o", dir / "e"), 0) << read(dir / "e");
    EXPECT_EQ(read(dir / "o"), "wait 5\n");
    // The name matches in any case: FIRST finds "first".
    EXPECT_EQ(run("disasm " + world + " --board 0 --robot FIRST --uppercase", dir / "o", dir / "e"),
              0);
    EXPECT_EQ(read(dir / "o"), "WAIT 1\n");
    EXPECT_EQ(run("disasm " + world + " --board 0 --robot 1", dir / "o", dir / "e"), 0);
    EXPECT_EQ(read(dir / "o"), "wait 1\n");  // a robot chosen by its slot
    // With no --board the search covers the other boards too; "lone" is on board 5. Its program is
    // only the start and end markers, so success prints nothing.
    EXPECT_EQ(run("disasm " + world + " --robot lone", dir / "o", dir / "e"), 0);
    EXPECT_EQ(read(dir / "o"), "");

    // Everything: headings, and the broken program reported.
    EXPECT_EQ(run("disasm " + world, dir / "o", dir / "e"), 1);
    // The broken robot keeps its heading with nothing under it, its error goes to stderr, and the
    // listing carries on to the global robot, which comes last. Only the exit code tells that
    // something failed.
    EXPECT_EQ(read(dir / "o"),
              "== board 0 robot 1 \"first\" at 10,3 ==\nwait 1\n\n"
              "== board 0 robot 4 \"fourth\" at 11,3 ==\n\n"
              "== board 5 robot 2 \"lone\" at 1,1 ==\n\n"
              "== global robot ==\nwait 5\n");
    EXPECT_NE(read(dir / "e").find("board 0 robot 4 \"fourth\" at 11,3: not a robot program"),
              std::string::npos)
        << read(dir / "e");

    // A board or robot that is not in the world is a failure (1); --global together with --board
    // is a contradictory command line (2).
    EXPECT_EQ(run("disasm " + world + " --board 7", dir / "o", dir / "e"), 1);
    EXPECT_EQ(run("disasm " + world + " --robot nobody", dir / "o", dir / "e"), 1);
    EXPECT_EQ(run("disasm " + world + " --global --board 0", dir / "o", dir / "e"), 2);

    // A protected world wants its password.
    side.set_password(1, "secret");
    // Saved from the same data, so the global robot must print the same text once the password is
    // given.
    ASSERT_EQ(side.save("LOCKED.KWT"), 0);
    const std::string locked = side.path("LOCKED.KWT");
    EXPECT_EQ(run("disasm " + locked + " --global", dir / "o", dir / "e"), 1);
    EXPECT_EQ(run("disasm " + locked + " --global --password secret", dir / "o", dir / "e"), 0)
        << read(dir / "e");
    EXPECT_EQ(read(dir / "o"), "wait 5\n");
}

}  // namespace
}  // namespace kw
