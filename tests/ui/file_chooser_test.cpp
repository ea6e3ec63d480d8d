// The file chooser over a scratch directory: masks, world titles,
// subdirectories, the order of the list, the memory it needs, and
// directories too big or strange for it.
#include "ui/file_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/screen_fixture.h"
#include "tests/support/test_context.h"
#include "ui/headless_driver.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

class FileChooser : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes = "x") {
        std::ofstream(fs::path(t.dir.path) / name, std::ios::binary) << bytes;
    }
    void mkdir(const std::string& name) { fs::create_directories(fs::path(t.dir.path) / name); }

    struct Choice {
        int result = -1;
        std::string name;
        DriverRun run;
    };
    Choice choose(const std::string& script, std::optional<std::string_view> mask,
                  bool dirs = true) {
        Choice c;
        std::array<char, 13> name{};
        c.run = d.run(script, [&](Toolkit& tk) {
            c.result = choose_file(tk, t.ctx, mask, name, "Choose a world", dirs);
        });
        c.name = name.data();
        return c;
    }
    std::string row(const Choice& c, int r) { return dump_cells(c.run.dump, r, 19, 38); }

    TestContext t;
    ToolkitDriver d;
};

std::string pad(const std::string& s, size_t n) {
    return s + std::string(n - s.size(), ' ');
}

TEST_F(FileChooser, WorldsWithTitlesThenDirectoriesInOrder) {
    write("B.KWT", "Castle" + std::string(18, '\0') + "rest of the world");
    write("a.kwt", "Alpha world title here!!and more");
    write("NOTES.TXT");
    write("THISNAMEISTOOLONG.KWT");
    mkdir("GAMES");
    mkdir("ZOO.KWT");  // a directory is not a file, whatever its name
    Choice c = choose("nomouse", "*.KWT");
    ASSERT_EQ(c.run.end, RunEnd::SCRIPT_ENDED);
    // Byte order: "B.KWT" before "a.kwt"; the directories after the files,
    // ".." (a dot) before letters.
    EXPECT_EQ(row(c, 12), pad("B.KWT", 14) + "Castle" + std::string(18, ' '));
    EXPECT_EQ(row(c, 13), pad("a.kwt", 14) + "Alpha world title here!!");
    EXPECT_EQ(row(c, 14), pad(" ..", 14) + pad("[subdirectory]", 24));
    EXPECT_EQ(row(c, 15), pad(" GAMES", 14) + pad("[subdirectory]", 24));
    EXPECT_EQ(row(c, 16), pad(" ZOO.KWT", 14) + pad("[subdirectory]", 24));
    EXPECT_EQ(row(c, 17), std::string(38, ' '));
    EXPECT_EQ(dump_cells(c.run.dump, 2, 17, 16), " Choose a world ");
}

TEST_F(FileChooser, ChoosingAFileKeepsTheDirectoryItIsIn) {
    mkdir("GAMES");
    write("GAMES/deep.kwt", "Deep");
    write("TOP.KWT", "Top");
    // TOP.KWT, .., GAMES: into GAMES, then its file.
    Choice c = choose("press DOWN\npress DOWN\npress ENTER\npress ENTER", "*.kwt");
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.name, "deep.kwt");
    EXPECT_EQ(fs::path(t.platform.files.current_directory()).filename(), "GAMES");
    EXPECT_TRUE(t.platform.files.exists("deep.kwt"));
}

TEST_F(FileChooser, UpAndEscGoBackToWhereItStarted) {
    mkdir("GAMES/INNER");
    write("GAMES/INNER/x.kwt");
    ASSERT_TRUE(t.platform.files.set_current_directory(t.dir.path + "/GAMES"));
    const std::string start = t.platform.files.current_directory();
    // In GAMES: "..", INNER. Up one, then Esc.
    Choice c = choose("press ENTER", "*.KWT");
    ASSERT_EQ(c.run.end, RunEnd::SCRIPT_ENDED);
    EXPECT_EQ(fs::weakly_canonical(t.platform.files.current_directory()),
              fs::weakly_canonical(t.dir.path));
    EXPECT_EQ(row(c, 13), pad(" GAMES", 14) + pad("[subdirectory]", 24));
    ASSERT_TRUE(t.platform.files.set_current_directory(start));
    c = choose("press ENTER\npress ESC", "*.KWT");
    EXPECT_NE(c.result, 0);
    EXPECT_EQ(t.platform.files.current_directory(), start);
}

TEST_F(FileChooser, ModuleFilesUnderTheirFiveMasks) {
    write("one.mod");
    write("two.OCT");
    write("three.xm");
    write("four.gdm");
    Choice c = choose("nomouse", std::nullopt, false);
    EXPECT_EQ(row(c, 12), pad("four.gdm", 38));
    EXPECT_EQ(row(c, 13), pad("one.mod", 38));
    EXPECT_EQ(row(c, 14), pad("two.OCT", 38));
    EXPECT_EQ(row(c, 15), std::string(38, ' '));
    // The sample cache is asked to let go first.
    EXPECT_EQ(t.music.calls.front(), "free all");
}

TEST_F(FileChooser, NothingToChooseFrom) {
    write("A.TXT");
    const size_t used = t.platform.memory.used_bytes();
    Choice c = choose("nomouse", "*.KWT", false);
    EXPECT_EQ(c.run.end, RunEnd::RETURNED);
    EXPECT_NE(c.result, 0);
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    EXPECT_EQ(t.reporter.reports()[0].message, "No files found to select from");
    EXPECT_EQ(t.reporter.reports()[0].options, OPT_OK | OPT_HELP);
    EXPECT_EQ(t.reporter.reports()[0].code, 0x1701);
    // The list's memory is given back.
    EXPECT_EQ(t.platform.memory.used_bytes(), used);
}

// "F12345.SAV", built piece by piece: GCC 12 takes a literal + temporary
// string for an overlapping copy (-Wrestrict) in optimised builds.
std::string numbered_save(int n) {
    std::string name = "F";
    name += std::to_string(n);
    name += ".SAV";
    return name;
}

TEST_F(FileChooser, TheListHoldsAtMost1638Entries) {
    for (int i = 0; i < 1700; ++i) write(numbered_save(10000 + i));
    Choice c = choose("press END\npress ENTER", "*.SAV", false);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.name, numbered_save(10000 + 1637));
}

TEST_F(FileChooser, UnreadableFilesAndStrangeNames) {
    write("LOCKED.KWT", "Secret title");
    ::chmod((fs::path(t.dir.path) / "LOCKED.KWT").c_str(), 0);
    write("~\x01x.KWT", "~c@4Colours\x02\x03");
    Choice c = choose("nomouse", "*.KWT", false);
    ASSERT_EQ(c.run.end, RunEnd::SCRIPT_ENDED);
    const bool root = ::geteuid() == 0;  // root reads every file
    if (!root) {
        EXPECT_EQ(row(c, 12), pad("LOCKED.KWT", 38));
    }
    // Drawn as a colour string, inside the list: "~" and a byte 1 draws the
    // byte; the title's colour codes colour it.
    EXPECT_EQ(dump_cells(c.run.dump, 13, 19, 6), "☺x.KWT");
    EXPECT_EQ(dump_cells(c.run.dump, 13, 32, 9), "Colours☻♥");
    EXPECT_EQ(dump_colors(c.run.dump, 13, 32, 9), "4C4C4C4C4C4C4C4C4C");
}

TEST_F(FileChooser, MemoryIsFreedInOrderBeforeGivingUp) {
    write("A.KWT");
    t.platform.memory.set_limit(t.platform.memory.used_bytes() + 100 * FILE_ENTRY_SIZE);
    Choice c = choose("nomouse", "*.KWT", false);
    EXPECT_EQ(c.run.end, RunEnd::FATAL_EXIT);
    EXPECT_EQ(c.run.fatal_code, 0x0203);
    EXPECT_EQ(t.music.calls, (std::vector<std::string>{"free all", "stop"}));
    ASSERT_EQ(t.reporter.reports().size(), 1u);
    EXPECT_EQ(t.reporter.reports()[0].message, "Out of memory and/or disk space");
    // With room for 101 entries it works.
    t.platform.memory.set_limit(t.platform.memory.used_bytes() + 101 * FILE_ENTRY_SIZE);
    c = choose("press ENTER", "*.KWT", false);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.name, "A.KWT");
}

}  // namespace
}  // namespace kw
