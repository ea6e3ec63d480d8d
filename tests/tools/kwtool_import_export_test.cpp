// kwtool export and kwtool import: every kind goes out and comes back byte
// for byte, the world given is never changed, and failures write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/kwtool_runner.h"
#include "tests/support/test_context.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Runs the built tool in a scratch directory holding a fresh one-board world, w.kwt, and judges it
// by exit status, captured output and the files it leaves. Each test sends data out with export,
// brings it back with import into a new world named by -o, and exports that again to see what
// arrived. The captured stderr lies in the same directory as the worlds, so it has to be read
// before the next command runs.
class KwtoolImportExport : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on w.kwt
    // being there.
    void SetUp() override { ASSERT_EQ(run("new w.kwt --title Here"), 0); }
    int run(const std::string& args) { return kwtool(dir.path, args); }
    // A file that cannot be opened reads as no bytes, just like an empty one; exists() tells the
    // two apart.
    std::vector<uint8_t> bytes(const std::string& name) {
        std::ifstream in(dir.path + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the tool starts.
        std::ofstream(dir.path + "/" + name, std::ios::binary) << text;
    }
    bool exists(const std::string& name) { return fs::exists(dir.path + "/" + name); }
    std::string err() { return text_of(bytes("stderr.txt")); }
    ScratchDirectory dir;
};

TEST_F(KwtoolImportExport, EveryKindRoundTripsByteForByte) {
    const std::vector<uint8_t> world = bytes("w.kwt");
    // The mixed case also shows that the kind is found from the extension in either case.
    for (const char* ext : {"KWB", "chr", "PAL", "SFX"}) {
        std::string out = std::string("a.") + ext, again = std::string("b.") + ext;
        ASSERT_EQ(run("export w.kwt -o " + out), 0) << ext << err();
        ASSERT_EQ(run("import w.kwt " + out + " -o x.kwt"), 0) << ext << err();
        ASSERT_EQ(run("export x.kwt -o " + again), 0) << ext << err();
        EXPECT_EQ(bytes(out), bytes(again)) << ext;
        // Two missing files would compare equal above, so the export must also hold something.
        EXPECT_FALSE(bytes(out).empty()) << ext;
    }
    EXPECT_EQ(bytes("a.chr").size(), 3584u);
    EXPECT_EQ(bytes("a.PAL").size(), 48u);
    EXPECT_EQ(bytes("a.SFX").size(), 50u * 69u);
    EXPECT_EQ(bytes("w.kwt"), world);
}

TEST_F(KwtoolImportExport, PicturesGoOutAsTextAndAnsiAndComeBackAsThings) {
    ASSERT_EQ(run("export w.kwt -o t.txt"), 0) << err();
    std::string text = text_of(bytes("t.txt"));
    // The title shows on row 4 of the 24 lines of 79 columns.
    ASSERT_EQ(text.size(), 24u * 81u);
    // Rows count from 0 and take 81 bytes, 79 columns and a two-byte line end, so row 4 starts at
    // byte 324.
    EXPECT_NE(text.substr(4 * 81, 79).find("Here"), std::string::npos);

    ASSERT_EQ(run("export w.kwt -o t.ans"), 0) << err();
    ASSERT_EQ(run("import w.kwt t.ans --as customblock -o y.kwt"), 0) << err();
    ASSERT_EQ(run("export y.kwt -o u.ans"), 0) << err();
    EXPECT_EQ(bytes("t.ans"), bytes("u.ans"));

    // Row 1, since the player stands at the top-left cell and is left alone.
    write("p.ans", "\r\n\x1b[1;34mHi");
    ASSERT_EQ(run("import w.kwt p.ans -o z.kwt"), 0) << err();
    ASSERT_EQ(run("export z.kwt -o z.txt"), 0) << err();
    // Byte 81 is the first column of row 1, where the leading line break put the text.
    EXPECT_EQ(text_of(bytes("z.txt")).substr(81, 2), "Hi");
    // The overlay needs the board's overlay on.
    EXPECT_EQ(run("import w.kwt p.ans --as overlay -o o.kwt"), 1);
    EXPECT_NE(err().find("Overlay mode is not on"), std::string::npos);
    EXPECT_FALSE(exists("o.kwt"));
}

TEST_F(KwtoolImportExport, WorldImportAddsTheBoardsOfAnother) {
    ASSERT_EQ(run("new other.kwt --title There"), 0);
    ASSERT_EQ(run("import w.kwt other.kwt -o both.kwt"), 0) << err();
    ASSERT_EQ(run("info both.kwt --json"), 0);
    std::string info = text_of(bytes("stdout.txt"));
    // The first world has board 0 alone, so the added title board becomes number 1.
    EXPECT_NE(info.find("\"number\":1"), std::string::npos) << info;
    ASSERT_EQ(run("export both.kwt --board 1 -o b1.txt"), 0) << err();
    // Only the second world carries this title, so board 1 came from there.
    EXPECT_NE(text_of(bytes("b1.txt")).find("There"), std::string::npos);
}

TEST_F(KwtoolImportExport, FailuresWriteNothingAndSayWhy) {
    write("bad.kwb", "not a board at all, not even close to one");
    // Status 2 is for a wrong command line, 1 for work that failed. Some cases also fix the order
    // of checks: bad.doc is never written, yet its extension is what gets refused, and board 7 is
    // missed before the junk in bad.kwb is.
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"import w.kwt bad.kwb -o out.kwt", 1, "Error importing board"},
        {"import w.kwt none.kwb -o out.kwt", 1, "Error importing board"},
        {"import w.kwt bad.kwb --board 7 -o out.kwt", 1, "no board 7"},
        {"import w.kwt bad.doc -o out.kwt", 2, "extension"},
        {"import w.kwt bad.kwb --as paint -o out.kwt", 2, ""},
        {"import none.kwt bad.kwb -o out.kwt", 1, "no such file"},
        {"export w.kwt -o out.doc", 2, "extension"},
        {"export w.kwt -o out.kwt", 2, "extension"},
        {"export w.kwt --board 3 -o out.kwb", 1, "no board 3"},
        {"export w.kwt -o nodir/out.kwb", 1, "Error exporting board"},
        {"export w.kwt", 2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args;
        EXPECT_NE(err().find(c.says), std::string::npos) << c.args << ": " << err();
        // The cases share one directory, so a file left by one would fail those after it too; the
        // first failure reported is the one to look at.
        EXPECT_FALSE(exists("out.kwt") || exists("out.kwb") || exists("out.doc")) << c.args;
    }
}

}  // namespace
}  // namespace kw::test
